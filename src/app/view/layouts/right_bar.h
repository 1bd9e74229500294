#pragma once

#include <QFrame>

class QVBoxLayout;

// The settings panel of the large frame: the colour scheme, light or dark.
class RightBar : public QFrame {
  Q_OBJECT
 public:
  static constexpr int panelWidth = 280;
  explicit RightBar(QWidget* parent = nullptr);
  ~RightBar() override;
  void rebuild();

 protected:
  void paintEvent(QPaintEvent* event) override;

 signals:
  void closeRequested();

 private:
  QVBoxLayout* _column;
  int _themeListener = 0;
};
