#pragma once

#include <QProxyStyle>

// The application style: Fusion, with the Material 2 check boxes (filled in the primary colour with a
// white check mark, corners of radius 2), tab bars whose indicator is a 2-pixel underline in the
// primary colour, and sliders with a 4-pixel track in the primary colour. Colours come from the
// current ToolkitTheme at paint time, so a theme change needs no new style.
class AppProxyStyle : public QProxyStyle {
  Q_OBJECT
 public:
  AppProxyStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};
