/*
 * Holds the fixed light and dark colour sets of the shell and formats colours for style sheets.
 * shellPalette checks the theme mode on every call and returns one of two palettes that are built
 * on first use and never change.
 */
#include "view/layouts/shell_palette.h"

#include <QString>

#include "helpers/theme/theme_customizer.h"

namespace {
ShellPalette makeLight() {
  ShellPalette p;
  // Values follow the field order of Bar: background, onBackground, labelColor, activeItemColor,
  // activeItemBackground. Reordering the fields would silently swap colours.
  p.leftBar = {QColor(0xFFFFFF), QColor(0x3A4050), QColor(0x8A92A6), QColor(0x1E88E5), QColor(0xE8F1FC)};
  p.topBar = {QColor(0xFFFFFF), QColor(0x3A4050), QColor(0x8A92A6), QColor(0x1E88E5), QColor(0xE8F1FC)};
  p.rightBar = {QColor(0xFFFFFF), QColor(0x3A4050), QColor(0x8A92A6), QColor(0x1E88E5), QColor(0xE8F1FC)};
  p.contentBackground = QColor(0xF5F7FA);
  p.contentOnBackground = QColor(0x2B2F38);
  p.cardBackground = QColor(0xFFFFFF);
  p.border = QColor(0xDDE1E8);
  p.primary = QColor(0x1E88E5);
  p.onPrimary = QColor(0xFFFFFF);
  return p;
}

ShellPalette makeDark() {
  ShellPalette p;
  p.leftBar = {QColor(0x1F2228), QColor(0xC9CED8), QColor(0x7D8596), QColor(0x64B5F6), QColor(0x2A3340)};
  p.topBar = {QColor(0x1F2228), QColor(0xC9CED8), QColor(0x7D8596), QColor(0x64B5F6), QColor(0x2A3340)};
  p.rightBar = {QColor(0x1F2228), QColor(0xC9CED8), QColor(0x7D8596), QColor(0x64B5F6), QColor(0x2A3340)};
  p.contentBackground = QColor(0x16181C);
  p.contentOnBackground = QColor(0xE3E6EC);
  p.cardBackground = QColor(0x23262D);
  p.border = QColor(0x3A3F4A);
  p.primary = QColor(0x64B5F6);
  p.onPrimary = QColor(0x0D1B2A);
  // The light palette relies on the field's default of false.
  p.dark = true;
  return p;
}
}  // namespace

// The reference stays valid but doesn't follow the theme: one taken in light mode still shows
// light colours after a switch, so ask again on each rebuild.
const ShellPalette& shellPalette() {
  static const ShellPalette light = makeLight();
  static const ShellPalette dark = makeDark();
  return ThemeCustomizer::instance().themeMode == ThemeMode::dark ? dark : light;
}

// Alpha is written on the 0 to 255 scale: black with alpha 31 becomes "rgba(0,0,0,31)", an opaque
// colour "#rrggbb".
QString cssColor(const QColor& color) {
  if (color.alpha() == 255) return color.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}
