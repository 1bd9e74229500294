#pragma once

#include <QColor>
#include <QString>

#include "helpers/widgets/my_text.h"

class QLabel;
class QWidget;

// A colour as a style sheet names it: "#rrggbb", or "rgba(r,g,b,a)" when it is translucent.
QString cssColor(const QColor& color);

// A label for data of the user's own (names), drawn in a text role of the kit; unlike MyText it never
// takes its text for a translation key.
QLabel* dataLabel(const QString& text, MyTextType type, const MyTextOptions& options, QWidget* parent);

// Whether the current theme mode is dark.
bool isDarkMode();
