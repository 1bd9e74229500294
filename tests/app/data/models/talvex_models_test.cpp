#include "data/models/talvex_models.h"

#include <gtest/gtest.h>

#include <concepts>
#include <functional>

#include "api/pb/talvex.pb.h"
#include "support/round_trip_support.h"
#include "support/zoned_test.h"

namespace {

using test::j;

// The entity has no usable ==, which is why the tests compare it through render. Adding equality
// to it stops the build here, a prompt to revisit that choice.
static_assert(!std::equality_comparable<TalvexConversion>);

// Every field is filled and just the creation time varies, so the cases differ in how that one
// text is read.
zenmor::TalvexConversion fullConversion(const char* createdAt = "2024-03-05T07:08:09.123456789Z") {
  zenmor::TalvexConversion m;
  m.set_id("conv-1");
  m.set_name("Отчёт");
  m.set_source_filename("data.json");
  m.set_result_filename("data.xlsx");
  m.set_source_key("src/1");
  m.set_result_key("res/1");
  // The smallest 64-bit value has to be written as minus the maximum, minus 1: the literal
  // 9223372036854775808 does not fit a signed 64-bit type before the minus sign is applied.
  m.set_source_size(-9223372036854775807 - 1);
  m.set_result_size(9223372036854775807);
  m.set_user_id("user-1");
  m.set_created_at(createdAt);
  m.set_updated_at("2024-03-05 07:08:09");  // no zone: a local date-time
  return m;
}

// Key order matters, since ordered_json keeps insertion order and the result is compared as dumped
// text. A field of the entity that is not listed here goes unchecked by the conversion test.
nlohmann::ordered_json render(const TalvexConversion& c) {
  return {{"id", j(c.id)},
          {"name", j(c.name)},
          {"sourceFilename", j(c.sourceFilename)},
          {"resultFilename", j(c.resultFilename)},
          {"createdAt", j(c.createdAt)}};
}

using TalvexModelsTest = test::ZonedTest;
INSTANTIATE_ZONED_TEST_SUITE(TalvexModelsTest);

// The created_at text decides the kind of time. With a Z it stays in UTC and loses digits past
// microseconds, so .123456789 becomes .123456. A bare number such as 86400 counts seconds since
// the epoch and is shown as a local time without suffix: midnight on 2 January in one zone, 13:20
// on 1 January in the other, which is 10 h 40 min behind UTC. A number like 1e300 gives no date at
// all, while updated_at in the same message is unaffected.
TEST_P(TalvexModelsTest, ConversionRoundTripReadsItsTextTimes) {
  struct Case {
    const char* name;
    zenmor::TalvexConversion message;
    // A missing time is left out of the model's JSON, whereas the entity's rendering shows it as
    // null, so each case needs two expected texts.
    std::string modelJson;
    std::string entityJson;
  } cases[] = {
      {"every field, created in UTC", fullConversion(),
       R"({"id":"conv-1","name":"Отчёт","source_filename":"data.json","result_filename":"data.xlsx",
           "source_key":"src/1","result_key":"res/1","source_size":-9223372036854775808,
           "result_size":9223372036854775807,"user_id":"user-1","created_at":"2024-03-05T07:08:09.123456Z",
           "updated_at":"2024-03-05T07:08:09.000"})",
       R"({"id":"conv-1","name":"Отчёт","sourceFilename":"data.json","resultFilename":"data.xlsx",
           "createdAt":"2024-03-05T07:08:09.123456Z"})"},
      {"creation time in seconds since the epoch: a local date-time", fullConversion("86400"),
       R"({"id":"conv-1","name":"Отчёт","source_filename":"data.json","result_filename":"data.xlsx",
           "source_key":"src/1","result_key":"res/1","source_size":-9223372036854775808,
           "result_size":9223372036854775807,"user_id":"user-1","created_at":")" +
           pick<std::string>("1970-01-02T00:00:00.000", "1970-01-01T13:20:00.000") + R"(",
           "updated_at":"2024-03-05T07:08:09.000"})",
       R"({"id":"conv-1","name":"Отчёт","sourceFilename":"data.json","resultFilename":"data.xlsx","createdAt":")" +
           pick<std::string>("1970-01-02T00:00:00.000", "1970-01-01T13:20:00.000") + R"("})"},
      {"a creation time too far out to be a date is no date", fullConversion("1e300"),
       R"({"id":"conv-1","name":"Отчёт","source_filename":"data.json","result_filename":"data.xlsx",
           "source_key":"src/1","result_key":"res/1","source_size":-9223372036854775808,
           "result_size":9223372036854775807,"user_id":"user-1","updated_at":"2024-03-05T07:08:09.000"})",
       R"({"id":"conv-1","name":"Отчёт","sourceFilename":"data.json","resultFilename":"data.xlsx",
           "createdAt":null})"},
      {"empty",
       {},
       R"({"id":"","name":"","source_filename":"","result_filename":"","source_key":"","result_key":"",
           "source_size":0,"result_size":0,"user_id":""})",
       R"({"id":"","name":"","sourceFilename":"","resultFilename":"","createdAt":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto model = TalvexConversionModel::fromProto(c.message);
    // The expected texts contain line breaks and indentation while dump() is compact, so they go
    // through expectJson before the comparison.
    EXPECT_EQ(model.toJson().dump(), test::expectJson(c.modelJson, ""));
    EXPECT_EQ(render(model.toDomain()).dump(), test::expectJson(c.entityJson, ""));
  }
}

TEST(TalvexResultsTest, HistoryPageCarriesOnlyItsTotal) {
  zenmor::TalvexConversionsListResponse reply;
  reply.add_conversions()->set_id("a");
  reply.add_conversions()->set_id("b");
  // This is 2^32, which would become 0 if the total passed through a 32-bit integer anywhere on
  // its way to the page.
  reply.set_total(4294967296);
  reply.set_page(1);
  reply.set_limit(20);
  reply.set_total_pages(7);
  const auto dto = TalvexConversionsListDto::fromProto(reply);
  const PaginatedTalvexConversions page = dto.toDomain();
  ASSERT_EQ(page.items.size(), 2);
  EXPECT_EQ(page.items[0].id, QStringLiteral("a"));
  EXPECT_EQ(page.items[1].id, QStringLiteral("b"));
  EXPECT_EQ(page.total, 4294967296);
  auto json = dto.toJson();
  EXPECT_EQ(json["conversions"][1]["id"], "b");
  // Blanking the list keeps its key in first place, so the dump below checks the key order and the
  // page numbers without spelling out each item.
  json["conversions"] = nullptr;
  EXPECT_EQ(json.dump(), R"({"conversions":null,"total":4294967296,"page":1,"limit":20,"total_pages":7})");
}

TEST(TalvexResultsTest, FilesAndConversionResults) {
  zenmor::TalvexFileResponse file;
  // The length is passed explicitly because the data holds a zero byte; without it the string
  // would end after "PK". The QByteArray it is compared with needs the same 4.
  file.set_data(std::string("PK\0\3", 4));
  file.set_filename("data.xlsx");
  file.set_content_type("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  const auto fileModel = TalvexFileDataModel::fromProto(file);
  EXPECT_EQ(fileModel.contentType, QString::fromStdString(file.content_type()));
  const TalvexFileData data = fileModel.toDomain();
  EXPECT_EQ(data.data, QByteArray("PK\0\3", 4));
  EXPECT_EQ(data.filename, QStringLiteral("data.xlsx"));

  struct Case {
    const char* name;
    bool withConversion;
    // The file name comes from the nested conversion, so a reply without one is expected to give
    // an empty name and still deliver its bytes.
    const char* resultFilename;
  } cases[] = {{"with its history entry", true, "data.xlsx"}, {"without a history entry", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zenmor::TalvexConvertResponse reply;
    reply.set_xlsx_data(std::string("PK\0\4", 4));
    // Calling mutable_conversion() marks the sub-message as present, so it has to stay behind the
    // condition or the second case would have a conversion too.
    if (c.withConversion) *reply.mutable_conversion() = fullConversion();
    const auto model = TalvexConvertResultModel::fromProto(reply);
    EXPECT_EQ(model.conversion.has_value(), c.withConversion);
    const TalvexConvertResult result = model.toDomain();
    EXPECT_EQ(result.data, QByteArray("PK\0\4", 4));
    EXPECT_EQ(result.resultFilename, QString::fromUtf8(c.resultFilename));
  }
}

}  // namespace
