// The stock tree controller against the fake service: the tree loaded level by level and reloaded with
// its expansion, checks of whole subtrees with their summed balances, balances loads that overtake one
// another, new stock paths, and the product operations with the signed-in user's id.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "api/pb/common.pb.h"
#include "api/pb/orgs.pb.h"
#include "api/pb/ws_products.pb.h"
#include "api/pb/ws_stocks.pb.h"
#include "controller/apps/workspace/ws_stock_list_controller.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_ws_stocks.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/theme/theme_customizer.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/ui_test_support.h"

namespace {

// Runs WsStockListController against an in-memory stock service and checks it from both ends: the
// requests recorded by the fake backend, and the tree, checks, balances and snackbars that result.
// The fixture signs a user in, connects a workspace and creates the controller; tests then seed
// stocks by path and load the tree before touching a node. Service ids are translated back to
// paths through a shared map, so expected calls read like "GetStockBalances 1.2". Queued replies,
// a replaced handler and a gate stand in for the service where a test needs a failure, a cycle or
// a late answer. The last test needs no session and checks the path and move rules directly.
const std::string kStocksService = "/zenmor.WsStocksService/";
// The full method paths are built from kStocksService, which must stay defined above them: globals
// in one source file are initialised in the order they are written.
const std::string kBalances = kStocksService + "GetStockBalances";
const std::string kSubtree = kStocksService + "ListStockSubtree";
const std::string kMoveProduct = kStocksService + "MoveProduct";
const QString kInn = QStringLiteral("7707083893");

// Fills in just the organisation and the path, which is all that the path, level and move-target
// checks here vary.
Stock stockAt(const QString& path, const QString& inn = QStringLiteral("1")) {
  Stock stock;
  stock.inn = inn;
  stock.path = path;
  return stock;
}

// The snackbars shown, as "[STATUS] key: text".
class Snackbars {
 public:
  // The sink is global and holds a pointer to this object, so it lives exactly as long as the
  // object does. Other message methods pass through it unrecorded.
  Snackbars() {
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == QStringLiteral("snackbar")) shown.append(headline);
    });
  }
  // Without this reset the next message after the test would write into a destroyed list.
  ~Snackbars() { UiMessageLog::setSinkForTesting({}); }
  QStringList shown;
};

// The helpers below turn controller state and recorded requests into plain lists of strings, so
// that one comparison covers content and order together.
class WsStockListControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    anna = backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass"});
    workspace = backend.state().addWorkspace({.name = "Склад", .memberIds = {anna}});
    // loginUser answers with no value on success. A fatal failure here keeps the test body from
    // running without a session.
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspace),
                                                              QStringLiteral("Склад")));
    // Waited for here so that the requests of this load are over before clearCalls below, and
    // cannot turn up among the calls a test expects.
    test::waitForLandingTreeLoad(backend);
    // The messages of the Russian interface, as the operations' rules give them.
    test::runTask(ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QStringLiteral("ru"))));
    controller = std::make_unique<WsStockListController>();
    // The requests of the sign-in and the connection are dropped; a test starts with an empty
    // record.
    backend.clearCalls();
  }

  test::FakeWsStocks& store() { return backend.state().area<test::FakeWsStocks>(); }
  // Stores a stock directly in the fake, without a request, and remembers its id under the path.
  // Seeding the same path twice leaves the later id in the map, so a test with twin paths must
  // keep the returned ids.
  QString seed(const std::string& path, const std::string& name = "Склад") {
    const QString id = QString::fromStdString(store().seedStock(workspace, path, name));
    ids[QString::fromStdString(path)] = id;
    return id;
  }

  // Looks the node up anew among the nodes loaded so far and gives null when its level has not
  // been fetched. Tests call it again after each load instead of keeping a node across a reload.
  // With twin paths the first one met wins.
  StockTreeNodePtr node(const QString& path) const {
    StockTreeNodePtr found;
    stock_tree::forEachLoaded(controller->nodes(), [&](const StockTreeNodePtr& each) {
      if (each->stock.path == path && !found) found = each;
    });
    return found;
  }
  QStringList paths(const StockTreeNodes& nodes) const {
    QStringList out;
    for (const StockTreeNodePtr& each : nodes) out.append(each->stock.path);
    return out;
  }
  // Reverse lookup in the map: an id that was not seeded through seed() becomes an empty string,
  // which then fails the comparison.
  QStringList pathsOf(const QStringList& stockIds) const {
    QStringList out;
    for (const QString& id : stockIds) out.append(ids.key(id));
    return out;
  }
  // The stock service's calls in order: the method and the path of the stock it was about.
  QStringList stockCalls() const {
    QStringList out;
    for (const test::FakeCall& call : backend.calls()) {
      // A find at position 0 works as a prefix test. Calls to other services, such as the one for
      // the current user, are left out.
      if (call.path.rfind(kStocksService, 0) != 0) continue;
      const std::string method = call.path.substr(kStocksService.size());
      // Stays empty for methods that are not about one parent or stock, so a top-level listing
      // appears as its bare name without a trailing space.
      QString about;
      if (method == "ListNextLevelStocks")
        about = QString::fromStdString(call.requestAs<zenmor::ListNextLevelStocksRequest>().parent_id());
      if (method == "ListStockSubtree")
        about = QString::fromStdString(call.requestAs<zenmor::ListStockSubtreeRequest>().parent_id());
      if (method == "GetStockBalances")
        about = QString::fromStdString(call.requestAs<zenmor::GetStockBalancesRequest>().stock_id());
      out.append(QString::fromStdString(method) + (about.isEmpty() ? QString() : u' ' + ids.key(about)));
    }
    return out;
  }
  // Gives the product rows in display order and compares balances as text, so "7.50" and "7.5"
  // count as different.
  QStringList balances() const {
    QStringList out;
    for (const StockProductEntry& entry : controller->products())
      out.append(entry.productId + u'=' + entry.balance);
    return out;
  }
  // Builds a balances answer from product and balance pairs. Balances are passed on as written,
  // which lets a test send "1e1" or a text that is no number.
  static zenmor::BalanceEntriesResponse balanceAnswer(
      std::initializer_list<std::pair<const char*, const char*>> rows) {
    zenmor::BalanceEntriesResponse response;
    for (const auto& [product, balance] : rows) {
      auto* entry = response.add_entries();
      entry->set_product_id(product);
      entry->set_product_name(std::string("Продукт ") + product);
      entry->set_balance(balance);
    }
    return response;
  }

  // Members are destroyed in reverse order, so the controller goes first and the backend outlives
  // both it and the session that uses it.
  test::FakeBackend backend;
  test::SessionHarness session{backend};
  std::string anna;
  std::string workspace;
  QHash<QString, QString> ids;  // path → stock id
  std::unique_ptr<WsStockListController> controller;
};

TEST_F(WsStockListControllerTest, AReloadReexpandsLevelByLevelAndKeepsTheSelection) {
  // Stock 1 holds 1.1 and 1.2, with 1.1.1 one level deeper; 2 is a leaf. That gives an expanded
  // node inside an expanded node, and neighbours that stay closed.
  for (const char* path : {"1", "1.1", "1.1.1", "1.2", "2"}) seed(path);
  test::runTask(controller->loadTree());
  EXPECT_EQ(paths(controller->flatVisibleNodes()), QStringList({"1", "2"}));
  EXPECT_TRUE(controller->isRootSelected());
  // The order matters: 1.1 becomes known only when the children of 1 are loaded, and before that
  // node("1.1") is null.
  test::runTask(controller->toggleNode(node("1")));
  test::runTask(controller->toggleNode(node("1.1")));
  EXPECT_EQ(paths(controller->flatVisibleNodes()), QStringList({"1", "1.1", "1.1.1", "1.2", "2"}));

  // With the root row selected the reload loads no balances.
  backend.clearCalls();
  test::runTask(controller->loadTree());
  // One request for each node that was expanded, parent before child. The stocks 1.2 and 2 were
  // not expanded and are not asked about.
  EXPECT_EQ(stockCalls(),
            QStringList({"ListTopLevelStocks", "ListNextLevelStocks 1", "ListNextLevelStocks 1.1"}));
  EXPECT_TRUE(node("1")->expanded);
  EXPECT_TRUE(node("1.1")->expanded);
  EXPECT_EQ(paths(controller->flatVisibleNodes()), QStringList({"1", "1.1", "1.1.1", "1.2", "2"}));

  // A stock selected before the reload is selected again, and its balances follow.
  test::runTask(controller->selectNode(node("1.2")));
  backend.clearCalls();
  test::runTask(controller->loadTree());
  // The balances come last, because the selected stock has to be found in the rebuilt tree first.
  EXPECT_EQ(stockCalls(), QStringList({"ListTopLevelStocks", "ListNextLevelStocks 1",
                                       "ListNextLevelStocks 1.1", "GetStockBalances 1.2"}));
  EXPECT_FALSE(controller->isRootSelected());
  ASSERT_TRUE(controller->selectedNode());
  // Compared by id, since the reload may bring a different node for the same stock.
  EXPECT_EQ(controller->selectedNode()->stock.id, ids["1.2"]);

  // Under a collapsed parent nothing is expanded again, and a selection there is not found.
  test::runTask(controller->toggleNode(node("1")));
  backend.clearCalls();
  test::runTask(controller->loadTree());
  // Although 1.1 was expanded under 1, collapsing 1 is enough to keep the reload from descending
  // at all.
  EXPECT_EQ(stockCalls(), QStringList({"ListTopLevelStocks"}));
  EXPECT_TRUE(controller->isRootSelected());
  EXPECT_FALSE(controller->selectedNode());
  EXPECT_EQ(paths(controller->flatVisibleNodes()), QStringList({"1", "2"}));
  // No value means that the children have not been loaded; a loaded stock without children has an
  // empty list instead.
  EXPECT_FALSE(node("1")->children.has_value());

  // Deleting the selected stock: the root row takes over and the panel empties.
  test::runTask(controller->toggleNode(node("1")));
  // Stock 1 is expanded again just before this, so that 1.2 is loaded and can be selected.
  test::runTask(controller->selectNode(node("1.2")));
  backend.clearCalls();
  ASSERT_TRUE(test::runTask(controller->deleteStock(ids["1.2"])));
  EXPECT_TRUE(controller->isRootSelected());
  EXPECT_FALSE(controller->selectedNode());
  EXPECT_TRUE(controller->products().isEmpty());
  // With the root row selected there is no stock to ask balances for.
  EXPECT_EQ(backend.callCount(kBalances), 0);

  // The same when the reload after the deletion fails: the root row, not nothing, is selected.
  test::runTask(controller->selectNode(node("2")));
  // The deletion itself goes through and this reply meets the reload after it. deleteStock still
  // returns true, since the stock is gone whatever becomes of the reload.
  backend.queueReply(kStocksService + "ListTopLevelStocks",
                     test::FakeReply::status(grpc::StatusCode::UNAVAILABLE, "down"));
  ASSERT_TRUE(test::runTask(controller->deleteStock(ids["2"])));
  EXPECT_TRUE(controller->isRootSelected());
  EXPECT_FALSE(controller->selectedNode());
  EXPECT_TRUE(controller->products().isEmpty());
}

// A service that lists a stock below itself: the reload expands each stock once and ends. It used to ask
// for children without end (thousands of requests in seconds); the test counts the requests itself, so a
// regression fails fast instead of hanging.
TEST_F(WsStockListControllerTest, AReloadOverACycleOfStocksEnds) {
  // Each case states the false parent links as paths, together with the whole list of calls after
  // which the reload must stop.
  struct Case {
    const char* name;
    std::map<std::string, std::string> childOf;  // parent path → the path of the child it is listed with
    QStringList expectedCalls;
  } cases[] = {
      {"a stock listed as its own child",
       {{"1", "1"}, {"1.1", "1.1"}},
       {"ListTopLevelStocks", "ListNextLevelStocks 1"}},
      {"a stock listed under its own child",
       {{"1", "1.1"}, {"1.1", "1"}},
       {"ListTopLevelStocks", "ListNextLevelStocks 1", "ListNextLevelStocks 1.1"}},
  };
  for (const char* path : {"1", "1.1"}) seed(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler of the previous case is removed first, so the expansion below is answered from
    // the seeded stocks, where 1.1 is an honest child of 1.
    backend.clearHandler(kStocksService + "ListNextLevelStocks");
    // A new controller, so that nothing expanded in one case is carried into the next.
    controller = std::make_unique<WsStockListController>();
    test::runTask(controller->loadTree());
    test::runTask(controller->toggleNode(node("1")));
    test::runTask(controller->toggleNode(node("1.1")));
    // Both stocks have to be expanded before the reload, as only expanded ones are descended into.
    // Otherwise the cycle would not be entered and the test would prove nothing.
    ASSERT_TRUE(node("1.1") && node("1.1")->expanded);

    std::map<std::string, zenmor::StockMessage> byId;
    for (const char* path : {"1", "1.1"}) {
      zenmor::StockMessage stock;
      stock.set_id(ids[QString::fromLatin1(path)].toStdString());
      stock.set_workspace_id(workspace);
      stock.set_inn("7707083893");
      stock.set_name("Склад");
      stock.set_path(path);
      // Both stocks claim to have children, so the cyclic answers do not contradict the stocks
      // themselves.
      stock.set_has_children(true);
      byId[stock.id()] = stock;
    }
    // The cases speak of paths but the request carries an id, so the links are translated here. In
    // the second case the id of 1 leads to stock 1.1, and the id of 1.1 leads back to stock 1.
    std::map<std::string, zenmor::StockMessage> answerFor;  // parent id → the child listed
    for (const auto& [parent, child] : c.childOf)
      answerFor[ids[QString::fromStdString(parent)].toStdString()] =
          byId[ids[QString::fromStdString(child)].toStdString()];
    // The map is captured by value because the handler stays registered after this pass of the
    // loop has destroyed its local variables.
    backend.on<zenmor::ListNextLevelStocksRequest>(
        kStocksService + "ListNextLevelStocks",
        [answerFor](const zenmor::ListNextLevelStocksRequest& request) {
          zenmor::ListStocksArrayResponse response;
          // A parent outside the map gets an empty list, not an error.
          if (const auto it = answerFor.find(request.parent_id()); it != answerFor.end())
            *response.add_stocks() = it->second;
          return test::FakeReply::message(response);
        });

    backend.clearCalls();
    // Kept as a task instead of being passed to runTask, so the test can watch the request count
    // while the reload is under way.
    QCoro::Task<> reload = controller->loadTree();
    const auto requests = [&] { return backend.callCount(kStocksService + "ListNextLevelStocks"); };
    // The cases need at most two such requests, so going past 20 means the walk is not ending.
    test::waitUntil([&] { return reload.isReady() || requests() > 20; });
    const bool ended = reload.isReady();
    if (!ended) {
      controller.reset();  // ends the runaway walk before the test goes on
      // The task has to finish before the local variable holding it goes away, also when the test
      // is about to fail.
      test::waitUntil([&] { return reload.isReady(); });
    }
    // Asserted after the clean-up, and fatally: the controller has been reset when the walk did
    // not end, and the checks below would use it.
    ASSERT_TRUE(ended) << "still asking for children after " << requests() << " requests";
    // In the first case stock 1 comes back as its own child and is not asked about again. In the
    // second the walk goes from 1 to 1.1, meets 1 once more and stops.
    EXPECT_EQ(stockCalls(), c.expectedCalls);
    EXPECT_TRUE(node("1")->expanded);
  }
}

TEST_F(WsStockListControllerTest, CheckingAStockChecksItsSubtreeAndSumsTheirBalancesExactly) {
  for (const char* path : {"1", "1.1", "1.1.1", "1.2", "2"}) seed(path);
  test::runTask(controller->loadTree());

  // The subtree answer in the service's order of its own choosing.
  zenmor::ListStocksArrayResponse subtree;
  // 1.2 stands before 1.1.1 here, while the expected order of checks is 1, 1.1, 1.1.1, 1.2. The
  // tree order must therefore come from the paths and not from the answer.
  for (const char* path : {"1.1", "1.2", "1.1.1"}) {
    auto* stock = subtree.add_stocks();
    stock->set_id(ids[path].toStdString());
    stock->set_path(path);
    stock->set_name(std::string("Склад ") + path);
    stock->set_inn(kInn.toStdString());
  }
  backend.queueReply(kSubtree, subtree);
  // Balances of 1, 1.1, 1.1.1 and 1.2, in the order of the checks.
  backend.queueReply(kBalances, balanceAnswer({{"bolt", "2.5"}, {"gear", "7.50"}}));
  // These replies are handed out in order of request, so a wrong order of checks would also give
  // them to the wrong stocks.
  backend.queueReply(kBalances, balanceAnswer({{"nut", "0.1"}, {"bolt", "3"}}));
  backend.queueReply(kBalances, balanceAnswer({{"nut", "0.2"}, {"pin", "abc"}}));
  backend.queueReply(kBalances, balanceAnswer({{"pin", "4"}, {"bolt", "1e1"}}));
  backend.clearCalls();
  test::runTask(controller->toggleCheck(node("1")));

  EXPECT_EQ(pathsOf(controller->checkedStockIds()), QStringList({"1", "1.1", "1.1.1", "1.2"}));
  // The subtree is fetched in one request, then the balances are asked for stock by stock, parents
  // before their children.
  EXPECT_EQ(stockCalls(), QStringList({"ListStockSubtree 1", "GetStockBalances 1", "GetStockBalances 1.1",
                                       "GetStockBalances 1.1.1", "GetStockBalances 1.2"}));
  // Neither node was toggled by hand; the check opens the branches that it fills.
  EXPECT_TRUE(node("1")->expanded);
  EXPECT_TRUE(node("1.1")->expanded);
  EXPECT_TRUE(controller->isMultiStockMode());
  // Exact sums in the order of first occurrence; a product of one stock keeps its text.
  EXPECT_EQ(balances(), QStringList({"bolt=15.5", "gear=7.50", "nut=0.3", "pin=4.0"}));
  EXPECT_EQ(controller->productsTotal(), 4);

  // Unchecking the top unchecks every loaded descendant; with the root row selected nothing loads.
  backend.clearCalls();
  test::runTask(controller->toggleCheck(node("1")));
  EXPECT_TRUE(controller->checkedStockIds().isEmpty());
  EXPECT_TRUE(controller->products().isEmpty());
  EXPECT_EQ(backend.callCount(kBalances), 0);

  // A leaf whose subtree is empty is the only checked stock.
  test::runTask(controller->toggleCheck(node("2")));
  EXPECT_EQ(pathsOf(controller->checkedStockIds()), QStringList({"2"}));
  EXPECT_FALSE(controller->isMultiStockMode());
  // The children must have a value before they are read: the empty answer marks the level as
  // loaded, which is different from not yet asked.
  ASSERT_TRUE(node("2")->children);
  EXPECT_TRUE(node("2")->children->isEmpty());
}

TEST_F(WsStockListControllerTest, ASubtreeOfTwinPathsChecksAndShowsEachStockOnce) {
  // Two stocks on every level of a chain 24 deep under 1, each pair sharing its path: were each given
  // every stock whose parent path is its path, the tree would double per level (2^25 nodes, memory out).
  seed("1");
  // The path grows by one segment per level and both twins of a level get the same one, so a
  // parent path alone cannot tell which twin a child belongs to.
  std::string path = "1";
  QStringList twins;
  for (int level = 0; level < 24; ++level) {
    path += ".1";
    // The returned ids are collected because the path map keeps only the second twin of each pair.
    for (int twin = 0; twin < 2; ++twin) twins.append(seed(path, "Близнец"));
  }
  test::runTask(controller->loadTree());
  backend.clearCalls();
  test::runTask(controller->toggleCheck(node("1")));

  QStringList shown;
  stock_tree::forEachLoaded(controller->nodes(),
                            [&](const StockTreeNodePtr& each) { shown.append(each->stock.id); });
  // 24 levels of two twins and stock 1 itself make 49 nodes. Together with the distinct count
  // below, this shows that no stock is lost and none is placed twice.
  EXPECT_EQ(shown.size(), 1 + twins.size());
  EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size());
  QStringList checked = controller->checkedStockIds();
  EXPECT_EQ(checked.size(), 1 + twins.size());
  // The id of stock 1 is added to the expected set here; it is not a failure message. The sets
  // show which stocks are checked, and the size above shows that none is checked twice.
  EXPECT_EQ(QSet<QString>(checked.begin(), checked.end()), QSet<QString>(twins.begin(), twins.end())
                                                               << ids["1"]);
  // One balances request for each checked stock, 49 in all.
  EXPECT_EQ(backend.callCount(kBalances), 1 + twins.size());
}

TEST_F(WsStockListControllerTest, ASubtreeAnswerOverTheNodeBudgetIsRefusedWithAMessage) {
  // More nested stocks than any real tree holds: the stock stays checked alone, its row as it was, and
  // the user is told why nothing opened.
  seed("1");
  seed("2");
  test::runTask(controller->loadTree());
  zenmor::ListStocksArrayResponse subtree;
  // Runs to one past the limit, the smallest answer that has to be refused. All stocks are direct
  // children of 1 with ids of their own, so nothing but their number is out of order.
  for (qsizetype i = 1; i <= stock_tree::kMaxSubtreeNodes + 1; ++i) {
    auto* stock = subtree.add_stocks();
    stock->set_id("nested-" + std::to_string(i));
    stock->set_path("1." + std::to_string(i));
  }
  backend.queueReply(kSubtree, subtree);
  Snackbars snackbars;
  backend.clearCalls();
  // An answer this long takes its time through the client's logging under the sanitizers.
  test::runTask(controller->toggleCheck(node("1")), std::chrono::seconds(240));

  // Fatal, because last() below must not be called on an empty list.
  ASSERT_FALSE(snackbars.shown.isEmpty());
  // The text is taken from the catalogue under the same key, so the check holds in whichever
  // language is set. A key without a text makes value() throw and fails the test.
  EXPECT_EQ(
      snackbars.shown.last(),
      QStringLiteral("[ERROR] ws_stock.subtree_too_large: ") +
          AppMessageCatalog::instance().textByErrorKey(QStringLiteral("ws_stock.subtree_too_large")).value());
  EXPECT_EQ(pathsOf(controller->checkedStockIds()), QStringList({"1"}));
  EXPECT_EQ(paths(controller->flatVisibleNodes()), QStringList({"1", "2"}));
  // The single request is for stock 1, which stays checked; none is sent for the refused stocks.
  EXPECT_EQ(backend.callCount(kBalances), 1);
}

TEST_F(WsStockListControllerTest, AnOvertakenBalancesLoadNeverReplacesTheNewerOne) {
  seed("1");
  seed("2");
  // Different products in the two stocks make it visible whose balances are on show.
  store().seedReceipt(workspace, ids["1"].toStdString(), "bolt", "1");
  store().seedReceipt(workspace, ids["2"].toStdString(), "nut", "2");
  test::runTask(controller->loadTree());

  // From here on balances requests are held in the gate until the test lets them go, which fixes
  // the order of the answers.
  test::FakeGate gate = backend.gate(kBalances);
  // Launched without waiting: runTask would wait for an answer that the gate is holding back.
  controller->launch(controller->selectNode(node("1")));
  // The first request must have arrived before the second selection starts, or newest and oldest
  // would be left to chance.
  ASSERT_TRUE(gate.waitForHeld(1));
  controller->launch(controller->selectNode(node("2")));
  ASSERT_TRUE(gate.waitForHeld(2));
  gate.releaseNewest();
  // Loading counts as over once the newer answer is in, although the request for stock 1 is still
  // held.
  ASSERT_TRUE(test::waitUntil([&] { return !controller->isProductsLoading(); }));
  EXPECT_EQ(balances(), QStringList({"nut=2"}));
  const int version = controller->productsVersion();

  gate.release();
  ASSERT_TRUE(test::waitUntil([&] { return gate.heldCount() == 0; }));
  // That nothing changes cannot be waited for as an event, so the late answer gets a fixed time in
  // which it could do harm.
  test::processEventsFor(std::chrono::milliseconds(200));
  EXPECT_EQ(balances(), QStringList({"nut=2"}));
  // The unchanged version adds that the panel was not written again, which equal rows alone would
  // not show.
  EXPECT_EQ(controller->productsVersion(), version);
  EXPECT_EQ(controller->selectedNode()->stock.id, ids["2"]);
}

TEST_F(WsStockListControllerTest, NewStocksTakeTheNextFreePath) {
  Snackbars snackbars;
  test::runTask(controller->loadTree());
  EXPECT_TRUE(controller->nodes().isEmpty());
  // A null parent stands for the top level; with no stocks there, numbering starts at 1.
  EXPECT_EQ(test::runTask(controller->nextChildPath(nullptr)), QStringLiteral("1"));

  // By text 3.2 would be the highest child and 3.3 the next path. By number the highest is 10,
  // which gives 3.11.
  for (const char* path : {"3", "3.1", "3.10", "3.2"}) seed(path);
  test::runTask(controller->loadTree());
  backend.clearCalls();
  // The children are loaded first, without expanding the node.
  EXPECT_EQ(test::runTask(controller->nextChildPath(node("3"))), QStringLiteral("3.11"));
  EXPECT_EQ(stockCalls(), QStringList({"ListNextLevelStocks 3"}));
  EXPECT_FALSE(node("3")->expanded);
  // The path follows the highest number in use, 3, and does not fill the gaps at 1 and 2.
  EXPECT_EQ(test::runTask(controller->nextChildPath(nullptr)), QStringLiteral("4"));

  ASSERT_TRUE(
      test::runTask(controller->createStock(kInn, QStringLiteral("  Цех  "), QStringLiteral("3.11"))));
  const auto created =
      backend.lastCall(kStocksService + "CreateStock")->requestAs<zenmor::CreateStockRequest>();
  // The blanks around the name are trimmed before sending.
  EXPECT_EQ(created.name(), "Цех");
  EXPECT_EQ(created.path(), "3.11");
  EXPECT_EQ(snackbars.shown.last(), QStringLiteral("[INFO] no_key: Склад создан"));

  // A path the service already holds is refused; the tree stays as it was.
  const StockTreeNodes before = controller->nodes();
  backend.clearCalls();
  EXPECT_FALSE(test::runTask(controller->createStock(kInn, QStringLiteral("Ещё"), QStringLiteral("3.1"))));
  // Either severity will do here; what counts is that the service's own code appears in the key.
  EXPECT_TRUE(snackbars.shown.last().startsWith(QStringLiteral("[WARN] server.40000: ")) ||
              snackbars.shown.last().startsWith(QStringLiteral("[ERROR] server.40000: ")))
      << snackbars.shown.last().toStdString();
  // A refused creation does not reload the tree.
  EXPECT_EQ(stockCalls(), QStringList({"CreateStock"}));
  EXPECT_EQ(controller->nodes(), before);
  // The busy mark has to be lifted on the failing path too.
  EXPECT_FALSE(controller->isBusy());

  // A blank name is refused before any request.
  backend.clearCalls();
  // Both a null string and one of blanks count as no name, for creating as well as for renaming.
  for (const QString& blank : {QString(), QStringLiteral("   ")}) {
    EXPECT_FALSE(test::runTask(controller->createStock(kInn, blank, QStringLiteral("9"))));
    EXPECT_FALSE(test::runTask(controller->updateStock(ids["3"], blank)));
    EXPECT_EQ(snackbars.shown.last(), QStringLiteral("[ERROR] no_key: Введите название склада"));
  }
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(WsStockListControllerTest, ProductOperationsCarryTheSignedInUserAndReportTheirCounts) {
  Snackbars snackbars;
  seed("1");
  seed("2");
  // The starting balance of 10 is what the later sums in this test are measured against.
  store().seedReceipt(workspace, ids["1"].toStdString(), "bolt", "10");
  test::runTask(controller->loadTree());
  test::runTask(controller->selectNode(node("1")));
  OrderedMap<QString> lines;
  lines.insert(QStringLiteral("bolt"), QStringLiteral("4"));

  // A partial success: the warning, true, and only the balances reloaded.
  zenmor::MoveProductResponse partial;
  // The queued reply takes the place of the move in the fake, so no bolts change stock in this
  // step and the balance stays 10.
  partial.set_count(5);
  partial.add_errors("a");
  partial.add_errors("b");
  backend.queueReply(kMoveProduct, partial);
  backend.clearCalls();
  EXPECT_TRUE(test::runTask(controller->moveProduct(std::nullopt, ids["1"], std::nullopt, lines, ids["2"])));
  EXPECT_EQ(snackbars.shown.last(), QStringLiteral("[WARN] no_key: Перемещено 5, ошибок: 2"));
  // The current user, the move and the balances, nothing else. Fatal because the calls are read by
  // index below.
  ASSERT_EQ(backend.calls().size(), 3u);
  EXPECT_EQ(backend.calls()[0].path, rpc::kUserGetCurrentUser);
  EXPECT_EQ(backend.calls()[1].requestAs<zenmor::MoveProductRequest>().user_id(), anna);
  // The tree is not listed again, since moving products does not change the stocks themselves.
  EXPECT_EQ(stockCalls(), QStringList({"MoveProduct", "GetStockBalances 1"}));
  EXPECT_FALSE(controller->isBusy());

  // A transfer without failures counts its records.
  EXPECT_TRUE(test::runTask(controller->moveProduct(std::nullopt, ids["1"], std::nullopt, lines, ids["2"])));
  EXPECT_EQ(snackbars.shown.last(), QStringLiteral("[INFO] no_key: Продукция перемещена (1)"));
  // This move reaches the fake stock: 10 - 4 = 6.
  EXPECT_EQ(balances(), QStringList({"bolt=6"}));

  // Without the user nothing is sent.
  backend.queueReply(rpc::kUserGetCurrentUser,
                     test::FakeReply::status(grpc::StatusCode::UNAVAILABLE, "down"));
  backend.clearCalls();
  EXPECT_FALSE(test::runTask(controller->moveProduct(std::nullopt, ids["1"], std::nullopt, lines, ids["2"])));
  // The user's id is fetched before the move, so a failure there stops the operation before
  // anything is changed.
  EXPECT_EQ(backend.callCount(kMoveProduct), 0);
  EXPECT_FALSE(controller->isBusy());

  // Another user's id is refused by the service: the operation's own text, the balances unchanged.
  zenmor::UserResponse other;
  other.mutable_user()->set_id("someone-else");
  // This answer replaces the signed-in user for one request. The move then goes out with an id
  // that does not match the session.
  backend.queueReply(rpc::kUserGetCurrentUser, other);
  const int version = controller->productsVersion();
  backend.clearCalls();
  EXPECT_FALSE(test::runTask(controller->moveProduct(std::nullopt, ids["1"], std::nullopt, lines, ids["2"])));
  EXPECT_EQ(backend.callCount(kMoveProduct), 1);
  EXPECT_EQ(backend.callCount(kBalances), 0);
  // The key comes from the service's code while the text belongs to the operation, so the two are
  // checked together.
  EXPECT_EQ(snackbars.shown.last(), QStringLiteral("[ERROR] server.40300: ") +
                                        AppMessageCatalog::instance()
                                            .textByErrorKey(QStringLiteral("ws_stock.move_product.failed"))
                                            .value());
  EXPECT_EQ(controller->productsVersion(), version);
  EXPECT_EQ(balances(), QStringList({"bolt=6"}));

  // A receipt reports itself without a count.
  EXPECT_TRUE(test::runTask(controller->addProductToStock(
      std::nullopt, QStringLiteral("приход"), QStringLiteral("bolt"), QStringLiteral("1.5"), ids["1"])));
  EXPECT_EQ(snackbars.shown.last(), QStringLiteral("[INFO] no_key: Продукция добавлена на склад"));
  // The receipt is added to what the one real move left: 6 + 1.5 = 7.5.
  EXPECT_EQ(balances(), QStringList({"bolt=7.5"}));
}

// The English interface reports the same operations in English.
TEST_F(WsStockListControllerTest, TheOperationsReportInTheLanguageOfTheInterface) {
  // The fixture has already set Russian and made the controller under it. The English texts below
  // therefore show that the language is looked up when a message is shown, not when the controller
  // is created.
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
  Snackbars snackbars;
  seed("1");
  seed("2");
  store().seedReceipt(workspace, ids["1"].toStdString(), "bolt", "10");
  test::runTask(controller->loadTree());
  test::runTask(controller->selectNode(node("1")));

  EXPECT_FALSE(test::runTask(controller->createStock(kInn, QStringLiteral(" "), QStringLiteral("3"))));
  EXPECT_EQ(snackbars.shown.last(), QStringLiteral("[ERROR] no_key: Enter the stock name"));
  ASSERT_TRUE(test::runTask(controller->createStock(kInn, QStringLiteral("Shop"), QStringLiteral("3"))));
  EXPECT_EQ(snackbars.shown.last(), QStringLiteral("[INFO] no_key: Stock created"));

  OrderedMap<QString> lines;
  lines.insert(QStringLiteral("bolt"), QStringLiteral("4"));
  // The same partial answer as in the Russian test, so the two messages differ in language only.
  zenmor::MoveProductResponse partial;
  partial.set_count(5);
  partial.add_errors("a");
  partial.add_errors("b");
  backend.queueReply(kMoveProduct, partial);
  EXPECT_TRUE(test::runTask(controller->moveProduct(std::nullopt, ids["1"], std::nullopt, lines, ids["2"])));
  EXPECT_EQ(snackbars.shown.last(), QStringLiteral("[WARN] no_key: Moved 5, errors: 2"));
  // The number in the message is one, for the single line passed in.
  EXPECT_TRUE(test::runTask(controller->inventoryStock(std::nullopt, std::nullopt, lines, ids["1"])));
  EXPECT_EQ(snackbars.shown.last(), QStringLiteral("[INFO] no_key: Inventory done (1)"));
}

TEST_F(WsStockListControllerTest, TheDialogLoadersAnswerEmptyRatherThanFail) {
  Snackbars snackbars;
  const std::string list = "/zenmor.WsProductsService/List";
  const std::string create = "/zenmor.WsProductsService/Create";

  // Blank queries ask nothing.
  EXPECT_TRUE(test::runTask(controller->searchOrgs(QStringLiteral("  "))).isEmpty());
  // A tab counts as blank too, and the answer is no value instead of an error.
  EXPECT_FALSE(test::runTask(controller->fetchOrgData(QStringLiteral(" \t"))));
  EXPECT_EQ(backend.callCount(), 0);
  EXPECT_TRUE(snackbars.shown.isEmpty());

  // The search asks for active organisations only.
  test::runTask(controller->searchOrgs(QStringLiteral(" ромашка ")));
  const auto search = backend.lastCall("/zenmor.OrgsService/Search")->requestAs<zenmor::SearchOrgsRequest>();
  EXPECT_EQ(search.query(), "ромашка");
  // The size is asserted first because status(0) needs an element to read.
  ASSERT_EQ(search.status_size(), 1);
  EXPECT_EQ(search.status(0), "ACTIVE");

  // Active products only; a failed page is an empty first page, and the failure is shown once.
  backend.queueReply(list, test::FakeReply::status(grpc::StatusCode::UNAVAILABLE, "down"));
  const PaginatedProducts page = test::runTask(controller->listProducts(3, 50, QStringLiteral("болт")));
  const auto asked = backend.lastCall(list)->requestAs<zenmor::ListProductsRequest>();
  EXPECT_TRUE(asked.only_active());
  EXPECT_EQ(asked.page(), 3);
  EXPECT_EQ(asked.limit(), 50);
  EXPECT_TRUE(page.items.isEmpty());
  // The answer does not repeat the requested page 3 and limit 50; it falls back to page 1 and 20
  // rows with nothing in them.
  EXPECT_EQ(page.page, 1);
  EXPECT_EQ(page.limit, 20);
  EXPECT_EQ(page.total, 0);
  EXPECT_EQ(page.totalPages, 0);
  EXPECT_EQ(snackbars.shown.size(), 1);

  // A new product carries only its manufacturer's INN.
  zenmor::CreateProductResponse created;
  created.set_id("p-1");
  backend.queueReply(create, created);
  Org maker;
  maker.inn = QStringLiteral("7701234567");
  UnitData units;
  units.precision = 3;
  // Creating gives back the new product's id, taken from the service's answer.
  EXPECT_EQ(
      test::runTask(controller->createProduct(QStringLiteral("A-1"), {}, QStringLiteral("Болт полный"), maker,
                                              QStringLiteral("M8"), QStringLiteral("Болт"), units)),
      QStringLiteral("p-1"));
  EXPECT_EQ(backend.lastCall(create)->requestAs<zenmor::CreateProductRequest>().inn_manufacturer(),
            "7701234567");
  EXPECT_EQ(snackbars.shown.last(), QStringLiteral("[INFO] no_key: Продукция создана"));
}

// These rules work on plain values, so the test does without the fixture, its session and its
// backend.
TEST(StockTreeTest, NextChildPathsAndMoveTargets) {
  struct PathCase {
    const char* name;
    QString prefix;
    QStringList siblings;
    QString expected;
  } pathCases[] = {
      {"first top-level stock", "", {}, "1"},
      {"first child", "2.4.", {}, "2.4.1"},
      {"numeric maximum", "3.", {"3.1", "3.10", "3.2"}, "3.11"},
      {"a segment that is no number counts as 0", "3.", {"3.1", "3.7", "3.x"}, "3.8"},
      {"only such segments", "3.", {"3.a"}, "3.1"},
      {"negative numbers never lower it", "3.", {"3.-5"}, "3.1"},
  };
  // The prefix carries its own final dot and is empty at the top level. For 3.1, 3.7 and 3.x the
  // last segments count as 1, 7 and 0, so the next is 3.8. A lone 3.-5 does not go below zero and
  // gives 3.1.
  for (const PathCase& c : pathCases) {
    SCOPED_TRACE(c.name);
    QList<Stock> stocks;
    for (const QString& path : c.siblings) stocks.append(stockAt(path));
    EXPECT_EQ(stock_tree::nextChildPath(c.prefix, stock_tree::makeNodes(stocks)), c.expected);
  }

  const Stock moving = stockAt("1.2");
  struct TargetCase {
    const char* name;
    Stock candidate;
    bool allowed;
  } targetCases[] = {
      {"the current parent", stockAt("1", "1"), true},
      {"a sibling", stockAt("1.3", "1"), true},
      {"a sibling whose path begins alike", stockAt("1.20", "1"), true},
      {"itself", stockAt("1.2", "1"), false},
      {"a descendant", stockAt("1.2.1", "1"), false},
      {"another organisation", stockAt("2", "2"), false},
  };
  // The path 1.20 starts with the text "1.2" yet is no descendant of it, so the comparison has to
  // respect the dot. The current parent is allowed as a target as well.
  for (const TargetCase& c : targetCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WsStockListController::isMoveTarget(moving, c.candidate), c.allowed);
  }

  // The level is the number of segments. The empty path needs its own check, because splitting an
  // empty string usually still yields one part.
  EXPECT_EQ(StockTreeNode(stockAt("")).level(), 0);
  EXPECT_EQ(StockTreeNode(stockAt("1")).level(), 1);
  EXPECT_EQ(StockTreeNode(stockAt("1.2.3")).level(), 3);
}

}  // namespace
