#pragma once

#include <QWidget>

#include <functional>

// A compact two-state switch in the right-bar palette. A tap asks for the opposite value; the switch
// shows a new value only when its owner sets it.
class CustomSwitch : public QWidget {
  Q_OBJECT
 public:
  explicit CustomSwitch(bool value, double width = 56, double height = 28, double thumbSize = 22,
                        double padding = 4, QWidget* parent = nullptr);

  bool value() const { return _value; }
  void setValue(bool value);
  void setOnChanged(std::function<void(bool)> onChanged) { _onChanged = std::move(onChanged); }

  // The parts as drawn now.
  QColor trackColor() const;
  QColor trackBorderColor() const;
  QColor thumbColor() const;
  QRectF thumbRect() const;
  static constexpr double kBorderWidth = 0.6;

  QSize sizeHint() const override;

 signals:
  void changeRequested(bool value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool _value;
  double _width;
  double _height;
  double _thumb;
  double _padding;
  bool _pressed = false;
  std::function<void(bool)> _onChanged;
};
