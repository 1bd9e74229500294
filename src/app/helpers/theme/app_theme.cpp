/*
 * Builds the light and dark looks once each, on first use, and keeps a pointer to the one in
 * force. Setting a mode only moves that pointer, so readers that ask for the theme at paint time
 * see the new colours without anything being rebuilt. The pointer change itself tells nobody:
 * AppStyle::changeMyTheme() makes it first, then hands the application the palette derived from
 * the chosen theme and signals the restyle.
 */
#include "helpers/theme/app_theme.h"

namespace {
// The top byte is zero, but QColor::fromRgb() ignores alpha, so the colour comes out opaque; the
// same holds for the other hex values below.
constexpr QRgb kPrimary = 0x1E88E5;

// Must run before a maker sets its own fields: later lines copy from t.primary, as makeDark() does
// for the snack bar action, and would otherwise copy an invalid colour.
void fillShared(ToolkitTheme& t) {
  t.primary = QColor::fromRgb(kPrimary);
  t.onPrimary = Qt::white;
  t.shadowColor = Qt::black;
  t.dividerThickness = 1;
  t.tabIndicator = t.primary;
  t.sliderTrack = t.primary;
  t.splashColor = withAlpha(Qt::white, 100);
  t.unselectedTabLabel = QColor(73, 80, 87);
  t.floatingActionButton = t.primary;
  t.checkboxFill = t.primary;
  t.checkboxCheck = Qt::white;
  t.switchThumbSelected = t.primary;
}

ToolkitTheme makeLight() {
  ToolkitTheme t;
  fillShared(t);
  t.dark = false;
  // Surface and on-surface of the light tonal scheme of the seed #1E88E5.
  t.surface = QColor::fromRgb(0xFDFCFF);
  t.onSurface = QColor::fromRgb(0x1A1C1E);
  t.scaffoldBackground = QColor::fromRgb(0xF5F5F5);
  t.appBarBackground = QColor::fromRgb(0xF5F5F5);
  t.appBarIcon = QColor(73, 80, 87);
  t.cardColor = Qt::white;
  t.dividerColor = QColor::fromRgb(0xDDDDDD);
  // Reads onSurface, so it has to follow that assignment; alpha 97 of 255 is about 38% opacity.
  t.disabledColor = withAlpha(t.onSurface, 97);
  t.highlightColor = QColor::fromRgb(0xEEEEEE);
  t.snackBarActionText = Qt::white;
  t.switchThumbUnselected = Qt::white;
  return t;
}

ToolkitTheme makeDark() {
  ToolkitTheme t;
  fillShared(t);
  t.dark = true;
  t.surface = QColor::fromRgb(0x262729);
  t.onSurface = QColor::fromRgb(0xD7D7D7);
  t.scaffoldBackground = QColor::fromRgb(0x262729);
  t.appBarBackground = QColor::fromRgb(0x262729);
  t.appBarIcon = t.onSurface;
  t.cardColor = QColor::fromRgb(0x1B1B1C);
  t.dividerColor = QColor::fromRgb(0x393A41);
  t.disabledColor = QColor::fromRgb(0xA3A3A3);
  t.highlightColor = QColor::fromRgb(0x47484B);
  t.snackBarActionText = t.primary;
  t.switchThumbUnselected = QColor::fromRgb(0xBDBDBD);
  return t;
}

// Returns the pointer by reference so that setThemeFromMode() can reseat it. Being a
// function-local static, it is set up on first call, whatever the order of static initialisation.
const ToolkitTheme*& current() {
  static const ToolkitTheme* theme = &AppTheme::lightTheme();
  return theme;
}
}  // namespace

QPalette ToolkitTheme::palette() const {
  QPalette p;
  const QColor text = onSurface;
  const QColor placeholder = withAlpha(onSurface, 150);
  // In the dark theme input and list backgrounds take the card colour, #1B1B1C, which is darker
  // than the #262729 window around them.
  const QColor base = dark ? cardColor : surface;
  // Active and Inactive get equal colours, so a window keeps its look when it loses focus.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Window, scaffoldBackground);
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::AlternateBase, dark ? surface.lighter(112) : scaffoldBackground);
    p.setColor(group, QPalette::Text, text);
    // lighter(120) multiplies the HSV value by 1.2: the dark surface goes from 41 to about 49,
    // which lifts buttons off the window.
    p.setColor(group, QPalette::Button, dark ? surface.lighter(120) : surface);
    p.setColor(group, QPalette::ButtonText, text);
    p.setColor(group, QPalette::BrightText, Qt::white);
    p.setColor(group, QPalette::Highlight, primary);
    p.setColor(group, QPalette::HighlightedText, onPrimary);
    p.setColor(group, QPalette::Link, primary);
    p.setColor(group, QPalette::LinkVisited, primary.darker(120));
    p.setColor(group, QPalette::PlaceholderText, placeholder);
    // Tooltips invert the theme: a light box with black text on dark, a dark box with white text
    // on light.
    p.setColor(group, QPalette::ToolTipBase, dark ? QColor::fromRgb(0xE0E0E0) : QColor::fromRgb(0x616161));
    p.setColor(group, QPalette::ToolTipText, dark ? Qt::black : Qt::white);
    p.setColor(group, QPalette::Light, dark ? dividerColor.lighter(130) : Qt::white);
    p.setColor(group, QPalette::Midlight, dividerColor.lighter(110));
    p.setColor(group, QPalette::Mid, dividerColor);
    p.setColor(group, QPalette::Dark, dividerColor.darker(130));
    p.setColor(group, QPalette::Shadow, shadowColor);
  }
  p.setColor(QPalette::Disabled, QPalette::Window, scaffoldBackground);
  p.setColor(QPalette::Disabled, QPalette::Base, base);
  p.setColor(QPalette::Disabled, QPalette::Button, dark ? surface.lighter(120) : surface);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
    p.setColor(QPalette::Disabled, role, disabledColor);
  }
  p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(primary, 100));
  p.setColor(QPalette::Disabled, QPalette::HighlightedText, onPrimary);
  return p;
}

QColor AppTheme::primaryColor() {
  return QColor::fromRgb(kPrimary);
}

Qt::LayoutDirection AppTheme::textDirection() {
  return Qt::LeftToRight;
}

const ToolkitTheme& AppTheme::lightTheme() {
  static const ToolkitTheme t = makeLight();
  return t;
}

const ToolkitTheme& AppTheme::darkTheme() {
  static const ToolkitTheme t = makeDark();
  return t;
}

const ToolkitTheme& AppTheme::getThemeFromThemeMode(ThemeMode mode) {
  // Any mode other than light gives the dark theme.
  return mode == ThemeMode::light ? lightTheme() : darkTheme();
}

const ToolkitTheme& AppTheme::theme() {
  return *current();
}

void AppTheme::setThemeFromMode(ThemeMode mode) {
  // Storing the address is enough because both themes are statics that live until exit; a
  // reference taken earlier from theme() keeps showing the previous one.
  current() = &getThemeFromThemeMode(mode);
}
