// The places that meet an answer of millions of tiny rows without asking for it, measured as the user
// meets them: the issue card kept open while every comment poll answers with that many comments, the
// notification inbox's own poll answered with that many notices, and the delivery report of a broadcast
// whose pages carry that many recipients. Each is measured for the longest the window goes without
// answering, the interface thread's CPU time and the peak of the heap above what it held before; and
// what each shows is what it shows for an ordinary answer: the card its newest comments, the inbox its
// 8 notices, the report its recipient. The places that show a whole list, one no count names, are
// measured the same way with the 200,000 rows such a list keeps: a workspace's subscriptions, a report, a
// stock's balances and an issue's thread.
//
// In the test command the answers carry 500,000 rows (a million for the report's page), the card open
// 7 s; the long form, at the sizes the program is held to (2,000,000 comments and notices, the card open
// 20 s, pages of 1,000,000 and 3,000,000 recipients), runs by hand:
//   ZENMOR_MANY_ROWS=long build-test/bin/test_app_end_to_end_sweep_display --gtest_filter='ManyRows*'
// (through tests/support/with_virtual_display.sh, as CTest runs it). Decoded on the interface thread,
// 2,000,000 comments held it for seconds at every poll and grew the program by gigabytes. With
// ZENMOR_SCREENSHOT_DIR set, each place is photographed as it stands at the end, in the language of
// ZENMOR_MANY_ROWS_LOCALE (en-US unless it says ru-RU).

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "api/pb/billing.pb.h"
#include "api/pb/issues.pb.h"
#include "api/pb/notifications.pb.h"
#include "api/pb/ws_reports.pb.h"
#include "api/pb/ws_stocks.pb.h"
#include "domain/entities/billing.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/widgets/inbox/admin_inbox_delivery_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/tile_list_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/display_test_support.h"
#include "support/heap_in_use.h"
#include "support/held_window_watch.h"
#include "support/hostile_answers.h"
#include "support/run_task.h"
#include "support/screen_steps.h"
#include "support/table_clicks.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

namespace {

using namespace std::chrono_literals;

const std::string kPollPath = "/zenmor.IssuesService/PollIssueComments";
const std::string kInboxPath = "/zenmor.NotificationsService/ListNotifications";
const std::string kReportPath = "/zenmor.NotificationsService/GetBroadcastReport";
const std::string kSubscriptionsPath = "/zenmor.BillingService/ListSubscriptions";
const std::string kUserActivityPath = "/zenmor.WsReportsService/GetUserActivity";
const std::string kBalancesPath = "/zenmor.WsStocksService/GetStockBalances";
const std::string kIssuePath = "/zenmor.IssuesService/GetIssue";

// The most rows a list no count names keeps on the wire: what a place that shows such a list whole meets.
constexpr int kWholeListRows = 200000;
// A place that shows a whole list keeps within the sweep's own heap bound.
constexpr qint64 kWholeListHeapBound = 128ll << 20;

bool manyRowsLongForm() {
  return qEnvironmentVariable("ZENMOR_MANY_ROWS") == QStringLiteral("long");
}

// The most the window may go without answering at once, and the heap may grow by.
constexpr qint64 kManyRowsHeldBoundMs = 250;
constexpr qint64 kManyRowsHeapBound = 512ll << 20;

struct ManyRowsFigures {
  qint64 heldMs = 0;
  qint64 cpuMs = 0;
  qint64 heapBytes = 0;
};

// The window's longest hold, the interface thread's CPU time and the heap's peak from its making to
// `stop`.
class ManyRowsWatch {
 public:
  ManyRowsWatch() : _cpu(test::threadCpuMs()) { _held.restart(); }
  ManyRowsFigures stop() {
    _heap.stop();
    return {.heldMs = _held.longestMs(), .cpuMs = test::threadCpuMs() - _cpu, .heapBytes = _heap.growth()};
  }

 private:
  test::HeldWindowWatch _held;
  qint64 _cpu;
  // Read every millisecond: a peak held for an instant while an answer is decoded counts too.
  test::HeapPeakSampler _heap{std::chrono::milliseconds(1)};
};

void reportManyRows(const std::string& place, const ManyRowsFigures& figures) {
  std::cout << "many rows: " << place << ": held at most " << figures.heldMs << " ms, interface thread "
            << figures.cpuMs << " ms, heap +" << (figures.heapBytes >> 20) << " MiB" << std::endl;
}

void expectManyRowsWithinBounds(const ManyRowsFigures& figures, qint64 heapBound = kManyRowsHeapBound) {
  EXPECT_LE(figures.heldMs, kManyRowsHeldBoundMs)
      << "the window did not answer for " << figures.heldMs << " ms";
  EXPECT_LE(figures.heapBytes, heapBound) << "the heap grew by " << (figures.heapBytes >> 20) << " MiB";
}

// `bytes` as the field of that number of a message: what merges into the message field of an answer.
std::string delimited(int field, const std::string& bytes) {
  std::string out(1, char(field << 3 | 2));
  for (std::size_t left = bytes.size();; left >>= 7) {
    if (left < 0x80) {
      out.push_back(char(left));
      break;
    }
    out.push_back(char(0x80 | (left & 0x7f)));
  }
  return out + bytes;
}

QString manyRowsLocale() {
  return qEnvironmentVariable("ZENMOR_MANY_ROWS_LOCALE") == QStringLiteral("ru-RU") ? QStringLiteral("ru-RU")
                                                                                    : QStringLiteral("en-US");
}

class ManyRowsAnswers : public test::ScreenStepsTest {
 protected:
  ManyRowsAnswers() : ScreenStepsTest({.locale = manyRowsLocale(), .demo = true}) {}

  void photograph(const QString& place) {
    test::saveWindowShot(window, QStringLiteral("many_rows_%1_%2.png").arg(place, manyRowsLocale()));
  }

  // A place of a whole list opened by its steps while the answers of `path` carry the rows added to them,
  // measured until it has settled; the answers are ordinary again afterwards. Whether every step opened
  // goes into `opened`.
  ManyRowsFigures openWholeList(const std::string& path, const std::string& place,
                                const std::vector<test::DialogStep>& steps,
                                std::vector<QPointer<AppModalDialog>>* shown, bool* opened) {
    ManyRowsWatch watch;
    *opened = openDialogs(steps, shown);
    settle();
    const ManyRowsFigures figures = watch.stop();
    backend.clearResponseAppender(path);
    reportManyRows(place + ", " + std::to_string(kWholeListRows) + " more", figures);
    return figures;
  }

  // The click on a stock's row of the warehouses' tree, which shows its balances.
  static test::DialogStep stockRow(const QString& name) {
    return {
        .field = QStringLiteral("stockTree"), .dialog = {}, .rowText = name, .tree = test::TreeClick::row};
  }

  // Another stock of the tree selected after a stock of a whole list, measured until it has settled: the
  // positions go, with their checks.
  ManyRowsFigures leaveForAnotherStock(std::vector<QPointer<AppModalDialog>>* shown) {
    ManyRowsWatch leaving;
    const bool left = openDialogs({stockRow(QStringLiteral("Поставщик"))}, shown);
    settle();
    const ManyRowsFigures figures = leaving.stop();
    reportManyRows("another stock after them", figures);
    EXPECT_TRUE(left);
    EXPECT_LE(figures.heldMs, kManyRowsHeldBoundMs) << "letting them go held the window";
    return figures;
  }

  // Every answer of the path carries `rows` more tiny rows in its list of that name, their ids new in
  // every answer (the call's order in them).
  void answerWithRows(const std::string& path, const google::protobuf::Descriptor* type,
                      const std::string& list, int rows) {
    backend.setResponseAppender(path, [type, list, rows](const test::FakeCall& call) {
      return test::tinyRows(type, rows, "a" + std::to_string(call.order) + "-", {list});
    });
  }
};

// The card of the member's issue, open while every poll (each 3 s) answers with that many comments, each
// new: the window keeps answering, the card keeps the newest comments a poll brings and shows the newest.
TEST_F(ManyRowsAnswers, TheIssueCardAnswersWhileEveryPollBringsMillionsOfComments) {
  const int rows = manyRowsLongForm() ? 2000000 : 500000;
  const auto openFor = manyRowsLongForm() ? 20s : 7s;
  startAs(test::Opener::member);
  ASSERT_TRUE(go(QStringLiteral("/app/issues/mine")));
  std::vector<QPointer<AppModalDialog>> shown;
  ASSERT_TRUE(openDialogs({{QStringLiteral("summary"), QStringLiteral("issueCardDialog"),
                            QStringLiteral("Отчёт по остаткам пустой")}},
                          &shown));
  answerWithRows(kPollPath, zenmor::PollIssueCommentsResponse::descriptor(), "comments", rows);
  const int pollsBefore = backend.callCount(kPollPath);

  ManyRowsWatch watch;
  test::processEventsFor(openFor);
  // A poll is made once the one before has been taken in: on a loaded machine an answer of that many
  // comes and is read later than the poll's interval, and the next poll waits for it.
  test::waitUntil([&] { return backend.callCount(kPollPath) - pollsBefore >= 2; }, 60s);
  settle();
  const ManyRowsFigures figures = watch.stop();
  backend.clearResponseAppender(kPollPath);
  reportManyRows("the issue card open " + std::to_string(openFor.count()) + " s, each poll " +
                     std::to_string(rows) + " comments",
                 figures);

  const std::vector<test::FakeCall> polls = backend.calls(kPollPath);
  const auto ms = [](auto span) { return std::chrono::duration_cast<std::chrono::milliseconds>(span); };
  for (std::size_t i = std::size_t(pollsBefore); i < polls.size(); ++i) {
    const auto sincePrevious = i == 0 ? 0ms : ms(polls[i].startedAt - polls[i - 1].startedAt);
    const auto answered = polls[i].endedAt ? ms(*polls[i].endedAt - polls[i].startedAt) : -1ms;
    std::cout << "  a poll " << sincePrevious.count() << " ms after the one before, answered in "
              << answered.count() << " ms" << std::endl;
  }
  ASSERT_GE(int(polls.size()) - pollsBefore, 2) << "the card stopped polling";
  ASSERT_FALSE(shown.empty());
  ASSERT_TRUE(shown.back()) << "the card closed";
  // The newest comment of an answer the card took in is shown: the last it lists.
  QStringList ids;
  for (QWidget* bubble : shown.back()->findChildren<QWidget*>(QStringLiteral("issueBubble")))
    if (bubble->isVisible() && bubble->property("commentId").isValid())
      ids.append(bubble->property("commentId").toString());
  bool newestShown = false;
  for (const test::FakeCall& poll : polls) {
    const std::string newest =
        test::tinyRowId("a" + std::to_string(poll.order) + "-",
                        zenmor::PollIssueCommentsResponse::kCommentsFieldNumber, rows - 1);
    newestShown = newestShown || ids.contains(QString::fromStdString(newest));
  }
  EXPECT_TRUE(newestShown) << "the card shows none of the polls' newest comments";
  expectManyRowsWithinBounds(figures);
  photograph(QStringLiteral("issue_card"));
  closeDialogs(shown);
}

// The inbox's own poll answered with that many notices: the window keeps answering and the inbox keeps
// the 8 it shows.
TEST_F(ManyRowsAnswers, TheInboxPollAnsweredWithMillionsOfNoticesKeepsItsEight) {
  const int rows = manyRowsLongForm() ? 2000000 : 500000;
  startAs(test::Opener::member);
  ASSERT_TRUE(go(QStringLiteral("/app/tools/talvex-converter")));
  answerWithRows(kInboxPath, zenmor::NotificationsListResponse::descriptor(), "notifications", rows);

  ManyRowsWatch watch;
  test::runTask(NotificationsInboxService::instance().refresh(true), 120s);
  settle();
  const ManyRowsFigures figures = watch.stop();
  backend.clearResponseAppender(kInboxPath);
  reportManyRows("the inbox poll answered with " + std::to_string(rows) + " notices", figures);

  EXPECT_LE(NotificationsInboxService::instance().items().size(), 8);
  EXPECT_FALSE(NotificationsInboxService::instance().items().isEmpty());
  expectManyRowsWithinBounds(figures);
  // The inbox as the bell opens it.
  if (QWidget* bell = test::shownWidget(window, QStringLiteral("notificationsBell"))) {
    test::click(bell);
    test::processEventsFor(500ms);
  }
  photograph(QStringLiteral("inbox"));
}

// The delivery report of the broadcast sent to every account, opened from the root user's inbox, its
// pages carrying that many recipients: the walk ends after the first page (it has met the recipients of
// the largest report it reads), the window keeps answering, and the recipient is found there.
TEST_F(ManyRowsAnswers, TheDeliveryReportOfPagesOfMillionsOfRecipientsEndsAtOnce) {
  std::vector<int> pageRows = {1000000};
  if (manyRowsLongForm()) pageRows.push_back(3000000);
  startAs(test::Opener::root);
  for (const int rows : pageRows) {
    SCOPED_TRACE(rows);
    ASSERT_TRUE(go(QStringLiteral("/app/admin/inbox")));
    answerWithRows(kReportPath, zenmor::BroadcastReportResponse::descriptor(), "users", rows);
    const int pagesBefore = backend.callCount(kReportPath);

    ManyRowsWatch watch;
    std::vector<QPointer<AppModalDialog>> shown;
    const bool opened = openDialogs({{QStringLiteral("name"), QStringLiteral("adminInboxDeliveryDialog"),
                                      QStringLiteral("Зенмор 1.8: отчёты по поставкам")}},
                                    &shown);
    auto* delivery = opened ? shown.back()->findChild<AdminInboxDeliveryDialog*>() : nullptr;
    const bool loaded = delivery && test::waitUntil([&] { return !delivery->isLoading(); }, 120s);
    settle();
    const ManyRowsFigures figures = watch.stop();
    backend.clearResponseAppender(kReportPath);
    reportManyRows("the delivery report, pages of " + std::to_string(rows) + " recipients", figures);

    ASSERT_TRUE(loaded);
    EXPECT_EQ(backend.callCount(kReportPath) - pagesBefore, 1);
    EXPECT_TRUE(delivery->recipient().has_value());
    expectManyRowsWithinBounds(figures);
    photograph(QStringLiteral("delivery_report_%1").arg(rows));
    closeDialogs(shown);
  }
}

// The subscriptions of a workspace, opened from the admin's edit dialog, their answer carrying 200,000 more:
// the window keeps answering, the dialog lists the first it keeps and says how many the answer carried.
TEST_F(ManyRowsAnswers, TheSubscriptionsOfAWorkspaceListTheirFirstOfAWholeList) {
  startAs(test::Opener::admin);
  ASSERT_TRUE(go(QStringLiteral("/app/admin/workspace_list")));
  std::vector<QPointer<AppModalDialog>> shown;
  ASSERT_TRUE(openDialogs({{QStringLiteral("name"), QStringLiteral("wsAdminEditDialog")}}, &shown));
  answerWithRows(kSubscriptionsPath, zenmor::ListSubscriptionsResponse::descriptor(), "subscriptions",
                 kWholeListRows);

  bool opened = false;
  const ManyRowsFigures figures = openWholeList(
      kSubscriptionsPath, "a workspace's subscriptions",
      {{QStringLiteral("button:workspace_subscriptions_btn"), QStringLiteral("wsSubscriptionsDialog")}},
      &shown, &opened);
  expectManyRowsWithinBounds(figures, kWholeListHeapBound);

  ASSERT_TRUE(opened);
  auto* list = shown.back()->findChild<TileListView*>(QStringLiteral("wsList"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(qsizetype(list->tileModel()->rows().size()), kListedSubscriptions);
  auto* note =
      qobject_cast<MyText*>(test::shownWidget(shown.back(), QStringLiteral("wsSubscriptionsListedNote")));
  ASSERT_NE(note, nullptr) << "no note says the list was cut";
  EXPECT_TRUE(note->text().contains(QString::number(kListedSubscriptions))) << note->text().toStdString();
  photograph(QStringLiteral("subscriptions"));
  closeDialogs(shown);
}

}  // namespace

// A report of the workspace's users over a period, its answer carrying 200,000 more rows: the window keeps
// answering and the heap stays within bound while the report window opens, and the window shows every row.
// A row's texts are made as it is shown; all of them made at once held the window 1.0-1.5 s, and cells,
// texts and grid rows all kept held it 2.7 s and grew the heap by 251 MiB. Its entries become entities
// where the answer is decoded: made on the interface thread they held it 0.11-0.21 s (sanitized).
TEST_F(ManyRowsAnswers, AReportOfAWholeListOpensWithTheWindowAnswering) {
  startAs(test::Opener::memberInWorkspace);
  ASSERT_TRUE(go(QStringLiteral("/app/ws/reports")));
  std::vector<QPointer<AppModalDialog>> shown;
  ASSERT_TRUE(openDialogs({{.field = QStringLiteral("reportItem:user_activity"),
                            .dialog = QStringLiteral("reportPeriodDialog"),
                            .onPage = true}},
                          &shown));
  answerWithRows(kUserActivityPath, zenmor::UserActivityResponse::descriptor(), "entries", kWholeListRows);

  bool opened = false;
  const ManyRowsFigures figures =
      openWholeList(kUserActivityPath, "a report",
                    {{QStringLiteral("dialogSaveButton"), QStringLiteral("reportWindow")}}, &shown, &opened);
  expectManyRowsWithinBounds(figures, kWholeListHeapBound);

  ASSERT_TRUE(opened);
  auto* table = shown.back()->findChild<GenericTable*>(QStringLiteral("reportTable"));
  ASSERT_NE(table, nullptr);
  EXPECT_GE(table->loadedRowCount(), kWholeListRows);
  photograph(QStringLiteral("report"));
  closeDialogs(shown);
}

// The balances of a stock whose answer carries 200,000 more positions, shown by a click on its row of the
// warehouses' tree: the window keeps answering while the panel fills, and the panel lists every position.
// The positions become the program's entities where the answer is decoded, and the panel's rows are made
// as they are shown: a row of its table made for each position at once held the window 0.8-1.2 s in the
// sanitized tree and grew the heap by 189 MiB. Another stock then lets them go without holding it either.
TEST_F(ManyRowsAnswers, TheBalancesOfAStockOfAWholeListShowWithTheWindowAnswering) {
  startAs(test::Opener::memberInWorkspace);
  ASSERT_TRUE(go(QStringLiteral("/app/ws/warehouses")));
  answerWithRows(kBalancesPath, zenmor::BalanceEntriesResponse::descriptor(), "entries", kWholeListRows);

  std::vector<QPointer<AppModalDialog>> shown;
  bool clicked = false;
  const ManyRowsFigures figures = openWholeList(
      kBalancesPath, "a stock's balances", {stockRow(QStringLiteral("Главный склад"))}, &shown, &clicked);
  expectManyRowsWithinBounds(figures, kWholeListHeapBound);

  ASSERT_TRUE(clicked);
  auto* table = qobject_cast<GenericTable*>(test::shownWidget(window, QStringLiteral("stockProductsTable")));
  ASSERT_NE(table, nullptr);
  EXPECT_GE(table->loadedRowCount(), kWholeListRows);
  photograph(QStringLiteral("stock_balances"));

  leaveForAnotherStock(&shown);
  EXPECT_LT(table->loadedRowCount(), 100);
}

// A stock's positions with texts such as real ones carry, their ids new in every answer.
std::string namedPositions(int rows, const std::string& idPrefix) {
  zenmor::BalanceEntriesResponse answer;
  for (int n = 0; n < rows; ++n) {
    zenmor::StockProductEntry* entry = answer.add_entries();
    entry->set_product_id(idPrefix + std::to_string(n));
    entry->set_product_name("Болт М" + std::to_string(6 + n % 20) + "×" + std::to_string(20 + n % 80));
    entry->set_product_model("DIN 933");
    entry->set_product_article("БМ-" + std::to_string(n));
    entry->set_manufacturer_name("Крепёж " + std::to_string(n % 50));
    entry->mutable_product_units()->mutable_base()->set_name("шт");
    entry->set_balance(std::to_string(n % 97) + ".500");
  }
  return answer.SerializeAsString();
}

// A letter typed into the filter of a stock's 200,000 positions named as real ones are: the window keeps
// answering while the rows are matched, and the panel then shows the matching ones and counts them; a
// position checked among them is shown checked on top at once, and another stock lets them go. The match
// is made off the interface thread: made on it, with a row of the table for each position kept, it held
// the window 1.9-2.0 s (sanitized), the check 2.0 s; the positions freed on it, 0.5-0.7 s.
TEST_F(ManyRowsAnswers, AFilterLetterOverTheBalancesOfAWholeListKeepsTheWindowAnswering) {
  startAs(test::Opener::memberInWorkspace);
  ASSERT_TRUE(go(QStringLiteral("/app/ws/warehouses")));
  backend.setResponseAppender(kBalancesPath, [](const test::FakeCall& call) {
    return namedPositions(kWholeListRows, "b" + std::to_string(call.order) + "-");
  });
  std::vector<QPointer<AppModalDialog>> shown;
  bool clicked = false;
  const ManyRowsFigures opening =
      openWholeList(kBalancesPath, "a stock's named balances", {stockRow(QStringLiteral("Главный склад"))},
                    &shown, &clicked);
  ASSERT_TRUE(clicked);
  auto* table = qobject_cast<GenericTable*>(test::shownWidget(window, QStringLiteral("stockProductsTable")));
  ASSERT_NE(table, nullptr);
  auto* counter = table->findChild<QLabel*>(QStringLiteral("stockProductsCounter"));
  ASSERT_NE(counter, nullptr);
  const int total = counter->text().toInt();
  ASSERT_GE(total, kWholeListRows);

  // "7": a letter in about half of the positions (their numbers, their balances).
  table->searchField()->setFocus();
  ManyRowsWatch watch;
  QTest::keyClick(table->searchField(), Qt::Key_7);
  const bool counted = test::waitUntil([&] { return counter->text().contains(u'/'); }, 30s);
  settle();
  const ManyRowsFigures figures = watch.stop();
  reportManyRows("a filter letter over a stock's " + std::to_string(total) + " named balances", figures);
  EXPECT_LE(opening.heldMs, kManyRowsHeldBoundMs) << "opening them held the window";
  EXPECT_LE(figures.heldMs, kManyRowsHeldBoundMs) << "the letter held the window";
  ASSERT_TRUE(counted);
  const int matching = counter->text().section(u'/', 0, 0).toInt();
  EXPECT_GT(matching, 0);
  EXPECT_LT(matching, total);
  EXPECT_EQ(table->loadedRowCount(), matching);

  // A position checked, then all that the filter keeps.
  const auto measure = [&](const std::string& what, const std::function<void()>& act) {
    ManyRowsWatch each;
    act();
    settle();
    const ManyRowsFigures step = each.stop();
    reportManyRows(what, step);
    return step;
  };
  const QString sixth = *table->rowAt(5).valueKey();
  const ManyRowsFigures checking = measure("a position checked among them",
                                           [&] { test::clickTableCell(table, 5, QStringLiteral("check")); });
  EXPECT_LE(checking.heldMs, kManyRowsHeldBoundMs) << "the check held the window";
  EXPECT_TRUE(table->rowAt(0).checked());
  EXPECT_EQ(table->rowAt(0).valueKey(), sixth);
  EXPECT_FALSE(table->rowAt(1).checked());
  table->gridView()->scrollToTop();
  settle();
  photograph(QStringLiteral("stock_balances_filtered"));
  // Checking all of them puts each of 100,000 ids into the set the transfer, inventory and export read,
  // and finds the checked among all positions again: 0.4-0.5 s (sanitized; 2.6 s when each position
  // was a row of the table), held to no bound here.
  measure("all kept checked", [&] {
    QHeaderView* header = table->gridView()->horizontalHeader();
    const int x = header->sectionViewportPosition(0) + header->sectionSize(0) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  });
  EXPECT_TRUE(table->rowAt(matching - 1).checked());

  leaveForAnotherStock(&shown);
  EXPECT_TRUE(test::waitUntil([&] { return table->loadedRowCount() < 100; }));
}

// The card of the member's issue, its thread 200,000 comments longer than the service's: the window keeps
// answering while the card opens and polls, and the card shows the newest comment, the last of the
// thread. The comments made into the program's entities on the interface thread, and a set of the whole
// thread's ids made at every poll, each held it 0.25-0.6 s (sanitized); now 0.05-0.06 s.
TEST_F(ManyRowsAnswers, TheIssueCardOfAWholeThreadOpensWithTheWindowAnswering) {
  startAs(test::Opener::member);
  ASSERT_TRUE(go(QStringLiteral("/app/issues/mine")));
  // The comments go into the issue the answer holds: its field, around the issue's rows.
  backend.setResponseAppender(kIssuePath, [](const test::FakeCall&) {
    return delimited(zenmor::IssueResponse::kIssueFieldNumber,
                     test::tinyRows(zenmor::Issue::descriptor(), kWholeListRows, "t-", {"comments"}));
  });

  std::vector<QPointer<AppModalDialog>> shown;
  bool opened = false;
  const ManyRowsFigures figures =
      openWholeList(kIssuePath, "an issue's thread",
                    {{QStringLiteral("summary"), QStringLiteral("issueCardDialog"),
                      QStringLiteral("Отчёт по остаткам пустой")}},
                    &shown, &opened);
  expectManyRowsWithinBounds(figures, kWholeListHeapBound);

  ASSERT_TRUE(opened);
  ASSERT_TRUE(shown.back()) << "the card closed";
  // The thread keeps its first 200,000 comments: the service's own, then the rows added up to the bound.
  const std::vector<test::FakeCall> loads = backend.calls(kIssuePath);
  ASSERT_FALSE(loads.empty());
  ASSERT_TRUE(loads.back().rawResponse);
  zenmor::IssueResponse served;
  ASSERT_TRUE(served.ParseFromString(*loads.back().rawResponse));
  const QString newest = QString::fromStdString(test::tinyRowId(
      "t-", zenmor::Issue::kCommentsFieldNumber, kWholeListRows - 1 - served.issue().comments_size()));
  bool newestShown = false;
  for (QWidget* bubble : shown.back()->findChildren<QWidget*>(QStringLiteral("issueBubble")))
    newestShown = newestShown || (bubble->isVisible() && bubble->property("commentId").toString() == newest);
  EXPECT_TRUE(newestShown) << "the card does not show the thread's newest comment";
  photograph(QStringLiteral("issue_thread"));
  closeDialogs(shown);
}
