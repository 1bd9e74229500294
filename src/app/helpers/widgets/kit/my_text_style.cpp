/*
 * Keeps the type scale in one shared set of tables and resolves requests against it into fonts and
 * colours. The set starts with sizes and a family; resetFontStyles() adds weights, letter spacings
 * and drawn weights. It also puts the family back, so setFontFamily() has to come after it.
 * getStyle() reads the tables at each call, and a style already returned does not follow later
 * changes.
 */
#include "helpers/widgets/kit/my_text_style.h"

#include <map>

#include "helpers/theme/app_theme.h"

namespace {
const QString kPlexSans = QStringLiteral("IBM Plex Sans");

// A missing key carries meaning: the weight and spacing lookups turn it into nullopt, and the
// caller picks the fallback.
struct Tables {
  QString family = kPlexSans;
  std::map<MyTextType, double> size;
  std::map<MyTextType, int> weight;
  std::map<MyTextType, double> letterSpacing;
  std::map<int, int> drawnWeight;
};

struct RoleRow {
  MyTextType type;
  double size;
  int weight;
  double letterSpacing;
};

// Each role needs a row: defaultTextSize() looks sizes up with at(), which throws for a role that
// has none.
constexpr RoleRow kRoles[] = {
    {MyTextType::displayLarge, 57, 500, -0.25},   {MyTextType::displayMedium, 45, 500, 0},
    {MyTextType::displaySmall, 36, 500, 0},       {MyTextType::headlineLarge, 32, 500, -0.2},
    {MyTextType::headlineMedium, 28, 500, -0.15}, {MyTextType::headlineSmall, 26, 500, 0},
    {MyTextType::titleLarge, 22, 500, 0},         {MyTextType::titleMedium, 16, 500, 0.1},
    {MyTextType::titleSmall, 14, 500, 0.1},       {MyTextType::labelLarge, 14, 600, 0.1},
    {MyTextType::labelMedium, 12, 600, 0.5},      {MyTextType::labelSmall, 11, 600, 0.5},
    {MyTextType::bodyLarge, 16, 500, 0.5},        {MyTextType::bodyMedium, 14, 500, 0.25},
    {MyTextType::bodySmall, 12, 500, 0.4},
};

Tables initialTables() {
  Tables t;
  for (const RoleRow& row : kRoles) t.size[row.type] = row.size;
  return t;
}

Tables& tables() {
  // Built on the first call and returned by reference, so the setters write into the one instance
  // that the lookups read.
  static Tables t = initialTables();
  return t;
}

}  // namespace

void MyTextStyle::resetFontStyles() {
  Tables& t = tables();
  // Replaces the whole set, so nothing from earlier calls survives.
  t = initialTables();
  t.family = kPlexSans;
  for (const RoleRow& row : kRoles) {
    t.weight[row.type] = row.weight;
    t.letterSpacing[row.type] = row.letterSpacing;
  }
  // One step lighter from 400 upward: the faces look heavier on screen than their nominal weight.
  t.drawnWeight = {{100, 100}, {200, 200}, {300, 300}, {400, 300}, {500, 400},
                   {600, 500}, {700, 600}, {800, 700}, {900, 800}};
}

void MyTextStyle::setFontFamily(const QString& family) {
  tables().family = family;
}
QString MyTextStyle::fontFamily() {
  return tables().family;
}

double MyTextStyle::defaultTextSize(MyTextType type) {
  return tables().size.at(type);
}

std::optional<int> MyTextStyle::defaultTextFontWeight(MyTextType type) {
  const auto& map = tables().weight;
  const auto it = map.find(type);
  return it == map.end() ? std::nullopt : std::optional<int>(it->second);
}

std::optional<double> MyTextStyle::defaultLetterSpacing(MyTextType type) {
  const auto& map = tables().letterSpacing;
  const auto it = map.find(type);
  return it == map.end() ? std::nullopt : std::optional<double>(it->second);
}

std::optional<int> MyTextStyle::drawnFontWeight(int askedWeight) {
  const auto& map = tables().drawnWeight;
  // Matches exactly, without rounding to a neighbour: after the reset 600 gives 500, while 650
  // gives nullopt.
  const auto it = map.find(askedWeight);
  return it == map.end() ? std::nullopt : std::optional<int>(it->second);
}

TextStyle MyTextStyle::getStyle(const TextStyleOptions& options) {
  TextStyle style;
  QFont font(tables().family);
  // Pixel sizes are whole and must be above zero: 13.6 becomes 14, and 0.3 rounds to 0 and is
  // raised to 1.
  font.setPixelSize(qMax(1, qRound(options.fontSize.value_or(40))));
  const std::optional<int> drawn = options.fontWeight ? drawnFontWeight(*options.fontWeight) : std::nullopt;
  // Both a missing weight and one without a table entry end as Normal.
  font.setWeight(drawn ? QFont::Weight(*drawn) : QFont::Normal);
  font.setLetterSpacing(QFont::AbsoluteSpacing, options.letterSpacing.value_or(0));
  font.setWordSpacing(options.wordSpacing.value_or(0));
  font.setUnderline(false);
  font.setStrikeOut(false);
  style.font = font;
  style.letterSpacing = options.letterSpacing.value_or(0);
  style.wordSpacing = options.wordSpacing.value_or(0);

  // The theme is read now, so a caller must ask again after a theme change. Muting applies to a
  // colour passed in as well.
  QColor color = options.color.value_or(AppTheme::theme().onSurface);
  if (options.xMuted) {
    color = withAlpha(color, 160);
  } else if (options.muted) {
    color = withAlpha(color, 200);
  }
  style.color = color;
  style.height = options.height;
  return style;
}

TextStyle MyTextStyle::bodyMedium(std::optional<QColor> color, std::optional<int> fontWeight,
                                  std::optional<double> height, bool muted) {
  TextStyleOptions options;
  options.color = color;
  options.fontSize = defaultTextSize(MyTextType::bodyMedium);
  // Without a weight the role's own is used: 500 after the reset, drawn at 400. Before the reset
  // it stays absent and getStyle() draws Normal.
  options.fontWeight = fontWeight ? fontWeight : defaultTextFontWeight(MyTextType::bodyMedium);
  options.letterSpacing = defaultLetterSpacing(MyTextType::bodyMedium);
  options.height = height;
  options.muted = muted;
  return getStyle(options);
}

void MyTextStyle::resetForTesting() {
  // Also undoes setFontFamily(), since the family is part of the set.
  tables() = initialTables();
}
