#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// An indeterminate circular progress indicator: an arc that turns while the spinner is visible.
class BusySpinner : public QWidget {
  Q_OBJECT
 public:
  explicit BusySpinner(int diameter = 14, qreal strokeWidth = 2, QWidget* parent = nullptr);

  void setColor(const QColor& color);
  QColor color() const { return _color; }
  int diameter() const { return _diameter; }
  qreal strokeWidth() const { return _stroke; }
  // True while the arc turns (the spinner is shown).
  bool isSpinning() const;
  qreal angle() const { return _angle; }

  QSize sizeHint() const override { return {_diameter, _diameter}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int _diameter;
  qreal _stroke;
  QColor _color;
  qreal _angle = 0;
  QVariantAnimation* _animation;
};
