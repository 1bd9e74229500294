// The stock journal screen on its route against the fake back end: a member of a workspace with 45
// journal entries of every status kind pages, searches, selects, deletes and cancels entries.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <thread>

#include "api/pb/ws_stocks.pb.h"
#include "controller/apps/workspace/ws_journal_list_controller.h"
#include "controller/documents_access.h"
#include "core/select_all_cap.h"
#include "fake_backend/fake_documents.h"
#include "fake_backend/fake_reply.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_stocks.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/documents/documents_dialog.h"
#include "helpers/widgets/documents/documents_dialog_hook.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/stocks/ws_journal_dialogs.h"
#include "support/file_dialogs_double.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/sign_in_pages_test.h"
#include "support/table_clicks.h"
#include "support/text_fit.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/ws_journal_list_screen.h"
#include "view/apps/workspace/ws_journal_table_box.h"

using namespace std::chrono_literals;

namespace {

// A service failure without a message of its own: the screen shows its fallback text.
test::FakeReply failure() {
  // Both texts are left empty, so the snackbar must end with the screen's own text. The tests
  // compare that ending.
  return test::FakeReply::serviceError(
      {.code = 50000, .http = 500, .grpc = grpc::StatusCode::INTERNAL, .messageEn = "", .messageRu = ""});
}

// The fixture signs a member in and seeds the journal before each test, but opens no screen. The
// helpers below use `box` and `screen` without a null check, so a test calls openJournal() first
// or sets both pointers itself.
class WsJournalListScreenTest : public test::SignInPagesTest {
 protected:
  // The order matters. The journal has to be in the fake service before the session connects and a
  // screen reads it, and the calls are cleared last so that each test counts from zero.
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    // Only the headlines of snackbars are kept, in the order they appear. The sink holds `this`,
    // so TearDown has to take it out again before the fixture is gone.
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == QStringLiteral("snackbar")) snackbars.append(headline);
    });
    seedJournal();
    // The credentials must match the account that the initializer of `userId` adds below.
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("anna@example.com")},
                                           {QStringLiteral("password"), "Secret-1"}}));
    test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspaceId), "Склад"));
    // Signing in and connecting cause calls of their own. Waiting for them here keeps them from
    // landing in the record after clearCalls().
    test::waitForLandingTreeLoad(backend);
    test::processEventsFor(50ms);
    backend.clearCalls();
  }
  // The opener and the sink go first, because they may refer to a test's local variables or to
  // this fixture. Dialogs left open by a failed test are then rejected, and the events are run
  // before the base class takes the rest down.
  void TearDown() override {
    setDocumentsDialogOpener({});
    UiMessageLog::setSinkForTesting({});
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    test::processEventsFor(50ms);
    test::SignInPagesTest::TearDown();
  }

  // 40 entries (every fourth an inventory; 25 with "abc" in the note) and the storno of five of the
  // others: 45 entries of every status kind.
  void seedJournal() {
    // The entries' properties follow from their number i. Entry 39 has the quantity "39.5", a
    // second stock because 39 divides by 3, no "abc" because it is above 25, and is no inventory
    // because 39 % 4 is 3. Entry 40 is an inventory.
    auto& stocks = backend.state().area<test::FakeWsStocks>();
    const std::string main = stocks.seedStock(workspaceId, "1", "Главный склад");
    const std::string shop = stocks.seedStock(workspaceId, "2", "Торговый зал");
    for (int i = 1; i <= 40; ++i) {
      const std::string product = "p" + std::to_string(i);
      stocks.seedProduct(workspaceId, product, "Болт " + std::to_string(i));
      test::FakeWsStocks::Entry entry{.productId = product,
                                      .quantity = std::to_string(i) + ".5",
                                      .stockDtId = main,
                                      .stockKtId = i % 3 == 0 ? shop : std::string(),
                                      .userId = userId,
                                      .note = (i <= 25 ? "abc партия " : "партия ") + std::to_string(i),
                                      .isInventory = i % 4 == 0};
      // `ids[i - 1]` is entry i. The tests rely on this: ids[38] is the active entry 39, ids[39]
      // the inventory 40, ids[29] the cancelled entry 30, and ids[0] the one with a document.
      ids.push_back(stocks.seedJournalEntry(workspaceId, entry));
      // Only the oldest entry gets a document. Its 1536 bytes are what the view dialog later shows
      // as "1.5 KB".
      if (i == 1)
        backend.state().area<test::FakeDocuments>().addDocument(
            "счёт.pdf", std::string(1536, '%'), "stock_journal", ids.back(), workspaceId, userId);
    }
    // The ids of the storno entries are not kept, so `ids` stays at 40 while the journal holds 45.
    // They are seeded last and therefore stand on top of the list.
    for (int i = 26; i <= 30; ++i) stocks.seedStorno(workspaceId, ids[size_t(i - 1)], userId);
  }

  // A failed ASSERT here only leaves this helper, not the test that called it. A caller that must
  // stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
  void openJournal() {
    open(QStringLiteral("/app/ws/journal"));
    screen = qobject_cast<WsJournalListScreen*>(navigator().currentPage());
    ASSERT_NE(screen, nullptr) << navigator().currentRoute().toStdString();
    box = screen->table();
    // The first page has 20 entries, so reaching 20 rows means it has arrived. A test that
    // replaces the service's answers with shorter ones has to do so after this call.
    ASSERT_TRUE(test::waitUntil([this] { return box->table()->loadedRowCount() >= 20; }));
    test::processEventsFor(50ms);
  }
  QTableView* grid() const { return box->table()->gridView(); }
  // The display row of an entry.
  int rowOf(const QString& id) const { return test::tableRowOf(box->table(), id); }
  // `row` must be a loaded row. The -1 that rowOf() gives for an entry not in the table would
  // become a huge index here, so wait for the row first when a reload may be running.
  QString cell(int row, const QString& field) const {
    return box->table()->gridRows()[size_t(row)].value(field).toString();
  }
  void clickCell(int row, const QString& field) { test::clickTableCell(box->table(), row, field); }
  // The action button `index` (0 = view) of a row, clicked.
  void clickAction(int row, int index, int buttons) {
    // The click position is worked out from the number of buttons and the gaps between them, so
    // `buttons` must be what the row really shows: three for an active entry, two for a cancelled
    // one. A wrong count would hit another button or none.
    std::vector<PagedTableAction> actions{size_t(buttons)};
    if (buttons == 2) actions[0].gapAfter = 12;
    if (buttons == 3) actions[0].gapAfter = actions[1].gapAfter = 6;
    test::clickTableAction(box->table(), row, index, actions);
  }

  // Dialogs are windows of their own, so they are looked up among the top-level widgets. Hidden
  // ones are skipped, because a closed dialog may exist a little longer; a null result therefore
  // also serves the tests as "it has closed".
  QDialog* openDialog(const QString& name) const {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == name && widget->isVisible()) return qobject_cast<QDialog*>(widget);
    return nullptr;
  }
  // The text ends with " - " and the number selected. The tests compare only that ending, which
  // does not depend on the language.
  QString selectionText() const {
    return screen->findChild<MyText*>(QStringLiteral("journalSelectedCount"))->displayText();
  }
  // Clicks the middle of the first header section, the one over the check boxes. The click
  // toggles: a second call takes the selection back.
  void checkAll() {
    QHeaderView* header = grid()->horizontalHeader();
    const int x = header->sectionViewportPosition(0) + header->sectionSize(0) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  }
  // The text goes in as key presses, like a user's typing, so the field's delay runs as it would
  // for a user. An empty `text` only clears the field.
  void typeSearch(const QString& text) {
    QLineEdit* field = box->searchField();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    if (!text.isEmpty()) QTest::keyClicks(field, text);
  }
  // Returns a copy, so it stays valid when more calls arrive. At least one list call must have
  // been recorded since the last clearCalls(), because the result of lastCall() is used unchecked.
  zenmor::ListJournalFullRequest lastList() const {
    return *static_cast<const zenmor::ListJournalFullRequest*>(
        backend.lastCall(rpc::kWsStocksListJournalFull)->request.get());
  }

  // Members are initialized in the order they are declared, so `userId` has to stay above
  // `workspaceId`, which names it as a member.
  std::string userId =
      backend.state().addAccount({.email = "anna@example.com", .password = "Secret-1", .name = "Анна"});
  std::string workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
  std::vector<std::string> ids;
  // Both pointers are set anew each time the journal is opened. They are not owned here.
  WsJournalListScreen* screen = nullptr;
  WsJournalTableBox* box = nullptr;
  QStringList snackbars;
};

// The screen is opened by hand instead of through openJournal(), because the counter has to be
// read before the first page arrives.
TEST_F(WsJournalListScreenTest, PagesTwentyEntriesAtATimeAndCountsTheVisibleRows) {
  open(QStringLiteral("/app/ws/journal"));
  screen = qobject_cast<WsJournalListScreen*>(navigator().currentPage());
  ASSERT_NE(screen, nullptr) << navigator().currentRoute().toStdString();
  box = screen->table();
  // No events have been waited for since the route opened, so the table is still empty here.
  EXPECT_EQ(box->counterText(), "0 / 0");
  ASSERT_TRUE(test::waitUntil([this] { return box->table()->loadedRowCount() >= 20; }));
  test::processEventsFor(50ms);

  ASSERT_GE(backend.callCount(rpc::kWsStocksListJournalFull), 1);
  const auto first = *static_cast<const zenmor::ListJournalFullRequest*>(
      backend.calls(rpc::kWsStocksListJournalFull)[0].request.get());
  EXPECT_EQ(first.page(), 1);
  EXPECT_EQ(first.limit(), 20);
  EXPECT_EQ(first.sort_by(), "");
  EXPECT_EQ(first.sort_order(), "");
  EXPECT_EQ(first.search(), "");

  // The window is sized so that the grid's viewport is 500 px high: ceil(500 / 49) = 11 of 45.
  const int extra = 500 - grid()->viewport()->height();
  // The window grows or shrinks by exactly what the viewport lacks: a viewport of 430 px gives 70
  // more. Ten rows of 49 px fill 490 px, and the eleventh is partly visible and still counts.
  window.resize(window.width(), window.height() + extra);
  ASSERT_TRUE(test::waitUntil([this] { return grid()->viewport()->height() == 500; }));
  EXPECT_TRUE(test::waitUntil([this] { return box->counterText() == "11 / 45"; }))
      << box->counterText().toStdString();

  // Rows: newest first, with their statuses.
  EXPECT_EQ(cell(0, "status"), "storno");
  // With the newest first, the five storno entries take rows 0 to 4, entry 40 is row 5, entry 39
  // row 6 and entry 30 row 15. All are on the first page, so no scrolling is needed.
  EXPECT_EQ(cell(rowOf(QString::fromStdString(ids[29])), "status"), "cancelled");
  EXPECT_EQ(cell(rowOf(QString::fromStdString(ids[39])), "status"), "inventory");
  EXPECT_EQ(cell(rowOf(QString::fromStdString(ids[38])), "status"), "active");
  EXPECT_EQ(cell(rowOf(QString::fromStdString(ids[38])), "quantity"), "39.5");
  EXPECT_EQ(cell(rowOf(QString::fromStdString(ids[38])), "user_email"), "anna@example.com");

  // Scrolling asks for pages 2 and 3, and stops there.
  ASSERT_TRUE(test::waitUntil([this] {
    // Each page that arrives moves the maximum further down, so the scroll bar is sent to the end
    // again on every check until 20 + 20 + 5 rows are in.
    grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
    return box->table()->loadedRowCount() == 45;
  })) << box->table()->loadedRowCount();
  // All rows are loaded now. Three more scrolls to the end give a needless request for page 4 time
  // to show up in the list below.
  for (int i = 0; i < 3; ++i) {
    grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
    test::processEventsFor(100ms);
  }
  QList<int> pages;
  for (const auto& call : backend.calls(rpc::kWsStocksListJournalFull))
    pages.append(static_cast<const zenmor::ListJournalFullRequest*>(call.request.get())->page());
  // The exact list also rules out a page being asked for twice.
  EXPECT_EQ(pages, QList<int>({1, 2, 3}));
  EXPECT_EQ(box->table()->loadedRowCount(), 45);
  // The viewport still holds only about eleven rows, yet the first number is 45: it counts the
  // rows from the top down to the last visible one.
  EXPECT_TRUE(test::waitUntil([this] { return box->counterText() == "45 / 45"; }))
      << box->counterText().toStdString();
}

// Every status ("Инвентаризация", "Сторно" …), title and count reads whole in either language.
TEST_F(WsJournalListScreenTest, TheStatusesAndTitlesReadWholeInEitherLanguage) {
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    // The language is changed before the journal is opened, so its texts are first laid out in the
    // language under test.
    test::runTask(ThemeCustomizer::changeLanguage(language));
    ASSERT_NO_FATAL_FAILURE(openJournal());
    QStringList statuses;
    for (int row = 0; row < int(box->table()->gridRows().size()); ++row)
      statuses << cell(row, QStringLiteral("status"));
    // Without an inventory row among those loaded, its status text would not be part of the check
    // for cut texts.
    ASSERT_TRUE(statuses.contains(QStringLiteral("inventory"))) << statuses.join(u',').toStdString();
    for (const test::CutText& cut : test::cutInterfaceTexts(box)) ADD_FAILURE() << cut.describe();
  }
  // The language holds for the whole process, and other tests compare English texts.
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

// After a failure, scrolling must not ask for the failed page again and again. Only a new filter
// starts the paging over, from page 1.
TEST_F(WsJournalListScreenTest, AFailedPageShowsItsKeyAndPagingWaitsForTheNextFilter) {
  openJournal();
  // Queued only after the first page is in, so that the failure answers the request for page 2.
  backend.queueReply(rpc::kWsStocksListJournalFull, failure());
  grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
  ASSERT_TRUE(test::waitUntil([this] { return !snackbars.isEmpty(); }));
  EXPECT_TRUE(snackbars.last().endsWith("The journal could not be loaded."))
      << snackbars.last().toStdString();
  const int calls = backend.callCount(rpc::kWsStocksListJournalFull);
  // Setting a scroll bar to the value it already has emits no signal. Going to the top and back
  // makes every round a real scroll to the end.
  for (int i = 0; i < 3; ++i) {
    grid()->verticalScrollBar()->setValue(0);
    grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
    test::processEventsFor(100ms);
  }
  EXPECT_EQ(backend.callCount(rpc::kWsStocksListJournalFull), calls);
  typeSearch("1");
  ASSERT_TRUE(backend.waitForCalls(rpc::kWsStocksListJournalFull, calls + 1));
  EXPECT_EQ(lastList().page(), 1);
}

// Wall-clock time decides what may be checked. On a slow machine the delay can run out between two
// keys, so the strict counts are checked only when the test itself kept within 320 ms.
TEST_F(WsJournalListScreenTest, SearchSettlesAfter320MsAndIsSentTrimmed) {
  openJournal();
  backend.clearCalls();
  QLineEdit* field = box->searchField();
  // Started before the keys are pressed, so it runs out no later than the field's own delay. While
  // it is open, the field cannot have sent anything yet.
  test::DelayWindow pending(320ms);
  QTest::keyClicks(field, "ab");
  test::processEventsFor(100ms);
  const bool keptTyping = pending.open();
  pending.restart();
  QTest::keyClick(field, Qt::Key_C);
  test::processEventsFor(150ms);
  if (keptTyping && pending.open()) {
    EXPECT_EQ(backend.callCount(rpc::kWsStocksListJournalFull), 0);
  }
  // The count is checked first because lastList() needs a recorded call. Waiting for "abc" and not
  // just for any call allows for an earlier "ab".
  ASSERT_TRUE(test::waitUntil(
      [&] { return backend.callCount(rpc::kWsStocksListJournalFull) >= 1 && lastList().search() == "abc"; }));
  // Leaves time for a second request, so that the count of one below means something.
  test::processEventsFor(300ms);
  // A machine that stalled between the keys may have sent "ab" first.
  if (keptTyping) {
    ASSERT_EQ(backend.callCount(rpc::kWsStocksListJournalFull), 1);
  }
  EXPECT_EQ(lastList().search(), "abc");
  EXPECT_EQ(lastList().page(), 1);

  // In the first case the trimmed text equals the search already in force, and a request is still
  // sent. In the second the field is only cleared, and the empty search is sent.
  struct Case {
    const char* name;
    QString typed;
    std::string sent;
  } cases[] = {{"blanks around", "  abc  ", "abc"}, {"emptied", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.clearCalls();
    typeSearch(c.typed);
    // 150 ms is well inside the delay of 320 ms, so nothing may have been sent yet.
    test::processEventsFor(150ms);
    EXPECT_EQ(backend.callCount(rpc::kWsStocksListJournalFull), 0);
    ASSERT_TRUE(backend.waitForCalls(rpc::kWsStocksListJournalFull, 1));
    EXPECT_EQ(static_cast<const zenmor::ListJournalFullRequest*>(
                  backend.calls(rpc::kWsStocksListJournalFull)[0].request.get())
                  ->search(),
              c.sent);
  }
}

TEST_F(WsJournalListScreenTest, AnOlderSearchsLatePageIsDropped) {
  openJournal();
  // The page of "old" comes after the page of "new" has arrived.
  backend.on<zenmor::ListJournalFullRequest>(rpc::kWsStocksListJournalFull,
                                             [](const zenmor::ListJournalFullRequest& request) {
                                               // Only the answer to "old" is held back, so the two
                                               // answers arrive in the reverse order of their
                                               // requests.
                                               if (request.search() == "old")
                                                 std::this_thread::sleep_for(800ms);
                                               zenmor::ListJournalFullResponse response;
                                               auto* entry = response.add_entries();
                                               entry->set_id(request.search() + "-1");
                                               entry->set_product_name(request.search());
                                               entry->set_quantity("1");
                                               response.set_total(1);
                                               response.set_page(1);
                                               response.set_limit(20);
                                               response.set_total_pages(1);
                                               return test::FakeReply::message(response);
                                             });
  const int before = backend.callCount(rpc::kWsStocksListJournalFull);
  typeSearch("old");
  // "old" must have reached the service before "new" is typed. Otherwise the second text would
  // replace the first within the delay, and there would be no late page to drop.
  ASSERT_TRUE(backend.waitForCalls(rpc::kWsStocksListJournalFull, before + 1));
  typeSearch("new");
  ASSERT_TRUE(test::waitUntil(
      [this] { return box->table()->loadedRowCount() == 1 && cell(0, "product_name") == "new"; }));
  test::processEventsFor(1200ms);  // the page of "old" has come meanwhile
  ASSERT_EQ(box->table()->loadedRowCount(), 1);
  EXPECT_EQ(cell(0, "product_name"), "new");
  // The controller's own list is checked besides the table, since a late page could be added to
  // either one.
  EXPECT_EQ(screen->controller()->entries().size(), 1);
  EXPECT_EQ(screen->controller()->entries()[0].productName, "new");
}

// Without a search a journal of 12,000 entries, an ordinary one, is selected whole from its one answer
// of ids and deleted whole, with no message of a cut selection (it used to stop at 5,000).
TEST_F(WsJournalListScreenTest, SelectAllSelectsWhatTheListShowsAndALongJournalWhole) {
  constexpr int kEntries = 12'000;
  auto& stocks = backend.state().area<test::FakeWsStocks>();
  // 40 seeded entries and 5 storno entries make 45, so the loop runs from 45 to 11,999 and adds
  // 11,955.
  for (int i = int(ids.size()) + 5; i < kEntries; ++i)
    stocks.seedJournalEntry(workspaceId, {.productId = "p1", .quantity = "1", .userId = userId});
  ASSERT_EQ(stocks.store(workspaceId).journal.size(), size_t(kEntries));
  openJournal();
  // With a search matching 25 entries: exactly those, read from the search's pages.
  typeSearch("abc");
  // A row count of 20 is also true of the list before the search, so the query and the page are
  // checked with it. Only together do they show that the first 20 of the 25 matches are in.
  ASSERT_TRUE(test::waitUntil([this] {
    return screen->controller()->searchQuery() == "abc" && screen->controller()->currentPage() == 1 &&
           box->table()->loadedRowCount() == 20;
  }));
  test::processEventsFor(50ms);
  backend.clearCalls();
  checkAll();
  // Only 20 of the 25 matches are loaded, so the selection has to read the search's second page
  // before it is complete.
  ASSERT_TRUE(test::waitUntil([this] { return selectionText().endsWith(" - 25"); }))
      << selectionText().toStdString();
  test::processEventsFor(50ms);
  EXPECT_EQ(backend.callCount(rpc::kWsStocksListJournalIDs), 0);
  EXPECT_EQ(screen->controller()->selectedCount(), 25);
  checkAll();  // unchecks
  EXPECT_TRUE(selectionText().endsWith(" - 0"));

  // Without a search: the whole journal through ListJournalIDs.
  typeSearch("");
  // The query can be empty before the new list has arrived. The total of 12,000 instead of 25
  // shows that the answer is in.
  ASSERT_TRUE(test::waitUntil([this] {
    return screen->controller()->searchQuery().isEmpty() && screen->controller()->totalCount() == kEntries;
  }));
  test::processEventsFor(50ms);
  // Only messages of the selection that follows may be judged below.
  snackbars.clear();
  checkAll();
  ASSERT_TRUE(test::waitUntil([this] { return !screen->controller()->isSelectingAll(); }));
  EXPECT_EQ(screen->controller()->selectedCount(), kEntries);
  // One call brings all the ids; the journal is not paged through for the selection.
  EXPECT_EQ(backend.callCount(rpc::kWsStocksListJournalIDs), 1);
  const QString capped = tr_(QString::fromLatin1(select_all::kCappedKey));
  for (const QString& text : snackbars) EXPECT_FALSE(text.contains(capped)) << text.toStdString();

  screen->findChild<QToolButton*>(QStringLiteral("journalDeleteSelectedButton"))->click();
  test::processEventsFor(50ms);
  QAbstractButton* ok = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
      ok = dialog->findChild<QAbstractButton*>(QStringLiteral("confirmDeleteButton"));
  ASSERT_NE(ok, nullptr);
  ok->click();
  ASSERT_TRUE(backend.waitForCalls(rpc::kWsStocksDeleteJournalBatch, 1));
  const auto& asked = *static_cast<const zenmor::UUIDArrayRequest*>(
      backend.lastCall(rpc::kWsStocksDeleteJournalBatch)->request.get());
  // All 12,000 ids go out in a single request and are not split into several.
  EXPECT_EQ(asked.ids_size(), kEntries);
  ASSERT_TRUE(test::waitUntil([this] { return screen->controller()->selectedCount() == 0; }));
  // The selection is emptied once the batch is answered, so the fake journal can be read here
  // without a further wait.
  EXPECT_TRUE(stocks.store(workspaceId).journal.empty());
}

TEST_F(WsJournalListScreenTest, BatchDeleteReadsItsAnswer) {
  openJournal();
  auto* deleteSelected = screen->findChild<QToolButton*>(QStringLiteral("journalDeleteSelectedButton"));
  EXPECT_FALSE(deleteSelected->isEnabled());  // an empty selection sends nothing
  clickCell(0, "check");
  clickCell(1, "check");
  clickCell(2, "check");
  EXPECT_TRUE(selectionText().endsWith(" - 3"));
  ASSERT_TRUE(deleteSelected->isEnabled());

  // A failed batch keeps the confirmation and the selection.
  backend.queueReply(rpc::kWsStocksDeleteJournalBatch, failure());
  deleteSelected->click();
  test::processEventsFor(50ms);
  QDialog* confirm = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) confirm = dialog;
  ASSERT_NE(confirm, nullptr);
  // The confirmation deletes itself once a batch is answered: watch it through a guard taken before
  // any click, never through the raw pointer after a wait.
  const QPointer<QDialog> confirmShown(confirm);
  QPointer<QAbstractButton> ok = confirm->findChild<QAbstractButton*>(QStringLiteral("confirmDeleteButton"));
  ASSERT_NE(ok, nullptr);
  ok->click();
  ASSERT_TRUE(test::waitUntil([this] { return !snackbars.isEmpty(); }));
  EXPECT_TRUE(snackbars.last().endsWith("The journal entries could not be deleted."));
  // Both guards are checked before they are used: had the dialog been deleted after the failure,
  // they would be null.
  ASSERT_TRUE(confirmShown && ok);
  EXPECT_TRUE(confirmShown->isVisible());
  EXPECT_EQ(screen->controller()->selectedCount(), 3);

  // Answered with 2 errors: the warning with the count deleted and ", errors: 2".
  zenmor::JournalBatchResponse partial;
  // Of the three entries asked for, one is deleted and two are reported as errors. The texts "a"
  // and "b" do not matter here, only their number.
  partial.set_count(1);
  partial.add_errors("a");
  partial.add_errors("b");
  backend.queueReply(rpc::kWsStocksDeleteJournalBatch, partial);
  // The list still holds the message of the failed batch. Without clearing it, the next wait would
  // end at once and read the old text.
  snackbars.clear();
  // The retry uses the same button of the same confirmation, which shows that it became usable
  // again after the failure.
  ok->click();
  ASSERT_TRUE(test::waitUntil([this] { return !snackbars.isEmpty(); }));
  EXPECT_TRUE(snackbars.last().endsWith(", errors: 2")) << snackbars.last().toStdString();
  EXPECT_TRUE(test::waitUntil([confirmShown] { return !confirmShown || !confirmShown->isVisible(); }));
  // An answer with errors empties the whole selection too, including the entries that were not
  // deleted. Only a failed call keeps it.
  EXPECT_EQ(screen->controller()->selectedCount(), 0);
  EXPECT_EQ(backend.callCount(rpc::kWsStocksDeleteJournalBatch), 2);
}

TEST_F(WsJournalListScreenTest, DeletingAnEntryLeavesTheSelectionAndReloads) {
  openJournal();
  const QString target = QString::fromStdString(ids[38]);  // active: view, storno, delete
  clickCell(rowOf(target), "check");
  ASSERT_TRUE(selectionText().endsWith(" - 1"));
  backend.clearCalls();
  clickAction(rowOf(target), 2, 3);
  ASSERT_TRUE(test::waitUntil([this] { return openDialog("reactiveDeleteConfirmDialog") != nullptr; }));
  openDialog("reactiveDeleteConfirmDialog")
      ->findChild<QAbstractButton*>(QStringLiteral("confirmDeleteButton"))
      ->click();
  ASSERT_TRUE(test::waitUntil([this] { return openDialog("reactiveDeleteConfirmDialog") == nullptr; }));
  // The row's button deletes through the call for one entry, not through the batch call with a
  // selection of one.
  EXPECT_EQ(backend.callCount("/zenmor.WsStocksService/DeleteJournalEntry"), 1);
  EXPECT_TRUE(selectionText().endsWith(" - 0"));
  ASSERT_TRUE(backend.waitForCalls(rpc::kWsStocksListJournalFull, 1));
  EXPECT_EQ(lastList().page(), 1);
  // rowOf() gives -1 once the reloaded list no longer has the entry.
  EXPECT_TRUE(test::waitUntil([this, target] { return rowOf(target) == -1; }));
  EXPECT_TRUE(test::waitUntil([this] { return box->counterText().endsWith(" / 44"); }));
}

TEST_F(WsJournalListScreenTest, StornoSendsTheSignedInUserAndOnlyWhatWasGiven) {
  openJournal();
  const QString target = QString::fromStdString(ids[38]);  // active
  const int row = rowOf(target);
  ASSERT_GE(row, 0);
  clickAction(row, 1, 3);  // view, storno, delete
  ASSERT_TRUE(test::waitUntil([this] { return openDialog("journalStornoDialog") != nullptr; }));
  QDialog* dialog = openDialog("journalStornoDialog");
  ASSERT_NE(dialog, nullptr);
  // The dialog deletes itself once a storno is answered: after a wait it is read only through a guard
  // taken before any click, never through the raw pointer.
  const QPointer<QDialog> dialogShown(dialog);

  // A failing GetCurrentUser sends no storno and keeps the dialog.
  backend.queueReply(rpc::kUserGetCurrentUser, failure());
  backend.clearCalls();
  dialog->findChild<QAbstractButton*>(QStringLiteral("stornoConfirmButton"))->click();
  ASSERT_TRUE(test::waitUntil([this] { return !snackbars.isEmpty(); }));
  EXPECT_TRUE(snackbars.last().endsWith("The journal entry could not be cancelled."));
  // The user is read before the storno is sent, so a failure there must stop the whole action.
  EXPECT_EQ(backend.callCount(rpc::kWsStocksStornoJournalEntry), 0);
  ASSERT_TRUE(dialogShown);
  EXPECT_TRUE(dialog->isVisible());

  // A blank note is no note, no documents no list; Enter twice while it runs sends one.
  auto* note = dialog->findChild<QPlainTextEdit*>(QStringLiteral("stornoNoteField"));
  note->setPlainText("   ");
  // The gate holds the storno's answer back, so the second Enter surely arrives while the first
  // storno is still running.
  test::FakeGate gate = backend.gate(rpc::kWsStocksStornoJournalEntry);
  auto* scope = dialog->findChild<FormSubmitScope*>();
  ASSERT_NE(scope, nullptr);
  // The key goes to the submit scope and not to the note field, where Return would put a line
  // break into the text.
  QTest::keyClick(scope, Qt::Key_Return);
  ASSERT_TRUE(gate.waitForHeld(1));
  ASSERT_TRUE(dialogShown);
  QTest::keyClick(scope, Qt::Key_Return);
  // Gives a second storno time to reach the gate, if one was sent.
  test::processEventsFor(200ms);
  EXPECT_EQ(gate.heldCount(), 1);
  gate.release();
  ASSERT_TRUE(test::waitUntil([&] { return !dialogShown || !dialogShown->isVisible(); }));
  EXPECT_EQ(backend.callCount(rpc::kWsStocksStornoJournalEntry), 1);
  const auto request = *static_cast<const zenmor::StornoJournalEntryRequest*>(
      backend.lastCall(rpc::kWsStocksStornoJournalEntry)->request.get());
  EXPECT_EQ(request.entry_id(), ids[38]);
  EXPECT_EQ(request.user_id(), userId);
  EXPECT_TRUE(request.note().empty());
  EXPECT_EQ(request.document_ids_size(), 0);
  const auto calls = backend.calls();
  // The loop keeps the order number of the last call on each path. GetCurrentUser was called for
  // the failed attempt too, and that earlier number is overwritten.
  int userOrder = -1, stornoOrder = -1;
  for (const auto& call : calls) {
    if (call.path == rpc::kUserGetCurrentUser) userOrder = call.order;
    if (call.path == rpc::kWsStocksStornoJournalEntry) stornoOrder = call.order;
  }
  EXPECT_LT(userOrder, stornoOrder);

  // The journal reloads: the entry is cancelled and its storno entry is on top.
  ASSERT_TRUE(test::waitUntil([this, target] {
    // During the reload the entry may be missing from the table, and cell() must not be called
    // with -1.
    const int r = rowOf(target);
    return r >= 0 && cell(r, "status") == "cancelled";
  }));
}

// The English dialog offered "Cancel entry" beside "Cancel": the storno and the closing of the dialog
// share no word in either language, and each reads whole.
TEST_F(WsJournalListScreenTest, TheStornoAndTheClosingOfItsDialogShareNoWord) {
  // Turns a button's text into a set of lower-case words: "Cancel entry" gives {cancel, entry} and
  // "Cancel" gives {cancel}, which would intersect and fail the test.
  const auto words = [](QDialog* dialog, const char* button) {
    auto* label = dialog->findChild<QWidget*>(QString::fromLatin1(button))->findChild<MyText*>();
    QSet<QString> found;
    // Without the Unicode option, \W also matches Cyrillic letters, so a Russian text would split
    // into nothing.
    const QRegularExpression notLetters(QStringLiteral("\\W+"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    for (const QString& word : label->displayText().toLower().split(notLetters, Qt::SkipEmptyParts))
      found.insert(word);
    return found;
  };
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    test::runTask(ThemeCustomizer::changeLanguage(language));
    ASSERT_NO_FATAL_FAILURE(openJournal());
    clickAction(rowOf(QString::fromStdString(ids[38])), 1, 3);  // an active entry: view, storno, delete
    ASSERT_TRUE(test::waitUntil([this] { return openDialog("journalStornoDialog") != nullptr; }));
    QDialog* dialog = openDialog("journalStornoDialog");
    const QSet<QString> storno = words(dialog, "stornoConfirmButton");
    const QSet<QString> close = words(dialog, "stornoCloseButton");
    // Two empty sets do not intersect, so without these two checks a missing text would pass
    // unnoticed.
    EXPECT_FALSE(storno.isEmpty());
    EXPECT_FALSE(close.isEmpty());
    EXPECT_FALSE(storno.intersects(close)) << QStringList(storno.values()).join(u' ').toStdString() << " / "
                                           << QStringList(close.values()).join(u' ').toStdString();
    for (const test::CutText& cut : test::cutInterfaceTexts(dialog)) ADD_FAILURE() << cut.describe();
    dialog->reject();
    // The dialog must be gone before the next language, or openDialog() could return this one
    // instead of the new one.
    ASSERT_TRUE(test::waitUntil([this] { return openDialog("journalStornoDialog") == nullptr; }));
  }
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

TEST_F(WsJournalListScreenTest, CellsActionsAndTheDocumentsHook) {
  QStringList opened;
  // Stands in for the documents dialog: it notes what was asked for and finishes at once, which
  // the screen takes as the dialog being closed. `opened` is held by reference, so TearDown
  // removes the opener.
  setDocumentsDialogOpener([&opened](QWidget*, DocumentsDialogRequest request) -> QCoro::Task<> {
    opened.append(request.entityType + " " + request.entityId);
    co_return;
  });
  openJournal();

  // A click on the documents cell (no documents too) opens the documents dialog, not the view, and
  // reloads page 1 afterwards.
  const QString plain = QString::fromStdString(ids[38]);
  // The painted documents cell carries its tooltip; other cells have none.
  EXPECT_EQ(test::tableCellToolTip(box->table(), rowOf(plain), QStringLiteral("documents")),
            tr_("ws_document_title"));
  EXPECT_EQ(test::tableCellToolTip(box->table(), rowOf(plain), QStringLiteral("product_name")), QString());
  backend.clearCalls();
  clickCell(rowOf(plain), "documents");
  ASSERT_TRUE(test::waitUntil([&opened] { return !opened.isEmpty(); }));
  EXPECT_EQ(opened, QStringList({"stock_journal " + plain}));
  EXPECT_EQ(openDialog("journalViewDialog"), nullptr);
  ASSERT_TRUE(backend.waitForCalls(rpc::kWsStocksListJournalFull, 1));
  EXPECT_EQ(lastList().page(), 1);
  // Lets the reload finish before rows are looked up again; their places may change with it.
  test::processEventsFor(200ms);

  // A cancelled entry has no storno button: view and delete 12 px apart (the second button deletes).
  const QString cancelled = QString::fromStdString(ids[29]);
  ASSERT_TRUE(test::waitUntil([&] { return rowOf(cancelled) >= 0; }));
  clickAction(rowOf(cancelled), 1, 2);
  ASSERT_TRUE(test::waitUntil([this] {
    // Any visible dialog will do here. What matters is the check after it, that the second button
    // did not open the storno dialog.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(widget) && widget->isVisible()) return true;
    return false;
  }));
  EXPECT_EQ(openDialog("journalStornoDialog"), nullptr);
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
  test::processEventsFor(50ms);

  // A click on another cell opens the view: the document line and the time.
  const QString withDocument = QString::fromStdString(ids[0]);
  grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
  // Entry 1 is the oldest and so on the last page. Each check scrolls to the end again until that
  // page has been loaded.
  ASSERT_TRUE(test::waitUntil([&] {
    grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
    return rowOf(withDocument) >= 0;
  }));
  clickCell(rowOf(withDocument), "product_name");
  ASSERT_TRUE(test::waitUntil([this] { return openDialog("journalViewDialog") != nullptr; }));
  QDialog* view = openDialog("journalViewDialog");
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("journalViewDocuments"))->text(),
            "счёт.pdf · application/pdf · 1.5 KB");
  EXPECT_NE(view->findChild<QLabel*>(QStringLiteral("journalViewCreatedAt"))->text(), "-");
  // The view has its own way to the documents, and it goes through the same opener with the same
  // entry: the second record in `opened`.
  view->findChild<QAbstractButton*>(QStringLiteral("journalEntryDocuments"))->click();
  ASSERT_TRUE(test::waitUntil([&opened] { return opened.size() == 2; }));
  EXPECT_EQ(opened.last(), "stock_journal " + withDocument);
}

// An entry's documents are counted as those linked to it: an entry of one document still showed 1 after
// seven more were attached through its documents dialog, also after the journal's refresh.
TEST_F(WsJournalListScreenTest, DocumentsAttachedThroughItsDialogCountWithTheEntry) {
  // The workspace's owner, who may attach documents.
  backend.state().locked(
      [&](test::FakeModel& model) { model.workspaces[workspaceId].memberAcls[userId] = 1 << 3; });
  // SetUp connected the session before the member's rights were changed, so it connects again to
  // take up the new ones.
  test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspaceId), "Склад"));
  // Puts the program's own documents dialog in place, since this test needs real uploads and not
  // just a record of the request. TearDown removes it again.
  installWorkspaceDocumentsDialogs();
  const std::shared_ptr<test::FileDialogsDouble> dialogs = test::FileDialogsDouble::install();
  test::FileDialogsRestore restore;
  const QString entry = QString::fromStdString(ids[39]);
  backend.state().area<test::FakeDocuments>().addDocument("накладная.pdf", "%PDF-1.4 накладная",
                                                          "stock_journal", ids[39], workspaceId, userId);
  openJournal();
  // Gives -1 while the entry is not loaded, which keeps "not in the list" apart from "has no
  // documents".
  const auto documentCount = [&] {
    const std::optional<StockJournalFull> found = screen->controller()->findEntryById(entry);
    return found ? int(found->documents.size()) : -1;
  };
  ASSERT_GE(rowOf(entry), 0);
  EXPECT_EQ(documentCount(), 1);

  // Seven files wait to be picked in one go; with the document linked above that makes the 8
  // expected below.
  for (int i = 1; i <= 7; ++i)
    dialogs->picked.append(std::make_shared<test::BytesPickedFile>(
        QStringLiteral("акт-%1.txt").arg(i), QByteArray("акт ") + QByteArray::number(i)));
  clickCell(rowOf(entry), "documents");
  DocumentsDialog* documents = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    QDialog* dialog = openDialog("documentsDialog");
    documents = dialog ? dialog->findChild<DocumentsDialog*>() : nullptr;
    return documents && !documents->loading();
  }));
  auto* add = documents->findChild<QWidget*>(QStringLiteral("documentsAdd"));
  ASSERT_NE(add, nullptr) << "the member may attach documents";
  test::click(add);
  // The count alone could be reached while the dialog is still working, so the end of its work is
  // awaited too.
  ASSERT_TRUE(test::waitUntil([&] { return documents->documents().size() == 8 && !documents->busy(); }));
  // The uploads are saved: the one button closes, and says so.
  QWidget* close = documents->findChild<QWidget*>(QStringLiteral("documentsClose"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->findChild<MyText*>()->displayText(), tr_(QStringLiteral("close")));
  test::click(close);

  // The journal reads its entries again when the dialog closes, and so does its refresh.
  ASSERT_TRUE(test::waitUntil([&] { return documentCount() == 8; }));
  // The call made when the dialog closed must not be taken for the one the refresh button makes.
  backend.clearCalls();
  test::click(screen->findChild<QToolButton*>(QStringLiteral("journalRefreshButton")));
  ASSERT_TRUE(backend.waitForCalls(rpc::kWsStocksListJournalFull, 1));
  // The entry is read only after loading has ended and its row is back, or documentCount() could
  // still give -1 or the old list's value.
  ASSERT_TRUE(test::waitUntil([&] { return !screen->controller()->isLoading() && rowOf(entry) >= 0; }));
  EXPECT_EQ(documentCount(), 8);
}

// Sizes count in steps of 1024: 1023 stays in bytes, 1536 / 1024 gives "1.5 KB", and 1048576 is
// 1024 * 1024, "1.0 MB". An empty type or a size of 0 is left out together with its separator, so
// the last case is the bare file name.
TEST(WsJournalDialogTexts, DocumentLinesAndTimes) {
  struct Case {
    QString filename;
    QString contentType;
    qint64 size;
    QString line;
  } cases[] = {
      {"a.pdf", "application/pdf", 1536, "a.pdf · application/pdf · 1.5 KB"},
      {"b.bin", "", 1048576, "b.bin · 1.0 MB"},
      {"c.txt", "text/plain", 1023, "c.txt · text/plain · 1023 B"},
      {"d", "", 0, "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    Document document;
    document.filename = c.filename;
    document.contentType = c.contentType;
    document.size = c.size;
    EXPECT_EQ(journalDocumentLine(document), c.line);
  }
  // A missing time is shown as "-", which is why the view test above only checks that its time is
  // something else.
  EXPECT_EQ(journalDateTimeText(std::nullopt), "-");
  // The two widths are the two sides of the limit: from 1180 on the gap is 24, and one less gives
  // 12.
  EXPECT_EQ(WsJournalListScreen::pageGapFor(1180), 24);
  EXPECT_EQ(WsJournalListScreen::pageGapFor(1179), 12);
}

}  // namespace
