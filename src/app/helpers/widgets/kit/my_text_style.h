#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// The fifteen text roles of the kit.
enum class MyTextType {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineLarge,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  labelLarge,
  labelMedium,
  labelSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
};

// A resolved text style: the font (family, pixel size, drawn weight, letter and word spacing), the
// colour, and the line height as a multiple of the size (absent: the font's own line spacing).
struct TextStyle {
  QFont font;
  QColor color;
  std::optional<double> height;
  // As asked; the font keeps them in 1/64 px steps.
  double letterSpacing = 0;
  double wordSpacing = 0;

  double fontSize() const { return font.pixelSize(); }
};

struct TextStyleOptions {
  std::optional<QColor> color;
  std::optional<double> fontSize;
  std::optional<int> fontWeight;  // asked weight on the 100..900 scale
  std::optional<double> height;
  std::optional<double> letterSpacing;
  bool muted = false;
  std::optional<double> wordSpacing;
  bool xMuted = false;
};

// The kit's type scale. Process-wide tables, filled once at start-up by resetFontStyles(); the
// font is then set to Inter. Before the reset only the sizes are known, and every weight is drawn
// in the font's default weight.
class MyTextStyle {
 public:
  static void resetFontStyles();
  static void setFontFamily(const QString& family);
  static QString fontFamily();

  static double defaultTextSize(MyTextType type);
  static std::optional<int> defaultTextFontWeight(MyTextType type);
  static std::optional<double> defaultLetterSpacing(MyTextType type);
  // The weight actually drawn for an asked weight; absent: the font's default weight.
  static std::optional<int> drawnFontWeight(int askedWeight);

  // Size `fontSize` (40 when absent); colour `color` or the theme's on-surface colour, at 160/255 when
  // xMuted, else at 200/255 when muted; the drawn weight of `fontWeight`.
  static TextStyle getStyle(const TextStyleOptions& options = {});
  static TextStyle bodyMedium(std::optional<QColor> color = {}, std::optional<int> fontWeight = {},
                              std::optional<double> height = {}, bool muted = false);

  // The state before start-up's reset (tests).
  static void resetForTesting();
};
