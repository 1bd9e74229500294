/*
 * Checks the models for units of measure, products and product analogs by passing messages through
 * fromProto, then comparing the JSON and the resulting entity. Most tests hand a table of cases to
 * expectRoundTrips, each with a message, its expected JSON and a check on the entity. The unit
 * data built by fullUnitData is embedded in units and products alike, so its expected JSON and its
 * entity checks are shared constants and helpers. One test also goes the other way, from entity
 * back to message. Page replies are checked last, mainly for the order of their keys.
 */
#include "data/models/unit_models.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include "api/pb/units.pb.h"
#include "api/pb/ws_products.pb.h"
#include "api/pb/ws_units.pb.h"
#include "data/models/product_models.h"
#include "support/round_trip.h"
#include "support/zoned_test.h"

namespace {

using test::expectLocal;
using test::kT1Micros;
using test::kT2Micros;

// The factor to the base unit is text, not a number, so a spelling such as "0,001" or "1000.0" can
// be followed through unchanged.
void setItem(zenmor::UnitItem* item, const char* name, const char* fullName, const char* toBase) {
  item->set_name(name);
  item->set_full_name(fullName);
  item->set_to_base(toBase);
}

// Appends an entry without looking for the key, so the same key can occur twice in one message.
// The name is also used as the full name, which is why the two are equal in the expected JSON of
// the additional units.
void addAdditional(zenmor::UnitData& data, const char* key, const char* name, const char* toBase) {
  auto* entry = data.add_additional();
  entry->set_key(key);
  setItem(entry->mutable_value(), name, name, toBase);
}

// A base, three additional units in an order that is not alphabetical (one key repeated), precision 3.
zenmor::UnitData fullUnitData() {
  zenmor::UnitData data;
  setItem(data.mutable_base(), "кг", "килограмм", "1");
  addAdditional(data, "t", "т", "1000");
  addAdditional(data, "g", "г", "0,001");
  // Repeats the key "t" with another name and factor. The later value wins but the key keeps its
  // first position, so the result is t (тонна, 1000.0) followed by g.
  addAdditional(data, "t", "тонна", "1000.0");
  data.set_precision(3);
  return data;
}

// Must be kept in step with fullUnitData: the three entries added there become two members here,
// in order of first appearance.
const std::string kUnitDataJson =
    R"({"base":{"name":"кг","full_name":"килограмм","to_base":"1"},"additional":{)"
    R"("t":{"name":"тонна","full_name":"тонна","to_base":"1000.0"},)"
    R"("g":{"name":"г","full_name":"г","to_base":"0,001"}},"precision":3})";
// Blank unit data still writes its base with empty texts, and additional units are an empty object
// rather than null or a missing key.
const std::string kEmptyUnitDataJson =
    R"({"base":{"name":"","full_name":"","to_base":""},"additional":{},"precision":0})";

// Comparing keys() with a list checks the order as well as the content: a map sorted by key would
// give g before t and fail.
void expectFullUnitData(const UnitData& data) {
  EXPECT_EQ(data.base.name, QStringLiteral("кг"));
  EXPECT_EQ(data.base.toBase, "1");
  EXPECT_EQ(data.additional.keys(), (QList<QString>{"t", "g"}));
  EXPECT_EQ(data.additional.value("t").name, QStringLiteral("тонна"));
  EXPECT_EQ(data.additional.value("g").toBase, "0,001");
  EXPECT_EQ(data.precision, 3);
}

void expectEmptyUnitData(const UnitData& data) {
  EXPECT_TRUE(data.base.name.isEmpty());
  EXPECT_TRUE(data.base.toBase.isEmpty());
  EXPECT_TRUE(data.additional.isEmpty());
  EXPECT_EQ(data.precision, 0);
}

using UnitModelsTest = test::ZonedTest;
// Every TEST_P of this suite runs once per zone of the shared fixture, so expected times must hold
// in each of them.
INSTANTIATE_ZONED_TEST_SUITE(UnitModelsTest);

// The two cases are the reference for all types that embed unit data; when one of those fails
// together with this test, look at the unit data first.
TEST_P(UnitModelsTest, UnitDataRoundTrip) {
  test::expectRoundTrips<UnitDataModel, zenmor::UnitData>({
      {"every field", fullUnitData(), kUnitDataJson, expectFullUnitData},
      {"empty", {}, kEmptyUnitDataJson, expectEmptyUnitData},
  });
}

// Entity -> model -> message: the base is always sent, additional units once each in the map's order,
// decimal texts exactly as written.
TEST_P(UnitModelsTest, UnitDataGoesBackIntoAMessage) {
  struct Case {
    const char* name;
    zenmor::UnitData received;
    // The text form of the message after the full trip. For empty data just "base { }" remains:
    // the base is present though blank, and a precision of 0 does not show.
    std::string expectedSent;
  } cases[] = {
      {"every field", fullUnitData(),
       R"(base { name: "кг" full_name: "килограмм" to_base: "1" } )"
       R"(additional { key: "t" value { name: "тонна" full_name: "тонна" to_base: "1000.0" } } )"
       R"(additional { key: "g" value { name: "г" full_name: "г" to_base: "0,001" } } precision: 3)"},
      {"empty", {}, "base { }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The message passes through the entity before it is rebuilt, so the repeated "t" is already
    // merged: three additional entries are received and two are sent.
    const UnitData entity = UnitDataModel::fromProto(c.received).toDomain();
    const zenmor::UnitData sent = UnitDataModel::fromDomain(entity).toProto();
    // Presence is checked separately from content, as a blank base and a missing one would read
    // the same through the getter.
    EXPECT_TRUE(sent.has_base());
    google::protobuf::TextFormat::Printer printer;
    // Single-line mode can leave a space at the end, which the loop after printing removes so that
    // the expected texts need none.
    printer.SetSingleLineMode(true);
    // Without this the Cyrillic names would be printed as octal escapes and would not match the
    // literals above.
    printer.SetUseUtf8StringEscaping(true);
    std::string text;
    printer.PrintToString(sent, &text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(text, c.expectedSent);
  }
  // The entity's fields are given in the order name, full name, factor. The decimal comma must
  // reach the message as it is, neither parsed nor turned into a point.
  EXPECT_EQ(UnitItemModel::fromDomain({"m", "метр", "1,5"}).toProto().to_base(), "1,5");
}

// In the expected JSON, @T1@ and @T2@ stand for the times set by setT1 and setT2. A time that is
// not set leaves its key out entirely, as the empty case shows.
TEST_P(UnitModelsTest, UnitRoundTrip) {
  zenmor::Unit full;
  // The largest signed 32-bit value, so a narrower id type would show up.
  full.set_id(2147483647);
  full.set_name("Масса");
  *full.mutable_units() = fullUnitData();
  test::setT1(full.mutable_created_at());
  test::setT2(full.mutable_updated_at());
  test::expectRoundTrips<UnitModel, zenmor::Unit>({
      {"every field", full,
       R"({"id":2147483647,"name":"Масса","units":)" + kUnitDataJson +
           R"(,"created_at":"@T1@","updated_at":"@T2@"})",
       [](const Unit& unit) {
         EXPECT_EQ(unit.id, 2147483647);
         EXPECT_EQ(unit.name, QStringLiteral("Масса"));
         expectFullUnitData(unit.units);
         // Created and updated use different instants, so swapping the two fields in the model
         // would fail here.
         expectLocal(unit.createdAt, kT1Micros);
         expectLocal(unit.updatedAt, kT2Micros);
       }},
      {"empty",
       {},
       R"({"id":0,"name":"","units":)" + kEmptyUnitDataJson + "}",
       [](const Unit& unit) {
         expectEmptyUnitData(unit.units);
         EXPECT_FALSE(unit.createdAt.has_value());
       }},
  });
}

// The source id is optional, and the cases separate three states: 17, an explicit 0, and not set.
// Treating 0 as missing would break the second case, and defaulting a missing id to 0 would break
// the third.
TEST_P(UnitModelsTest, WsUnitRoundTrip) {
  zenmor::WsUnit full;
  // A negative id must keep its sign.
  full.set_id(-5);
  full.set_workspace_id("ws-1");
  full.set_name("Длина");
  *full.mutable_units() = fullUnitData();
  full.set_source_id(17);
  test::setT1(full.mutable_created_at());
  test::setT2(full.mutable_updated_at());
  zenmor::WsUnit zeroSource;
  // Setting the field to 0 still marks it as present, so the JSON has "source_id":0 and the entity
  // holds 0 rather than nothing.
  zeroSource.set_source_id(0);
  test::expectRoundTrips<WsUnitModel, zenmor::WsUnit>({
      {"every field", full,
       R"({"id":-5,"workspace_id":"ws-1","name":"Длина","units":)" + kUnitDataJson +
           R"(,"source_id":17,"created_at":"@T1@","updated_at":"@T2@"})",
       [](const WsUnit& unit) {
         EXPECT_EQ(unit.id, -5);
         EXPECT_EQ(unit.workspaceId, "ws-1");
         expectFullUnitData(unit.units);
         // Comparing the optional directly with a number also fails when it is empty, so no
         // separate presence check is needed.
         EXPECT_EQ(unit.sourceId, 17);
         expectLocal(unit.updatedAt, kT2Micros);
       }},
      {"source id 0 present", zeroSource,
       R"({"id":0,"workspace_id":"","name":"","units":)" + kEmptyUnitDataJson + R"(,"source_id":0})",
       [](const WsUnit& unit) { EXPECT_EQ(unit.sourceId, 0); }},
      {"empty",
       {},
       R"({"id":0,"workspace_id":"","name":"","units":)" + kEmptyUnitDataJson + "}",
       [](const WsUnit& unit) { EXPECT_FALSE(unit.sourceId.has_value()); }},
  });
}

// Optional parts follow two rules. Texts such as full name, model, article and description vanish
// when blank, while units and manufacturer are kept whenever the sub-message is present, even with
// nothing in it.
TEST_P(UnitModelsTest, ProductRoundTrip) {
  zenmor::WsProduct full;
  full.set_id("p-1");
  // The message carries a workspace id but the expected JSON has none: the product model does not
  // pass it on.
  full.set_workspace_id("ws-1");
  full.set_name("Болт");
  full.set_full_name("Болт М8");
  full.set_model("М8x40");
  full.set_article("A-1");
  full.set_description("оцинкованный");
  *full.mutable_units() = fullUnitData();
  full.set_is_active(true);
  test::setT1(full.mutable_created_at());
  test::setT2(full.mutable_updated_at());
  // With one field set, the manufacturer is still written in full, its other two texts as empty
  // strings.
  full.mutable_manufacturer()->set_inn("7707083893");
  zenmor::WsProduct blankTexts;
  blankTexts.set_name("Гайка");
  blankTexts.mutable_units();  // present, all empty
  test::expectRoundTrips<ProductModel, zenmor::WsProduct>({
      {"every field", full,
       R"({"id":"p-1","name":"Болт","full_name":"Болт М8","model":"М8x40","article":"A-1",)"
       R"("description":"оцинкованный","units":)" +
           kUnitDataJson +
           R"(,"manufacturer":{"inn":"7707083893","ogrn":"","full_name":""},"is_active":true,)"
           R"("created_at":"@T1@","updated_at":"@T2@"})",
       [](const Product& p) {
         EXPECT_EQ(p.id, "p-1");
         EXPECT_EQ(p.fullName, QStringLiteral("Болт М8"));
         EXPECT_EQ(p.description, QStringLiteral("оцинкованный"));
         // A failed ASSERT leaves the lambda at once, so the dereference on the next line is not
         // reached with an empty optional.
         ASSERT_TRUE(p.units.has_value());
         expectFullUnitData(*p.units);
         ASSERT_TRUE(p.manufacturer.has_value());
         EXPECT_EQ(p.manufacturer->inn, "7707083893");
         EXPECT_TRUE(p.isActive);
         expectLocal(p.createdAt, kT1Micros);
       }},
      {"blank texts, empty units present", blankTexts,
       R"({"id":"","name":"Гайка","units":)" + kEmptyUnitDataJson + R"(,"is_active":false})",
       [](const Product& p) {
         // These four were never set in the message, and they are expected to be absent rather
         // than empty strings in both the JSON and the entity.
         EXPECT_FALSE(p.fullName.has_value());
         EXPECT_FALSE(p.model.has_value());
         EXPECT_FALSE(p.article.has_value());
         EXPECT_FALSE(p.description.has_value());
         // Contrast with the empty case below: units that were touched but left blank exist, units
         // that were never touched do not.
         ASSERT_TRUE(p.units.has_value());
         expectEmptyUnitData(*p.units);
         EXPECT_FALSE(p.manufacturer.has_value());
       }},
      {"empty",
       {},
       R"({"id":"","name":"","is_active":false})",
       [](const Product& p) {
         EXPECT_FALSE(p.units.has_value());
         EXPECT_FALSE(p.manufacturer.has_value());
       }},
  });
}

// The ratio is text, so "1,25" keeps its comma. In the empty case the ids, the ratio and both
// flags are still written, whereas the note, the time and the product names and models disappear.
TEST_P(UnitModelsTest, ProductAnalogRoundTrip) {
  zenmor::ProductAnalog full;
  full.set_id("an-1");
  full.set_product_id("p-1");
  full.set_analog_product_id("p-2");
  full.set_ratio("1,25");
  full.set_is_bidirectional(true);
  full.set_note("годится");
  test::setT1(full.mutable_created_at());
  full.set_product_name("Болт");
  full.set_product_model("М8");
  full.set_analog_product_name("Винт");
  full.set_analog_product_model("М8-В");
  full.set_inverted(true);
  test::expectRoundTrips<ProductAnalogModel, zenmor::ProductAnalog>({
      {"every field", full,
       R"({"id":"an-1","product_id":"p-1","analog_product_id":"p-2","ratio":"1,25","is_bidirectional":true,)"
       R"("note":"годится","created_at":"@T1@","product_name":"Болт","product_model":"М8",)"
       R"("analog_product_name":"Винт","analog_product_model":"М8-В","inverted":true})",
       [](const ProductAnalog& a) {
         EXPECT_EQ(a.analogProductId, "p-2");
         EXPECT_EQ(a.ratio, "1,25");
         EXPECT_TRUE(a.isBidirectional);
         EXPECT_EQ(a.note, QStringLiteral("годится"));
         EXPECT_EQ(a.analogProductModel, QStringLiteral("М8-В"));
         EXPECT_TRUE(a.inverted);
       }},
      {"empty",
       {},
       R"({"id":"","product_id":"","analog_product_id":"","ratio":"","is_bidirectional":false,"inverted":false})",
       [](const ProductAnalog& a) {
         EXPECT_FALSE(a.note.has_value());
         EXPECT_FALSE(a.productName.has_value());
         EXPECT_FALSE(a.inverted);
       }},
  });
}

// The key order is part of what is compared. Units and products put page and limit before total;
// workspace units start with the total.
TEST_P(UnitModelsTest, PagesKeepTheirShapes) {
  zenmor::UnitsListResponse units;
  units.add_units()->set_id(1);
  units.set_total(1);
  units.set_page(1);
  units.set_limit(20);
  units.set_total_pages(1);
  const auto unitsDto = UnitsListPaginatedDto::fromProto(units);
  ASSERT_EQ(unitsDto.items.size(), 1);
  EXPECT_EQ(unitsDto.limit, 20);
  const std::string unitsJson = unitsDto.toJson().dump();
  // Cutting after the last "]" skips the whole list, whatever the item contains, and leaves just
  // the numbers that follow it.
  EXPECT_EQ(unitsJson.substr(unitsJson.rfind("]") + 1), R"(,"page":1,"limit":20,"total":1,"total_pages":1})");
  // An empty reply gives an empty array, not null, and zeros for every number.
  EXPECT_EQ(ListWsUnitsResponseDto::fromProto({}).toJson().dump(),
            R"({"units":[],"total":0,"page":0,"limit":0,"total_pages":0})");
  EXPECT_EQ(ProductsListPaginatedDto::fromProto({}).toJson().dump(),
            R"({"products":[],"page":0,"limit":0,"total":0,"total_pages":0})");
}

}  // namespace
