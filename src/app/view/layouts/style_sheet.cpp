/*
 * Writes colours as style sheet text, builds labels from the kit's text roles and reads the theme
 * mode.
 */
#include "view/layouts/style_sheet.h"

#include <QLabel>

#include "helpers/theme/theme_customizer.h"

QString cssColor(const QColor& color) {
  if (color.alpha() == 255) return color.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QLabel* dataLabel(const QString& text, MyTextType type, const MyTextOptions& options, QWidget* parent) {
  const TextStyle style = MyText::styleFor(type, options);
  auto* label = new QLabel(text, parent);
  // Without this, QLabel would guess the format, and a name such as "<b>Ann</b>" would lose its
  // tags and turn bold.
  label->setTextFormat(Qt::PlainText);
  label->setFont(style.font);
  label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(cssColor(style.color)));
  return label;
}

bool isDarkMode() { return ThemeCustomizer::instance().themeMode == ThemeMode::dark; }
