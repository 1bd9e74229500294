// The demo's member keeping the demo workspace's records, in the program on a real (virtual) display,
// in Russian and in English: an entry of the journal reversed, a supply-plan position added, and one
// organisation, unit and product saved in the workspace's catalogues; the requests the fake service
// received and what the screens show afterwards. A text shown without a translation of the run's
// language fails the run.

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "api/pb/ws_orgs.pb.h"
#include "api/pb/ws_products.pb.h"
#include "api/pb/ws_stocks.pb.h"
#include "api/pb/ws_supply_plans.pb.h"
#include "api/pb/ws_units.pb.h"
#include "controller/apps/workspace/ws_supply_plan_list_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/widgets/app_modal_dialog.h"
#include "helpers/widgets/generic_table.h"
#include "helpers/widgets/paged_table_box.h"
#include "helpers/widgets/picker_list.h"
#include "helpers/widgets/stock_tree_view.h"
#include "support/end_to_end_support.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/ws_journal_list_screen.h"
#include "view/apps/workspace/ws_journal_table_box.h"
#include "view/apps/workspace/ws_supply_plan_list_screen.h"

namespace {

const QString kAccount = QStringLiteral("member");

class RecordsEndToEnd : public test::EndToEndTest {
 protected:
  void shot(const QString& screen) { test::EndToEndTest::shot(kAccount, screen); }

  // The one call of the path since the mark, as its request.
  template <typename Request>
  Request onlyRequest(size_t mark, const std::string& path) {
    EXPECT_TRUE(backend.waitForCalls(path, 1)) << path;
    const auto calls = callsSince(mark, path);
    EXPECT_EQ(calls.size(), 1u) << path;
    return calls.empty() ? Request() : calls.back().template requestAs<Request>();
  }
  // The first row of the first shown table of the page whose field reads `text`; -1 when none does.
  static int rowWith(GenericTable* table, const char16_t* field, const QString& text) {
    const std::vector<GenericTableRow>& rows = table->gridRows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].value(field).toString() == text) return int(i);
    return -1;
  }
  static GenericTable* shownTable(QWidget* page) {
    for (auto* table : page->findChildren<GenericTable*>())
      if (table->isVisible()) return table;
    return nullptr;
  }
  // The first row of the page's table, opened as a click on `field` does, its dialog `dialogName`; the
  // text of `fieldName` replaced by `text` and saved.
  AppModalDialog* editFirstRow(QWidget* page, const QString& field, const QString& dialogName,
                               const QString& fieldName, const QString& text) {
    GenericTable* table = nullptr;
    EXPECT_TRUE(test::waitUntil([&] { return (table = shownTable(page)) && !table->gridRows().empty(); }));
    if (!table || table->gridRows().empty()) return nullptr;
    test::clickTableCell(table, 0, field);
    AppModalDialog* dialog = waitForDialog(dialogName);
    if (!dialog) return nullptr;
    type(dialog, fieldName, text);
    return dialog;
  }
};

TEST_P(RecordsEndToEnd, AStornoAPlannedPositionAndTheCataloguesSaved) {
  const bool ru = language() == QStringLiteral("ru");
  signInAs(seed.member, QStringLiteral("/app/workspace/list"));
  ASSERT_NO_FATAL_FAILURE(enterDemoWorkspace());

  // 1. The journal: an active entry reversed; it then shows as cancelled.
  {
    auto* journal = qobject_cast<WsJournalListScreen*>(clickNav(QStringLiteral("/app/ws/journal")));
    ASSERT_NE(journal, nullptr);
    GenericTable* table = journal->table()->table();
    ASSERT_TRUE(test::waitUntil([&] { return rowWith(table, u"status", QStringLiteral("active")) >= 0; }));
    const int row = rowWith(table, u"status", QStringLiteral("active"));
    const QString entryId = table->gridRows()[size_t(row)].valueKey().value_or(QString());
    ASSERT_FALSE(entryId.isEmpty());
    std::vector<PagedTableAction> actions(3);  // view, storno, delete
    actions[0].gapAfter = actions[1].gapAfter = 6;
    test::clickTableAction(table, row, 1, actions);
    AppModalDialog* storno = waitForDialog(QStringLiteral("journalStornoDialog"));
    ASSERT_NE(storno, nullptr);
    shot(QStringLiteral("ws_journal_journalStornoDialog"));
    const size_t mark = callMark();
    clickNamed(storno, QStringLiteral("stornoConfirmButton"));
    const auto request =
        onlyRequest<zenmor::StornoJournalEntryRequest>(mark, rpc::kWsStocksStornoJournalEntry);
    EXPECT_EQ(QString::fromStdString(request.entry_id()), entryId);
    EXPECT_FALSE(request.user_id().empty());
    settle();
    EXPECT_TRUE(test::waitUntil([&] {
      for (const GenericTableRow& each : table->gridRows())
        if (each.valueKey() == entryId)
          return each.value(u"status").toString() == QStringLiteral("cancelled");
      return false;
    }));
    shot(QStringLiteral("ws_journal_reversed"));
  }

  // 2. The supply plans: a position of bolts from the supplier planned for the main stock.
  {
    auto* plans = qobject_cast<WsSupplyPlanListScreen*>(clickNav(QStringLiteral("/app/ws/supply-plans")));
    ASSERT_NE(plans, nullptr);
    QWidget* mainRow = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
      for (auto* each : plans->findChildren<QWidget*>())
        if (each->objectName().startsWith(QStringLiteral("supplyPlanStockRow:"))) {
          auto* label = each->findChild<QLabel*>(QStringLiteral("supplyPlanStockName"));
          if (label && label->text() == QStringLiteral("Главный склад")) mainRow = each;
        }
      return mainRow != nullptr;
    }));
    const QString mainId = mainRow->objectName().section(QLatin1Char(':'), 1);
    test::click(mainRow);
    WsSupplyPlanListController* controller = plans->controller();
    ASSERT_TRUE(test::waitUntil([&] {
      return controller->selectedNode() && controller->selectedNode()->stock.id == mainId &&
             !controller->isPlansLoading();
    }));
    settle();
    const int before = int(controller->plans().size());
    auto* add = plans->findChild<QToolButton*>(QStringLiteral("supplyPlanAdd"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return add->isEnabled(); }));
    const size_t mark = callMark();
    test::click(add);
    AppModalDialog* picker = waitForDialog(QStringLiteral("stockPickerDialog"));
    ASSERT_NE(picker, nullptr);
    auto* providers = picker->findChild<StockTreeView*>(QStringLiteral("stockPickerTree"));
    ASSERT_NE(providers, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !providers->treeModel()->rows().empty(); }));
    const QString providerId = providers->treeModel()->rows()[0].node->stock.id;
    QTest::mouseClick(providers->viewport(), Qt::LeftButton, {}, providers->rowRect(0).center());
    shot(QStringLiteral("ws_supply_plans_stockPickerDialog"));
    clickNamed(picker, QStringLiteral("dialogSaveButton"));
    AppModalDialog* search = waitForDialog(QStringLiteral("productSearchDialog"));
    ASSERT_NE(search, nullptr);
    auto* products = search->findChild<PagedPickerList*>(QStringLiteral("productSearchList"));
    ASSERT_NE(products, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return products->isLoaded() && !products->rows().isEmpty(); }));
    shot(QStringLiteral("ws_supply_plans_productSearchDialog"));
    QTest::mouseClick(products->view()->viewport(), Qt::LeftButton, {},
                      products->view()->rowRect(0).center());
    AppModalDialog* position = waitForDialog(QStringLiteral("addProductToStockDialog"));
    ASSERT_NE(position, nullptr);
    type(position, QStringLiteral("receiptQuantityField"), QStringLiteral("40"));
    shot(QStringLiteral("ws_supply_plans_addProductToStockDialog"));
    clickNamed(position, QStringLiteral("dialogSaveButton"));
    const auto request =
        onlyRequest<zenmor::CreateSupplyPlanRequest>(mark, "/zenmor.WsSupplyPlansService/Create");
    EXPECT_EQ(QString::fromStdString(request.provider_id()), providerId);
    EXPECT_EQ(QString::fromStdString(request.target_id()), mainId);
    EXPECT_FALSE(request.product_id().empty());
    EXPECT_EQ(request.planned_qty(), "40");
    settle();
    EXPECT_TRUE(test::waitUntil([&] { return int(controller->plans().size()) == before + 1; }))
        << controller->plans().size();
    shot(QStringLiteral("ws_supply_plans_added"));
  }

  // 3. The workspace's organisation: its short name edited and saved.
  {
    QWidget* page = clickNav(QStringLiteral("/app/ws/orgs"));
    ASSERT_NE(page, nullptr);
    const QString name = ru ? QStringLiteral("Метиз-Про (опт)") : QStringLiteral("Metiz-Pro wholesale");
    AppModalDialog* edit = editFirstRow(page, QStringLiteral("short_name"), QStringLiteral("orgEditDialog"),
                                        QStringLiteral("orgField_shortName"), name);
    ASSERT_NE(edit, nullptr);
    shot(QStringLiteral("ws_orgs_orgEditDialog"));
    const size_t mark = callMark();
    clickNamed(edit, QStringLiteral("saveButton"));
    const auto request = onlyRequest<zenmor::UpdateWsOrgRequest>(mark, "/zenmor.WsOrgsService/Update");
    EXPECT_EQ(QString::fromStdString(request.short_name()), name);
    settle();
    EXPECT_TRUE(test::waitUntil([&] {
      GenericTable* table = shownTable(page);
      return table && rowWith(table, u"short_name", name) >= 0;
    }));
    shot(QStringLiteral("ws_orgs_saved"));
  }

  // 4. A unit of the workspace renamed.
  {
    QWidget* page = clickNav(QStringLiteral("/app/ws/units"));
    ASSERT_NE(page, nullptr);
    const QString name = ru ? QStringLiteral("Штучный товар") : QStringLiteral("Piece goods");
    AppModalDialog* edit = editFirstRow(page, QStringLiteral("name"), QStringLiteral("unitEditDialog"),
                                        QStringLiteral("unitName"), name);
    ASSERT_NE(edit, nullptr);
    shot(QStringLiteral("ws_units_unitEditDialog"));
    const size_t mark = callMark();
    clickNamed(edit, QStringLiteral("saveButton"));
    const auto request = onlyRequest<zenmor::UpdateWsUnitRequest>(mark, "/zenmor.WsUnitsService/Update");
    EXPECT_EQ(QString::fromStdString(request.name()), name);
    settle();
    EXPECT_TRUE(test::waitUntil([&] {
      GenericTable* table = shownTable(page);
      return table && rowWith(table, u"name", name) >= 0;
    }));
    shot(QStringLiteral("ws_units_saved"));
  }

  // 5. A product made by hand.
  {
    QWidget* page = clickNav(QStringLiteral("/app/ws/products"));
    ASSERT_NE(page, nullptr);
    clickNamed(page, QStringLiteral("admin_create_product_fab"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return shownWidget(QStringLiteral("admin_product_fab_manual_button")) != nullptr; }));
    clickNamed(page, QStringLiteral("admin_product_fab_manual_button"));
    AppModalDialog* create = waitForDialog(QStringLiteral("productFormDialog"));
    ASSERT_NE(create, nullptr);
    const QString name = ru ? QStringLiteral("Шуруп 4×40") : QStringLiteral("Screw 4x40");
    type(create, QStringLiteral("productName"), name);
    shot(QStringLiteral("ws_products_productFormDialog_filled"));
    const size_t mark = callMark();
    clickNamed(create, QStringLiteral("saveButton"));
    const auto request = onlyRequest<zenmor::CreateProductRequest>(mark, "/zenmor.WsProductsService/Create");
    EXPECT_EQ(QString::fromStdString(request.name()), name);
    settle();
    EXPECT_TRUE(test::waitUntil([&] {
      GenericTable* table = shownTable(page);
      return table && rowWith(table, u"name", name) >= 0;
    }));
    shot(QStringLiteral("ws_products_created"));
  }

  expectNoFallenBackKeys();
}

INSTANTIATE_TEST_SUITE_P(Languages, RecordsEndToEnd, test::endToEndLanguages(), test::languageName);

}  // namespace
