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
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "helpers/widgets/table/paged_table_box.h"
#include "support/end_to_end_support.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/ws_journal_list_screen.h"
#include "view/apps/workspace/ws_journal_table_box.h"
#include "view/apps/workspace/ws_supply_plan_list_screen.h"

namespace {

// One signed-in session carries the whole scenario, so each step starts on the screen the previous
// one left, and a fatal failure ends the test for that language. The steps share a pattern: wait
// until the screen holds the expected rows, act through its widgets, check the request sent since
// a call mark, then wait for the list to show the result. Ids known from the screen are read
// before the action and compared with the request, so none is fixed here. Screens, dialogs and
// buttons are found by route and object name, so renaming one breaks the scenario.
const QString kAccount = QStringLiteral("member");

class RecordsEndToEnd : public test::EndToEndTest {
 protected:
  // This one-argument form hides the base's overload of the same name, so the base call has to be
  // qualified; an unqualified call with two arguments would not compile.
  void shot(const QString& screen) { test::EndToEndTest::shot(kAccount, screen); }
};

TEST_P(RecordsEndToEnd, AStornoAPlannedPositionAndTheCataloguesSaved) {
  // Chooses only the texts this test types. The demo's own names, such as the main stock below,
  // are matched in Russian in both runs.
  const bool ru = language() == QStringLiteral("ru");
  signInAs(seed.member, QStringLiteral("/app/workspace/list"));
  // A fatal assertion inside a helper returns only from that helper; the wrapper stops this test
  // as well.
  ASSERT_NO_FATAL_FAILURE(enterDemoWorkspace());

  // 1. The journal: an active entry reversed; it then shows as cancelled.
  {
    auto* journal = qobject_cast<WsJournalListScreen*>(clickNav(QStringLiteral("/app/ws/journal")));
    ASSERT_NE(journal, nullptr);
    GenericTable* table = journal->table()->table();
    ASSERT_TRUE(
        test::waitUntil([&] { return test::rowWith(table, u"status", QStringLiteral("active")) >= 0; }));
    // The wait above only proved that such a row exists, so its index is looked up again here.
    const int row = test::rowWith(table, u"status", QStringLiteral("active"));
    // A row without a key gives an empty string, which the next assertion rejects before anything
    // is reversed.
    const QString entryId = table->gridRows()[size_t(row)].valueKey().value_or(QString());
    ASSERT_FALSE(entryId.isEmpty());
    std::vector<PagedTableAction> actions(3);  // view, storno, delete
    actions[0].gapAfter = actions[1].gapAfter = 6;
    test::clickTableAction(table, row, 1, actions);
    AppModalDialog* storno = waitForDialog(QStringLiteral("journalStornoDialog"));
    ASSERT_NE(storno, nullptr);
    shot(QStringLiteral("ws_journal_journalStornoDialog"));
    // Taken just before confirming, so calls made while the journal and the dialog loaded are left
    // out of the check.
    const size_t mark = callMark();
    clickNamed(storno, QStringLiteral("stornoConfirmButton"));
    const auto request =
        onlyRequest<zenmor::StornoJournalEntryRequest>(mark, rpc::kWsStocksStornoJournalEntry);
    EXPECT_EQ(QString::fromStdString(request.entry_id()), entryId);
    EXPECT_FALSE(request.user_id().empty());
    settle();
    // The entry is found again by its key, because a reloaded table may hold it at another index.
    // While it is absent the lambda returns false and the wait goes on.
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
    StockTreeView* tree = plans->tree();
    // Stays -1 until the stock is found. The search starts at row 1, so row 0 is never accepted,
    // and the wait ends only with an index above 0.
    int mainRow = -1;
    ASSERT_TRUE(test::waitUntil([&] {
      const QList<StockTreeRow>& rows = tree->treeModel()->rows();
      for (int i = 1; i < int(rows.size()); ++i)
        if (rows[i].node->stock.name == QStringLiteral("Главный склад")) mainRow = i;
      // The tree must also be visible, since the click below uses its on-screen geometry.
      return mainRow > 0 && tree->isVisible();
    }));
    const QString mainId = tree->treeModel()->rows()[mainRow].node->stock.id;
    const QRect rowRect = tree->rowRect(mainRow);
    // The point is counted from the row's right edge: with the edge at x = 300 the click lands at
    // x = 280, halfway down the row.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(rowRect.right() - 20, rowRect.center().y()));
    WsSupplyPlanListController* controller = plans->controller();
    // Selection alone is not enough: while the plans are still loading, the count taken below
    // could be that of an unfinished list. The null test comes first because the node is
    // dereferenced after it.
    ASSERT_TRUE(test::waitUntil([&] {
      return controller->selectedNode() && controller->selectedNode()->stock.id == mainId &&
             !controller->isPlansLoading();
    }));
    settle();
    const int before = int(controller->plans().size());
    auto* add = plans->findChild<QToolButton*>(QStringLiteral("supplyPlanAdd"));
    ASSERT_NE(add, nullptr);
    // A disabled button ignores clicks, and the failure would then show up only later as a missing
    // dialog.
    ASSERT_TRUE(test::waitUntil([&] { return add->isEnabled(); }));
    // Set before the chain of three dialogs, so a creation request sent too early by one of the
    // pickers would be noticed too.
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
    // Clicking a product is enough to move on to the quantity dialog; the stock picker before it
    // needed its save button.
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
    // The picked product's id is not read from the list, so only its presence is checked.
    EXPECT_FALSE(request.product_id().empty());
    // The quantity travels as text and is compared as text: "40" passes, "40.0" would not.
    EXPECT_EQ(request.planned_qty(), "40");
    settle();
    EXPECT_TRUE(test::waitUntil([&] { return int(controller->plans().size()) == before + 1; }))
        << controller->plans().size();
    shot(QStringLiteral("ws_supply_plans_added"));
  }

  // 3. The workspace's organisation and 4. a unit of the workspace, renamed.
  const test::RenamedRecord records[] = {
      {QStringLiteral("/app/ws/orgs"), QStringLiteral("short_name"), QStringLiteral("orgEditDialog"),
       QStringLiteral("orgField_shortName"), "/zenmor.WsOrgsService/Update",
       [](const test::FakeCall& call) {
         // The organisation's new text is sent in short_name, so it has its own reader here, while
         // the unit uses the shared one.
         return QString::fromStdString(call.requestAs<zenmor::UpdateWsOrgRequest>().short_name());
       },
       ru ? QStringLiteral("Метиз-Про (опт)") : QStringLiteral("Metiz-Pro wholesale")},
      {QStringLiteral("/app/ws/units"), QStringLiteral("name"), QStringLiteral("unitEditDialog"),
       QStringLiteral("unitName"), "/zenmor.WsUnitsService/Update",
       test::requestName<zenmor::UpdateWsUnitRequest>,
       ru ? QStringLiteral("Штучный товар") : QStringLiteral("Piece goods")},
  };
  // The records are renamed in order, and a fatal failure on the organisation stops the loop
  // before the unit is touched.
  for (const test::RenamedRecord& record : records) ASSERT_NO_FATAL_FAILURE(renameFirstRow(record, kAccount));

  // 5. A product made by hand.
  {
    QWidget* page = clickNav(QStringLiteral("/app/ws/products"));
    ASSERT_NE(page, nullptr);
    clickNamed(page, QStringLiteral("admin_create_product_fab"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return shownWidget(QStringLiteral("admin_product_fab_manual_button")) != nullptr; }));
    settle();
    shot(QStringLiteral("ws_products_menu"));
    clickNamed(page, QStringLiteral("admin_product_fab_manual_button"));
    AppModalDialog* create = waitForDialog(QStringLiteral("productFormDialog"));
    ASSERT_NE(create, nullptr);
    // The Russian name also carries the non-ASCII sign ×, which has to come through typing, the
    // request and the table unchanged.
    const QString name = ru ? QStringLiteral("Шуруп 4×40") : QStringLiteral("Screw 4x40");
    type(create, QStringLiteral("productName"), name);
    shot(QStringLiteral("ws_products_productFormDialog_filled"));
    const size_t mark = callMark();
    clickNamed(create, QStringLiteral("saveButton"));
    const auto request = onlyRequest<zenmor::CreateProductRequest>(mark, "/zenmor.WsProductsService/Create");
    EXPECT_EQ(QString::fromStdString(request.name()), name);
    settle();
    EXPECT_TRUE(test::waitUntil([&] { return test::listed(page, u"name", name); }));
    shot(QStringLiteral("ws_products_created"));
  }

  // Kept last so that it covers the texts shown in all the steps above.
  expectNoFallenBackKeys();
}

// Each language runs the whole scenario as a separate test with a fresh fixture object.
INSTANTIATE_TEST_SUITE_P(Languages, RecordsEndToEnd, test::endToEndLanguages(), test::languageName);

}  // namespace
