#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>

#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/my_text.h"

// Colours and painted surfaces of the shell's frames. The frames paint their own backgrounds rather
// than set style sheets on widgets that hold the kit's controls, so that the kit's palettes stay theirs.

// A colour as a style sheet names it: "#rrggbb", or "rgba(r,g,b,a)" when it is translucent.
QString cssColor(const QColor& color);

// Whether the current theme mode is dark.
bool isDarkMode();

// A surface that paints its own background (and border), with colours read at every paint so that it
// follows the theme.
class PaintedPanel : public QWidget {
  Q_OBJECT
 public:
  explicit PaintedPanel(std::function<QColor()> fill, std::function<QColor()> border = {}, qreal radius = 0,
                        QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<QColor()> _fill;
  std::function<QColor()> _border;
  qreal _radius;
};

inline QLabel* dataLabel(const QString& text, MyTextType type, const MyTextOptions& options,
                         QWidget* parent) {
  return new DataLabel(text, type, options, parent);
}
