// Demo reports: every report of the member's workspace answers a few rows over the demo stocks and
// products, so each report window shows a table.
#include "demo_seed/demo_seed.h"

#include <google/protobuf/timestamp.pb.h>

#include "api/pb/ws_reports.pb.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_reports.h"

namespace test {
namespace {

struct DemoProduct {
  const char* name;
  const char* model;
  const char* article;
};

constexpr DemoProduct bolt{"Болт М6", "DIN 933", "B-06"};
constexpr DemoProduct nut{"Гайка М6", "DIN 934", "N-06"};
constexpr DemoProduct washer{"Шайба 6 мм", "DIN 125", "W-06"};

void fill(zenmor::ReportProductInfo* info, const DemoProduct& product) {
  info->set_product_name(product.name);
  info->set_product_model(product.model);
  info->set_product_article(product.article);
  info->mutable_manufacturer()->set_inn("7707083893");
  info->mutable_manufacturer()->set_short_name("ООО «Крепёж»");
  info->mutable_unit()->mutable_base()->set_name("шт");
}

// 2026-01-01 plus the given days and hours, UTC.
void at(google::protobuf::Timestamp* time, int days, int hours) {
  time->set_seconds(1767225600 + int64_t(days) * 86400 + int64_t(hours) * 3600);
}

}  // namespace

void seedDemoWsReports(FakeBackend& backend, DemoSeed& seed) {
  auto& reports = backend.state().area<FakeWsReports>();
  const std::string& ws = seed.workspaceId;
  const DemoProduct products[] = {bolt, nut, washer};

  zenmor::TurnoverResponse turnover;
  const char* turnoverRows[][4] = {
      {"100", "35", "15", "120"}, {"280.5", "40", "20", "300.5"}, {"75", "0", "0", "75"}};
  for (int i = 0; i < 3; ++i) {
    auto* row = turnover.add_entries();
    fill(row->mutable_product(), products[i]);
    row->set_opening_balance(turnoverRows[i][0]);
    row->set_incoming(turnoverRows[i][1]);
    row->set_outgoing(turnoverRows[i][2]);
    row->set_closing_balance(turnoverRows[i][3]);
  }
  reports.setAnswer(ws, "GetTurnover", turnover);

  zenmor::ReportStockBalanceResponse orgBalance;
  zenmor::ReportMultiStockBalanceResponse multiBalance;
  const char* balances[] = {"135", "340.5", "75"};
  for (int i = 0; i < 3; ++i) {
    auto* row = orgBalance.add_entries();
    fill(row->mutable_product(), products[i]);
    row->set_balance(balances[i]);
    *multiBalance.add_entries() = *row;
  }
  reports.setAnswer(ws, "GetOrgBalance", orgBalance);
  reports.setAnswer(ws, "GetMultiStockBalance", multiBalance);

  zenmor::SupplyFulfillmentResponse fulfillment;
  const char* plan[][4] = {
      {"200", "135", "-65", "67,5 %"}, {"300", "340.5", "40.5", "113.5"}, {"100", "75", "-25", "75"}};
  for (int i = 0; i < 3; ++i) {
    auto* row = fulfillment.add_entries();
    fill(row->mutable_product(), products[i]);
    row->set_planned_qty(plan[i][0]);
    row->set_balance_qty(plan[i][1]);
    row->set_diff_qty(plan[i][2]);
    row->set_fulfillment_pct(plan[i][3]);
  }
  reports.setAnswer(ws, "GetSupplyFulfillment", fulfillment);
  zenmor::SupplyFulfillmentResponse over;
  *over.add_entries() = fulfillment.entries(1);
  reports.setAnswer(ws, "GetOverSupply", over);

  zenmor::SupplyStatementResponse statement;
  const char* missing[] = {"65", "0", "25"};
  for (int i = 0; i < 3; ++i) {
    auto* row = statement.add_entries();
    fill(row->mutable_product(), products[i]);
    row->set_planned_qty(plan[i][0]);
    row->set_delivered_qty(plan[i][1]);
    row->set_remaining_qty(missing[i]);
    row->set_on_stocks_qty(balances[i]);
    row->set_need_qty(missing[i]);
  }
  reports.setAnswer(ws, "GetSupplyStatement", statement);

  zenmor::StockTransfersResponse transfers;
  const char* moves[][3] = {{"15", "Главный склад", "Торговый зал"}, {"40", "Главный склад", "Торговый зал"}};
  for (int i = 0; i < 2; ++i) {
    auto* row = transfers.add_entries();
    fill(row->mutable_product(), products[i]);
    at(row->mutable_date(), 3 + i, 9);
    row->set_quantity(moves[i][0]);
    row->set_source_stock_name(moves[i][1]);
    row->set_dest_stock_name(moves[i][2]);
    row->set_user_email(seed.member.email);
    row->set_note("На витрину");
  }
  reports.setAnswer(ws, "GetStockTransfers", transfers);
  reports.setAnswer(ws, "GetIncoming", transfers);
  reports.setAnswer(ws, "GetOutgoing", transfers);

  zenmor::ProductCardResponse card;
  fill(card.mutable_product(), bolt);
  const struct {
    const char *source, *dest, *quantity, *after;
    bool incoming;
  } cardRows[] = {{"Поставщик", "Главный склад", "120", "120", true},
                  {"Главный склад", "Торговый зал", "15", "105", false}};
  for (int i = 0; i < 2; ++i) {
    auto* row = card.add_entries();
    at(row->mutable_date(), 1 + i * 2, 10);
    row->set_source_stock_name(cardRows[i].source);
    row->set_dest_stock_name(cardRows[i].dest);
    row->set_quantity(cardRows[i].quantity);
    row->set_is_incoming(cardRows[i].incoming);
    row->set_balance_after(cardRows[i].after);
    row->set_user_email(seed.member.email);
  }
  reports.setAnswer(ws, "GetProductCard", card);
  reports.setAnswer(ws, "GetProductMovements", card);

  zenmor::SettlementResponse settlement;
  for (int i = 0; i < 2; ++i) {
    auto* row = settlement.add_entries();
    fill(row->mutable_product(), products[i]);
    row->set_provider_name("Поставщик");
    row->set_target_name("Главный склад");
    row->set_planned_qty(plan[i][0]);
    row->set_delivered_qty(plan[i][1]);
    row->set_debt_qty(i == 0 ? "65" : "0");
    row->set_actual_source("Поставщик");
  }
  reports.setAnswer(ws, "GetSettlementByProvider", settlement);
  reports.setAnswer(ws, "GetSettlementByTarget", settlement);
  reports.setAnswer(ws, "GetSettlementSummary", settlement);

  zenmor::OrganizationDebtsResponse debts;
  auto* debt = debts.add_entries();
  fill(debt->mutable_product(), bolt);
  debt->set_target_path("Главный склад");
  debt->set_creditor_path("Поставщик");
  debt->set_source_stock_path("Поставщик");
  debt->set_debt_qty("65");
  debt->set_debtor_path("Поставщик");
  reports.setAnswer(ws, "GetOrganizationDebts", debts);

  zenmor::InventoryReportResponse inventory;
  auto* counted = inventory.add_entries();
  fill(counted->mutable_product(), washer);
  at(counted->mutable_date(), 5, 17);
  counted->set_before_qty("76");
  counted->set_after_qty("75");
  counted->set_diff_qty("-1");
  counted->set_user_email(seed.member.email);
  counted->set_stock_name("Главный склад");
  reports.setAnswer(ws, "GetInventoryReport", inventory);

  zenmor::StornoReportResponse storno;
  auto* reversed = storno.add_entries();
  fill(reversed->mutable_product(), nut);
  at(reversed->mutable_original_date(), 2, 11);
  at(reversed->mutable_storno_date(), 2, 12);
  reversed->set_quantity("5");
  reversed->set_source_stock_name("Главный склад");
  reversed->set_dest_stock_name("Склад возвратов");
  reversed->set_original_user_email(seed.member.email);
  reversed->set_storno_user_email(seed.member.email);
  reversed->set_note("Ошибка ввода");
  reports.setAnswer(ws, "GetStornoReport", storno);

  zenmor::UserActivityResponse activity;
  auto* member = activity.add_entries();
  member->set_user_name(seed.member.name);
  member->set_user_email(seed.member.email);
  member->set_operation_count(9);
  member->set_total_quantity("1550.5");
  member->set_move_count(2);
  member->set_inventory_count(1);
  member->set_storno_count(1);
  reports.setAnswer(ws, "GetUserActivity", activity);

  zenmor::AbcAnalysisResponse abc;
  const char* shares[][4] = {
      {"340.5", "61.2", "61.2", "A"}, {"135", "24.3", "85.5", "B"}, {"75", "14.5", "100", "C"}};
  const DemoProduct ranked[] = {nut, bolt, washer};
  for (int i = 0; i < 3; ++i) {
    auto* row = abc.add_entries();
    fill(row->mutable_product(), ranked[i]);
    row->set_total_movement(shares[i][0]);
    row->set_operation_count(3 - i);
    row->set_share_pct(shares[i][1]);
    row->set_cumulative_pct(shares[i][2]);
    row->set_category(shares[i][3]);
  }
  reports.setAnswer(ws, "GetAbcAnalysis", abc);
}

}  // namespace test
