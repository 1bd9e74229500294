/*
 * Checks how JSONDecoder reads stored text that may be damaged or of another shape than expected.
 * Each test walks a table of inputs, builds a decoder from the text and compares the answer.
 * Unusable input shows up as an empty optional or as the caller's default, not as an exception.
 */
#include <gtest/gtest.h>

#include "helpers/services/storage/json_decoder.h"

namespace {

enum class Shade { light, dark };
// Supplies the names that the enum lookups compare with the stored text.
QString shadeName(Shade shade) {
  return shade == Shade::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// Text that is valid JSON but a bare value, such as 42, gives the same result as broken text:
// neither optional is set. A list counts whatever its elements are.
TEST(JSONDecoderTest, ObjectsAndListsAreKeptApartAndAnythingElseSetsNeither) {
  struct Case {
    const char* text;
    bool object;
    bool list;
  } cases[] = {
      {R"({"theme":"dark"})", true, false},
      {R"([{"a":1},{"b":2}])", false, true},
      {R"([1,"two",null])", false, true},
      {R"("dark")", false, false},
      {"42", false, false},
      {"null", false, false},
      {"{broken", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const JSONDecoder decoder(QString::fromUtf8(c.text));
    EXPECT_EQ(decoder.jsonObject().has_value(), c.object);
    EXPECT_EQ(decoder.jsonList().has_value(), c.list);
  }
}

// Numbers and booleans come back as text, so 7 gives "7" and true gives "true". The word null
// inside quotes counts as missing in any mix of capitals.
TEST(JSONDecoderTest, StringOrNullGivesTheTextFormAndTreatsNullWordsAsMissing) {
  struct Case {
    const char* text;
    std::optional<QString> expected;
  } cases[] = {
      {R"({"v":"dark"})", QStringLiteral("dark")},
      {R"({"v":""})", QString()},
      {R"({"v":7})", QStringLiteral("7")},
      {R"({"v":1.5})", QStringLiteral("1.5")},
      {R"({"v":true})", QStringLiteral("true")},
      {R"({"v":null})", std::nullopt},
      {R"({"v":"null"})", std::nullopt},
      {R"({"v":"NuLL"})", std::nullopt},
      {R"({"other":"dark"})", std::nullopt},
      {R"([{"v":"dark"}])", std::nullopt},  // a list is not an object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JSONDecoder(QString::fromUtf8(c.text)).getStringOrNull(QStringLiteral("v")), c.expected);
  }
}

TEST(JSONDecoderTest, EnumsMatchTheirNamesExactly) {
  struct Case {
    const char* text;
    std::optional<Shade> orNull;
    Shade withDefault;
  } cases[] = {
      {R"({"v":"dark"})", Shade::dark, Shade::dark},     {R"({"v":"light"})", Shade::light, Shade::light},
      {R"({"v":"Dark"})", std::nullopt, Shade::light},   {R"({"v":" dark"})", std::nullopt, Shade::light},
      {R"({"v":"system"})", std::nullopt, Shade::light}, {R"({})", std::nullopt, Shade::light},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const JSONDecoder decoder(QString::fromUtf8(c.text));
    // The decoder gets the candidates and a naming function, and a match must be exact: "Dark" and
    // " dark" match neither name, so this call gives nothing and getEnum below falls back to
    // light.
    EXPECT_EQ(decoder.getEnumOrNull(QStringLiteral("v"), {Shade::light, Shade::dark}, &shadeName), c.orNull);
    EXPECT_EQ(decoder.getEnum(QStringLiteral("v"), {Shade::light, Shade::dark}, &shadeName, Shade::light),
              c.withDefault);
  }
}

}  // namespace
