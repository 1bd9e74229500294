#pragma once

#include <QWidget>

// The settings panel's compact two-state switch: 32 x 16, thumb 13.5, padding 2.5. A click reports
// the opposite value; the switch changes only when its owner rebuilds it.
class ThemeSwitch : public QWidget {
  Q_OBJECT
 public:
  explicit ThemeSwitch(bool value, QWidget* parent = nullptr);
  bool value() const { return _value; }

 signals:
  void toggled(bool newValue);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool _value;
};
