// The workspace data road against the fake service over TLS: stocks, the journal, supply plans,
// reports, products and workspace organisations through their use cases, with the clients wired as the
// application wires them.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "api/pb/ws_orgs.pb.h"
#include "api/pb/ws_products.pb.h"
#include "api/pb/ws_reports.pb.h"
#include "api/pb/ws_stocks.pb.h"
#include "api/pb/ws_supply_plans.pb.h"
#include "core/app_paths.h"
#include "data/refreshing_api_client.h"
#include "data/repositories/products_repository_impl.h"
#include "data/repositories/ws_orgs_repository_impl.h"
#include "data/repositories/ws_reports_repository_impl.h"
#include "data/repositories/ws_stocks_repository_impl.h"
#include "data/repositories/ws_supply_plans_repository_impl.h"
#include "domain/usecases/products_use_cases.h"
#include "domain/usecases/ws_orgs_use_cases.h"
#include "domain/usecases/ws_reports_use_cases.h"
#include "domain/usecases/ws_stocks_use_cases.h"
#include "domain/usecases/ws_supply_plans_use_cases.h"
#include "fake_backend/authorized_client.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_session_test.h"
#include "fake_backend/fake_ws_orgs.h"
#include "fake_backend/fake_ws_stocks.h"
#include "fake_backend/fake_ws_supply_plans.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/task_failure.h"

namespace {

using test::FakeReply;

// Every test starts with one signed-in account connected to one workspace. The backend, the
// session and the support directory come from the base fixture; the five use cases talk to the
// fake service through the session's single authorized client, so they share its tokens. Data
// reaches the fake either through a use case or straight through its store, which skips the calls.
class WsDataRepositoriesTest : public test::FakeSessionTest {
 protected:
  void SetUp() override {
    test::FakeSessionTest::SetUp();
    session.signIn(userId);
    session.connectWorkspace(userId, workspaceId);
    // The call record is emptied last, so a later count of workspace connects shows just the
    // reconnects a test itself provokes.
    backend.clearCalls();
  }

  // The stock with this path among `stocks`.
  static std::optional<Stock> byPath(const QList<Stock>& stocks, const QString& path) {
    // An unknown path gives nullopt, so a caller has to assert the result before reading through
    // it.
    for (const Stock& stock : stocks)
      if (stock.path == path) return stock;
    return std::nullopt;
  }
  // Reads the balance through the use case, as the application would, and compares as text: "10.5"
  // and "10.50" would differ. A product without a row gives "none", which keeps a missing balance
  // apart from a zero one.
  QString balance(const QString& stockId, const QString& productId) {
    for (const StockProductEntry& entry : test::runTask(stocks.getStockBalances(stockId)))
      if (entry.productId == productId) return entry.balance;
    return QStringLiteral("none");
  }
  QString supportLog(const QString& awaited) { return test::supportLogText(supportDir.path(), awaited); }

  // Members are initialised in the order they are declared, before SetUp runs. The account has to
  // come first because the workspace takes its id as a member, and SetUp needs both ids.
  std::string userId =
      backend.state().addAccount({.email = "anna@example.com", .password = "Secret-1", .name = "Анна"});
  std::string workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
  WsStocksUseCases stocks{std::make_shared<WsStocksRepositoryImpl>(session.authorizedClient)};
  WsSupplyPlansUseCases plans{std::make_shared<WsSupplyPlansRepositoryImpl>(session.authorizedClient)};
  WsReportsUseCases reports{std::make_shared<WsReportsRepositoryImpl>(session.authorizedClient)};
  ProductsUseCases products{std::make_shared<ProductsRepositoryImpl>(session.authorizedClient)};
  WsOrgsUseCases orgs{std::make_shared<WsOrgsRepositoryImpl>(session.authorizedClient)};
  // These are bare ids. A test that relies on the product being known to the fake seeds it under
  // the same id first.
  const QString bolt = QStringLiteral("5b0e1c2d-0000-4000-8000-000000000021");
  const QString nut = QStringLiteral("5b0e1c2d-0000-4000-8000-000000000022");
};

TEST_F(WsDataRepositoriesTest, StocksCreatedUnderPathsComeBackFromTheTreeListings) {
  // The first element names std::pair so that the list's element type can be deduced; the other
  // braces are converted to it. Parents stand before their children, "1" before "1.1".
  for (const auto& [path, name] :
       {std::pair{"1", "Главный"}, {"1.1", "Цех"}, {"1.2", "Двор"}, {"2", "Магазин"}})
    test::runTask(stocks.createStock(QStringLiteral("7707083893"), false, QString::fromUtf8(name),
                                     QString::fromStdString(path)));

  const QList<Stock> top = test::runTask(stocks.listTopLevelStocks());
  // The size is asserted rather than expected, because the lines below index into the list and a
  // shorter one would be read out of bounds.
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0].path, QStringLiteral("1"));
  EXPECT_TRUE(top[0].hasChildren);
  EXPECT_EQ(top[1].name, QStringLiteral("Магазин"));
  EXPECT_FALSE(top[1].hasChildren);

  // The next level of "1" holds its direct children, in path order: "1.1" and "1.2".
  const QList<Stock> next = test::runTask(stocks.listNextLevelStocks(top[0].id));
  ASSERT_EQ(next.size(), 2);
  EXPECT_EQ(next[0].path, QStringLiteral("1.1"));
  EXPECT_EQ(next[1].path, QStringLiteral("1.2"));

  // Moving re-paths the stock under its new parent; the subtree follows.
  test::runTask(stocks.moveStock(next[1].id, top[1].id));
  // The moved stock is looked up by path, so the check does not depend on its place in the list or
  // on whether the parent is listed too.
  const QList<Stock> subtree = test::runTask(stocks.listStockSubtree(top[1].id));
  // "Магазин" had no children, so the stock that was "1.2" takes the first free place under "2"
  // and becomes "2.1", keeping its name.
  ASSERT_TRUE(byPath(subtree, QStringLiteral("2.1")));
  EXPECT_EQ(byPath(subtree, QStringLiteral("2.1"))->name, QStringLiteral("Двор"));
  // One child is left under "1": "1.1" stays where it was and keeps its path, which the refusal
  // below relies on.
  EXPECT_EQ(test::runTask(stocks.listNextLevelStocks(top[0].id)).size(), 1);

  // A taken path is refused.
  EXPECT_NE(test::failureOf(stocks.createStock(QStringLiteral("7707083893"), false, QStringLiteral("Ещё"),
                                               QStringLiteral("1.1"))),
            "no failure");
}

TEST_F(WsDataRepositoriesTest, ReceiptTransferInventoryAndStornoMoveTheBalances) {
  // Stocks and products are seeded directly into the fake's store, so the journal starts empty and
  // the entry count at the end covers just what this test books.
  auto& store = backend.state().area<test::FakeWsStocks>();
  const QString a = QString::fromStdString(store.seedStock(workspaceId, "1", "Главный"));
  const QString b = QString::fromStdString(store.seedStock(workspaceId, "2", "Магазин"));
  store.seedProduct(workspaceId, bolt.toStdString(), "Болт");
  store.seedProduct(workspaceId, nut.toStdString(), "Гайка");

  // Two receipts give the first stock 10.5 bolts and 2 nuts. The following balances are all worked
  // out from these.
  test::runTask(stocks.createJournalEntry(std::nullopt, QStringLiteral("приход"), bolt,
                                          QStringLiteral("10.5"), a, QString::fromStdString(userId)));
  test::runTask(stocks.createJournalEntry(std::nullopt, std::nullopt, nut, QStringLiteral("2"), a,
                                          QString::fromStdString(userId)));
  EXPECT_EQ(balance(a, bolt), QStringLiteral("10.5"));

  // A line beyond the balance fails alone.
  OrderedMap<QString> lines;
  // 4.25 bolts fit into the 10.5 held, while 3 nuts exceed the 2 held, so one call carries a good
  // line and a bad one.
  lines.insert(bolt, QStringLiteral("4.25"));
  lines.insert(nut, QStringLiteral("3"));
  const MoveProductResult moved = test::runTask(
      stocks.moveProduct(std::nullopt, a, std::nullopt, lines, b, QString::fromStdString(userId)));
  // The count is the number of lines booked. The refused line appears in the errors and does not
  // turn the call into a failure.
  EXPECT_EQ(moved.count, 1);
  ASSERT_EQ(moved.errors.size(), 1);
  EXPECT_TRUE(moved.errors[0].startsWith(QStringLiteral("Недостаточно остатка")));
  EXPECT_EQ(backend.callCount(rpc::kWsStocksMoveProduct), 1);  // a partial result is no reason to repeat
  // 10.5 - 4.25 leaves 6.25 bolts at the source and puts 4.25 at the destination; the refused nut
  // line leaves its 2 untouched.
  EXPECT_EQ(balance(a, bolt), QStringLiteral("6.25"));
  EXPECT_EQ(balance(b, bolt), QStringLiteral("4.25"));
  EXPECT_EQ(balance(a, nut), QStringLiteral("2"));

  OrderedMap<QString> counted;
  // The inventory states what was counted, not a difference: the balance goes from 4.25 to 3, a
  // correction of -1.25.
  counted.insert(bolt, QStringLiteral("3"));
  EXPECT_EQ(test::runTask(
                stocks.inventoryStock(std::nullopt, std::nullopt, counted, b, QString::fromStdString(userId)))
                .count,
            1);
  const PaginatedStockProducts page = test::runTask(stocks.listProductsPaginated(20, 1, std::nullopt, b));
  // The second stock lists a single product, since the nut line never arrived there.
  ASSERT_EQ(page.items.size(), 1);
  EXPECT_EQ(page.items[0].balance, QStringLiteral("3"));
  EXPECT_EQ(page.total, 1);
  EXPECT_EQ(page.totalPages, 1);

  // Storno of the transfer: both sides get the transferred quantity back.
  const PaginatedJournal journal = test::runTask(stocks.listJournal(bolt, a, std::nullopt));
  // The journal is narrowed to bolts at the first stock, which leaves the receipt and the
  // transfer. The inventory correction is newer but belongs to the other stock, so it cannot take
  // the first place.
  ASSERT_FALSE(journal.items.isEmpty());
  const StockJournal transfer = journal.items[0];  // newest first
  // The credit side names the source of the transfer, which confirms that this entry is not the
  // receipt: a receipt has no credit stock.
  EXPECT_EQ(transfer.stockKtId, a);
  const StockJournal cancelled = test::runTask(
      stocks.stornoJournalEntry(std::nullopt, transfer.id, std::nullopt, QString::fromStdString(userId)));
  EXPECT_TRUE(cancelled.isCancelled);
  // The source returns to 6.25 + 4.25 = 10.5. The destination was already corrected to 3, so
  // taking back the full 4.25 leaves -1.25: a storno reverses the quantity transferred and may
  // drive a balance below zero.
  EXPECT_EQ(balance(a, bolt), QStringLiteral("10.5"));
  EXPECT_EQ(balance(b, bolt), QStringLiteral("-1.25"));

  const PaginatedJournalFull full = test::runTask(stocks.listJournalFull(1, std::nullopt));
  // Five entries are two receipts, the bolt transfer, the inventory correction and the storno. The
  // storno adds an entry of its own, and the refused nut line adds none.
  EXPECT_EQ(full.total, 5);
  EXPECT_EQ(full.totalPages, 1);
  EXPECT_EQ(full.items.size(), 5);
}

// The service's quantity columns hold twelve digits before the point and six after it: a quantity with
// more is refused as bad input (an entry, a transfer line, a supply plan), never cut to what fits (seven
// places were once cut to six, thirteen digits wrapped the balance) nor booked.
TEST_F(WsDataRepositoriesTest, AQuantityBeyondWhatTheServiceStoresIsRefusedNeverCut) {
  auto& store = backend.state().area<test::FakeWsStocks>();
  const QString a = QString::fromStdString(store.seedStock(workspaceId, "1", "Главный"));
  const QString b = QString::fromStdString(store.seedStock(workspaceId, "2", "Магазин"));
  store.seedProduct(workspaceId, bolt.toStdString(), "Болт");
  const QString user = QString::fromStdString(userId);
  // The cases stand on both sides of the limits: seven decimal places and thirteen whole digits
  // are refused, twelve digits with six places is the largest value accepted. "1.500000000" has
  // nine places but its trailing zeros carry no value, so it is booked as "1.5".
  const struct {
    QString quantity;
    std::optional<QString> booked;  // none: refused
  } cases[] = {
      {QStringLiteral("1.1234567"), std::nullopt},
      {QStringLiteral("1000000000000"), std::nullopt},
      {QStringLiteral("9999999999999"), std::nullopt},
      {QStringLiteral("999999999999.999999"), QStringLiteral("999999999999.999999")},
      {QStringLiteral("1.500000000"), QStringLiteral("1.5")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity.toStdString());
    // The journal is shared by the whole table and grows with the accepted cases, so it is
    // measured anew for each case.
    const int entries = int(store.store(workspaceId).journal.size());
    if (!c.booked) {
      // The entry and the plan fail as whole calls, and the error code is searched for in the
      // failure text.
      const std::string entry =
          test::failureOf(stocks.createJournalEntry(std::nullopt, std::nullopt, bolt, c.quantity, a, user));
      EXPECT_NE(entry.find("code: 40000"), std::string::npos) << entry;
      const std::string plan =
          test::failureOf(plans.createSupplyPlan(std::nullopt, std::nullopt, c.quantity, bolt, b, a));
      EXPECT_NE(plan.find("code: 40000"), std::string::npos) << plan;
      OrderedMap<QString> lines;
      lines.insert(bolt, c.quantity);
      // A transfer reports the bad quantity as the error of its line while the call itself
      // succeeds. The first stock holds no bolts here, yet the message is about the quantity and
      // not about the balance, so the quantity is judged first.
      const MoveProductResult moved =
          test::runTask(stocks.moveProduct(std::nullopt, a, std::nullopt, lines, b, user));
      EXPECT_EQ(moved.count, 0);
      ASSERT_EQ(moved.errors.size(), 1);
      EXPECT_TRUE(moved.errors[0].startsWith(QStringLiteral("Неверное количество")));
      // Compared after all three attempts, so an entry booked by any one of them would show.
      EXPECT_EQ(int(store.store(workspaceId).journal.size()), entries) << "nothing booked";
      continue;
    }
    test::runTask(stocks.createJournalEntry(std::nullopt, std::nullopt, bolt, c.quantity, b, user));
    ASSERT_EQ(int(store.store(workspaceId).journal.size()), entries + 1);
    // The newest entry is at the back of the journal. Its stored text is compared, so digits lost
    // on the way in would be noticed.
    EXPECT_EQ(QString::fromStdString(store.store(workspaceId).journal.back().quantity), *c.booked);
  }
}

TEST_F(WsDataRepositoriesTest, ACheckedBatchAnsweredWithAnExpiredTokenReconnectsAndResendsOnce) {
  // The expiry arrives inside a successful answer, in its list of errors, and not as a gRPC
  // status. The client has to look into the body to notice it.
  zenmor::MoveProductResponse expired;
  expired.add_errors("token expired");
  OrderedMap<QString> lines;
  lines.insert(bolt, QStringLiteral("1"));
  // These stocks do not exist in the fake; the queued replies answer in its place, so nothing is
  // looked up.
  const QString a = QStringLiteral("a"), b = QStringLiteral("b");

  // Replies are used in the order they are queued: the first call gets the expired answer, the
  // resend gets the good one.
  backend.queueReply(rpc::kWsStocksMoveProduct, expired);
  zenmor::MoveProductResponse done;
  done.set_count(1);
  backend.queueReply(rpc::kWsStocksMoveProduct, done);
  EXPECT_EQ(test::runTask(
                stocks.moveProduct(std::nullopt, a, std::nullopt, lines, b, QString::fromStdString(userId)))
                .count,
            1);
  // Two sends with one reconnect between them, and the caller sees just the second answer.
  EXPECT_EQ(backend.callCount(rpc::kWsStocksMoveProduct), 2);
  EXPECT_EQ(backend.callCount(rpc::kWorkspaceConnect), 1);

  backend.clearCalls();
  // Both the first call and its resend are answered as expired. The count of two below proves that
  // there is no third attempt, which would otherwise go on for as long as the service refuses.
  backend.queueReply(rpc::kWsStocksMoveProduct, expired);
  backend.queueReply(rpc::kWsStocksMoveProduct, expired);
  const std::string failure = test::failureOf(
      stocks.moveProduct(std::nullopt, a, std::nullopt, lines, b, QString::fromStdString(userId)));
  // Searching backwards from position 0 matches at the start of the text or nowhere, so this is a
  // prefix check.
  EXPECT_EQ(failure.rfind("ApiException", 0), 0u) << failure;  // no raw gRPC error
  EXPECT_NE(failure.find("token expired"), std::string::npos) << failure;
  EXPECT_EQ(backend.callCount(rpc::kWsStocksMoveProduct), 2);

  // The product batch deletion is not checked: its answer comes back as it is.
  backend.clearCalls();
  zenmor::ProductBatchResponse refused;
  refused.add_errors("token expired");
  backend.queueReply("/zenmor.WsProductsService/DeleteBatch", refused);
  const DeleteProductBatchResult deleted = test::runTask(products.deleteProductBatch(QStringList{bolt}));
  EXPECT_EQ(deleted.count, 0);
  // The error text is the same that made the transfer reconnect above. Here it reaches the caller
  // unchanged, with one call and no reconnect.
  EXPECT_EQ(deleted.errors, QStringList{QStringLiteral("token expired")});
  EXPECT_EQ(backend.callCount("/zenmor.WsProductsService/DeleteBatch"), 1);
  EXPECT_EQ(backend.callCount(rpc::kWorkspaceConnect), 0);
}

TEST_F(WsDataRepositoriesTest, RequestsCarryExactlyTheirFields) {
  // The journal of a position: empty ids are no filter.
  test::runTask(stocks.listJournal(QString(), QString(), QStringLiteral("plan-1")));
  // The request is parsed back from what the backend received, so the checks cover the whole way
  // from the use case to the wire.
  const auto journal =
      backend.lastCall("/zenmor.WsStocksService/ListJournal")->requestAs<zenmor::ListJournalRequest>();
  EXPECT_TRUE(journal.product_id().empty());
  EXPECT_TRUE(journal.stock_id().empty());
  EXPECT_EQ(journal.supply_plan_id(), "plan-1");
  // The caller gave neither page nor order: the first page, a hundred entries and newest first are
  // filled in on the way.
  EXPECT_EQ(journal.page(), 1);
  EXPECT_EQ(journal.limit(), 100);
  EXPECT_EQ(journal.sort_by(), "created_at");
  EXPECT_EQ(journal.sort_order(), "desc");
  EXPECT_TRUE(journal.user_id().empty());

  // A receipt never names a credit stock.
  backend.setHandler("/zenmor.WsStocksService/CreateJournalEntry",
                     [](const test::FakeCall&) { return FakeReply::status(grpc::StatusCode::OK); });
  // The handler answers OK without booking anything, so the unknown stock and the comma in the
  // quantity do not matter to this call; what counts is the request.
  test::runTask(stocks.createJournalEntry(QStringList{QStringLiteral("doc-1")}, std::nullopt, bolt,
                                          QStringLiteral("1,5"), QStringLiteral("a"),
                                          QString::fromStdString(userId)));
  const auto receipt = backend.lastCall("/zenmor.WsStocksService/CreateJournalEntry")
                           ->requestAs<zenmor::CreateJournalEntryRequest>();
  // A proto3 string that was not set reads as empty, which is how the absent credit stock and note
  // show up.
  EXPECT_TRUE(receipt.stock_kt_id().empty());
  EXPECT_TRUE(receipt.note().empty());
  EXPECT_EQ(receipt.quantity(), "1,5");  // the caller's text
  EXPECT_EQ(receipt.document_ids_size(), 1);

  // A substitution without reason and documents: four fields.
  backend.state().area<test::FakeWsSupplyPlans>().seedPosition(workspaceId, {.id = "plan-1"});
  // The position was seeded under the id "plan-1" so that the fake can find it. The planned
  // quantity comes before the substitute one, and different values, 2 and 3, would reveal a swap.
  test::runTask(plans.createSubstitution(std::nullopt, QStringLiteral("plan-1"), QStringLiteral("2"),
                                         QStringLiteral("3"), std::nullopt, nut));
  const auto substitution = backend.lastCall("/zenmor.WsSupplyPlansService/CreateSubstitution")
                                ->requestAs<zenmor::CreateSubstitutionRequest>();
  // The serialised bytes are compared instead of single fields, so a reason, a document or any
  // other field sent in addition would break the equality.
  zenmor::CreateSubstitutionRequest four;
  four.set_plan_id("plan-1");
  four.set_substitute_product_id(nut.toStdString());
  four.set_qty_planned("2");
  four.set_qty_substitute("3");
  EXPECT_EQ(substitution.SerializeAsString(), four.SerializeAsString());

  // The creditor comes first and the destination before the source, unlike the messages.
  test::runTask(reports.getOrganizationDebts(QStringLiteral("creditor"), QStringLiteral("target")));
  const auto debts = backend.lastCall("/zenmor.WsReportsService/GetOrganizationDebts")
                         ->requestAs<zenmor::ReportOrganizationDebtsRequest>();
  // Neighbouring arguments have the same type, so swapping them would still compile. Each value
  // therefore says which field it belongs in.
  EXPECT_EQ(debts.creditor_id(), "creditor");
  EXPECT_EQ(debts.target_id(), "target");
  test::runTask(reports.getStockTransfers(QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"),
                                          QStringLiteral("dest"), QStringLiteral("source")));
  const auto transfers = backend.lastCall("/zenmor.WsReportsService/GetStockTransfers")
                             ->requestAs<zenmor::ReportStockTransfersRequest>();
  EXPECT_EQ(transfers.dest_stock_id(), "dest");
  EXPECT_EQ(transfers.source_stock_id(), "source");
  EXPECT_EQ(transfers.period().date_from(), "2026-01-01");
  EXPECT_EQ(transfers.period().date_to(), "2026-01-31");
}

TEST_F(WsDataRepositoriesTest, SupplyPlanPositionsAndSubstitutionsLiveInTheStoreOfTheWorkspace) {
  auto& stockStore = backend.state().area<test::FakeWsStocks>();
  const QString target = QString::fromStdString(stockStore.seedStock(workspaceId, "1", "Цех"));
  const QString provider =
      QString::fromStdString(stockStore.seedStock(workspaceId, "2", "Поставщик", "7707083893", true));
  stockStore.seedProduct(workspaceId, bolt.toStdString(), "Болт");
  auto& planStore = backend.state().area<test::FakeWsSupplyPlans>();
  // With the position created below there are 1002 for this target, two more than a page of 1000
  // holds, so the page size and the total can be told apart.
  for (int i = 0; i < 1001; ++i)
    planStore.seedPosition(workspaceId, {.providerId = provider.toStdString(),
                                         .targetId = target.toStdString(),
                                         .productName = "Гайка " + std::to_string(i),
                                         .plannedQty = "1"});

  // One page of at most 1000 positions of the target, with the service's total.
  test::runTask(plans.createSupplyPlan(std::nullopt, QStringLiteral("к понедельнику"), QStringLiteral("2.5"),
                                       bolt, provider, target));
  PaginatedSupplyPlans page = test::runTask(plans.listSupplyPlansPaginated(target));
  EXPECT_EQ(page.items.size(), 1000);
  EXPECT_EQ(page.total, 1002);
  const auto listed = backend.lastCall("/zenmor.WsSupplyPlansService/ListPaginated")
                          ->requestAs<zenmor::ListSupplyPlansPaginatedRequest>();
  EXPECT_EQ(listed.page(), 1);
  EXPECT_EQ(listed.limit(), 1000);
  // The list is filtered by target. This stock is so far only the provider of positions, so it has
  // none of its own.
  EXPECT_TRUE(test::runTask(plans.listSupplyPlansPaginated(provider)).items.isEmpty());

  // Update and delete act on the stored position; an unknown id fails alone in the batch.
  const std::string created = planStore.store(workspaceId).positions.back().id;
  test::runTask(plans.updateSupplyPlan(QString::fromStdString(created), std::nullopt, QStringLiteral("3"),
                                       bolt, provider, target));
  const test::FakeWsSupplyPlans::Position updated = planStore.store(workspaceId).positions.back();
  EXPECT_EQ(updated.productId, bolt.toStdString());
  EXPECT_EQ(updated.plannedQty, "3");
  // An update without a note removes the one given at creation; it does not mean "leave as it is".
  EXPECT_FALSE(updated.note);
  EXPECT_NE(test::failureOf(plans.updateSupplyPlan(QStringLiteral("gone"), std::nullopt, QStringLiteral("1"),
                                                   bolt, provider, target)),
            "no failure");
  // One known and one unknown id in a single batch: the known one is deleted, the other becomes an
  // error, and the total drops from 1002 to 1001.
  const BatchResult deleted =
      test::runTask(plans.deleteSupplyPlanBatch({QString::fromStdString(created), QStringLiteral("gone")}));
  EXPECT_EQ(deleted.count, 1);
  EXPECT_EQ(deleted.errors.size(), 1);
  EXPECT_EQ(test::runTask(plans.listSupplyPlansPaginated(target)).total, 1001);

  // The CSV import keeps the bytes it received and reads the rows; a bad row fails alone.
  const QByteArray csv = QByteArrayLiteral(
      "name,full_name,model,article,description,inn_manufacturer,unit,planned_qty,note\n"
      "Шайба,,Ш-8,A-8,,,шт,12,\"срочно, к пятнице\"\n"
      "Винт,,,,,,шт,0,\n");
  // The provider is passed as the target too, so the imported row is listed apart from the 1001
  // positions of the other stock. The second row plans a quantity of 0 and is refused.
  const BatchResult imported =
      test::runTask(plans.createSupplyPlanCSV(csv, std::nullopt, provider, provider));
  EXPECT_EQ(imported.count, 1);
  EXPECT_EQ(imported.errors.size(), 1);
  const test::FakeWsSupplyPlans::Store afterCsv = planStore.store(workspaceId);
  // The upload is compared byte for byte with what was sent, including the quotes and Cyrillic
  // text.
  EXPECT_EQ(afterCsv.csvUploads.back(), csv.toStdString());
  const QList<SupplyPlan> providerPlans = test::runTask(plans.listSupplyPlansPaginated(provider)).items;
  ASSERT_EQ(providerPlans.size(), 1);
  EXPECT_EQ(providerPlans[0].productModel, QStringLiteral("Ш-8"));
  // The quoted field contains a comma, so a reader that split rows at every comma would cut the
  // note short.
  EXPECT_EQ(providerPlans[0].note, QStringLiteral("срочно, к пятнице"));
  EXPECT_EQ(providerPlans[0].providerName, QStringLiteral("Поставщик"));

  // Substitutions: created against the position, cancelled, listed with the cancelled ones.
  const QString planId = providerPlans[0].id;
  const SupplyPlanSubstitution first = test::runTask(plans.createSubstitution(
      std::nullopt, planId, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("нет в наличии"), bolt));
  EXPECT_FALSE(first.cancelledAt);
  EXPECT_TRUE(test::runTask(plans.cancelSubstitution(first.id)).cancelledAt);
  // A cancelled substitution cannot be cancelled again.
  EXPECT_NE(test::failureOf(plans.cancelSubstitution(first.id)), "no failure");
  test::runTask(plans.createSubstitution(std::nullopt, planId, QStringLiteral("1"), QStringLiteral("1"),
                                         std::nullopt, bolt));
  const QList<SupplyPlanSubstitutionView> views = test::runTask(plans.listSubstitutions(planId)).items;
  // Both are listed in the order of creation, so the cancelled one with its reason comes first.
  ASSERT_EQ(views.size(), 2);
  EXPECT_TRUE(views[0].substitution.cancelledAt);
  EXPECT_EQ(views[0].substitution.reason, QStringLiteral("нет в наличии"));
  EXPECT_EQ(views[1].substituteProductName, QStringLiteral("Болт"));
  // No user was passed to the call; the name is that of the signed-in account.
  EXPECT_EQ(views[1].userName, QStringLiteral("Анна"));
  // A planned quantity of zero is refused for a substitution as well.
  EXPECT_NE(test::failureOf(plans.createSubstitution(std::nullopt, planId, QStringLiteral("0"),
                                                     QStringLiteral("1"), std::nullopt, bolt)),
            "no failure");
}

TEST_F(WsDataRepositoriesTest, TheSupportLogKeepsTransfersAndShowsUploadsAsTheirSize) {
  OrderedMap<QString> lines;
  lines.insert(bolt, QStringLiteral("1"));
  test::runTask(stocks.moveProduct(std::nullopt, QStringLiteral("a"), std::nullopt, lines,
                                   QStringLiteral("b"), QString::fromStdString(userId)));
  // The content is 12 bytes for the header line and 4 for the row, line ends included, which gives
  // the 16 awaited in the log.
  test::runTask(stocks.addProductCSV(QByteArray("product;qty\nx;1\n"), std::nullopt, QStringLiteral("a"),
                                     QString::fromStdString(userId)));
  const QString log = supportLog(QStringLiteral("<bytes: 16>"));
  EXPECT_TRUE(log.contains(QStringLiteral("REQ")));
  // Two mentions are enough for a request and its response.
  EXPECT_GE(log.count(QStringLiteral("WsStocksService.MoveProduct")), 2) << qPrintable(log);
  EXPECT_TRUE(log.contains(QStringLiteral("RES"))) << qPrintable(log);
  EXPECT_TRUE(log.contains(QStringLiteral("<bytes: 16>"))) << qPrintable(log);
  // The row of the uploaded file must not appear in the log; its size stands in for the content.
  EXPECT_FALSE(log.contains(QStringLiteral("x;1"))) << qPrintable(log);
}

TEST_F(WsDataRepositoriesTest, AnOrganisationKeepsAliasNotesAndOwnFlagWhenItsFormIsSaved) {
  const std::string getPath = "/zenmor.WsOrgsService/Get";
  const std::string updatePath = "/zenmor.WsOrgsService/Update";
  // The notes and the own flag are not among the arguments of the update below, so their values
  // can reach the request only from the organisation read beforehand.
  zenmor::WsOrgResponse held;
  held.mutable_org()->set_inn("7707083893");
  held.mutable_org()->set_alias("Ромашка");
  held.mutable_org()->set_notes("платит вовремя");
  held.mutable_org()->set_is_own(true);
  // The organisation is seeded for the update to find, while the read before it is answered by the
  // queued reply.
  backend.state().area<test::FakeWsOrgs>().seedOrg(workspaceId, held.org());
  backend.queueReply(getPath, held);
  test::runTask(orgs.updateWsOrg(QString(), QStringLiteral("Москва"), QStringLiteral("ООО Ромашка"),
                                 QStringLiteral("7707083893"), QString(), QString(), QString(),
                                 QStringLiteral("Ромашка")));
  const auto update = backend.lastCall(updatePath)->requestAs<zenmor::UpdateWsOrgRequest>();
  EXPECT_EQ(update.alias(), "Ромашка");
  EXPECT_EQ(update.notes(), "платит вовремя");
  EXPECT_TRUE(update.is_own());
  EXPECT_EQ(update.full_name(), "ООО Ромашка");

  // Without the organisation read, nothing is sent.
  backend.clearCalls();
  backend.queueReply(getPath, FakeReply::status(grpc::StatusCode::NOT_FOUND, "not found"));
  EXPECT_NE(test::failureOf(orgs.updateWsOrg(QString(), QString(), QStringLiteral("ООО"),
                                             QStringLiteral("7707083893"), QString(), QString(), QString(),
                                             QString())),
            "no failure");
  // An update sent without the read would carry empty notes and a cleared flag, and so wipe what
  // the service holds.
  EXPECT_EQ(backend.callCount(updatePath), 0);
}

}  // namespace
