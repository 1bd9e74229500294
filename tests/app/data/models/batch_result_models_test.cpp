/*
 * Checks how batch replies become DTOs and then JSON. A template fills one protobuf reply per
 * message type, each with its own count but the same two error texts, and a table pairs each reply
 * with the DTO that reads it. One loop then compares the fields left by fromProto and the exact
 * text of toJson().dump(), so a changed key order or an extra key fails as surely as a wrong
 * value. A last test sends a reply with nothing set.
 */
#include "data/models/batch_result_models.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/pb/billing.pb.h"
#include "api/pb/orgs.pb.h"
#include "api/pb/units.pb.h"
#include "api/pb/ws_orgs.pb.h"
#include "api/pb/ws_products.pb.h"
#include "api/pb/ws_supply_plans.pb.h"
#include "api/pb/ws_units.pb.h"

namespace {

// The setter comes in as a member pointer because the messages name their count differently:
// set_count, set_deleted or set_updated. Reply is deduced from that pointer, so passing
// &zenmor::BatchResponse::set_count with 2 gives a BatchResponse whose count is 2. The setter must
// take int32_t and return void, or the call does not compile.
template <typename Reply>
Reply reply(void (Reply::*setCount)(int32_t), int32_t count, std::initializer_list<const char*> errors) {
  Reply r;
  (r.*setCount)(count);
  for (const char* e : errors) r.add_errors(e);
  return r;
}

// Each batch DTO reads its reply's count under its own name and keeps the error texts in order; the
// JSON form has exactly the count key and "errors", in that order.
TEST(BatchResultModelsTest, CountAndErrorsInOrder) {
  // The DTOs are unrelated types with differently named count members, so closures bring them to
  // one shape: read returns the count, converted to qint64, with the errors, and json returns the
  // dumped text.
  struct Case {
    const char* name;
    std::function<std::pair<qint64, QStringList>()> read;
    std::function<std::string()> json;
    qint64 count;
    QStringList errors;
    std::string expectedJson;
  };
  // Deduced as std::initializer_list<const char*>, which is what reply() takes. The Cyrillic text
  // also shows that UTF-8 reaches QString intact and that the JSON keeps it unescaped.
  const auto errs = {"a: нет", "b"};
  const QStringList expectedErrors{QStringLiteral("a: нет"), QStringLiteral("b")};
  const auto planReply = reply(&zenmor::BatchResponse::set_count, 2, errs);
  const auto supplyReply = reply(&zenmor::SupplyPlanBatchResponse::set_count, 3, errs);
  const auto orgReply = reply(&zenmor::DeleteOrgBatchResponse::set_deleted, 4, errs);
  const auto wsOrgReply = reply(&zenmor::DeleteWsOrgBatchResponse::set_deleted, 5, errs);
  const auto unitReply = reply(&zenmor::DeleteUnitBatchResponse::set_deleted, 6, errs);
  const auto wsUnitReply = reply(&zenmor::DeleteWsUnitBatchResponse::set_deleted, 7, errs);
  // Four cases share this reply. Its count of 8 must come out as deleted, activated, deactivated
  // or created, so the key depends on the DTO and not on the message.
  const auto productReply = reply(&zenmor::ProductBatchResponse::set_count, 8, errs);
  const auto fetchReply = reply(&zenmor::FetchUpdateBatchResponse::set_updated, 9, errs);
  // The common tail of the expected texts, closing brace included. Each case puts its count in
  // front, so {"count":2, and this tail make the whole object.
  const std::string errorsJson = R"("errors":["a: нет","b"]})";

  // The closures capture the replies by reference, so they may run only while this test body is
  // active.
  const Case cases[] = {
      {"plans",
       [&] {
         auto d = BatchResultDto::fromProto(planReply);
         return std::pair(d.count, d.errors);
       },
       [&] { return BatchResultDto::fromProto(planReply).toJson().dump(); }, 2, expectedErrors,
       R"({"count":2,)" + errorsJson},
      {"supply plans",
       [&] {
         auto d = BatchResultDto::fromProto(supplyReply);
         return std::pair(d.count, d.errors);
       },
       [&] { return BatchResultDto::fromProto(supplyReply).toJson().dump(); }, 3, expectedErrors,
       R"({"count":3,)" + errorsJson},
      {"orgs",
       [&] {
         auto d = DeleteOrgBatchResultDto::fromProto(orgReply);
         return std::pair(d.deleted, d.errors);
       },
       [&] { return DeleteOrgBatchResultDto::fromProto(orgReply).toJson().dump(); }, 4, expectedErrors,
       R"({"deleted":4,)" + errorsJson},
      {"ws orgs",
       [&] {
         auto d = DeleteWsOrgBatchResultDto::fromProto(wsOrgReply);
         return std::pair(d.deleted, d.errors);
       },
       [&] { return DeleteWsOrgBatchResultDto::fromProto(wsOrgReply).toJson().dump(); }, 5, expectedErrors,
       R"({"deleted":5,)" + errorsJson},
      {"units",
       [&] {
         auto d = DeleteUnitBatchResultDto::fromProto(unitReply);
         return std::pair(d.deleted, d.errors);
       },
       [&] { return DeleteUnitBatchResultDto::fromProto(unitReply).toJson().dump(); }, 6, expectedErrors,
       R"({"deleted":6,)" + errorsJson},
      {"ws units",
       [&] {
         auto d = DeleteWsUnitBatchResultDto::fromProto(wsUnitReply);
         return std::pair(d.deleted, d.errors);
       },
       [&] { return DeleteWsUnitBatchResultDto::fromProto(wsUnitReply).toJson().dump(); }, 7, expectedErrors,
       R"({"deleted":7,)" + errorsJson},
      {"delete products",
       [&] {
         auto d = DeleteProductBatchResultDto::fromProto(productReply);
         return std::pair(d.deleted, d.errors);
       },
       [&] { return DeleteProductBatchResultDto::fromProto(productReply).toJson().dump(); }, 8,
       expectedErrors, R"({"deleted":8,)" + errorsJson},
      {"activate products",
       [&] {
         auto d = ActivateProductBatchResultDto::fromProto(productReply);
         return std::pair(d.activated, d.errors);
       },
       [&] { return ActivateProductBatchResultDto::fromProto(productReply).toJson().dump(); }, 8,
       expectedErrors, R"({"activated":8,)" + errorsJson},
      {"deactivate products",
       [&] {
         auto d = DeactivateProductBatchResultDto::fromProto(productReply);
         return std::pair(d.deactivated, d.errors);
       },
       [&] { return DeactivateProductBatchResultDto::fromProto(productReply).toJson().dump(); }, 8,
       expectedErrors, R"({"deactivated":8,)" + errorsJson},
      {"product CSV",
       [&] {
         auto d = CreateProductCSVResultDto::fromProto(productReply);
         return std::pair(d.created, d.errors);
       },
       [&] { return CreateProductCSVResultDto::fromProto(productReply).toJson().dump(); }, 8, expectedErrors,
       R"({"created":8,)" + errorsJson},
      {"fetch update",
       [&] {
         auto d = FetchUpdateBatchResultDto::fromProto(fetchReply);
         return std::pair(d.updated, d.errors);
       },
       [&] { return FetchUpdateBatchResultDto::fromProto(fetchReply).toJson().dump(); }, 9, expectedErrors,
       R"({"updated":9,)" + errorsJson},
  };
  for (const Case& c : cases) {
    // The assertions below are the same lines for each case; the trace adds the case name to a
    // failure.
    SCOPED_TRACE(c.name);
    const auto [count, errors] = c.read();
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(c.json(), c.expectedJson);
  }
}

// Default values are not dropped: an unset count is written as 0 and a missing error list as [].
TEST(BatchResultModelsTest, EmptyReplyWritesZeroAndAnEmptyList) {
  EXPECT_EQ(BatchResultDto::fromProto(zenmor::BatchResponse()).toJson().dump(), R"({"count":0,"errors":[]})");
}

}  // namespace
