// The reports screen on its route in a connected workspace, driven like a user against the fake back
// end: the catalogue, the period dialog, the runs with their windows and failure bar, and the save.

#include "view/apps/workspace/ws_reports_screen.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>

#include <deque>

#include "api/pb/ws_reports.pb.h"
#include "core/clock.h"
#include "fake_backend/fake_ws_products.h"
#include "fake_backend/fake_ws_reports.h"
#include "fake_backend/fake_ws_stocks.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/app_date_picker.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/file_dialogs_double.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/sign_in_pages_test.h"
#include "support/xlsx_reader.h"

namespace {

// Calls are named by this prefix plus a method name, such as kReportsService + "GetTurnover", so
// both slashes have to stay. The test of closed pickers also matches every recorded call against
// the bare prefix.
const std::string kReportsService = "/zenmor.WsReportsService/";

// The stock dialogs, answered with scripted picks: each pick is a path of stock names, found in the
// workspace's tree through the loaders the report hands over; an empty path closes the dialog.
class ScriptedStockPickers : public ReportStockPickers {
 public:
  // One entry answers one pickOne dialog, taken from the front. {{"Main", "Hall"}} is a single
  // pick of Hall under Main, while {{"Supplier"}, {"Main", "Hall"}} answers two dialogs.
  std::deque<QStringList> picks;
  // One entry answers one pickMany dialog and lists all its checked stocks. An empty queue stands
  // for a closed dialog, an entry with no paths for a dialog confirmed with nothing checked; the
  // two reach the controller as nullopt and as an empty list.
  std::deque<QList<QStringList>> multiPicks;
  // Filled before the pick is taken, so a dialog that is then closed still leaves its title. An
  // empty list therefore shows that no stock dialog was asked for.
  QStringList titles;

  // The topLevelOnly flag does not narrow the search here. It is only recorded, as "top-level" in
  // place of the title, so that a test can see it was passed.
  QCoro::Task<std::optional<ReportPickedStock>> pickOne(QWidget*, ReportStockLoaders loaders, QString title,
                                                        bool topLevelOnly) override {
    titles << (topLevelOnly ? QStringLiteral("top-level") : title);
    // An exhausted queue and a queued empty path both come back empty, so a test that scripts too
    // few picks behaves as if the user had closed the dialog.
    const QStringList path = next(picks);
    if (path.isEmpty()) co_return std::nullopt;
    auto finding = find(loaders, path);
    co_return co_await std::move(finding);
  }

  QCoro::Task<std::optional<QList<ReportPickedStock>>> pickMany(QWidget*, ReportStockLoaders loaders,
                                                                QString title) override {
    titles << title;
    if (multiPicks.empty()) co_return std::nullopt;
    // Copied out before the pop, which destroys the front entry; the loop below suspends between
    // paths and needs the list to outlive that.
    const QList<QStringList> paths = multiPicks.front();
    multiPicks.pop_front();
    QList<ReportPickedStock> picked;
    for (const QStringList& path : paths) {
      auto finding = find(loaders, path);
      const std::optional<ReportPickedStock> stock = co_await std::move(finding);
      // A path that is not in the tree is skipped rather than failing the pick, so a misspelt name
      // shows up as a shorter list of stocks in the request.
      if (stock) picked << *stock;
    }
    co_return picked;
  }

 private:
  static QStringList next(std::deque<QStringList>& queue) {
    if (queue.empty()) return {};
    QStringList path = queue.front();
    queue.pop_front();
    return path;
  }

  // Walks the tree one level per name. For {"Main", "Hall"} it loads the top level, matches Main,
  // loads Main's children, matches Hall and returns Hall under the text "Main/Hall". A missing
  // name gives nullopt, the same answer as a closed dialog. The parameters are taken by value
  // because the coroutine keeps using them after it suspends. The path needs at least one name,
  // since the stock is only found inside the loop.
  static QCoro::Task<std::optional<ReportPickedStock>> find(ReportStockLoaders loaders, QStringList path) {
    auto loading = loaders.topLevel();
    QList<Stock> level = co_await std::move(loading);
    std::optional<Stock> found;
    for (qsizetype i = 0; i < path.size(); ++i) {
      // Without this reset a missing child would leave its parent as the result: {"Main", "Nope"}
      // would return Main.
      found.reset();
      for (const Stock& stock : level) {
        // The loop does not stop at a match, so among siblings of the same name the last one is
        // taken.
        if (stock.name == path[i]) found = stock;
      }
      if (!found) co_return std::nullopt;
      // Children are loaded only when another name follows, so the picked stock's own children are
      // not requested.
      if (i + 1 < path.size()) {
        auto children = loaders.children(found->id);
        level = co_await std::move(children);
      }
    }
    // The joined path is the text the report windows show, as in "Stock: Main/Hall".
    co_return ReportPickedStock{path.join(u'/'), *found};
  }
};

// Each test starts signed in as a member of one workspace, with the reports screen open and three
// stocks seeded. A test usually scripts the picks and the fake's answer, clicks a row with
// choose(), goes through the dialogs with waitForDialog() and press(), then compares the recorded
// request and the window's texts. The script has to be set before choose(), because the run takes
// its picks as soon as it asks for them.
class WsReportsScreenTest : public test::SignInPagesTest {
 protected:
  // The order matters: the account and workspace must exist before the login and the connection
  // that use them, and the scripted dialogs and the fixed clock are in place before the page
  // opens.
  void SetUp() override {
    SignInPagesTest::SetUp();
    const std::string anna =
        backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass", .acl = 1 << 3});
    workspaceId = backend.state().addWorkspace({.name = "Store", .memberIds = {anna}});
    auto& stocks = backend.state().area<test::FakeWsStocks>();
    mainId = stocks.seedStock(workspaceId, "1", "Main");
    // Hall is found as a child of Main, so its path is "Main/Hall", while Main and Supplier are
    // top-level stocks.
    hallId = stocks.seedStock(workspaceId, "1.1", "Hall");
    // The number given here is what the organisation balance has to send in its inn field in place
    // of the stock's id.
    supplierId = stocks.seedStock(workspaceId, "2", "Supplier", "7736207543", true);
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without a
    // session. TearDown still runs.
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspaceId),
                                                              QStringLiteral("Store")));
    pickers = std::make_shared<ScriptedStockPickers>();
    WsReportsController::setStockPickersForTesting(pickers);
    // Today is fixed at 10 January 2026, 10:00. The default period of 11.12.2025 to 10.01.2026,
    // the last day the date pickers allow and the time in a saved file's name all follow from it.
    Clock::setForTesting([] { return QDateTime(QDate(2026, 1, 10), QTime(10, 0)); });
    saves = std::make_shared<test::FileDialogsDouble>();
    FileDialogs::setSharedForTesting(saves);
    open(QStringLiteral("/app/ws/reports"));
    // Null here means that the route ended on a page of another class.
    ASSERT_NE(screen(), nullptr);
  }
  // The clock, the file dialogs and the stock pickers are replaced for the whole process, not for
  // this fixture, so each is put back before the base class tears down. Otherwise the next test
  // would run with this one's date and scripts.
  void TearDown() override {
    for (AppSnackbar* bar : window.findChildren<AppSnackbar*>()) delete bar;
    FileDialogs::setSharedForTesting(nullptr);
    Clock::setForTesting({});
    WsReportsController::setStockPickersForTesting(nullptr);
    WorkspaceSessionService::instance().resetForTesting();
    SignInPagesTest::TearDown();
  }

  // Looked up on each call because a test may move to another route; it is null while a different
  // page is showing.
  WsReportsScreen* screen() { return qobject_cast<WsReportsScreen*>(navigator().currentPage()); }
  test::FakeWsReports& reports() { return backend.state().area<test::FakeWsReports>(); }

  // Only clicks the row and returns, so the caller has to wait for the dialog or call it expects.
  // An ASSERT in this or another helper ends the helper, not the test, which then goes on to its
  // next check.
  void choose(const QString& stem) {
    // As a user does: after what is on screen has settled.
    test::processEventsFor(std::chrono::milliseconds(20));
    QWidget* row = navigator().currentPage()->findChild<QWidget*>(QStringLiteral("reportItem:") + stem);
    ASSERT_NE(row, nullptr) << stem.toStdString();
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  }

  // The open dialogs of that name, oldest first.
  QList<AppModalDialog*> dialogs(const QString& name) {
    // Pending shows and closes are delivered first, so the list reflects the state after the last
    // click.
    QCoreApplication::processEvents();
    QList<AppModalDialog*> open;
    for (auto* dialog : navigator().currentPage()->findChildren<AppModalDialog*>(name)) {
      // A dialog that already has a nonzero result may still be on screen for a moment; it is left
      // out so that a test does not press a button in a dialog that is closing.
      if (dialog->isVisible() && dialog->result() == 0) open << dialog;
    }
    return open;
  }
  // Gives the last of the open dialogs of that name, or null when the wait runs out. The count is
  // how many must be open: with one report window already showing, a count of 1 would return that
  // window at once, while 2 waits for the next.
  AppModalDialog* waitForDialog(const QString& name, int count = 1) {
    AppModalDialog* found = nullptr;
    test::waitUntil([&] {
      const auto open = dialogs(name);
      if (open.size() >= count) found = open.back();
      return found != nullptr;
    });
    return found;
  }

  // The list is empty both when the window has no block of lines and when the block has no labels.
  // Tests read the first line with value(0), which gives an empty string instead of failing on an
  // empty list.
  static QStringList contextLines(AppModalDialog* window) {
    QStringList lines;
    if (auto* block = window->findChild<QWidget*>(QStringLiteral("reportContextLines"))) {
      for (QLabel* label : block->findChildren<QLabel*>()) lines << label->text();
    }
    return lines;
  }
  static QString windowTitle(AppModalDialog* window) {
    auto* frame = window->findChild<ReportModalTemplate*>();
    return frame ? frame->title() : QString();
  }
  // The search covers only the given parent, because different dialogs use the same button names,
  // such as dialogSaveButton.
  static void press(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  }
  // Applies the period dialog as it opened.
  void applyPeriod() {
    // The dates are left alone, so the request carries the default period.
    AppModalDialog* period = waitForDialog(QStringLiteral("reportPeriodDialog"));
    ASSERT_NE(period, nullptr);
    press(period, "dialogSaveButton");
  }

  // Closes a report window and waits until it has gone.
  void close(AppModalDialog* report) {
    report->reject();
    // Waits until no report window is open at all, so it fits only a test with a single window
    // showing.
    ASSERT_TRUE(test::waitUntil([&] { return dialogs(QStringLiteral("reportWindow")).isEmpty(); }));
    // Processing events does not by itself deliver deferred deletions in Qt. Sending them here
    // removes the old window before the next search by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::processEventsFor(std::chrono::milliseconds(50));
  }

  // Gives the last message bar, or null when there is none. It searches the whole window rather
  // than the current page, so a bar raised after the page has changed is found too.
  AppSnackbar* bar() {
    QCoreApplication::processEvents();
    const auto bars = window.findChildren<AppSnackbar*>();
    return bars.isEmpty() ? nullptr : bars.back();
  }

  // The ids stay std::string because the request fields they are compared with are of that type.
  std::string workspaceId;
  std::string mainId;
  std::string hallId;
  std::string supplierId;
  // Shared with the controller, so a test can script picks and read the titles after the object
  // has been handed over.
  std::shared_ptr<ScriptedStockPickers> pickers;
  // Shared with FileDialogs in the same way: a test sets savePath before pressing save and reads
  // saveRequests afterwards.
  std::shared_ptr<test::FileDialogsDouble> saves;
};

// Fills in a message that its row already owns, from mutable_product(), so the returned pointer
// must not be deleted.
zenmor::ReportProductInfo* product(zenmor::ReportProductInfo* info, const char* name) {
  info->set_product_name(name);
  return info;
}

TEST_F(WsReportsScreenTest, TheCatalogueShowsTwentyRowsInFiveCardsAndFollowsTheLanguage) {
  QWidget* page = navigator().currentPage();
  const auto cards = page->findChildren<QWidget*>(QStringLiteral("reportGroup"));
  ASSERT_EQ(cards.size(), 5);
  QList<int> sizes;
  for (QWidget* card : cards) {
    QList<QWidget*> rows;
    for (QWidget* child : card->findChildren<QWidget*>()) {
      // The rows are told apart from the cards' other widgets only by their object name, the
      // prefix followed by the report's stem.
      if (child->objectName().startsWith(u"reportItem:")) rows << child;
    }
    sizes << int(rows.size());
  }
  // The sizes add up to twenty and split the stems below in order: the first card ends at
  // supply_over, the second at product_movements, the third at outgoing and the fourth at
  // settlement_summary.
  EXPECT_EQ(sizes, (QList<int>{4, 5, 3, 4, 4}));
  QStringList stems;
  for (QWidget* child : page->findChildren<QWidget*>()) {
    // The prefix "reportItem:" is 11 characters long, so "reportItem:turnover" leaves "turnover".
    if (child->objectName().startsWith(u"reportItem:")) stems << child->objectName().mid(11);
  }
  EXPECT_EQ(stems, (QStringList{"supply_statement",  "supply_fulfillment",
                                "supply_under",      "supply_over",
                                "stock_balance",     "org_balance",
                                "turnover",          "product_card",
                                "product_movements", "stock_transfers",
                                "incoming",          "outgoing",
                                "org_debts",         "settlement_provider",
                                "settlement_target", "settlement_summary",
                                "inventory",         "storno",
                                "user_activity",     "abc"}));
  // Finds the row again on each call, so it reads the right labels whether the language change
  // rewrites them or rebuilds the rows.
  auto rowTexts = [&](const QString& stem) {
    QWidget* row = navigator().currentPage()->findChild<QWidget*>(QStringLiteral("reportItem:") + stem);
    return row->findChild<QLabel*>(QStringLiteral("reportItemTitle"))->text() + u'|' +
           row->findChild<QLabel*>(QStringLiteral("reportItemSubtitle"))->text();
  };
  auto headings = [&] {
    QStringList texts;
    for (MyText* text :
         navigator().currentPage()->findChildren<MyText*>(QStringLiteral("reportGroupHeading")))
      texts << text->displayText();
    return texts;
  };
  EXPECT_EQ(rowTexts(QStringLiteral("turnover")),
            QStringLiteral("Turnover|Opening, incoming, outgoing and closing balances for a period"));
  EXPECT_EQ(headings().value(0), QStringLiteral("Supply plans"));

  test::runTask(ThemeCustomizer::changeLanguage(*Language::findFromCode(QStringLiteral("ru"))));
  ThemeCustomizer::notify();  // as the language menu does once the texts are loaded
  // The new texts are polled for rather than read straight after the notification, which need not
  // have reached the rows yet.
  ASSERT_TRUE(test::waitUntil([&] { return rowTexts(QStringLiteral("turnover")).startsWith(u"Оборотная"); }));
  EXPECT_EQ(rowTexts(QStringLiteral("abc")), QStringLiteral("ABC-анализ|Товары склада по доле движения"));
  EXPECT_EQ(headings().value(4), QStringLiteral("Специальные отчёты"));
  // Still five cards: a rebuild that left the old ones in place would give ten.
  EXPECT_EQ(navigator().currentPage()->findChildren<QWidget*>(QStringLiteral("reportGroup")).size(), 5);
}

TEST_F(WsReportsScreenTest, TheTurnoverAsksStockAndPeriodAndShowsBothLines) {
  zenmor::TurnoverResponse answer;
  auto* row = answer.add_entries();
  product(row->mutable_product(), "Bolt");
  row->set_opening_balance("100");
  row->set_closing_balance("120");
  reports().setAnswer(workspaceId, "GetTurnover", answer);
  // One dialog is answered, with Hall under Main, so the request must carry Hall's id and the
  // window its whole path.
  pickers->picks = {{"Main", "Hall"}};

  choose(QStringLiteral("turnover"));
  AppModalDialog* period = waitForDialog(QStringLiteral("reportPeriodDialog"));
  ASSERT_NE(period, nullptr);
  // Both fields stay valid through the steps below, because the period dialog remains open beneath
  // the date pickers.
  auto* from = period->findChild<ReportDateField*>(QStringLiteral("reportPeriodFrom"));
  auto* to = period->findChild<ReportDateField*>(QStringLiteral("reportPeriodTo"));
  EXPECT_EQ(from->dateText(), QStringLiteral("11.12.2025"));
  EXPECT_EQ(to->dateText(), QStringLiteral("10.01.2026"));

  // The start's picker runs from 2020 to the chosen end, the end's from the chosen start to today; a day
  // outside cannot be chosen.
  QTest::mouseClick(from, Qt::LeftButton, {}, from->rect().center());
  AppModalDialog* picker = waitForDialog(QStringLiteral("appDatePickerDialog"));
  ASSERT_NE(picker, nullptr);
  QCalendarWidget* calendar = picker->findChild<QCalendarWidget*>();
  EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
  // This limit is the chosen end, which is still today at this point.
  EXPECT_EQ(calendar->maximumDate(), QDate(2026, 1, 10));
  EXPECT_EQ(calendar->selectedDate(), QDate(2025, 12, 11));
  // A day outside the range is moved to the nearest end: 11 January becomes 10 January, and 31
  // December 2019 becomes 1 January 2020.
  calendar->setSelectedDate(QDate(2026, 1, 11));
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 1, 10));
  calendar->setSelectedDate(QDate(2019, 12, 31));
  EXPECT_EQ(calendar->selectedDate(), QDate(2020, 1, 1));
  calendar->setSelectedDate(QDate(2025, 12, 20));
  press(picker, "dialogSaveButton");
  ASSERT_TRUE(test::waitUntil([&] { return from->dateText() == u"20.12.2025"; }));

  QTest::mouseClick(to, Qt::LeftButton, {}, to->rect().center());
  // The start's picker has been accepted and no longer counts as open, so this is the one for the
  // end.
  picker = waitForDialog(QStringLiteral("appDatePickerDialog"));
  ASSERT_NE(picker, nullptr);
  calendar = picker->findChild<QCalendarWidget*>();
  // The lower limit has followed the start just chosen, 20 December, and is no longer 2020.
  EXPECT_EQ(calendar->minimumDate(), QDate(2025, 12, 20));
  EXPECT_EQ(calendar->maximumDate(), QDate(2026, 1, 10));
  calendar->setSelectedDate(QDate(2025, 12, 19));
  EXPECT_EQ(calendar->selectedDate(), QDate(2025, 12, 20));
  // Cancelling the picker keeps the day.
  press(picker, "dialogCancelButton");
  test::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(to->dateText(), QStringLiteral("10.01.2026"));

  press(period, "dialogSaveButton");
  ASSERT_TRUE(backend.waitForCalls(kReportsService + "GetTurnover", 1));
  const auto request =
      backend.lastCall(kReportsService + "GetTurnover")->requestAs<zenmor::ReportTurnoverRequest>();
  EXPECT_EQ(request.stock_id(), hallId);
  // The request carries ISO dates, while the fields and the window show day.month.year: 20.12.2025
  // is sent as 2025-12-20.
  EXPECT_EQ(request.period().date_from(), "2025-12-20");
  EXPECT_EQ(request.period().date_to(), "2026-01-10");

  AppModalDialog* report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(windowTitle(report), QStringLiteral("Turnover"));
  EXPECT_EQ(contextLines(report),
            (QStringList{"Stock: Main/Hall", QStringLiteral("Period: 20.12.2025 – 10.01.2026")}));
  auto* table = report->findChild<GenericTable*>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->loadedRowCount(), 1);
  EXPECT_EQ(pickers->titles, QStringList{"Choose a stock"});

  // Enter closes the window.
  auto* scope = report->findChild<FormSubmitScope*>();
  // The key goes to the widget that handles submitting, so that one is given the focus first.
  scope->setFocus();
  QTest::keyClick(scope, Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return dialogs(QStringLiteral("reportWindow")).isEmpty(); }));
}

// The stock tree's own pickers, loaded from the fake's stock tree.
TEST_F(WsReportsScreenTest, TheStockTreesPickersChooseTheStocks) {
  // Drops the scripted pickers so that the real dialogs open. The screen is already showing, so
  // the change has to take effect from the next run.
  WsReportsController::setStockPickersForTesting(nullptr);
  // Gives the position among the rows the tree has at that moment, or -1. The stocks are loaded
  // asynchronously, so the tests wait for a position of 0 or more before they click.
  auto rowOf = [](StockTreeView* view, const QString& name) {
    const QList<StockTreeRow>& rows = view->treeModel()->rows();
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i].node->stock.name == name) return i;
    return -1;
  };

  choose(QStringLiteral("turnover"));
  AppModalDialog* picker = waitForDialog(QStringLiteral("stockPickerDialog"));
  ASSERT_NE(picker, nullptr);
  auto* view = picker->findChild<StockTreeView*>(QStringLiteral("stockPickerTree"));
  ASSERT_TRUE(test::waitUntil([&] { return rowOf(view, QStringLiteral("Supplier")) >= 0; }));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->rowRect(rowOf(view, QStringLiteral("Supplier"))).center());
  press(picker, "dialogSaveButton");
  applyPeriod();
  ASSERT_TRUE(backend.waitForCalls(kReportsService + "GetTurnover", 1));
  EXPECT_EQ(backend.lastCall(kReportsService + "GetTurnover")
                ->requestAs<zenmor::ReportTurnoverRequest>()
                .stock_id(),
            supplierId);
  AppModalDialog* report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(contextLines(report).value(0), QStringLiteral("Stock: Supplier"));
  // Without this the wait for the balance's window below could return the turnover's.
  close(report);

  // Checking a stock checks its subtree: Main and Hall, in tree order.
  choose(QStringLiteral("stock_balance"));
  picker = waitForDialog(QStringLiteral("multiStockPickerDialog"));
  ASSERT_NE(picker, nullptr);
  view = picker->findChild<StockTreeView*>(QStringLiteral("stockPickerTree"));
  ASSERT_TRUE(test::waitUntil([&] { return rowOf(view, QStringLiteral("Main")) >= 0; }));
  // The click lands on the check box; the turnover's picker above was clicked on the row itself.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->checkBoxRect(rowOf(view, QStringLiteral("Main"))).center());
  // Hall gets a row only once Main's children have been loaded. Saving is held back until then, so
  // that the subtree is there to be sent.
  ASSERT_TRUE(test::waitUntil([&] { return rowOf(view, QStringLiteral("Hall")) >= 0; }));
  press(picker, "dialogSaveButton");
  report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  const auto request = backend.lastCall(kReportsService + "GetMultiStockBalance")
                           ->requestAs<zenmor::ReportMultiStockBalanceRequest>();
  // The size is asserted because the next two lines index into the list.
  ASSERT_EQ(request.stock_ids_size(), 2);
  EXPECT_EQ(request.stock_ids(0), mainId);
  EXPECT_EQ(request.stock_ids(1), hallId);
  EXPECT_EQ(contextLines(report), QStringList{"Stocks: Main, Main/Hall"});
}

TEST_F(WsReportsScreenTest, TheDefaultPeriodIsSentAsItOpened) {
  // The pick is a top-level stock, so its path is the single name.
  pickers->picks = {{"Main"}};
  choose(QStringLiteral("abc"));
  applyPeriod();
  ASSERT_TRUE(backend.waitForCalls(kReportsService + "GetAbcAnalysis", 1));
  const auto request =
      backend.lastCall(kReportsService + "GetAbcAnalysis")->requestAs<zenmor::ReportAbcAnalysisRequest>();
  EXPECT_EQ(request.stock_id(), mainId);
  // Thirty days before the fixed today of 10 January, with today itself as the end.
  EXPECT_EQ(request.period().date_from(), "2025-12-11");
  EXPECT_EQ(request.period().date_to(), "2026-01-10");
  // An empty answer still opens its window, with the table's empty state.
  AppModalDialog* report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->findChild<GenericTable*>()->loadedRowCount(), 0);
}

TEST_F(WsReportsScreenTest, StockTransfersSendTheFirstPickAsSourceAndTheSecondAsDestination) {
  // The picks are taken from the front: the first dialog gets Supplier, the second Hall.
  pickers->picks = {{"Supplier"}, {"Main", "Hall"}};
  choose(QStringLiteral("stock_transfers"));
  applyPeriod();
  ASSERT_TRUE(backend.waitForCalls(kReportsService + "GetStockTransfers", 1));
  const auto request = backend.lastCall(kReportsService + "GetStockTransfers")
                           ->requestAs<zenmor::ReportStockTransfersRequest>();
  EXPECT_EQ(request.source_stock_id(), supplierId);
  EXPECT_EQ(request.dest_stock_id(), hallId);
  AppModalDialog* report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(contextLines(report).value(0), QStringLiteral("Route: Supplier → Main/Hall"));
}

// Each pick goes into its own field: the debts' target then creditor, the product card's stock then
// product, the movements' product, each with the period as it opened.
TEST_F(WsReportsScreenTest, TheDebtsAndProductReportsSendEachPickInItsPlace) {
  // The product goes into the products fake and the stocks fake under the same id, with a receipt
  // of 5 in Hall. The picker helper below insists on exactly one row in the search.
  zenmor::WsProduct bolt;
  bolt.set_id("p1");
  bolt.set_name("Bolt");
  bolt.set_is_active(true);
  backend.state().area<test::FakeWsProducts>().seedProduct(workspaceId, bolt);
  auto& stocks = backend.state().area<test::FakeWsStocks>();
  stocks.seedProduct(workspaceId, "p1", "Bolt");
  stocks.seedReceipt(workspaceId, hallId, "p1", "5");
  // Clicking the row is the whole choice; no save button is pressed. The list has to be loaded
  // with its single row first, or the click would land on nothing.
  const auto pickFirstProduct = [&] {
    AppModalDialog* search = waitForDialog(QStringLiteral("productSearchDialog"));
    ASSERT_NE(search, nullptr);
    auto* list = search->findChild<PagedPickerList*>(QStringLiteral("productSearchList"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return list->isLoaded() && list->rows().size() == 1; }));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                      list->view()->visualRect(list->view()->model()->index(0, 0)).center());
  };

  // The first pick is the debtor side, sent as target_id, and the second the creditor. Distinct
  // stocks are used so that a swap would show.
  pickers->picks = {{"Main", "Hall"}, {"Supplier"}};
  choose(QStringLiteral("org_debts"));
  ASSERT_TRUE(backend.waitForCalls(kReportsService + "GetOrganizationDebts", 1));
  const auto debts = backend.lastCall(kReportsService + "GetOrganizationDebts")
                         ->requestAs<zenmor::ReportOrganizationDebtsRequest>();
  EXPECT_EQ(debts.target_id(), hallId);
  EXPECT_EQ(debts.creditor_id(), supplierId);
  AppModalDialog* report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  // Each run here closes its window before the next, so that waitForDialog() cannot return an
  // earlier report's.
  close(report);

  pickers->picks = {{"Main", "Hall"}};
  choose(QStringLiteral("product_card"));
  pickFirstProduct();
  applyPeriod();
  ASSERT_TRUE(backend.waitForCalls(kReportsService + "GetProductCard", 1));
  const auto card =
      backend.lastCall(kReportsService + "GetProductCard")->requestAs<zenmor::ReportProductCardRequest>();
  EXPECT_EQ(card.stock_id(), hallId);
  EXPECT_EQ(card.product_id(), "p1");
  EXPECT_EQ(card.period().date_from(), "2025-12-11");
  EXPECT_EQ(card.period().date_to(), "2026-01-10");
  report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  close(report);

  // No picks are scripted and the queue is empty by now, so a question for a stock would be
  // answered as closed and the call below would not come.
  choose(QStringLiteral("product_movements"));
  pickFirstProduct();
  applyPeriod();
  ASSERT_TRUE(backend.waitForCalls(kReportsService + "GetProductMovements", 1));
  const auto movements = backend.lastCall(kReportsService + "GetProductMovements")
                             ->requestAs<zenmor::ReportProductMovementsRequest>();
  EXPECT_EQ(movements.product_id(), "p1");
  EXPECT_EQ(movements.period().date_from(), "2025-12-11");
  EXPECT_EQ(movements.period().date_to(), "2026-01-10");
}

TEST_F(WsReportsScreenTest, TheSettlementSummaryOpensAtOnceWithoutLines) {
  choose(QStringLiteral("settlement_summary"));
  AppModalDialog* report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  // Exactly one call: a window opened from a second request would fail here.
  EXPECT_EQ(backend.callCount(kReportsService + "GetSettlementSummary"), 1);
  EXPECT_TRUE(contextLines(report).isEmpty());
  EXPECT_TRUE(dialogs(QStringLiteral("reportPeriodDialog")).isEmpty());
  // No title was recorded, so the run did not open a stock dialog either.
  EXPECT_TRUE(pickers->titles.isEmpty());
}

TEST_F(WsReportsScreenTest, AClosedOrEmptyPickEndsTheRunSilently) {
  // Each case leaves the script short at a different dialog. In supply_statement the first pick
  // succeeds and the second dialog returns an empty list, which has to end the run just as a
  // closed dialog does.
  const struct {
    const char* stem;
    std::deque<QStringList> picks;
    std::deque<QList<QStringList>> multiPicks;
  } cases[] = {
      {"turnover", {}, {}},                    // the stock picker closed
      {"supply_statement", {{"Main"}}, {{}}},  // nothing checked in the second dialog
      {"stock_balance", {}, {}},               // the multiple picker closed
      {"org_debts", {{"Main"}}, {}},           // the creditor dialog closed
      {"settlement_provider", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    // Both queues are replaced for each case, so a pick left over from one cannot answer a dialog
    // of the next.
    pickers->picks = c.picks;
    pickers->multiPicks = c.multiPicks;
    choose(QString::fromLatin1(c.stem));
    // There is no event to wait for when nothing should happen, so a mistaken window or bar is
    // given a fixed time to appear.
    test::processEventsFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(dialogs(QStringLiteral("reportWindow")).isEmpty());
    EXPECT_EQ(bar(), nullptr);
  }
  // rfind with position 0 matches only at the start, so it gives npos for a path outside the
  // reports service. The calls made while signing in are in the list too and pass this check.
  for (const auto& call : backend.calls())
    EXPECT_EQ(call.path.rfind(kReportsService, 0), std::string::npos) << call.path;
  // A period dialog closed without applying ends the run too.
  pickers->picks = {{"Main"}};
  choose(QStringLiteral("inventory"));
  AppModalDialog* period = waitForDialog(QStringLiteral("reportPeriodDialog"));
  ASSERT_NE(period, nullptr);
  // The stock was picked, so only the cancelled period keeps the request from being sent.
  press(period, "dialogCancelButton");
  test::processEventsFor(std::chrono::milliseconds(100));
  EXPECT_EQ(backend.callCount(kReportsService + "GetInventoryReport"), 0);
}

TEST_F(WsReportsScreenTest, TheSupplyStatementAndBalancesSendThePickedStocks) {
  // The answer names one picked stock and one id that no stock has. Only the first can be turned
  // into a name, so the statement lists just Supplier.
  zenmor::SupplyStatementResponse answer;
  answer.add_stock_ids_with_entries(supplierId);
  answer.add_stock_ids_with_entries("unknown");
  reports().setAnswer(workspaceId, "GetSupplyStatement", answer);
  pickers->picks = {{"Main", "Hall"}};
  // A single dialog with two checked stocks; the order of the paths is the order expected in the
  // request.
  pickers->multiPicks = {{{"Main"}, {"Supplier"}}};
  choose(QStringLiteral("supply_statement"));
  AppModalDialog* report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  const auto request = backend.lastCall(kReportsService + "GetSupplyStatement")
                           ->requestAs<zenmor::ReportSupplyStatementRequest>();
  EXPECT_EQ(request.supply_stock_id(), hallId);
  EXPECT_EQ(request.stock_ids_size(), 2);
  EXPECT_EQ(request.stock_ids(0), mainId);
  EXPECT_EQ(request.stock_ids(1), supplierId);
  EXPECT_TRUE(contextLines(report).isEmpty());
  EXPECT_EQ(pickers->titles, (QStringList{"Choose the target stock of the plan", "Choose stocks"}));
  // The statement heads its table itself.
  EXPECT_EQ(screen()->controller()->lastResult()->index(), WsReportResult(SupplyStatementReport{}).index());
  const auto& statement = std::get<SupplyStatementReport>(*screen()->controller()->lastResult());
  EXPECT_EQ(statement.supplyStockName, QStringLiteral("Main/Hall"));
  EXPECT_EQ(statement.stockNames, QStringList{"Supplier"});
  close(report);

  // The target queue is already used up, and this report asks only the multiple picker.
  pickers->multiPicks = {{{"Main", "Hall"}, {"Supplier"}}};
  choose(QStringLiteral("stock_balance"));
  report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  const auto balance = backend.lastCall(kReportsService + "GetMultiStockBalance")
                           ->requestAs<zenmor::ReportMultiStockBalanceRequest>();
  EXPECT_EQ(balance.stock_ids_size(), 2);
  EXPECT_EQ(contextLines(report), QStringList{"Stocks: Main/Hall, Supplier"});
  close(report);

  pickers->picks = {{"Supplier"}};
  choose(QStringLiteral("org_balance"));
  report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  // The organisation is sent by the number seeded for Supplier, not by the stock's id.
  EXPECT_EQ(
      backend.lastCall(kReportsService + "GetOrgBalance")->requestAs<zenmor::ReportOrgBalanceRequest>().inn(),
      "7736207543");
  // The scripted picker records this in place of a title when only top-level stocks may be chosen.
  EXPECT_EQ(pickers->titles.back(), QStringLiteral("top-level"));
}

TEST_F(WsReportsScreenTest, UnderFulfilmentKeepsTheRowsBelowHundredPercent) {
  zenmor::SupplyFulfillmentResponse answer;
  // The percentages come as text. "99,5 %" is read as 99.5 despite the comma, space and sign, and
  // is kept; "100" is not below a hundred and "120%" is above it, so both go; "abc" is not a
  // number and is kept.
  for (const char* pct : {"99,5 %", "100", "abc", "120%"}) {
    auto* row = answer.add_entries();
    product(row->mutable_product(), pct);
    row->set_fulfillment_pct(pct);
  }
  reports().setAnswer(workspaceId, "GetSupplyFulfillment", answer);
  pickers->picks = {{"Main"}};
  choose(QStringLiteral("supply_under"));
  AppModalDialog* report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  auto* table = report->findChild<GenericTable*>();
  EXPECT_EQ(table->props().tableId, QStringLiteral("rpt_underfulfillment"));
  QStringList kept;
  const auto& columns = table->props().columns;
  // The column is found by its field, so reordering the columns does not break the test. If it
  // were missing, the index would equal the column count and the comparison below would fail.
  const int pct = int(std::find_if(columns.begin(), columns.end(),
                                   [](const GenericTableColumn& c) { return c.field == u"pct"; }) -
                      columns.begin());
  // The rows are read from the model behind the grid, so the check covers what is shown rather
  // than what was received.
  const QAbstractItemModel* shown = table->gridView()->model();
  for (int row = 0; row < shown->rowCount(); ++row) kept << shown->index(row, pct).data().toString();
  EXPECT_EQ(kept, (QStringList{"99,5 %", "abc"}));
  EXPECT_EQ(screen()->controller()->supplyMode(), SupplyReportMode::underFulfillment);
}

TEST_F(WsReportsScreenTest, OverlappingRunsKeepTheirOwnTitlesAndLines) {
  // Holds the turnover's answer until release(). It has to be set before the run starts, or the
  // answer could come back first.
  test::FakeGate held = backend.gate(kReportsService + "GetTurnover");
  // The first pick goes to the turnover and the second to the inventory, which gives each run its
  // own stock line.
  pickers->picks = {{"Main"}, {"Supplier"}};
  choose(QStringLiteral("turnover"));
  applyPeriod();
  // The second run starts only once the first call is held, so the two really overlap.
  ASSERT_TRUE(held.waitForHeld(1));

  choose(QStringLiteral("inventory"));
  applyPeriod();
  AppModalDialog* inventory = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(inventory, nullptr);
  EXPECT_EQ(windowTitle(inventory), QStringLiteral("Inventory"));
  EXPECT_EQ(contextLines(inventory).value(0), QStringLiteral("Stock: Supplier"));
  // The inventory window is modal over the screen; the turnover's answer arrives behind it. A window
  // that closed by mistake deletes itself: after the wait it is read only while this guard holds.
  const QPointer<AppModalDialog> inventoryShown(inventory);
  held.release();
  // Asks for two open windows, because the inventory's is already there and would otherwise be
  // returned.
  AppModalDialog* turnover = waitForDialog(QStringLiteral("reportWindow"), 2);
  ASSERT_NE(turnover, nullptr);
  EXPECT_EQ(windowTitle(turnover), QStringLiteral("Turnover"));
  EXPECT_EQ(contextLines(turnover).value(0), QStringLiteral("Stock: Main"));
  ASSERT_TRUE(inventoryShown);
  EXPECT_EQ(windowTitle(inventory), QStringLiteral("Inventory"));
  EXPECT_EQ(contextLines(inventory).value(0), QStringLiteral("Stock: Supplier"));
  // The last result belongs to the answer that arrived last, although the turnover was started
  // first.
  EXPECT_TRUE(std::holds_alternative<TurnoverReport>(*screen()->controller()->lastResult()));
}

TEST_F(WsReportsScreenTest, ARefusedCallShowsTheRedBarForEightSecondsAndNoWindow) {
  // The failure carries a message in both languages; the bar is expected to show the English one.
  reports().setReply(workspaceId, "GetOrgBalance",
                     test::FakeReply::serviceError({.code = 40400,
                                                    .http = 404,
                                                    .grpc = grpc::StatusCode::NOT_FOUND,
                                                    .messageEn = "No such organisation",
                                                    .messageRu = "Нет такой организации"}));
  pickers->picks = {{"Supplier"}};
  choose(QStringLiteral("org_balance"));
  ASSERT_TRUE(test::waitUntil([&] { return bar() != nullptr; }));
  AppSnackbar* shown = bar();
  EXPECT_EQ(shown->status(), AppMessageStatus::error);
  QStringList texts;
  for (QLabel* label : shown->findChildren<QLabel*>()) texts << label->text();
  // Only one label is expected, so the checks below can take it as the whole message.
  ASSERT_EQ(texts.size(), 1);
  // The report's own title comes first, then the error with its HTTP status and code.
  EXPECT_TRUE(texts[0].startsWith(u"Organisation balance: ApiException(http: 404, code: 40400"))
      << texts[0].toStdString();
  EXPECT_TRUE(texts[0].contains(u"No such organisation")) << texts[0].toStdString();
  auto* timer = shown->findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  // Eight seconds, and the reading time of an error's text.
  EXPECT_EQ(timer->interval(), AppSnackbar::displayMsecFor(AppMessageStatus::error, texts[0], 8000));
  EXPECT_GT(timer->interval(), 8000);
  EXPECT_TRUE(dialogs(QStringLiteral("reportWindow")).isEmpty());
  // No run has succeeded on this screen, so there is no result to hold.
  EXPECT_FALSE(screen()->controller()->lastResult().has_value());
}

TEST_F(WsReportsScreenTest, ARunWhoseScreenHasGoneShowsNothing) {
  test::FakeGate held = backend.gate(kReportsService + "GetSettlementSummary");
  choose(QStringLiteral("settlement_summary"));
  // Leaving before the call is held would test a run that had not yet reached the server.
  ASSERT_TRUE(held.waitForHeld(1));
  open(QStringLiteral("/app/ws/warehouses"));
  held.release();
  // Nothing should appear, so there is no condition to poll for; the released answer gets a fixed
  // time to do harm.
  test::processEventsFor(std::chrono::milliseconds(300));
  // Searches the whole window, because dialogs() looks only under the current page and would miss
  // one that opened elsewhere.
  EXPECT_TRUE(window.findChildren<AppModalDialog*>(QStringLiteral("reportWindow")).isEmpty());
  EXPECT_EQ(bar(), nullptr);
}

TEST_F(WsReportsScreenTest, SavingWritesTheTitleLinesAndRowsAsText) {
  zenmor::TurnoverResponse answer;
  auto* row = answer.add_entries();
  // A name that looks like a formula and a balance with leading zeros are the two values a
  // spreadsheet would change if they were not written as text.
  product(row->mutable_product(), "=SUM(A1)");
  row->set_opening_balance("007");
  reports().setAnswer(workspaceId, "GetTurnover", answer);
  pickers->picks = {{"Main"}};
  choose(QStringLiteral("turnover"));
  applyPeriod();
  AppModalDialog* report = waitForDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  // The directory and the saved file are removed when this goes out of scope.
  QTemporaryDir dir;
  // Set before the button is pressed, since the file dialog is answered with this path.
  saves->savePath = dir.filePath(QStringLiteral("turnover.xlsx"));
  press(report, "reportSaveButton");
  ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(*saves->savePath); }));
  // The proposed name is the title followed by the fixed clock's date and time, 10 January 2026 at
  // 10:00:00.
  EXPECT_EQ(saves->saveRequests.value(0).proposedName, QStringLiteral("Turnover_20260110_100000.xlsx"));
  const test::Sheet sheet = test::readWorkbook(*saves->savePath);
  EXPECT_EQ(sheet.name, QStringLiteral("Report"));
  EXPECT_EQ(sheet.text("A1"), QStringLiteral("Turnover"));
  EXPECT_EQ(sheet.text("A2"), QStringLiteral("Generated: 10.01.2026 10:00:00"));
  // The window's context lines follow the title and the time, one per row. The headings are then
  // in row 6 and the first entry in row 7.
  EXPECT_EQ(sheet.text("A3"), QStringLiteral("Stock: Main"));
  EXPECT_EQ(sheet.text("A4"), QStringLiteral("Period: 11.12.2025 – 10.01.2026"));
  EXPECT_EQ(sheet.text("B6"), QStringLiteral("Name"));
  // The first column holds the row's number, which is why the name is in B.
  EXPECT_EQ(sheet.text("A7"), QStringLiteral("1"));
  EXPECT_EQ(sheet.text("B7"), QStringLiteral("=SUM(A1)"));
  // In a workbook the cell type "s" means a shared string, so the name is stored as text and is
  // not calculated.
  EXPECT_EQ(sheet.at("B7")->type, QStringLiteral("s"));
  EXPECT_FALSE(sheet.at("B7")->formula);
  // A numeric cell would have given 7.
  EXPECT_EQ(sheet.text("G7"), QStringLiteral("007"));
  // The window stays open after saving.
  EXPECT_EQ(dialogs(QStringLiteral("reportWindow")).size(), 1);
  // Saving is the window's main action, the filled button; cancel is the outlined one and only closes.
  EXPECT_NE(report->findChild<FormPrimaryButton*>(QStringLiteral("reportSaveButton")), nullptr);
  EXPECT_NE(report->findChild<FormOutlinedButton*>(QStringLiteral("reportCancelButton")), nullptr);
  press(report, "reportCancelButton");
  ASSERT_TRUE(test::waitUntil([&] { return dialogs(QStringLiteral("reportWindow")).isEmpty(); }));
  // Still the one request from the save button, so cancelling did not ask for a file.
  EXPECT_EQ(saves->saveRequests.size(), 1);
}

}  // namespace
