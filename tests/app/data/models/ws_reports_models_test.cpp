#include "data/models/ws_reports_models.h"

#include <gtest/gtest.h>

#include <concepts>
#include <functional>

#include "api/pb/ws_reports.pb.h"
#include "support/round_trip_support.h"
#include "support/zoned_test.h"

namespace {

using nlohmann::ordered_json;
using test::j;

// These three types have no operator==, so the tests cannot compare them directly and go through
// JSON instead. Giving one of them an equality operator stops this file compiling until the
// assertion is changed.
static_assert(!std::equality_comparable<ReportProductInfo>);
static_assert(!std::equality_comparable<StornoReportEntry>);
static_assert(!std::equality_comparable<SupplyStatementReport>);

// Fills a product block that must stay in step with kProduct, because the {P} marker stands for
// what render makes of it. The id, full name, description, INN, additional unit and precision are
// set as well but do not appear in the rendered form.
void fillProduct(zenmor::ReportProductInfo* p) {
  p->set_product_id("prod-1");
  p->set_product_name("Кабель");
  p->set_product_full_name("Кабель силовой");
  p->set_product_model("ВВГ");
  p->set_product_article("A-1");
  p->set_product_description("медь");
  p->mutable_manufacturer()->set_inn("7700000000");
  p->mutable_manufacturer()->set_short_name("Завод");
  // Calling mutable_unit marks the submessage as present, which is what makes render print a unit
  // object rather than null. A row whose product is never touched keeps the unit absent.
  auto* unit = p->mutable_unit();
  unit->mutable_base()->set_name("м");
  unit->mutable_base()->set_full_name("метр");
  unit->mutable_base()->set_to_base("1");
  // Additional units are a repeated list of key and value messages, not a protobuf map, so their
  // order and any repeated keys reach the converter. The returned pointer belongs to the message.
  auto* km = unit->add_additional();
  km->set_key("км");
  km->mutable_value()->set_name("км");
  km->mutable_value()->set_to_base("1000");
  unit->set_precision(3);
}

// Flattens a product to the parts the cases compare. The unit has three distinguishable states:
// null when there is no unit, {"base":null} when the unit has no base, and {"base":"м"} when it
// has one. Keys must be listed in the same order as in the expected strings, since ordered_json
// dumps them as inserted.
ordered_json render(const ReportProductInfo& p) {
  return {
      {"productName", j(p.productName)},
      {"productModel", j(p.productModel)},
      {"productArticle", j(p.productArticle)},
      {"manufacturer", j(p.manufacturer.shortName)},
      {"unit", p.unit ? ordered_json{{"base", p.unit->base ? j(p.unit->base->name) : ordered_json(nullptr)}}
                      : ordered_json(nullptr)},
      {"unitName", j(p.unitName())}};
}

// What render gives for a product from fillProduct. The line break inside the raw string does no
// harm, because expandReport parses the text and dumps it again before comparing.
constexpr const char* kProduct =
    R"({"productName":"Кабель","productModel":"ВВГ","productArticle":"A-1","manufacturer":"Завод",
        "unit":{"base":"м"},"unitName":"м"})";
// What render gives for a row without a product block: the texts are empty strings rather than
// null, and only the unit is null. unitName is still an empty string, so asking for it without a
// unit has to work.
constexpr const char* kNoProduct =
    R"({"productName":"","productModel":"","productArticle":"","manufacturer":"","unit":null,"unitName":""})";

// The instant of the full rows' dates, 2024-03-05T07:08:09.123456Z whatever the device's zone.
constexpr const char* kUtcDate = "2024-03-05T07:08:09.123456Z";

// Turns a case's expected text into the exact string that dump gives for the actual value. The
// parameter is taken by value because the replacements are made in place.
std::string expandReport(std::string text) {
  // No marker is part of another, as "{NOP}" does not contain "{P}", so the order of the three
  // replacements does not matter. None of the inserted values contains a marker either.
  for (const auto& [marker, value] : {std::pair<std::string, std::string>{"{P}", kProduct},
                                      std::pair<std::string, std::string>{"{NOP}", kNoProduct},
                                      std::pair<std::string, std::string>{"{D}", kUtcDate}}) {
    // The search resumes at the start of the inserted value, not behind it. A value that contained
    // its own marker would therefore be replaced again without end.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
      text.replace(at, marker.size(), value);
    }
  }
  // Parsing drops the line breaks and indentation of the raw strings, while ordered_json keeps the
  // keys in written order. Malformed expected text throws here, which fails the test instead of
  // comparing unequal strings.
  return ordered_json::parse(text).dump();
}

// Works for any report type with a member called entries. The row callback chooses which fields
// are compared, so a new domain field stays untested until it is added both to the callback and to
// the expected text.
template <typename Report, typename RenderRow>
ordered_json entries(const Report& report, RenderRow row) {
  return test::list(report.entries, row);
}

// Full and empty rows of every report, through model and entity. Each reply holds a full row, then an
// empty one, so the rows' order is checked too.
struct ReportCase {
  // Given to SCOPED_TRACE, so a failing expectation names the report it belongs to.
  const char* name;
  // Builds, converts and renders one report when called. The expectations written inside these
  // functions also run at that moment, within the case's trace scope.
  std::function<ordered_json()> entity;
  // Expected JSON with the markers {P}, {NOP} and {D} still in it; expandReport must be applied
  // before comparing.
  const char* expected;
};

using ReportModelsTest = test::ZonedTest;
// A TEST_P suite runs nothing until it is instantiated, so without this line the table test below
// would not be run in any zone.
INSTANTIATE_ZONED_TEST_SUITE(ReportModelsTest);

// Runs the whole table for each zone parameter. The expected dates are fixed UTC texts, so a
// conversion that let the local zone leak into an instant would differ from them in some zone.
TEST_P(ReportModelsTest, EveryReportCarriesItsRowsInOrder) {
  const ReportCase cases[] = {
      {"ABC analysis",
       [] {
         zenmor::AbcAnalysisResponse m;
         auto* e = m.add_entries();
         // mutable_product creates the row's product block. The second row never calls it, which
         // is why that row is expected as {NOP}.
         fillProduct(e->mutable_product());
         e->set_total_movement("10.5");
         e->set_operation_count(7);
         e->set_share_pct("50");
         e->set_cumulative_pct("75.5");
         e->set_category("A");
         // Appends a row with no field set. It must come out as a second element with empty texts
         // and zero counts, neither dropped nor moved ahead of the full row.
         m.add_entries();
         m.set_stock_name("Склад");
         // The transfer object is kept in a variable because the stock name is checked on it,
         // while the value handed back to the table holds only the rows.
         const auto dto = AbcAnalysisResponseDto::fromProto(m);
         EXPECT_EQ(dto.stockName, QStringLiteral("Склад"));
         return entries(dto.toDomain(), [](const AbcAnalysisEntry& r) {
           return ordered_json{{"product", render(r.product)},        {"totalMovement", j(r.totalMovement)},
                               {"operationCount", r.operationCount},  {"sharePct", j(r.sharePct)},
                               {"cumulativePct", j(r.cumulativePct)}, {"category", j(r.category)}};
         });
       },
       R"([{"product":{P},"totalMovement":"10.5","operationCount":7,"sharePct":"50","cumulativePct":"75.5","category":"A"},
           {"product":{NOP},"totalMovement":"","operationCount":0,"sharePct":"","cumulativePct":"","category":""}])"},
      {"user activity",
       [] {
         zenmor::UserActivityResponse m;
         auto* e = m.add_entries();
         e->set_user_id("user-1");
         e->set_user_name("Иван");
         e->set_user_email("ivan@example.org");
         // The largest value of a signed 32-bit integer. It must appear unchanged in the JSON,
         // which a narrower type or a detour through a float would not manage.
         e->set_operation_count(2147483647);
         e->set_total_quantity("1.25");
         e->set_move_count(1);
         e->set_inventory_count(2);
         // A negative count passes through as it is; nothing clamps it to zero.
         e->set_storno_count(-3);
         m.add_entries();
         // The row's model reads what its entity does not keep.
         EXPECT_EQ(UserActivityEntryDto::fromProto(m.entries(0)).userId, QStringLiteral("user-1"));
         // The user id is missing from this rendering because it was checked on the row's transfer
         // object just above.
         return entries(UserActivityResponseDto::fromProto(m).toDomain(), [](const UserActivityEntry& r) {
           return ordered_json{{"userName", j(r.userName)},          {"userEmail", j(r.userEmail)},
                               {"operationCount", r.operationCount}, {"totalQuantity", j(r.totalQuantity)},
                               {"moveCount", r.moveCount},           {"inventoryCount", r.inventoryCount},
                               {"stornoCount", r.stornoCount}};
         });
       },
       R"([{"userName":"Иван","userEmail":"ivan@example.org","operationCount":2147483647,"totalQuantity":"1.25",
            "moveCount":1,"inventoryCount":2,"stornoCount":-3},
           {"userName":"","userEmail":"","operationCount":0,"totalQuantity":"","moveCount":0,"inventoryCount":0,
            "stornoCount":0}])"},
      {"storno",
       [] {
         zenmor::StornoReportResponse m;
         auto* e = m.add_entries();
         fillProduct(e->mutable_product());
         // Without further arguments setTime gives the instant that {D} stands for, with its
         // microseconds.
         test::setTime(e->mutable_original_date());
         // With 1 and 0 the instant is one second past the Unix epoch, expected as
         // 1970-01-01T00:00:01.000Z. Whole seconds are thus printed with three decimals, while {D}
         // has six.
         test::setTime(e->mutable_storno_date(), 1, 0);
         e->set_quantity("-2");
         e->set_source_stock_name("Склад 1");
         e->set_dest_stock_name("Склад 2");
         // This user has both a name and an e-mail, and the expected row shows the e-mail.
         // Together with the storno user below, both branches of that choice are covered in one
         // row.
         e->set_original_user("Иван");
         e->set_original_user_email("ivan@example.org");
         e->set_storno_user("Пётр");  // no e-mail: the name shows
         e->set_note("ошибка");
         // The timestamps of this row are never created, so both dates are expected as null. A
         // default of 1970-01-01 would be a wrong reading of a date that was not sent.
         m.add_entries();
         return entries(StornoReportResponseDto::fromProto(m).toDomain(), [](const StornoReportEntry& r) {
           return ordered_json{{"product", render(r.product)},
                               {"originalDate", j(r.originalDate)},
                               {"stornoDate", j(r.stornoDate)},
                               {"quantity", j(r.quantity)},
                               {"sourceStockName", j(r.sourceStockName)},
                               {"destStockName", j(r.destStockName)},
                               {"originalUser", j(r.originalUser)},
                               {"stornoUser", j(r.stornoUser)},
                               {"note", j(r.note)}};
         });
       },
       R"([{"product":{P},"originalDate":"{D}","stornoDate":"1970-01-01T00:00:01.000Z","quantity":"-2",
            "sourceStockName":"Склад 1","destStockName":"Склад 2","originalUser":"ivan@example.org",
            "stornoUser":"Пётр","note":"ошибка"},
           {"product":{NOP},"originalDate":null,"stornoDate":null,"quantity":"","sourceStockName":"",
            "destStockName":"","originalUser":"","stornoUser":"","note":""}])"},
      {"inventory",
       [] {
         zenmor::InventoryReportResponse m;
         auto* e = m.add_entries();
         fillProduct(e->mutable_product());
         // Touching the date submessage is what makes it present; the empty second row expects
         // null here.
         test::setTime(e->mutable_date());
         e->set_before_qty("5");
         e->set_after_qty("3");
         e->set_diff_qty("-2");
         // The inventory row is given only a name, which becomes its user text directly.
         e->set_user_name("Иван");
         e->set_stock_name("Склад");
         m.add_entries();
         return entries(InventoryReportResponseDto::fromProto(m).toDomain(),
                        [](const InventoryReportEntry& r) {
                          // The JSON key "user" follows the domain row's field, although the
                          // message calls it user_name.
                          return ordered_json{{"product", render(r.product)}, {"date", j(r.date)},
                                              {"beforeQty", j(r.beforeQty)},  {"afterQty", j(r.afterQty)},
                                              {"diffQty", j(r.diffQty)},      {"user", j(r.user)},
                                              {"stockName", j(r.stockName)}};
                        });
       },
       R"([{"product":{P},"date":"{D}","beforeQty":"5","afterQty":"3","diffQty":"-2","user":"Иван","stockName":"Склад"},
           {"product":{NOP},"date":null,"beforeQty":"","afterQty":"","diffQty":"","user":"","stockName":""}])"},
      {"organisation debts",
       [] {
         zenmor::OrganizationDebtsResponse m;
         auto* e = m.add_entries();
         fillProduct(e->mutable_product());
         e->set_target_path("1.2");
         e->set_creditor_path("3");
         e->set_source_stock_id("stock-s");
         e->set_source_stock_path("3.1");
         e->set_debt_qty("4");
         e->set_debtor_id("stock-d");
         e->set_debtor_path("1.2.5");
         m.add_entries();
         // The stock ids are read on the row's transfer object, since the rendering below compares
         // only the paths and the quantity.
         const OrganizationDebtEntryDto row = OrganizationDebtEntryDto::fromProto(m.entries(0));
         EXPECT_EQ(row.sourceStockId, QStringLiteral("stock-s"));
         EXPECT_EQ(row.debtorId, QStringLiteral("stock-d"));
         return entries(OrganizationDebtsResponseDto::fromProto(m).toDomain(),
                        [](const OrganizationDebtEntry& r) {
                          return ordered_json{
                              {"product", render(r.product)},      {"targetPath", j(r.targetPath)},
                              {"creditorPath", j(r.creditorPath)}, {"sourceStockPath", j(r.sourceStockPath)},
                              {"debtQty", j(r.debtQty)},           {"debtorPath", j(r.debtorPath)}};
                        });
       },
       R"([{"product":{P},"targetPath":"1.2","creditorPath":"3","sourceStockPath":"3.1","debtQty":"4","debtorPath":"1.2.5"},
           {"product":{NOP},"targetPath":"","creditorPath":"","sourceStockPath":"","debtQty":"","debtorPath":""}])"},
      {"settlements",
       [] {
         zenmor::SettlementResponse m;
         auto* e = m.add_entries();
         fillProduct(e->mutable_product());
         // The provider and target ids are filled in but not compared; the expected row holds the
         // two names.
         e->set_provider_id("stock-p");
         e->set_provider_name("Поставщик");
         e->set_target_id("stock-t");
         e->set_target_name("Объект");
         e->set_planned_qty("10");
         e->set_delivered_qty("6");
         e->set_debt_qty("4");
         e->set_actual_source("Склад 3");
         // A substituted quantity is sent too, yet it is not among the rendered fields, so the
         // expected row has no trace of it.
         e->set_substituted_qty("1");
         m.add_entries();
         return entries(SettlementResponseDto::fromProto(m).toDomain(), [](const SettlementEntry& r) {
           return ordered_json{{"product", render(r.product)},      {"providerName", j(r.providerName)},
                               {"targetName", j(r.targetName)},     {"plannedQty", j(r.plannedQty)},
                               {"deliveredQty", j(r.deliveredQty)}, {"debtQty", j(r.debtQty)},
                               {"actualSource", j(r.actualSource)}};
         });
       },
       R"([{"product":{P},"providerName":"Поставщик","targetName":"Объект","plannedQty":"10","deliveredQty":"6",
            "debtQty":"4","actualSource":"Склад 3"},
           {"product":{NOP},"providerName":"","targetName":"","plannedQty":"","deliveredQty":"","debtQty":"",
            "actualSource":""}])"},
      {"stock transfers",
       [] {
         zenmor::StockTransfersResponse m;
         auto* e = m.add_entries();
         fillProduct(e->mutable_product());
         test::setTime(e->mutable_date());
         e->set_quantity("3");
         e->set_source_stock_id("stock-s");
         e->set_source_stock_name("Склад 1");
         e->set_dest_stock_id("stock-d");
         e->set_dest_stock_name("Склад 2");
         e->set_note("перенос");
         // Both name and e-mail are sent, and the expected user is the e-mail, the same preference
         // as in the storno report.
         e->set_user_name("Иван");
         e->set_user_email("ivan@example.org");
         m.add_entries();
         return entries(StockTransfersResponseDto::fromProto(m).toDomain(), [](const StockTransferEntry& r) {
           return ordered_json{{"product", render(r.product)},
                               {"date", j(r.date)},
                               {"quantity", j(r.quantity)},
                               {"sourceStockName", j(r.sourceStockName)},
                               {"destStockName", j(r.destStockName)},
                               {"note", j(r.note)},
                               {"user", j(r.user)}};
         });
       },
       R"([{"product":{P},"date":"{D}","quantity":"3","sourceStockName":"Склад 1","destStockName":"Склад 2",
            "note":"перенос","user":"ivan@example.org"},
           {"product":{NOP},"date":null,"quantity":"","sourceStockName":"","destStockName":"","note":"","user":""}])"},
      {"product card: the product is the report's",
       [] {
         // Here the product belongs to the report and not to its rows. The rendering is therefore
         // an object with "entries" and "product", unlike the plain arrays of the cases before it.
         zenmor::ProductCardResponse m;
         auto* e = m.add_entries();
         test::setTime(e->mutable_date());
         e->set_source_stock_id("stock-s");
         e->set_source_stock_name("Склад 1");
         e->set_dest_stock_id("stock-d");
         e->set_dest_stock_name("Склад 2");
         e->set_quantity("3");
         // The second row leaves this flag unset and expects false, the protobuf default, rather
         // than null.
         e->set_is_incoming(true);
         e->set_balance_after("8");
         e->set_note("приход");
         e->set_user_email("ivan@example.org");
         m.add_entries();
         // The product is set on the message itself. Filling it after the rows makes no
         // difference, as both are separate fields of the same message.
         fillProduct(m.mutable_product());
         m.set_stock_name("Склад 2");
         const ProductCardReport report = ProductCardResponseDto::fromProto(m).toDomain();
         return ordered_json{{"entries", entries(report,
                                                 [](const ProductCardEntry& r) {
                                                   return ordered_json{
                                                       {"date", j(r.date)},
                                                       {"sourceStockName", j(r.sourceStockName)},
                                                       {"destStockName", j(r.destStockName)},
                                                       {"quantity", j(r.quantity)},
                                                       {"isIncoming", r.isIncoming},
                                                       {"balanceAfter", j(r.balanceAfter)},
                                                       {"note", j(r.note)},
                                                       {"user", j(r.user)}};
                                                 })},
                             {"product", render(report.product)}};
       },
       R"({"entries":[{"date":"{D}","sourceStockName":"Склад 1","destStockName":"Склад 2","quantity":"3",
                       "isIncoming":true,"balanceAfter":"8","note":"приход","user":"ivan@example.org"},
                      {"date":null,"sourceStockName":"","destStockName":"","quantity":"","isIncoming":false,
                       "balanceAfter":"","note":"","user":""}],
           "product":{P}})"},
      {"product card without a product block",
       [] { return render(ProductCardResponseDto::fromProto({}).toDomain().product); }, kNoProduct},
      {"turnover",
       [] {
         zenmor::TurnoverResponse m;
         auto* e = m.add_entries();
         fillProduct(e->mutable_product());
         // The figures agree with each other, 1 + 2 - 0.5 = 2.5, but the test only shows that each
         // text arrives unchanged in its own field.
         e->set_opening_balance("1");
         e->set_incoming("2");
         e->set_outgoing("0.5");
         e->set_closing_balance("2.5");
         m.add_entries();
         m.set_stock_name("Склад");
         const auto dto = TurnoverResponseDto::fromProto(m);
         EXPECT_EQ(dto.stockName, QStringLiteral("Склад"));
         return entries(dto.toDomain(), [](const TurnoverEntry& r) {
           return ordered_json{{"product", render(r.product)},
                               {"openingBalance", j(r.openingBalance)},
                               {"incoming", j(r.incoming)},
                               {"outgoing", j(r.outgoing)},
                               {"closingBalance", j(r.closingBalance)}};
         });
       },
       R"([{"product":{P},"openingBalance":"1","incoming":"2","outgoing":"0.5","closingBalance":"2.5"},
           {"product":{NOP},"openingBalance":"","incoming":"","outgoing":"","closingBalance":""}])"},
      {"balance of an organisation's stocks",
       [] {
         zenmor::ReportStockBalanceResponse m;
         auto* e = m.add_entries();
         fillProduct(e->mutable_product());
         // The trailing zeros must survive, so the quantity has to be carried as text. Passing it
         // through a number would turn "12.000" into "12".
         e->set_balance("12.000");
         m.add_entries();
         m.set_stock_name("ООО Ромашка");
         const auto dto = ReportStockBalanceResponseDto::fromProto(m);
         EXPECT_EQ(dto.stockName, QStringLiteral("ООО Ромашка"));
         return entries(dto.toDomain(), [](const StockBalanceEntry& r) {
           return ordered_json{{"product", render(r.product)}, {"balance", j(r.balance)}};
         });
       },
       R"([{"product":{P},"balance":"12.000"},{"product":{NOP},"balance":""}])"},
      {"balance of several stocks: the names stay out",
       [] {
         zenmor::ReportMultiStockBalanceResponse m;
         auto* e = m.add_entries();
         fillProduct(e->mutable_product());
         e->set_balance("1");
         m.add_entries();
         m.add_stock_ids_with_entries("stock-1");
         const auto dto = MultiStockBalanceResponseDto::fromProto(m);
         EXPECT_EQ(dto.stockIdsWithEntries, QStringList{QStringLiteral("stock-1")});
         // The map offers the name "Склад 1" for the listed id, but the rows are the same as for a
         // single stock: the rendering compares product and balance alone.
         return entries(dto.toDomain({{QStringLiteral("stock-1"), QStringLiteral("Склад 1")}}),
                        [](const StockBalanceEntry& r) {
                          return ordered_json{{"product", render(r.product)}, {"balance", j(r.balance)}};
                        });
       },
       R"([{"product":{P},"balance":"1"},{"product":{NOP},"balance":""}])"},
      {"supply statement",
       [] {
         zenmor::SupplyStatementResponse m;
         auto* e = m.add_entries();
         fillProduct(e->mutable_product());
         e->set_planned_qty("10");
         e->set_delivered_qty("4");
         e->set_remaining_qty("6");
         e->set_on_stocks_qty("2");
         e->set_need_qty("4");
         e->set_substituted_qty("1");
         m.add_entries();
         m.set_supply_stock_id("stock-t");
         // One id has no entry in the name map below, and the other two are not in alphabetical
         // order. The expected names, "3 Склад" then "1 Склад", show that the unknown id is
         // skipped and the reply's order is kept.
         for (const char* id : {"stock-3", "unknown", "stock-1"}) m.add_stock_ids_with_entries(id);
         // The first argument maps stock ids to names, the second is the name of the supply stock.
         // That name is passed in directly: "stock-t" from the reply is not in the map, yet
         // "Объект" is expected.
         const SupplyStatementReport report = SupplyStatementResponseDto::fromProto(m).toDomain(
             {{QStringLiteral("stock-1"), QStringLiteral("1 Склад")},
              {QStringLiteral("stock-3"), QStringLiteral("3 Склад")}},
             QStringLiteral("Объект"));
         return ordered_json{{"entries", entries(report,
                                                 [](const SupplyStatementEntry& r) {
                                                   return ordered_json{{"product", render(r.product)},
                                                                       {"plannedQty", j(r.plannedQty)},
                                                                       {"deliveredQty", j(r.deliveredQty)},
                                                                       {"remainingQty", j(r.remainingQty)},
                                                                       {"onStocksQty", j(r.onStocksQty)},
                                                                       {"needQty", j(r.needQty)}};
                                                 })},
                             {"supplyStockName", j(report.supplyStockName)},
                             {"stockNames", j(report.stockNames)}};
       },
       R"({"entries":[{"product":{P},"plannedQty":"10","deliveredQty":"4","remainingQty":"6","onStocksQty":"2","needQty":"4"},
                      {"product":{NOP},"plannedQty":"","deliveredQty":"","remainingQty":"","onStocksQty":"","needQty":""}],
           "supplyStockName":"Объект","stockNames":["3 Склад","1 Склад"]})"},
      {"supply fulfilment",
       [] {
         zenmor::SupplyFulfillmentResponse m;
         auto* e = m.add_entries();
         fillProduct(e->mutable_product());
         e->set_planned_qty("10");
         e->set_balance_qty("12");
         e->set_diff_qty("2");
         // The percentage is text that already includes its sign, so it must not be parsed or
         // formatted again. It fits the other figures: 12 on hand against 10 planned is 120%, with
         // a difference of 2.
         e->set_fulfillment_pct("120%");
         e->set_substituted_qty("1");
         m.add_entries();
         return entries(SupplyFulfillmentResponseDto::fromProto(m).toDomain(),
                        [](const SupplyFulfillmentEntry& r) {
                          return ordered_json{{"product", render(r.product)},
                                              {"plannedQty", j(r.plannedQty)},
                                              {"balanceQty", j(r.balanceQty)},
                                              {"diffQty", j(r.diffQty)},
                                              {"fulfillmentPct", j(r.fulfillmentPct)}};
                        });
       },
       R"([{"product":{P},"plannedQty":"10","balanceQty":"12","diffQty":"2","fulfillmentPct":"120%"},
           {"product":{NOP},"plannedQty":"","balanceQty":"","diffQty":"","fulfillmentPct":""}])"},
  };
  // EXPECT rather than ASSERT inside the loop lets the remaining reports run after one has failed.
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares dumped strings, not JSON values, so a change in the order of keys fails as well.
    // The actual side is already compact, and expandReport brings the expected side to the same
    // form.
    EXPECT_EQ(c.entity().dump(), expandReport(c.expected));
  }
}

// Covers the partly filled product blocks that the table above never builds. The local ReportCase
// hides the one at namespace scope and has different members.
TEST(ReportProductBlockTest, ManufacturerAndUnitWhenTheServiceLeavesThemOut) {
  struct ReportCase {
    const char* name;
    std::function<void(zenmor::ReportProductInfo*)> fill;
    // Checked on the transfer object, because render prints only the manufacturer's short name and
    // would not show whether the INN got through.
    const char* manufacturerInn;
    const char* expected;
  } cases[] = {
      {"no manufacturer, no unit", [](zenmor::ReportProductInfo*) {}, "",
       R"({"productName":"","productModel":"","productArticle":"","manufacturer":"","unit":null,"unitName":""})"},
      {"manufacturer without a short name, unit without a base",
       [](zenmor::ReportProductInfo* p) {
         // With an INN but no short name the rendered manufacturer is an empty string; the INN is
         // not used in its place.
         p->mutable_manufacturer()->set_inn("7700000000");
         // Setting only the precision creates the unit without a base. The expected result is
         // {"base":null} with an empty unitName, so unitName has to cope with a missing base.
         p->mutable_unit()->set_precision(2);
       },
       "7700000000",
       R"({"productName":"","productModel":"","productArticle":"","manufacturer":"","unit":{"base":null},"unitName":""})"},
      {"base unit with an empty name",
       [](zenmor::ReportProductInfo* p) { p->mutable_unit()->mutable_base(); }, "",
       R"({"productName":"","productModel":"","productArticle":"","manufacturer":"","unit":{"base":""},"unitName":""})"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new message for each case, so that no field set by an earlier fill function is left over.
    zenmor::ReportProductInfo message;
    c.fill(&message);
    const auto dto = ReportProductInfoDto::fromProto(message);
    EXPECT_EQ(dto.manufacturer.inn, QString::fromUtf8(c.manufacturerInn));
    // These expected strings do not go through expandReport and must therefore be written exactly
    // as dump prints them, without spaces or line breaks.
    EXPECT_EQ(render(dto.toDomain()).dump(), c.expected);
  }
}

// A repeated key keeps its first position but takes its last value. Sent as упак=10, км=1000,
// упак=12, the map must have the keys упак, км and the factor 12 for упак.
TEST(ReportProductBlockTest, UnitMapKeepsTheServiceOrderAndLaterEntriesWin) {
  zenmor::UnitData unit;
  for (const auto& [key, toBase] :
       {std::pair{"упак", "10"}, std::pair{"км", "1000"}, std::pair{"упак", "12"}}) {
    auto* entry = unit.add_additional();
    entry->set_key(key);
    entry->mutable_value()->set_to_base(toBase);
  }
  // A negative precision is not corrected on the way in; the transfer object holds exactly what
  // was sent.
  unit.set_precision(-1);
  const auto dto = ReportUnitDataDto::fromProto(unit);
  // No base was created on the message, so the optional must be empty instead of holding a unit
  // with blank texts.
  EXPECT_FALSE(dto.base.has_value());
  // Order is part of this comparison: a map sorted by key would give км before упак and fail.
  EXPECT_EQ(dto.additional.keys(), (QStringList{QStringLiteral("упак"), QStringLiteral("км")}));
  EXPECT_EQ(dto.additional.value(QStringLiteral("упак")).toBase, QStringLiteral("12"));
  EXPECT_EQ(dto.precision, -1);
}

}  // namespace
