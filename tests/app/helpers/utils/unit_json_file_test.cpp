// The measurement-unit JSON files: the exact bytes written, the name proposed for one unit and the
// check of a picked file before it is sent.

#include <gtest/gtest.h>

#include "helpers/utils/unit_json_file.h"

namespace {

// The shared sample unit. Its additional units go in as "см" and then "км", against the alphabet,
// so a writer that sorted its keys would be caught by the expected text below.
unit_json::NamedUnit length() {
  UnitData data;
  // The factor "1" of the base unit never reaches the file: the expected layout gives "to_base"
  // only for the additional units.
  data.base = {QStringLiteral("м"), QStringLiteral("метр"), QStringLiteral("1")};
  data.precision = 2;
  data.additional.insert(QStringLiteral("см"),
                         {QStringLiteral("см"), QStringLiteral("сантиметр"), QStringLiteral("0.01")});
  data.additional.insert(QStringLiteral("км"),
                         {QStringLiteral("км"), QStringLiteral("километр"), QStringLiteral("1000")});
  return {QStringLiteral("Длина"), data};
}

TEST(UnitJsonFile, OneUnitIsWrittenInTheFileLayout) {
  const QByteArray expected = QStringLiteral(
                                  "{\n"
                                  "  \"name\": \"Длина\",\n"
                                  "  \"units\": {\n"
                                  "    \"base\": {\n"
                                  "      \"name\": \"м\",\n"
                                  "      \"full_name\": \"метр\"\n"
                                  "    },\n"
                                  "    \"precision\": 2,\n"
                                  "    \"additional\": {\n"
                                  "      \"см\": {\n"
                                  "        \"name\": \"см\",\n"
                                  "        \"full_name\": \"сантиметр\",\n"
                                  "        \"to_base\": \"0.01\"\n"
                                  "      },\n"
                                  "      \"км\": {\n"
                                  "        \"name\": \"км\",\n"
                                  "        \"full_name\": \"километр\",\n"
                                  "        \"to_base\": \"1000\"\n"
                                  "      }\n"
                                  "    }\n"
                                  "  }\n"
                                  "}")
                                  .toUtf8();
  const QByteArray written = unit_json::encodeOne(length());
  EXPECT_EQ(written, expected);
  // EF BB BF is the UTF-8 byte-order mark; the file has to begin with the brace itself.
  EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));
}

TEST(UnitJsonFile, SeveralUnitsAreAnArrayInTheGivenOrderAndNoAdditionalIsAnEmptyObject) {
  // The unit data is left at its defaults apart from the base, so the precision of 0 and the empty
  // "additional" checked below are what an untouched unit gives.
  unit_json::NamedUnit pieces{QStringLiteral("Штуки"), {}};
  pieces.units.base = {QStringLiteral("шт"), QString(), QStringLiteral("1")};
  const QByteArray written = unit_json::encodeMany({pieces, length()});
  // Inside the array each object moves in by one level: its brace stands at two spaces and its
  // keys at four.
  EXPECT_TRUE(written.startsWith("[\n  {\n    \"name\": \"" + QStringLiteral("Штуки").toUtf8()));
  EXPECT_TRUE(written.contains("\"precision\": 0,\n      \"additional\": {}\n"));
  // "Д" sorts before "Ш", so finding "Штуки" first shows that the given order is kept and not an
  // alphabetical one.
  EXPECT_LT(written.indexOf(QStringLiteral("Штуки").toUtf8()),
            written.indexOf(QStringLiteral("Длина").toUtf8()));
  EXPECT_EQ(unit_json::encodeMany({}), QByteArray("[]"));
}

TEST(UnitJsonFile, TheProposedNameIsAPlainFileName) {
  // Separators of both kinds and a tab become underscores, and so does a leading dot, which would
  // hide the file on Unix. In "../x/y" the two dots and the slash after them give two underscores,
  // hence "__x_y". A blank name falls back to "unit", while other characters such as "³" stay.
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"Длина", "Длина.json"},     {"../x/y", "__x_y.json"},       {"a\\b", "a_b.json"},
      {".hidden", "_hidden.json"}, {"tab\there", "tab_here.json"}, {"  ", "unit.json"},
      {"кг/м³", "кг_м³.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unit_json::fileNameFor(QString::fromUtf8(c.name)), QString::fromUtf8(c.file));
  }
}

TEST(UnitJsonFile, OnlyUtf8JsonMayBeImported) {
  // A bare 42 passes, so the check is about encoding and syntax and not about the layout of a
  // unit. A UTF-8 byte-order mark in front is accepted, while FF FE is not valid UTF-8.
  const struct {
    QByteArray bytes;
    bool importable;
  } cases[] = {
      {"[]", true},
      {"42", true},
      {"{\"name\": \"Длина\"}", true},
      {"\xEF\xBB\xBF{}", true},
      {"\xff\xfe{}", false},
      {"{\"name\": \"\xC0\xAF\"}", false},  // an overlong encoding
      {"{\"a\":", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    // The bytes are traced in hex because some cases are not valid text.
    SCOPED_TRACE(c.bytes.toHex().toStdString());
    EXPECT_EQ(unit_json::isImportable(c.bytes), c.importable);
  }
}

}  // namespace
