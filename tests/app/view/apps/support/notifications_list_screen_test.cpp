// The notifications list on "/app/notifications" against the fake back end: loading with the inbox's
// revisions, the unread-only filter, marking read one and several, and opening a notification.
#include <QCheckBox>
#include <QSettings>
#include <QToolButton>

#include <gtest/gtest.h>

#include "controller/apps/support/notifications_list_controller.h"
#include "fake_backend/fake_issues.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/widgets/inbox/broadcast_notification_dialog.h"
#include "helpers/widgets/inbox/inbox_count_badge.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/inbox_view_fixture.h"
#include "support/table_clicks.h"
#include "view/apps/support/notifications_list_screen.h"
#include "view/apps/support/notifications_table_box.h"

namespace test {
namespace {

class NotificationsListScreenTest : public InboxViewTest {
 protected:
  // Opens the route and waits for its first page.
  void openList() {
    NavigationService::navigatorKey().offAllNamed(u"/app/notifications"_qs);
    screen = qobject_cast<NotificationsListScreen*>(NavigationService::navigatorKey().currentPage());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitUntil([this] { return !list()->isLoading && !list()->items.isEmpty(); }));
    settle();
  }
  NotificationsListController* list() const { return screen->controller(); }
  GenericTable* table() const { return screen->table()->table(); }
  template <typename T>
  T* find(const char* name) const {
    return screen->findChild<T*>(QString::fromLatin1(name));
  }
  // The list's own page requests (the inbox poller asks for 8 at a time).
  std::vector<zenmor::ListNotificationsRequest> listRequests() const {
    std::vector<zenmor::ListNotificationsRequest> found;
    for (const auto& request : requests<zenmor::ListNotificationsRequest>(kListNotificationsPath))
      if (request.limit() == 20) found.push_back(request);
    return found;
  }
  std::string note(const std::string& title, bool read = false,
                   const std::string& type = "user_issue_reply") {
    return inbox().notify(userId, {.type = type, .entityId = "issue-1", .title = title, .read = read});
  }

  NotificationsListScreen* screen = nullptr;
};

TEST_F(NotificationsListScreenTest, TheListShowsThePageWithItsCountsAndFollowsLocalReads) {
  for (int i = 0; i < 23; ++i) note("item " + std::to_string(i), i % 2 == 1);
  runTask(poller().refresh());
  ASSERT_TRUE(waitUntil([] { return poller().unreadCount().value() == 12; }));
  openList();
  EXPECT_EQ(list()->items.size(), 20);
  EXPECT_EQ(list()->total, 23);
  EXPECT_EQ(listRequests().front().page(), 1);
  EXPECT_FALSE(listRequests().front().only_unread());
  EXPECT_EQ(find<QWidget>("notificationsCounter")->property("text").toString(), u"20 / 23"_qs);
  // The header's pill follows the inbox's unread count.
  EXPECT_EQ(find<InboxUnreadPill>("notificationsUnreadPill")->label(), u"12"_qs);

  // The next page (the table asks for it while its rows do not fill the view), then nothing more.
  runTask(list()->loadMore());
  ASSERT_TRUE(waitUntil([this] { return list()->items.size() == 23 && !list()->isLoadingMore; }));
  const std::size_t asked = listRequests().size();
  runTask(list()->loadMore());
  EXPECT_EQ(listRequests().size(), asked) << "nothing beyond the last page";

  // A local read of the inbox shows the row read at once.
  const QString first = list()->items.front().id;
  ASSERT_FALSE(list()->items.front().readAt);
  poller().applyLocalRead(first);
  EXPECT_TRUE(list()->itemOf(first)->readAt);
}

TEST_F(NotificationsListScreenTest, RevisionsDuringAHeldLoadCauseExactlyOneSilentReload) {
  note("one");
  openList();
  backend.clearCalls();
  FakeGate gate = backend.gate(kListNotificationsPath);
  click(find<QToolButton>("notificationsRefreshButton"));
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_TRUE(list()->isLoading);
  for (int i = 0; i < 3; ++i) poller().revision().increment();
  settle();
  EXPECT_EQ(listRequests().size(), 1u) << "nothing more while the load runs";
  gate.release();
  ASSERT_TRUE(waitUntil([this] { return listRequests().size() == 2u; }));
  EXPECT_FALSE(list()->isLoading) << "the reload is silent";
  processEventsFor(std::chrono::milliseconds(200));
  EXPECT_EQ(listRequests().size(), 2u);
}

TEST_F(NotificationsListScreenTest, TheUnreadOnlyTickIsStoredAndAsksForUnreadOnly) {
  note("read one", true);
  note("unread one");
  openList();
  EXPECT_EQ(table()->loadedRowCount(), 2);
  backend.clearCalls();
  auto* box = find<QCheckBox>("notificationsUnreadOnly");
  click(box);
  ASSERT_TRUE(waitUntil([this] { return !listRequests().empty() && !list()->isLoading; }));
  EXPECT_TRUE(list()->showUnreadOnly);
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(listRequests().back().only_unread());
  ASSERT_TRUE(waitUntil(
      [] { return LocalStorage::handle()->value(u"list_filter_notifications_unread_only"_qs).toBool(); }));
  settle();
  EXPECT_EQ(table()->loadedRowCount(), 1);
}

TEST_F(NotificationsListScreenTest, MarkingTheSelectionSendsOneBatchThenReloadsSilently) {
  const std::string a = note("a");
  const std::string b = note("b");
  const std::string c = note("c");
  const std::string read = note("already read", true);
  openList();
  auto* markRead = find<QToolButton>("notificationsMarkReadButton");
  // Only read items selected: nothing to send, the button is off.
  list()->setSelected(QString::fromStdString(read), true);
  EXPECT_FALSE(markRead->isEnabled());
  list()->setSelected(QString::fromStdString(a), true);
  list()->setSelected(QString::fromStdString(c), true);
  EXPECT_TRUE(markRead->isEnabled());
  const int version = list()->selectionVersion;
  backend.clearCalls();
  click(markRead);
  ASSERT_TRUE(waitUntil([this] { return !list()->isMarking; }));
  const auto batches = requests<zenmor::MarkNotificationsReadBatchRequest>(kMarkReadBatchPath);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(std::vector<std::string>(batches[0].ids().begin(), batches[0].ids().end()),
            (std::vector<std::string>{c, a}));
  EXPECT_EQ(listRequests().size(), 1u) << "one silent reload after the batch";
  EXPECT_EQ(list()->selectedCount(), 0);
  EXPECT_GT(list()->selectionVersion, version);
  EXPECT_TRUE(list()->itemOf(QString::fromStdString(a))->readAt);
  EXPECT_FALSE(list()->itemOf(QString::fromStdString(b))->readAt);
  EXPECT_TRUE(snackbars.isEmpty()) << snackbars.join(u'\n').toStdString();
}

// A notification that comes while others are being marked read is shown once the mark has ended: the
// inbox's revision that told of it came while the list was muted for the mark and was dropped, and the
// list never showed the notification. So while one notification's mark is on its way, and while the
// reload after the selection's mark is, with the rows as they were when it was asked for.
TEST_F(NotificationsListScreenTest, ANotificationThatComesDuringAMarkShowsOnceTheMarkEnds) {
  const QString one = QString::fromStdString(note("one"));
  const QString two = QString::fromStdString(note("two"));
  openList();
  const auto listed = [this](const QString& id) { return tableRowOf(table(), id) >= 0; };

  // 1. One notification: its mark is held while another comes and the inbox learns of it.
  {
    FakeGate marking = backend.gate(kMarkReadPath);
    list()->launch(list()->markRead(one));
    ASSERT_TRUE(marking.waitForHeld(1));
    const QString came = QString::fromStdString(note("came during the mark"));
    runTask(poller().refresh());
    marking.release();
    EXPECT_TRUE(waitUntil([&] { return listed(came); })) << "not listed after the mark";
    EXPECT_TRUE(list()->itemOf(one)->readAt);
  }
  ASSERT_TRUE(waitUntil([this] { return !list()->isLoadInFlight(); }));
  settle();

  // 2. The selection: the list's reload after the batch is held, answered with the rows as they were
  // when it was asked for, while another comes and the inbox learns of it. The inbox asks the same
  // method (8 rows) and is let through.
  FakeGate pages = backend.gate(kListNotificationsPath, FakeBackend::GateAnswers::whenAsked);
  const auto heldReload = [this] {
    const auto asked = listRequests();
    return !asked.empty() && asked.back().limit() == 20;
  };
  backend.clearCalls();
  list()->setSelected(two, true);
  list()->launch(list()->markSelectedRead());
  ASSERT_TRUE(waitUntil([&] {
    // The inbox's refresh after the batch goes through; the list's reload stays held.
    if (pages.heldCount() > 0 && !heldReload()) pages.releaseNewest();
    return heldReload() && pages.heldCount() == 1;
  }));
  const QString came = QString::fromStdString(note("came during the reload"));
  auto refreshing = poller().refresh();
  ASSERT_TRUE(pages.waitForHeld(2));
  pages.releaseNewest();
  runTask(std::move(refreshing));
  pages.release();
  ASSERT_TRUE(waitUntil([this] { return !list()->isMarking; }));
  EXPECT_TRUE(waitUntil([&] { return listed(came); })) << "not listed after the selection's mark";
  EXPECT_TRUE(list()->itemOf(two)->readAt);
}

TEST_F(NotificationsListScreenTest, BatchErrorTextsShowAsAnError) {
  const std::string a = note("a");
  const std::string b = note("b");
  inbox().failBatchRead(b, "notification b: locked");
  openList();
  list()->setSelected(QString::fromStdString(a), true);
  list()->setSelected(QString::fromStdString(b), true);
  click(find<QToolButton>("notificationsMarkReadButton"));
  ASSERT_TRUE(waitUntil([this] { return !list()->isMarking; }));
  ASSERT_EQ(snackbars.size(), 1);
  EXPECT_TRUE(snackbars.front().startsWith(u"[ERROR]"_qs)) << snackbars.front().toStdString();
  EXPECT_TRUE(snackbars.front().contains(u"notification b: locked"_qs));
  EXPECT_EQ(list()->selectedCount(), 0);
}

TEST_F(NotificationsListScreenTest, OpeningARowMarksItReadAndOpensABroadcast) {
  const std::string plain =
      inbox().notify(userId, {.type = "workspace_invite", .entityType = "workspace", .title = "plain"});
  const std::string broadcast = inbox().notify(userId, {.type = "admin_broadcast",
                                                        .entityType = "notification_broadcast",
                                                        .title = "News",
                                                        .body = "Body of the news"});
  openList();
  backend.clearCalls();
  // Neither a broadcast nor an issue: it is only marked read.
  clickTableCell(table(), tableRowOf(table(), QString::fromStdString(plain)), u"name"_qs);
  ASSERT_TRUE(backend.waitForCalls(kMarkReadPath, 1));
  ASSERT_TRUE(waitUntil([&] { return list()->itemOf(QString::fromStdString(plain))->readAt.has_value(); }));
  settle();
  EXPECT_EQ(shownDialog(&window), nullptr);

  // A broadcast opens in its viewer over the list.
  clickTableCell(table(), tableRowOf(table(), QString::fromStdString(broadcast)), u"date"_qs);
  ASSERT_TRUE(
      waitUntil([this] { return shownDialog(&window, u"broadcastNotificationModal"_qs) != nullptr; }));
  auto* viewer = shownDialog(&window)->findChild<BroadcastNotificationDialog*>();
  ASSERT_TRUE(viewer && viewer->shown());
  EXPECT_EQ(viewer->shown()->body, u"Body of the news"_qs);
  shownDialog(&window)->reject();

  // A notification about an issue opens the issue's card.
  const std::string issue =
      backend.state().area<FakeIssues>().addIssue({.reporterId = userId, .summary = "Slow"});
  const std::string reply =
      inbox().notify(userId, {.type = "user_issue_reply", .entityId = issue, .title = "Reply"});
  runTask(list()->loadFirst());
  clickTableCell(table(), tableRowOf(table(), QString::fromStdString(reply)), u"name"_qs);
  ASSERT_TRUE(waitUntil([this] { return shownDialog(&window, u"issueCardDialog"_qs) != nullptr; }));
  EXPECT_TRUE(list()->itemOf(QString::fromStdString(reply))->readAt);
  shownDialog(&window, u"issueCardDialog"_qs)->reject();
  settle();

  // A failing mark-read opens nothing and keeps the local mark.
  const std::string other = inbox().notify(userId, {.type = "admin_broadcast", .title = "Other"});
  runTask(list()->loadFirst());
  backend.queueReply(kMarkReadPath, FakeReply::status(grpc::StatusCode::UNAVAILABLE, "down"));
  snackbars.clear();
  clickTableCell(table(), tableRowOf(table(), QString::fromStdString(other)), u"name"_qs);
  ASSERT_TRUE(waitUntil([this] { return !snackbars.isEmpty(); }));
  settle();
  EXPECT_EQ(shownDialog(&window, u"broadcastNotificationModal"_qs), nullptr);
  EXPECT_TRUE(poller().wasMarkedRead(QString::fromStdString(other)));
}

// The list's counter is drawn once while an opened notice is shown over the list: the counter of the
// list before the notice was marked read stayed beside the new one ("9 / 9 9 / 9").
TEST_F(NotificationsListScreenTest, TheCounterIsDrawnOnceUnderAnOpenNotice) {
  for (int i = 0; i < 8; ++i) note("item " + std::to_string(i));
  const std::string broadcast = inbox().notify(userId, {.type = "admin_broadcast",
                                                        .entityType = "notification_broadcast",
                                                        .title = "News",
                                                        .body = "Body of the news"});
  openList();
  clickTableCell(table(), tableRowOf(table(), QString::fromStdString(broadcast)), u"name"_qs);
  ASSERT_TRUE(
      waitUntil([this] { return shownDialog(&window, u"broadcastNotificationModal"_qs) != nullptr; }));
  ASSERT_TRUE(
      waitUntil([&] { return list()->itemOf(QString::fromStdString(broadcast))->readAt.has_value(); }));
  settle();
  (void)window.grab();
  QStringList shown;
  for (QWidget* counter : screen->findChildren<QWidget*>(u"notificationsCounter"_qs))
    if (counter->isVisibleTo(screen)) shown.append(counter->property("text").toString());
  EXPECT_EQ(shown, QStringList{u"9 / 9"_qs});
  shownDialog(&window)->reject();
}

// A visible load that a newer one overtook keeps the loading state for the newer one, and its failure
// is still shown.
TEST_F(NotificationsListScreenTest, AnOvertakenLoadShowsItsFailureAndLeavesTheFlagToTheNewerOne) {
  note("one");
  openList();
  snackbars.clear();
  FakeGate gate = backend.gate(kListNotificationsPath);
  backend.queueReply(
      kListNotificationsPath,
      FakeReply::serviceError({.code = 40099, .http = 400, .grpc = grpc::StatusCode::FAILED_PRECONDITION}));
  list()->launch(list()->loadFirst());
  ASSERT_TRUE(gate.waitForHeld(1));
  list()->launch(list()->loadFirst());
  ASSERT_TRUE(gate.waitForHeld(2));
  gate.releaseOne();
  ASSERT_TRUE(waitUntil([this] { return !snackbars.isEmpty(); })) << "the overtaken load's failure is shown";
  EXPECT_TRUE(snackbars.front().startsWith(u"[ERROR]"_qs)) << snackbars.front().toStdString();
  EXPECT_TRUE(list()->isLoading) << "the newer load still runs";
  gate.release();
  ASSERT_TRUE(waitUntil([this] { return !list()->isLoading; }));
  EXPECT_EQ(snackbars.size(), 1);
}

}  // namespace
}  // namespace test
