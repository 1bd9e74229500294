// Reloads and late pages of the grid-fed lists against the fake service, one case per way a list
// comes back to its first page: the table pages on to the end afterwards, a page answered for the
// rows before the reload is dropped, and every row shown keeps its cells and buttons.

#include <QCoreApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controller/apps/admin/broadcast_template_list_controller.h"
#include "controller/apps/admin/org_list_controller.h"
#include "controller/apps/support/issue_list_controller.h"
#include "controller/apps/workspace/workspace_list_controller.h"
#include "controller/apps/workspace/ws_journal_list_controller.h"
#include "fake_backend/fake_issues.h"
#include "fake_backend/fake_notifications.h"
#include "fake_backend/fake_ws_stocks.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/widgets/inbox/broadcast_templates_table_box.h"
#include "helpers/widgets/issues/issues_table_box.h"
#include "helpers/widgets/workspaces/workspaces_table_box.h"
#include "support/catalogue_table_test.h"
#include "view/apps/admin/admin_orgs_table_box.h"
#include "view/apps/catalogue_table_box.h"
#include "view/apps/workspace/ws_journal_table_box.h"

namespace {

using namespace std::chrono_literals;
using test::runTask;

const std::string kOrgList = "/zenmor.OrgsService/List";
const std::string kWorkspaceList = "/zenmor.WorkspaceService/ListPaginated";

class PagedListsReloadTest : public test::CatalogueTableTest {
 public:
  using test::CatalogueTableTest::backend;
  using test::CatalogueTableTest::box;
  using test::CatalogueTableTest::grid;
  using test::CatalogueTableTest::innOf;
  using test::CatalogueTableTest::org;
  using test::CatalogueTableTest::registry;
  using test::CatalogueTableTest::visibleRowsWithButtons;

  // 47 broadcast templates at the service ("Шаблон 0" …) and the list controller that reads them.
  std::unique_ptr<BroadcastTemplateListController> fortySevenTemplates() {
    auto& store = backend.state().area<test::FakeNotifications>();
    for (int i = 0; i < 47; ++i) {
      const std::string n = std::to_string(i);
      store.addTemplate({.name = "Шаблон " + n, .titleEn = "Заголовок " + n, .bodyEn = "Текст " + n});
    }
    return std::make_unique<BroadcastTemplateListController>();
  }

  // The templates' table shown in the window with its first page loaded, once the window has settled
  // (no later check of its size asks for pages on the list's behalf).
  BroadcastTemplatesTableBox* showTemplates(BroadcastTemplateListController* templates) {
    auto* table = new BroadcastTemplatesTableBox(templates, {});
    templates->subscribe(table, BroadcastTemplateListController::tableUpdateId,
                         [table] { table->rebuild(); });
    table->rebuild();
    QSignalSpy settled(table->table(), &GenericTable::metricsSettled);
    window->layout()->addWidget(table);
    test::showWindow(window.get(), {1400, 700});
    templates->onInit();
    EXPECT_TRUE(test::waitUntil([&] { return templates->items().size() == 20 && !templates->anyFlagSet(); }));
    EXPECT_TRUE(test::waitUntil([&] { return settled.count() > 0; }));
    return table;
  }

  void TearDown() override {
    test::settleServiceCalls();
    window.reset();
    delete orgs.data();
    delete workspaces.data();
    delete journal.data();
    delete issues.data();
    IssuesListSync::instance().resetForTesting();
    test::CatalogueTableTest::TearDown();
  }

  void openOrgs(int count) {
    for (int i = 0; i < count; ++i) registry().seedOrg(org(innOf(i), "Орг " + std::to_string(i)));
    orgs = new OrgListController();
    auto* table = new AdminOrgsTableBox(orgs, {});
    orgs->subscribe(table, orgs->updateIds().table, [table] { table->rebuild(); });
    show(table);
    settle();
  }
  void openWorkspaces(int count) {
    for (int i = 0; i < count; ++i)
      backend.state().addWorkspace(
          {.name = QStringLiteral("ws %1").arg(i, 3, 10, QLatin1Char('0')).toStdString(),
           .memberIds = {userId}});
    workspaces = new WorkspaceListController(false);
    workspaces->onInit();
    ASSERT_TRUE(test::waitUntil([&] { return !workspaces->currentUserId().isEmpty(); }));
    auto* table = new WorkspacesTableBox(workspaces, WorkspaceTableMode::user, {});
    workspaces->subscribe(table, WorkspaceListController::tableUpdateId, [table] { table->rebuild(); });
    show(table);
    settle();
  }

  // The journal of a connected workspace with `count` entries, newest first on the service.
  void openJournal(int count) {
    connectWorkspace();
    auto& stocks = backend.state().area<test::FakeWsStocks>();
    _journalStock = stocks.seedStock(workspaceId, "1", "Главный склад");
    stocks.seedProduct(workspaceId, "p1", "Болт");
    recordEntries(count);
    journal = new WsJournalListController();
    auto* table = new WsJournalTableBox(journal, {});
    journal->subscribe(table, WsJournalListController::tableId, [table] { table->rebuild(); });
    show(table);
    settle();
  }
  // The administrators' issue list, signed in as root, with `count` issues, newest first.
  void openIssues(int count) {
    IssuesListSync::instance().resetForTesting();
    NotificationsInboxService::instance().resetForTesting();
    backend.state().addAccount({.email = "olga@example.ru", .password = "secret-pass", .acl = 2 | 8});
    runTask(AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("olga@example.ru")},
                                               {QStringLiteral("password"), QStringLiteral("secret-pass")}}));
    runTask(LocalStorage::setListFilterSet(QStringLiteral("issues_admin_statuses"),
                                           {QStringLiteral("open"), QStringLiteral("in_progress")}));
    for (int i = 0; i < count; ++i) addIssue("Обращение " + std::to_string(i));
    issues = new IssueListController(true);
    auto* table = new IssuesTableBox(issues, {});
    issues->subscribe(table, IssueListController::tableId, [table] { table->rebuild(); });
    issues->onInit();
    show(table);
    settle();
  }
  std::string addIssue(const std::string& summary, const std::string& status = "open") {
    return backend.state().area<test::FakeIssues>().addIssue(
        {.reporterId = userId, .summary = summary, .status = status});
  }
  QStringList issueKeys() const {
    QStringList keys;
    for (const UserIssue& issue : issues->filteredItems()) keys.append(issue.id);
    return keys;
  }

  // Entries recorded by another session, as an upload records them.
  void recordEntries(int count) {
    auto& stocks = backend.state().area<test::FakeWsStocks>();
    for (int i = 0; i < count; ++i)
      stocks.seedJournalEntry(workspaceId, {.productId = "p1",
                                            .quantity = "1",
                                            .stockDtId = _journalStock,
                                            .userId = userId,
                                            .note = "партия " + std::to_string(_recorded++)});
  }
  // The service's journal in its order.
  QStringList journalIds() {
    auto& stocks = backend.state().area<test::FakeWsStocks>();
    return backend.state().locked([&](test::FakeModel&) {
      QStringList ids;
      for (const auto& entry : stocks.storeOf(workspaceId)->journal)
        ids.prepend(QString::fromStdString(entry.id));
      return ids;
    });
  }
  QStringList journalKeys() const {
    QStringList keys;
    for (const StockJournalFull& entry : journal->entries()) keys.append(entry.id);
    return keys;
  }

  // Lets the pages on their way come in and the table's after-frame work run.
  void settle() {
    ASSERT_TRUE(test::waitUntil([&] { return !box->table()->isFetchingPage(); }));
    test::processEventsFor(60ms);
    ASSERT_TRUE(test::waitUntil([&] { return !box->table()->isFetchingPage(); }));
  }
  void scrollToEnd() {
    QScrollBar* bar = grid()->verticalScrollBar();
    grid()->doItemsLayout();
    // As a wheel does: a step short of the end, then the end.
    bar->setValue(std::max(0, bar->maximum() - 1));
    bar->setValue(bar->maximum());
  }
  // Scrolls to the end until no more rows come.
  void pageToTheEnd() {
    int before = -1;
    for (int round = 0; round < 20 && box->table()->loadedRowCount() != before; ++round) {
      before = box->table()->loadedRowCount();
      scrollToEnd();
      settle();
    }
  }
  QStringList gridKeys() const {
    QStringList keys;
    for (const GenericTableRow& row : box->table()->gridRows())
      keys.append(row.valueKey().value_or(QString()));
    return keys;
  }
  QStringList orgKeys() const {
    QStringList keys;
    for (const Org& org : orgs->loadedItems()) keys.append(org.inn);
    return keys;
  }
  QPointer<OrgListController> orgs;
  QPointer<WorkspaceListController> workspaces;
  QPointer<WsJournalListController> journal;
  QPointer<IssueListController> issues;
  std::string _journalStock;
  int _recorded = 0;
};

struct ReloadCase {
  const char* name;
  std::function<void(PagedListsReloadTest&)> run;
};

void PrintTo(const ReloadCase& c, std::ostream* out) {
  *out << c.name;
}

class PagedListsReloadCases : public PagedListsReloadTest,
                              public ::testing::WithParamInterface<ReloadCase> {};

// After a reload at the last page, paging goes on from the fresh first page to the end.
void pagesOnAfterReload(PagedListsReloadTest& t, const std::function<void()>& reload, int expected) {
  t.pageToTheEnd();
  ASSERT_EQ(t.box->table()->loadedRowCount(), 60);
  reload();
  t.settle();
  ASSERT_EQ(t.gridKeys(), t.orgKeys()) << "the reload's rows";
  ASSERT_LT(t.box->table()->loadedRowCount(), 60);
  t.pageToTheEnd();
  EXPECT_EQ(t.box->table()->loadedRowCount(), expected);
  EXPECT_EQ(t.box->counterText(), QStringLiteral("%1 / %1").arg(expected));
}

// 47 entries in the journal, the first page shown; then `uploaded` entries recorded elsewhere, and the
// table pages to the end: the rows shown before, in order, and none of the new ones below them, until a
// reload shows them at the top.
void uploadWhileTheJournalPages(PagedListsReloadTest& t, int uploaded) {
  t.openJournal(47);
  ASSERT_EQ(t.box->table()->loadedRowCount(), 20);
  const QStringList before = t.journalIds();
  t.recordEntries(uploaded);
  t.pageToTheEnd();
  EXPECT_EQ(t.gridKeys().join(',').toStdString(), before.join(',').toStdString())
      << "the rows shown before, in order, and none of the new ones below them";
  EXPECT_EQ(t.gridKeys(), t.journalKeys());
  const int total = 47 + uploaded;
  EXPECT_EQ(t.box->counterText(), QStringLiteral("47 / %1").arg(total));
  runTask(t.journal->loadEntries());
  t.settle();
  t.pageToTheEnd();
  EXPECT_EQ(t.gridKeys().join(',').toStdString(), t.journalIds().join(',').toStdString())
      << "a reload shows the new entries at the top";
  EXPECT_EQ(t.box->counterText(), QStringLiteral("%1 / %1").arg(total));
}

const ReloadCase kCases[] = {
    {"RefreshAtTheLastPagePagesOnToTheEnd",
     [](PagedListsReloadTest& t) {
       t.openOrgs(60);
       pagesOnAfterReload(
           t, [&] { runTask(t.orgs->loadOrgs()); }, 60);
     }},
    {"BatchDeleteAtTheLastPagePagesOnToTheEnd",
     [](PagedListsReloadTest& t) {
       t.openOrgs(60);
       pagesOnAfterReload(
           t,
           [&] {
             t.orgs->setOrgSelected(QString::fromStdString(t.innOf(3)), true);
             t.orgs->setOrgSelected(QString::fromStdString(t.innOf(50)), true);
             runTask(t.orgs->deleteSelectedOrgs());
           },
           58);
     }},
    {"ALatePageAfterARefreshIsDropped",
     [](PagedListsReloadTest& t) {
       t.openOrgs(60);
       test::FakeGate gate = t.backend.gate(kOrgList);
       t.scrollToEnd();
       ASSERT_TRUE(gate.waitForHeld(1)) << "the second page is asked for";
       t.orgs->launch(t.orgs->loadOrgs());
       ASSERT_TRUE(gate.waitForHeld(2));
       gate.releaseNewest();  // the reload's first page
       ASSERT_TRUE(test::waitUntil([&] { return !t.orgs->isLoading; }));
       gate.releaseOne();  // the page asked for before the reload
       ASSERT_TRUE(test::waitUntil([&] { return gate.heldCount() == 0; }));
       test::processEventsFor(100ms);
       EXPECT_EQ(t.gridKeys(), t.orgKeys()) << "nothing of the late page is shown";
       EXPECT_EQ(t.box->table()->loadedRowCount(), 20);
       gate.release();
       t.pageToTheEnd();
       EXPECT_EQ(t.box->table()->loadedRowCount(), 60);
       EXPECT_EQ(t.gridKeys(), t.orgKeys());
     }},
    {"ALatePageOfTheWorkspacesAfterAReloadIsDropped",
     [](PagedListsReloadTest& t) {
       t.openWorkspaces(45);
       test::FakeGate gate = t.backend.gate(kWorkspaceList);
       t.scrollToEnd();
       ASSERT_TRUE(gate.waitForHeld(1));
       t.workspaces->launch(t.workspaces->loadWorkspaces());
       ASSERT_TRUE(gate.waitForHeld(2));
       gate.releaseNewest();
       ASSERT_TRUE(test::waitUntil([&] { return !t.workspaces->isLoading(); }));
       gate.releaseOne();
       ASSERT_TRUE(test::waitUntil([&] { return gate.heldCount() == 0; }));
       test::processEventsFor(100ms);
       EXPECT_EQ(t.box->table()->loadedRowCount(), 20);
       gate.release();
       t.pageToTheEnd();
       QStringList ids;
       for (const WorkspaceDetail& row : t.workspaces->workspaces()) ids.append(row.workspace.id);
       EXPECT_EQ(t.gridKeys(), ids);
       EXPECT_EQ(ids.size(), 45);
       EXPECT_EQ(t.box->counterText(), QStringLiteral("45 / 45"));
     }},
    {"AnOvertakenRefreshLeavesTheLoadingStateToTheNewerOne",
     [](PagedListsReloadTest& t) {
       t.openOrgs(30);
       test::FakeGate gate = t.backend.gate(kOrgList);
       t.orgs->launch(t.orgs->loadOrgs());
       ASSERT_TRUE(gate.waitForHeld(1));
       t.orgs->launch(t.orgs->loadOrgs());
       ASSERT_TRUE(gate.waitForHeld(2));
       gate.releaseOne();
       ASSERT_TRUE(test::waitUntil([&] { return gate.heldCount() == 1; }));
       test::processEventsFor(100ms);
       EXPECT_TRUE(t.orgs->isLoading) << "the newer refresh still runs";
       gate.release();
       ASSERT_TRUE(test::waitUntil([&] { return !t.orgs->isLoading; }));
       t.settle();
       EXPECT_EQ(t.gridKeys(), t.orgKeys());
     }},
    {"AfterAnAddInTheRegistryEveryRowHasItsButtons",
     [](PagedListsReloadTest& t) {
       t.openOrgs(30);
       int visible = 0;
       ASSERT_EQ(t.visibleRowsWithButtons(&visible), visible);
       ASSERT_GE(visible, 8);
       t.registry().seedOutside(t.org("7709876543", "Новая"));
       test::FakeGate gate = t.backend.gate(kOrgList);
       Org added;
       added.inn = QStringLiteral("7709876543");
       ASSERT_TRUE(runTask(t.orgs->createOrg(added)));
       // While the reload is on its way the window paints the rows the list has forgotten, without
       // buttons; the reload's first page holds the very same rows (the new one sorts after them),
       // and they must be painted again.
       ASSERT_TRUE(gate.waitForHeld(1));
       t.grid()->viewport()->repaint();
       gate.release();
       ASSERT_TRUE(test::waitUntil([&] { return t.orgs->total == 31 && !t.box->table()->isFetchingPage(); }));
       t.settle();
       EXPECT_EQ(t.visibleRowsWithButtons(&visible), visible) << "every row in view shows its buttons";
       EXPECT_GE(visible, 8);
     }},
    {"AnUploadAtTheTopOfTheJournalWhileItPagesKeepsTheOrder",
     [](PagedListsReloadTest& t) {
       uploadWhileTheJournalPages(t, 25);  // more than a page: the second page now starts with new entries
     }},
    {"AnUploadOfMoreThanTwoPagesWhileTheJournalPagesKeepsTheOrder",
     [](PagedListsReloadTest& t) {
       uploadWhileTheJournalPages(t, 45);  // the second page and the head of the third are new entries
     }},
    {"APageAskedForWhileTheIssuesReloadWaitsForItsMarksKeepsTheOrder",
     [](PagedListsReloadTest& t) {
       t.openIssues(25);
       ASSERT_EQ(t.box->table()->loadedRowCount(), 20);
       const QStringList before = t.gridKeys();
       const QString added = QString::fromStdString(t.addIssue("Новое"));
       // The reload's answer is in; the attention marks it asks for next are held back.
       test::FakeGate marks = t.backend.gate("/zenmor.NotificationsService/ListNotifications");
       t.issues->launch(t.issues->loadFirst(false));
       ASSERT_TRUE(marks.waitForHeld(1));
       ASSERT_TRUE(t.issueKeys().startsWith(added));
       t.scrollToEnd();
       t.settle();
       EXPECT_EQ(t.gridKeys().join(',').toStdString(), before.join(',').toStdString())
           << "nothing of the reload below the rows shown before it";
       marks.release();
       ASSERT_TRUE(test::waitUntil([&] { return !t.issues->reloadInFlight; }));
       t.settle();
       EXPECT_EQ(t.gridKeys().join(',').toStdString(), t.issueKeys().join(',').toStdString());
       t.pageToTheEnd();
       EXPECT_EQ(t.gridKeys().size(), 26);
       EXPECT_EQ(t.gridKeys().front(), added);
       EXPECT_EQ(t.box->counterText(), QStringLiteral("26 / 26"));
     }},
};

TEST_P(PagedListsReloadCases, Run) {
  GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Lists, PagedListsReloadCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReloadCase>& info) {
                           return std::string(info.param.name);
                         });

// A list searched on the client whose reload overtakes a page of that search: the reload ends with as
// many rows shown as before (the one template of the first page the search keeps), and paging goes on
// from them until every template the search finds is shown.
TEST_F(PagedListsReloadTest, AReloadOvertakingAPageOfASearchedListPagesOn) {
  const std::unique_ptr<BroadcastTemplateListController> owner = fortySevenTemplates();
  BroadcastTemplateListController* templates = owner.get();
  BroadcastTemplatesTableBox* table = showTemplates(templates);
  ASSERT_FALSE(HasFailure());

  test::FakeGate gate = backend.gate("/zenmor.NotificationsService/ListBroadcastTemplates");
  templates->setSearchQuery(QStringLiteral("шаблон 4"));
  ASSERT_TRUE(gate.waitForHeld(1)) << "one row does not fill the view: the second page is asked for";
  templates->launch(templates->loadFirst());
  ASSERT_TRUE(gate.waitForHeld(2));
  gate.releaseOne();  // the second page, overtaken by the reload
  ASSERT_TRUE(test::waitUntil([&] { return !templates->isLoadingMore; }));
  gate.release();
  ASSERT_TRUE(test::waitUntil([&] { return table->table()->gridRows().size() == 8; }))
      << "rows shown: " << table->table()->gridRows().size();
  EXPECT_EQ(table->counterText(), QStringLiteral("8 / 47"));
}

// A search on the client that keeps none of the rows loaded so far shows the empty text, and the pages
// after are still asked for until the rows it finds are shown.
TEST_F(PagedListsReloadTest, ASearchKeepingNoLoadedRowPagesOn) {
  const std::unique_ptr<BroadcastTemplateListController> owner = fortySevenTemplates();
  BroadcastTemplateListController* templates = owner.get();
  BroadcastTemplatesTableBox* table = showTemplates(templates);
  ASSERT_FALSE(HasFailure());

  templates->setSearchQuery(QStringLiteral("шаблон 45"));  // on the third page only
  ASSERT_TRUE(test::waitUntil([&] { return table->table()->gridRows().size() == 1; }))
      << "rows shown: " << table->table()->gridRows().size() << ", pages loaded: " << templates->page;
  EXPECT_EQ(table->counterText(), QStringLiteral("1 / 47"));
}

// Issues the status filter keeps only on the third page: the pages before it are asked for one after
// the other until they are shown.
TEST_F(PagedListsReloadTest, IssuesTheFilterKeepsOnlyOnALaterPageAreShown) {
  for (int i = 0; i < 3; ++i) addIssue("Открытое " + std::to_string(i));
  for (int i = 0; i < 40; ++i) addIssue("Решённое " + std::to_string(i), "resolved");
  openIssues(0);
  ASSERT_TRUE(test::waitUntil([&] { return box->table()->gridRows().size() == 3; }))
      << "rows shown: " << box->table()->gridRows().size() << ", pages loaded: " << issues->page;
  EXPECT_EQ(box->counterText(), QStringLiteral("3 / 43"));
}

// The same when the table is repainted while a page waits for its attention marks: that repaint takes
// the page's rows before the page is done, and the list still loads on to the issues the filter keeps.
TEST_F(PagedListsReloadTest, IssuesTheFilterKeepsOnlyOnALaterPageAreShownAfterARepaintDuringAPage) {
  for (int i = 0; i < 3; ++i) addIssue("Открытое " + std::to_string(i));
  for (int i = 0; i < 40; ++i) addIssue("Решённое " + std::to_string(i), "resolved");
  test::FakeGate marks = backend.gate("/zenmor.NotificationsService/ListNotifications");
  openIssues(0);
  ASSERT_TRUE(marks.waitForHeld(1));
  marks.releaseOne();  // the first page's marks: the list loads on, as the filter keeps none of it
  ASSERT_TRUE(test::waitUntil([&] { return issues->page == 2 && marks.heldCount() == 1; }));
  box->rebuild();
  test::processEventsFor(50ms);
  marks.release();
  ASSERT_TRUE(test::waitUntil([&] { return box->table()->gridRows().size() == 3; }, 5s))
      << "rows shown: " << box->table()->gridRows().size() << ", pages loaded: " << issues->page;
  EXPECT_EQ(box->counterText(), QStringLiteral("3 / 43"));
}

// Pages that come back empty while claiming more pages end the paging of that load instead of being
// asked for again without end.
TEST_F(PagedListsReloadTest, AnEmptyPageClaimingMoreEndsThePaging) {
  backend.on<zenmor::ListOrgsRequest>(kOrgList, [](const zenmor::ListOrgsRequest& request) {
    zenmor::OrgsListResponse answer;
    if (request.page() <= 1)
      for (int i = 0; i < 3; ++i) *answer.add_orgs() = org(innOf(i), "Орг " + std::to_string(i));
    answer.set_page(1);  // whatever page was asked for
    answer.set_total(100);
    answer.set_total_pages(5);
    return test::FakeReply::message(answer);
  });
  openOrgs(0);
  test::processEventsFor(400ms);  // past the window's settling, which may fill the table again
  EXPECT_EQ(box->table()->loadedRowCount(), 3);
  const int calls = backend.callCount(kOrgList);
  test::processEventsFor(300ms);
  scrollToEnd();
  settle();
  test::processEventsFor(100ms);
  EXPECT_EQ(backend.callCount(kOrgList), calls) << "no page is asked for again";
  EXPECT_LE(calls, 4) << "the first page and one empty page, once more when the window settled";
}

// A page asked for while a silent reload after a delete is on its way: the rows shown afterwards run
// on from the fresh first page without a gap, and paging reaches every template.
TEST_F(PagedListsReloadTest, APageAskedForDuringASilentReloadLeavesNoGap) {
  const std::unique_ptr<BroadcastTemplateListController> owner = fortySevenTemplates();
  BroadcastTemplateListController* templates = owner.get();
  BroadcastTemplatesTableBox* table = showTemplates(templates);
  ASSERT_FALSE(HasFailure());
  const auto scrollTable = [&] {
    QTableView* view = table->table()->gridView();
    view->doItemsLayout();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  };
  scrollTable();
  ASSERT_TRUE(test::waitUntil([&] { return templates->items().size() == 40 && !templates->anyFlagSet(); }));

  test::FakeGate gate = backend.gate("/zenmor.NotificationsService/ListBroadcastTemplates");
  templates->setSelected(templates->items().first().id, true);
  templates->launch(templates->deleteSelected());
  ASSERT_TRUE(gate.waitForHeld(1)) << "the silent reload after the delete";
  scrollTable();
  test::processEventsFor(100ms);
  gate.releaseOne();  // the reload's first page, before any page asked for meanwhile
  ASSERT_TRUE(test::waitUntil([&] { return !templates->isBusy; }));
  gate.release();
  ASSERT_TRUE(test::waitUntil([&] { return !templates->anyFlagSet() && !table->table()->isFetchingPage(); }));
  test::processEventsFor(100ms);
  for (int round = 0; round < 10 && templates->hasMore(); ++round) {
    scrollTable();
    ASSERT_TRUE(
        test::waitUntil([&] { return !templates->anyFlagSet() && !table->table()->isFetchingPage(); }));
  }
  QStringList service;
  for (const zenmor::BroadcastTemplate& item : backend.state().area<test::FakeNotifications>().templates())
    service.append(QString::fromStdString(item.id()));
  QStringList shown;
  for (const GenericTableRow& row : table->table()->gridRows())
    shown.append(row.valueKey().value_or(QString()));
  EXPECT_EQ(shown.join(',').toStdString(), service.join(',').toStdString());
  EXPECT_EQ(table->counterText().toStdString(), "46 / 46");
}

}  // namespace
