// Units JSON files: the layout written for one unit and for several, the name offered for one unit's
// file, and which files may go to the service.

#include <gtest/gtest.h>

#include "helpers/utils/units_json.h"

namespace {

// The id is set but absent from the expected file. The key "t" is Latin while the short name "т"
// is Cyrillic, so writing one in place of the other would change the bytes.
Unit kilograms() {
  Unit unit;
  unit.id = 7;
  unit.name = QStringLiteral("Килограммы");
  // The quotes in the full name make the test cover escaping: each has to appear in the file as a
  // backslash and a quote.
  unit.units.base = UnitItem{QStringLiteral("кг"), QStringLiteral("килограмм \"СИ\""), QStringLiteral("1")};
  unit.units.precision = 3;
  unit.units.additional.insert(
      QStringLiteral("t"), UnitItem{QStringLiteral("т"), QStringLiteral("тонна"), QStringLiteral("1000")});
  return unit;
}

TEST(UnitsJsonTest, OneUnitIsWrittenInTheFilesLayout) {
  const QByteArray expected =
      "{\n"
      "  \"name\": \"Килограммы\",\n"
      "  \"units\": {\n"
      "    \"base\": {\n"
      "      \"name\": \"кг\",\n"
      "      \"full_name\": \"килограмм \\\"СИ\\\"\"\n"
      "    },\n"
      "    \"precision\": 3,\n"
      "    \"additional\": {\n"
      "      \"t\": {\n"
      "        \"name\": \"т\",\n"
      "        \"full_name\": \"тонна\",\n"
      "        \"to_base\": \"1000\"\n"
      "      }\n"
      "    }\n"
      "  }\n"
      "}";
  EXPECT_EQ(unitJsonBytes(kilograms()), expected);
}

TEST(UnitsJsonTest, SeveralUnitsAreAnArrayInTheGivenOrderAndNoAdditionalIsAnEmptyObject) {
  // Neither an id nor additional units are set: the map still has to be written, as {} on the same
  // line as its key.
  Unit pieces;
  pieces.name = QStringLiteral("Штуки");
  pieces.units.base = UnitItem{QStringLiteral("шт"), QStringLiteral("штука"), QStringLiteral("1")};
  pieces.units.precision = 0;
  const QByteArray bytes = unitsJsonBytes({pieces, kilograms()});
  EXPECT_TRUE(bytes.startsWith("[\n  {\n    \"name\": \"Штуки\",\n"));
  EXPECT_TRUE(bytes.contains("\"precision\": 0,\n      \"additional\": {}\n"));
  // "К" sorts before "Ш", so this order can only come from the list as it was passed.
  EXPECT_LT(bytes.indexOf("Штуки"), bytes.indexOf("Килограммы"));
  // Nothing follows the closing bracket, not even a line feed.
  EXPECT_TRUE(bytes.endsWith("\n]"));
  EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(unitsJsonBytes({}), "[]");
}

TEST(UnitsJsonTest, TheNameOfferedForOneUnitHasNoDirectoryPart) {
  // Only what follows the last slash or backslash is kept: "a/b\c" gives "c". Spaces around the
  // name are trimmed, and control characters are dropped without a replacement, so "ле\tнта\n"
  // closes up to "лента". A name that is empty or only ".." falls back to "unit".
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"Килограммы", "Килограммы.json"},
      {"../x", "x.json"},
      {"a/b\\c", "c.json"},
      {"..", "unit.json"},
      {"", "unit.json"},
      {"  метры  ", "метры.json"},
      {"ле\tнта\n", "лента.json"},
      {"/etc/passwd", "passwd.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unitJsonFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.file));
  }
}

TEST(UnitsJsonTest, AnyWellFormedJsonInStrictUtf8MayGoToTheService) {
  // A file holds exactly one JSON value, of whatever kind, with white space allowed around it: "[]
  // []" has two and an empty file has none. The quoted C0 AF would pass as a string by syntax
  // alone; it is refused because overlong UTF-8 is not strict UTF-8.
  const struct {
    QByteArray file;
    bool accepted;
  } cases[] = {
      {"[]", true},
      {"42", true},
      {"{\"name\": \"Штуки\"}", true},
      {" \n[1, {\"a\": null}]\n", true},
      {"{\"a\":", false},
      {"\xFF\xFE", false},
      {"\"\xC0\xAF\"", false},
      {"[] []", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // Hex keeps the trace readable for the cases that are not valid UTF-8.
    SCOPED_TRACE(c.file.toHex().toStdString());
    EXPECT_EQ(isWellFormedJsonFile(c.file), c.accepted);
  }
}

}  // namespace
