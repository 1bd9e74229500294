// The supply-plan controller against the fake service: the tree loaded and restored level by level, the
// target's positions (one page, superseded answers dropped), paths of new stocks, and the position and
// stock operations with their messages.

#include <gtest/gtest.h>

#include <future>

#include "api/pb/ws_stocks.pb.h"
#include "api/pb/ws_supply_plans.pb.h"
#include "controller/apps/workspace/ws_supply_plan_list_controller.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_stocks.h"
#include "fake_backend/fake_ws_supply_plans.h"
#include "helpers/services/localizations/language.h"
#include "helpers/theme/theme_customizer.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/workspace_pages_test.h"

namespace {

// The trailing slash is part of the prefix: appending a method name gives the full call path, and
// cutting off kStocks.size() characters leaves the bare method name.
const std::string kStocks = "/zenmor.WsStocksService/";

// The fixture seeds one small stock tree for the tests, "1" with "1.1", "1.1.1" and "1.2" below
// it, and "2" beside it, but leaves the controller unbuilt. A test first adds its own stocks,
// positions or handlers and then calls start(), so the first load already sees them.
class WsSupplyPlanListControllerTest : public test::WorkspacePagesTest {
 protected:
  // The base set-up has to come first, because seeding uses the backend and workspaceId that this
  // class takes from its base.
  void SetUp() override {
    test::WorkspacePagesTest::SetUp();
    main = stocks().seedStock(workspaceId, "1", "Главный");
    shop = stocks().seedStock(workspaceId, "1.1", "Зал");
    shelf = stocks().seedStock(workspaceId, "1.1.1", "Полка");
    returns = stocks().seedStock(workspaceId, "1.2", "Возвраты");
    supplier = stocks().seedStock(workspaceId, "2", "Поставщик", "7736207543", true);
  }
  // The controller goes before the base tears down the environment it was started in. A test that
  // never called start() deletes a null pointer, which does nothing.
  void TearDown() override {
    delete controller;
    test::WorkspacePagesTest::TearDown();
  }

  test::FakeWsStocks& stocks() { return backend.state().area<test::FakeWsStocks>(); }
  test::FakeWsSupplyPlans& plans() { return backend.state().area<test::FakeWsSupplyPlans>(); }
  // Seeds count positions that differ in no given field: the provider is the supplier even when
  // the target is the supplier itself, and each quantity is "1". Totals in the tests can therefore
  // be added up straight from the counts passed here.
  void seedPlans(const std::string& target, int count, const std::string& name = "Болт") {
    for (int i = 0; i < count; ++i)
      plans().seedPosition(
          workspaceId, {.providerId = supplier, .targetId = target, .productName = name, .plannedQty = "1"});
  }

  // A controller as the screen starts it, with its tree loaded.
  void start() {
    // Both conditions are needed: the loading flag alone could read false before loading has
    // begun, while a non-empty list of roots shows that an answer has arrived. ASSERT_TRUE also
    // obliges this helper to return void.
    controller = new WsSupplyPlanListController();
    controller->onInit();
    ASSERT_TRUE(
        test::waitUntil([&] { return !controller->isTreeLoading() && !controller->roots().isEmpty(); }));
  }
  // The stock methods and listed targets called since the last clear, in order.
  std::vector<std::string> treeAndPlanCalls() const {
    // Calls to other services are left out, so a test can compare the whole list exactly. The
    // branch for ListNextLevelStocks must precede the general prefix test, which would match it
    // too and lose the parent id.
    std::vector<std::string> out;
    for (const test::FakeCall& call : backend.calls()) {
      if (call.path == rpc::kWsSupplyPlansListPaginated) {
        out.push_back("plans " + call.requestAs<zenmor::ListSupplyPlansPaginatedRequest>().target_id());
      } else if (call.path == kStocks + "ListNextLevelStocks") {
        out.push_back("next " + call.requestAs<zenmor::ListNextLevelStocksRequest>().parent_id());
      } else if (call.path.rfind(kStocks, 0) == 0) {
        // rfind with position 0 is a starts-with test;
        // "/zenmor.WsStocksService/ListTopLevelStocks" becomes "ListTopLevelStocks".
        out.push_back(call.path.substr(kStocks.size()));
      }
    }
    return out;
  }

  std::string main, shop, shelf, returns, supplier;
  WsSupplyPlanListController* controller = nullptr;
};

TEST_F(WsSupplyPlanListControllerTest, ReloadingTheTreeRestoresExpansionSelectionAndChecks) {
  seedPlans(returns, 2);
  seedPlans(supplier, 1);
  start();
  // The order matters: opening "1" brings in "1.1", and opening that brings in "1.1.1", which can
  // only then be selected.
  test::runTask(controller->toggleNode(QString::fromStdString(main)));
  test::runTask(controller->toggleNode(QString::fromStdString(shop)));
  test::runTask(controller->selectNode(QString::fromStdString(shelf)));
  // Checked against the order of the tree on purpose, supplier before returns, so that the
  // reload's reordering shows up in the result.
  test::runTask(controller->toggleCheck(QString::fromStdString(supplier)));
  test::runTask(controller->toggleCheck(QString::fromStdString(returns)));
  ASSERT_EQ(controller->checkedStockIds(),
            QStringList({QString::fromStdString(supplier), QString::fromStdString(returns)}));
  // Drops the calls made while setting up, leaving only those of the reload to compare.
  backend.clearCalls();

  test::runTask(controller->loadTree());

  // The top level, the expanded levels depth first one at a time, then the checked stocks' positions;
  // the checks come back in the order of the tree.
  EXPECT_EQ(treeAndPlanCalls(),
            (std::vector<std::string>{"ListTopLevelStocks", "next " + main, "next " + shop,
                                      "plans " + returns, "plans " + supplier}));
  // The selected stock lies two levels down, so it can be found again only after both expanded
  // levels have been fetched.
  ASSERT_TRUE(controller->selectedNode());
  EXPECT_EQ(controller->selectedNode()->stock.id, QString::fromStdString(shelf));
  EXPECT_FALSE(controller->isRootSelected());
  EXPECT_EQ(controller->checkedStockIds(),
            QStringList({QString::fromStdString(returns), QString::fromStdString(supplier)}));
  // Two positions of returns and one of the supplier; the selected shelf has none of its own.
  EXPECT_EQ(controller->plans().size(), 3);
  EXPECT_EQ(controller->plansTotal(), 3);
  // "1.1.1" appears here only if both "1" and "1.1" came back expanded.
  QStringList visible;
  for (const SupplyPlanTreeNodePtr& node : controller->flatVisibleNodes()) visible << node->stock.path;
  EXPECT_EQ(visible, QStringList({"1", "1.1", "1.1.1", "1.2", "2"}));
}

TEST_F(WsSupplyPlanListControllerTest, ASelectedStockDeletedMeanwhileLeavesTheRootRowAndNoPositions) {
  seedPlans(returns, 2);
  start();
  test::runTask(controller->toggleNode(QString::fromStdString(main)));
  test::runTask(controller->selectNode(QString::fromStdString(returns)));
  ASSERT_EQ(controller->plans().size(), 2);
  // Marks a position so that the check for an empty selection below has something to lose.
  controller->setPlanSelected(controller->plans()[0].id, true);
  const int version = controller->plansVersion();

  // Deleted by someone else; the reload finds it no more.
  backend.setHandler(kStocks + "ListNextLevelStocks", [&](const test::FakeCall& call) {
    // The replacement answer lists only "1.1" under "1", with its seeded id, so "1.2" is the one
    // stock that vanishes. Other parents get an empty list.
    zenmor::ListStocksArrayResponse response;
    if (call.requestAs<zenmor::ListNextLevelStocksRequest>().parent_id() == main) {
      auto* stock = response.add_stocks();
      stock->set_id(shop);
      stock->set_path("1.1");
      stock->set_name("Зал");
    }
    return test::FakeReply::message(response);
  });
  test::runTask(controller->loadTree());

  EXPECT_TRUE(controller->isRootSelected());
  EXPECT_FALSE(controller->selectedNode());
  EXPECT_TRUE(controller->plans().isEmpty());
  EXPECT_EQ(controller->plansTotal(), 0);
  // No position action can reach the hidden position.
  EXPECT_TRUE(controller->selectedPlanIds().isEmpty());
  // The version must grow when the positions are emptied; by how much is left open.
  EXPECT_GT(controller->plansVersion(), version);
}

TEST_F(WsSupplyPlanListControllerTest, AnAnswerForAStockSelectedEarlierChangesNothing) {
  seedPlans(main, 1, "Старое");
  seedPlans(supplier, 2300, "Новое");
  // The promise holds back the answer for the first stock until the test releases it, which fixes
  // the order of the two answers. A shared_future is used because the handler captures it by copy,
  // which a plain future does not allow.
  std::promise<void> answerMain;
  std::shared_future<void> mainReleased = answerMain.get_future().share();
  const std::string mainId = main;
  backend.on<zenmor::ListSupplyPlansPaginatedRequest>(
      rpc::kWsSupplyPlansListPaginated,
      [mainId, mainReleased](const zenmor::ListSupplyPlansPaginatedRequest& request) {
        zenmor::ListSupplyPlansPaginatedResponse response;
        const bool isMain = request.target_id() == mainId;
        if (isMain) mainReleased.wait();
        // The fake honours the requested limit, so the 1000 rows expected below come from
        // min(1000, 2300), while the total stays 2300.
        const int rows = isMain ? 1 : std::min(request.limit(), 2300);
        for (int i = 0; i < rows; ++i) {
          auto* plan = response.add_plans();
          plan->set_id((isMain ? "main-" : "supplier-") + std::to_string(i));
          plan->set_product_name(isMain ? "Старое" : "Новое");
        }
        response.set_total(isMain ? 1 : 2300);
        return test::FakeReply::message(response);
      });
  start();
  // Launched without waiting: this selection cannot finish until answerMain is set, so running it
  // to its end here would block the test.
  controller->launch(controller->selectNode(QString::fromStdString(main)));
  // Makes sure the request for the first stock is already out before the second selection,
  // otherwise there would be no older answer to drop.
  ASSERT_TRUE(backend.waitForCalls(rpc::kWsSupplyPlansListPaginated, 1));
  test::runTask(controller->selectNode(QString::fromStdString(supplier)));
  answerMain.set_value();
  ASSERT_TRUE(backend.waitForCalls(rpc::kWsSupplyPlansListPaginated, 2));
  // A dropped answer leaves nothing to wait for, so the event loop simply runs for a while to let
  // the late answer arrive and do its harm, if any.
  test::processEventsFor(std::chrono::milliseconds(300));

  // The first 1000 of the target's positions, and the service's total.
  EXPECT_EQ(controller->plans().size(), 1000);
  EXPECT_EQ(controller->plans().front().productName, QStringLiteral("Новое"));
  EXPECT_EQ(controller->plansTotal(), 2300);
  // The superseded request must not leave the loading flag set either.
  EXPECT_FALSE(controller->isPlansLoading());
}

TEST_F(WsSupplyPlanListControllerTest, ANewStockTakesTheNextNumberAmongItsSiblings) {
  const std::string five = stocks().seedStock(workspaceId, "5", "Пятый");
  // The last parts are compared as numbers: text order would put "5.9" after "5.12" and lead to
  // "5.10", and counting the children would give "5.4". The "y" is not a number and is passed
  // over.
  for (const char* path : {"5.9", "5.12", "5.y"}) stocks().seedStock(workspaceId, path, path);
  const std::string empty = stocks().seedStock(workspaceId, "7", "Пустой");
  start();
  EXPECT_EQ(test::runTask(controller->nextChildPath(QString::fromStdString(five))), QStringLiteral("5.13"));
  // Without children the numbering starts at 1.
  EXPECT_EQ(test::runTask(controller->nextChildPath(QString::fromStdString(empty))), QStringLiteral("7.1"));
  // No parent means the top level, which holds 1, 2, 5 and 7 here, so the next is 8.
  EXPECT_EQ(test::runTask(controller->nextChildPath(std::nullopt)), QStringLiteral("8"));
  // The children loaded on the way are kept.
  EXPECT_EQ(controller->findNode(QString::fromStdString(five))->children->size(), 3);
}

TEST_F(WsSupplyPlanListControllerTest, CheckingAStockChecksItsSubtreeAndUncheckingAChildKeepsTheParent) {
  seedPlans(shop, 1);
  seedPlans(shelf, 2);
  start();
  // Nothing was expanded beforehand, so the check itself has to fetch the levels below "1" to
  // reach the whole subtree.
  test::runTask(controller->toggleCheck(QString::fromStdString(main)));
  EXPECT_EQ(controller->checkedStockIds(),
            QStringList({QString::fromStdString(main), QString::fromStdString(shop),
                         QString::fromStdString(shelf), QString::fromStdString(returns)}));
  EXPECT_TRUE(controller->findNode(QString::fromStdString(main))->expanded);
  // One position of "1.1" plus two of "1.1.1".
  EXPECT_EQ(controller->plansTotal(), 3);

  // Unchecking "1.1" takes "1.1.1" with it but leaves the parent and the sibling checked. Those
  // two have no positions, hence the total of 0.
  test::runTask(controller->toggleCheck(QString::fromStdString(shop)));
  EXPECT_EQ(controller->checkedStockIds(),
            QStringList({QString::fromStdString(main), QString::fromStdString(returns)}));
  EXPECT_EQ(controller->plansTotal(), 0);

  // Selecting the root row clears every check and the positions.
  controller->selectRoot();
  EXPECT_TRUE(controller->checkedStockIds().isEmpty());
  EXPECT_TRUE(controller->plans().isEmpty());
}

TEST_F(WsSupplyPlanListControllerTest, PositionOperationsReportTheirOutcomeAndReload) {
  // The messages of the Russian interface, as the operations' rules give them.
  test::runTask(ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QStringLiteral("ru"))));
  start();
  test::runTask(controller->toggleNode(QString::fromStdString(main)));
  test::runTask(controller->selectNode(QString::fromStdString(returns)));
  // An empty list of ids must end in false without a single call, and without leaving the
  // controller busy.
  const int callsBefore = backend.callCount();
  EXPECT_FALSE(test::runTask(controller->deleteSupplyPlanBatch({})));
  EXPECT_EQ(backend.callCount(), callsBefore);
  EXPECT_FALSE(controller->isBusy());

  // The CSV answer: 12 rows with one error, then the positions again.
  zenmor::SupplyPlanBatchResponse answer;
  answer.set_count(12);
  answer.add_errors("Строка 3: неверные данные");
  backend.queueReply("/zenmor.WsSupplyPlansService/CreateCSV", answer);
  backend.clearCalls();
  EXPECT_TRUE(test::runTask(controller->createSupplyPlanCSV(
      "name\n", std::nullopt, QString::fromStdString(supplier), QString::fromStdString(returns))));
  // Only the end of the message is compared, so text in front of it does not matter. The numbers
  // are the answer's count and the length of its error list, not the error text.
  EXPECT_TRUE(snackbarText().endsWith(QStringLiteral("CSV: 12 записей, ошибок: 1")))
      << snackbarText().toStdString();
  // Exactly one list request, for the reload that follows the import.
  EXPECT_EQ(backend.callCount(rpc::kWsSupplyPlansListPaginated), 1);

  // Blank names are refused before any call.
  backend.clearCalls();
  // Covers both kinds of blank: spaces only when renaming, and an empty string when creating.
  EXPECT_FALSE(
      test::runTask(controller->updateStock(QString::fromStdString(returns), QStringLiteral("   "))));
  EXPECT_FALSE(
      test::runTask(controller->createStock(QStringLiteral("7707083893"), QString(), QStringLiteral("3"))));
  EXPECT_TRUE(snackbarText().endsWith(QStringLiteral("Введите название склада")))
      << snackbarText().toStdString();
  EXPECT_EQ(backend.callCount(), 0);

  // Deleting the selected stock empties the positions and reloads the tree.
  EXPECT_TRUE(test::runTask(controller->deleteStock(QString::fromStdString(returns))));
  EXPECT_TRUE(snackbarText().endsWith(QStringLiteral("Склад удалён"))) << snackbarText().toStdString();
  EXPECT_TRUE(controller->isRootSelected());
  EXPECT_TRUE(controller->plans().isEmpty());
  EXPECT_FALSE(controller->isBusy());
}

// The English interface reports the same operations in English.
TEST_F(WsSupplyPlanListControllerTest, TheOperationsReportInTheLanguageOfTheInterface) {
  // The language is set before any operation runs, so that each message is produced in it.
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
  start();
  test::runTask(controller->toggleNode(QString::fromStdString(main)));
  test::runTask(controller->selectNode(QString::fromStdString(returns)));
  // The same figures as in the Russian test, 12 records and one error, so only the wording
  // differs.
  zenmor::SupplyPlanBatchResponse answer;
  answer.set_count(12);
  answer.add_errors("Row 3: invalid data");
  backend.queueReply("/zenmor.WsSupplyPlansService/CreateCSV", answer);
  EXPECT_TRUE(test::runTask(controller->createSupplyPlanCSV(
      "name\n", std::nullopt, QString::fromStdString(supplier), QString::fromStdString(returns))));
  EXPECT_TRUE(snackbarText().endsWith(QStringLiteral("CSV: 12 records, errors: 1")))
      << snackbarText().toStdString();
  EXPECT_FALSE(
      test::runTask(controller->createStock(QStringLiteral("7707083893"), QString(), QStringLiteral("3"))));
  EXPECT_TRUE(snackbarText().endsWith(QStringLiteral("Enter the stock name")))
      << snackbarText().toStdString();
  // The stock deleted is again the selected one, loaded by expanding its parent above.
  EXPECT_TRUE(test::runTask(controller->deleteStock(QString::fromStdString(returns))));
  EXPECT_TRUE(snackbarText().endsWith(QStringLiteral("Stock deleted"))) << snackbarText().toStdString();
}

}  // namespace
