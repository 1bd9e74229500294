// The notification inbox poller against the fake back end: what a signed-in session posts, stores and
// badges, single-flight refreshes, the poll interval, minimising the window, local read marks, and
// logout in the middle of a pass.

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include "core/finishing_work.h"
#include "helpers/navigation/navigator.h"
#include "support/session_background_fixture.h"
#include "support/task_gate.h"

namespace {

using test::RecordingHost;

class NotificationsInboxServiceTest : public test::SessionBackgroundTest {
 protected:
  static QStringList ids(std::initializer_list<std::string> ids) {
    QStringList list;
    for (const std::string& id : ids) list.append(QString::fromStdString(id));
    return list;
  }
  // Anna signed in with her one notice on the desktop, everything settled; her id.
  std::string annaSignedInWithANoticeShown() {
    const std::string anna = addUser("anna@example.ru");
    notify(anna, "A1");
    signIn("anna@example.ru");
    EXPECT_TRUE(test::waitUntil([&] { return host.shown.size() == 1; }));
    settle();
    return anna;
  }
};

QCoro::Task<> signOutNotingTheEnd(bool& done) {
  co_await AuthService::instance().logout();
  done = true;
}

}  // namespace

TEST_F(NotificationsInboxServiceTest, ASessionPostsTheNewestOnceThenEachNewOneAndWithdrawsAllAtZero) {
  const std::string anna = addUser("anna@example.ru");
  const std::string a = notify(anna, "A"), b = notify(anna, "B"), c = notify(anna, "C"),
                    d = notify(anna, "D");
  signIn("anna@example.ru");

  // 1. The first look: only the newest is posted, all four are seen, the badge shows 4.
  ASSERT_TRUE(test::waitUntil([&] { return storedSeen(anna).size() == 4; }));
  settle();
  ASSERT_EQ(host.shown.size(), 1);
  EXPECT_EQ(postedId(host.shown[0]), QString::fromStdString(d));
  EXPECT_EQ(host.shown[0].value(u"id"_qs).toLongLong(), osNotificationIntegerId(QString::fromStdString(d)));
  EXPECT_EQ(host.shown[0].value(u"title"_qs).toString(), u"D"_qs);
  EXPECT_EQ(host.shown[0].value(u"body"_qs).toString(), u"Body of D"_qs);
  // The newest first, as the service lists them.
  EXPECT_EQ(storedSeen(anna), ids({d, c, b, a}));
  EXPECT_EQ(badge.last(), 4);
  EXPECT_EQ(poller().unreadCount().value(), 4);
  EXPECT_EQ(poller().items().size(), 4);
  EXPECT_EQ(poller().revision().value(), 1);

  // 2. A poll that finds one more posts exactly that one.
  const std::string e = notify(anna, "E");
  fire(poller().pollTimer());
  ASSERT_TRUE(test::waitUntil([&] { return host.shown.size() == 2; }));
  settle();
  EXPECT_EQ(host.shown.size(), 2);
  EXPECT_EQ(postedId(host.shown[1]), QString::fromStdString(e));
  EXPECT_EQ(storedSeen(anna), ids({e, d, c, b, a}));
  EXPECT_EQ(badge.last(), 5);

  // 3. A poll with nothing new publishes nothing and posts nothing.
  const int revision = poller().revision().value();
  fire(poller().pollTimer());
  settle();
  EXPECT_EQ(poller().revision().value(), revision);
  EXPECT_EQ(host.shown.size(), 2);

  // 4. Nothing unread: everything is withdrawn and the badge removed.
  test::runTask(poller().markAllRead());
  ASSERT_TRUE(test::waitUntil([&] { return host.cancels > 0 && badge.last() == 0; }));
  settle();
  EXPECT_EQ(poller().unreadCount().value(), 0);
  EXPECT_TRUE(poller().items().isEmpty());
  EXPECT_TRUE(poller().wasMarkedRead(QString::fromStdString(a)));
  EXPECT_EQ(host.shown.size(), 2);
}

TEST_F(NotificationsInboxServiceTest, AClickMarksTheNotificationReadAndOpensTheNotificationsPage) {
  const std::string anna = addUser("anna@example.ru");
  const std::string a = notify(anna, "A");
  signIn("anna@example.ru");
  ASSERT_TRUE(test::waitUntil([&] { return host.shown.size() == 1; }));
  settle();

  host.tap(host.shown[0].value(u"payload"_qs).toString());
  ASSERT_TRUE(backend.waitForCalls(test::kMarkReadPath, 1));
  EXPECT_EQ(backend.lastCall(test::kMarkReadPath)->requestAs<zenmor::MarkNotificationReadRequest>().id(), a);
  ASSERT_TRUE(test::waitUntil([] { return poller().unreadCount().value() == 0; }));
  EXPECT_EQ(NavigationService::navigatorKey().currentRoute(), u"/app/notifications"_qs);
}

TEST_F(NotificationsInboxServiceTest, RequestsDuringAPassMakeExactlyOneMorePassForcedWhenAnyWasForced) {
  const std::string anna = addUser("anna@example.ru");
  notify(anna, "A");
  signIn("anna@example.ru");
  ASSERT_TRUE(test::waitUntil([&] { return host.shown.size() == 1; }));
  settle();

  struct Case {
    const char* name;
    std::vector<bool> laterForced;  // the requests made while the first (unforced) pass is held
    int revisionsAdded;
  };
  const Case cases[] = {
      {"four unforced", {false, false, false, false}, 0},
      {"one forced among them", {false, true, false}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.clearCalls();
    const int revision = poller().revision().value();
    test::FakeGate gate = backend.gate(test::kUnreadCountPath);
    launchIn(nullptr, poller().refresh(), u"first"_qs);
    ASSERT_TRUE(gate.waitForHeld(1));
    for (bool forced : c.laterForced) launchIn(nullptr, poller().refresh(forced), u"later"_qs);
    gate.release();
    settle();
    // The answers did not change: only a forced pass publishes.
    EXPECT_EQ(backend.callCount(test::kUnreadCountPath), 2);
    EXPECT_EQ(poller().revision().value(), revision + c.revisionsAdded);
  }
  EXPECT_EQ(host.shown.size(), 1);
}

TEST_F(NotificationsInboxServiceTest, WatchersSetThePollIntervalAndRefresh) {
  addUser("anna@example.ru");
  signIn("anna@example.ru");
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(test::kListNotificationsPath) == 1; }));
  settle();
  QTimer& timer = poller().pollTimer();
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 10000);

  backend.clearCalls();
  poller().attachWatcher(true);
  EXPECT_EQ(timer.interval(), 5000);
  EXPECT_TRUE(timer.isActive());
  ASSERT_TRUE(backend.waitForCalls(test::kUnreadCountPath, 1));
  poller().detachWatcher(true);
  EXPECT_EQ(timer.interval(), 10000);
  // A detach without its attach leaves the counts at 0.
  poller().detachWatcher(true);
  EXPECT_EQ(poller().watcherCount(), 0);
  EXPECT_EQ(poller().popupHidingWatcherCount(), 0);
  EXPECT_EQ(timer.interval(), 10000);
  settle();
}

TEST_F(NotificationsInboxServiceTest, MinimisingTheWindowPostsWhatAnOpenInboxViewHeldBackAndRefreshes) {
  const std::string anna = addUser("anna@example.ru");
  notify(anna, "A");
  signIn("anna@example.ru");
  ASSERT_TRUE(test::waitUntil([&] { return host.shown.size() == 1; }));
  settle();

  // The notifications page is open and in front: a new item waits.
  poller().attachWatcher(true);
  settle();
  const std::string b = notify(anna, "B");
  fire(poller().pollTimer());
  ASSERT_TRUE(test::waitUntil([] { return poller().unreadCount().value() == 2; }));
  settle();
  EXPECT_EQ(host.shown.size(), 1);
  EXPECT_EQ(badge.last(), 2);

  backend.clearCalls();
  host.iconified();
  ASSERT_TRUE(test::waitUntil([&] { return host.shown.size() == 2; }));
  EXPECT_EQ(postedId(host.shown[1]), QString::fromStdString(b));
  ASSERT_TRUE(backend.waitForCalls(test::kUnreadCountPath, 1));
  settle();
}

TEST_F(NotificationsInboxServiceTest, LocalReadMarksPublishAtOnceAndNeverBelowZero) {
  const std::string anna = addUser("anna@example.ru");
  const std::string a = notify(anna, "A"), b = notify(anna, "B");
  signIn("anna@example.ru");
  ASSERT_TRUE(test::waitUntil([] { return poller().unreadCount().value() == 2; }));
  settle();
  poller().pollTimer().stop();

  const int revision = poller().revision().value();
  poller().applyLocalRead(QString());
  EXPECT_EQ(poller().revision().value(), revision);
  poller().applyLocalRead(QString::fromStdString(b));
  EXPECT_EQ(poller().unreadCount().value(), 1);
  // Marked again (a clicked notification is marked by its opening and by the viewer), or an id that
  // cannot be unread (the preview holds every unread one): the count drops no further.
  poller().applyLocalRead(QString::fromStdString(b));
  poller().applyLocalRead(u"read-long-ago"_qs);
  EXPECT_EQ(poller().unreadCount().value(), 1);
  ASSERT_EQ(poller().items().size(), 1);
  EXPECT_EQ(poller().items()[0].id, QString::fromStdString(a));
  EXPECT_TRUE(poller().wasMarkedRead(QString::fromStdString(b)));
  EXPECT_FALSE(poller().wasMarkedRead(QString::fromStdString(a)));
  poller().applyLocalRead(QString::fromStdString(a));
  poller().applyLocalRead(u"elsewhere"_qs);
  EXPECT_EQ(poller().unreadCount().value(), 0);
  // Nothing left to mark: the count stays at 0 and nothing is published.
  EXPECT_EQ(poller().revision().value(), revision + 2);

  // The service refuses the mark: the caller hears of it, the local mark stays, no refresh follows.
  backend.clearCalls();
  EXPECT_ANY_THROW(test::runTask(poller().markRead(u"missing"_qs)));
  EXPECT_TRUE(poller().wasMarkedRead(u"missing"_qs));
  EXPECT_EQ(backend.callCount(test::kUnreadCountPath), 0);
  settle();
}

TEST_F(NotificationsInboxServiceTest, LogoutDuringAPassDropsItsAnswerAndTheNextUserStartsAfresh) {
  const std::string anna = addUser("anna@example.ru");
  const std::string bob = addUser("bob@example.ru");
  notify(anna, "A1");
  notify(anna, "A2");
  const std::string b1 = notify(bob, "B1"), b2 = notify(bob, "B2");
  signIn("anna@example.ru");
  ASSERT_TRUE(test::waitUntil([&] { return host.shown.size() == 1; }));
  ASSERT_TRUE(backend.waitForCalls(test::kRegisterPushPath, 1));
  settle();

  // 1. A poll finds a new item but its answer is held; anna signs out meanwhile.
  notify(anna, "A3");
  test::FakeGate gate = backend.gate(test::kUnreadCountPath);
  fire(poller().pollTimer());
  ASSERT_TRUE(gate.waitForHeld(1));
  backend.clearCalls();
  test::runTask(AuthService::instance().logout());
  EXPECT_FALSE(poller().isRunning());
  EXPECT_EQ(poller().unreadCount().value(), 0);
  const int revision = poller().revision().value();
  const int cancels = host.cancels;

  // 2. The answer comes: nothing of anna is published or posted any more.
  gate.release();
  test::processEventsFor(std::chrono::milliseconds(200));
  EXPECT_EQ(poller().revision().value(), revision);
  EXPECT_EQ(host.shown.size(), 1);
  EXPECT_EQ(badge.last(), 0);
  EXPECT_GE(host.cancels, cancels);
  EXPECT_EQ(storedSeen(anna), QStringList());
  // The push endpoint went while anna's token still held, before the sign-out.
  std::vector<std::string> paths;
  for (const test::FakeCall& call : backend.calls()) paths.push_back(call.path);
  const auto unregister = std::find(paths.begin(), paths.end(), test::kUnregisterPushPath);
  const auto logout = std::find(paths.begin(), paths.end(), test::kLogoutPath);
  ASSERT_NE(unregister, paths.end());
  ASSERT_NE(logout, paths.end());
  EXPECT_LT(unregister, logout);
  EXPECT_EQ(backend.callCount(test::kUnregisterPushPath), 1);

  // 3. Bob's first look is a first look: his newest only, all of his seen.
  signIn("bob@example.ru");
  ASSERT_TRUE(test::waitUntil([&] { return storedSeen(bob).size() == 2; }));
  settle();
  ASSERT_EQ(host.shown.size(), 2);
  EXPECT_EQ(postedId(host.shown[1]), QString::fromStdString(b2));
  EXPECT_EQ(storedSeen(bob), ids({b2, b1}));
  EXPECT_EQ(poller().unreadCount().value(), 2);
}

// Signing out withdraws the desktop's notifications before it reports done: a host slow to withdraw
// them holds the sign-out up, and nothing of the withdrawal is left running after it.
TEST_F(NotificationsInboxServiceTest, SigningOutReportsDoneOnlyOnceTheDesktopsNotificationsAreWithdrawn) {
  const std::string anna = annaSignedInWithANoticeShown();
  ASSERT_FALSE(HasFailure());
  const int cancelsBefore = host.cancels;

  host.holdsCancels = true;
  bool signedOut = false;
  auto signingOut = signOutNotingTheEnd(signedOut);
  ASSERT_TRUE(test::waitUntil([&] { return host.cancels > cancelsBefore; }));
  test::processEventsFor(std::chrono::milliseconds(150));
  EXPECT_FALSE(signedOut) << "the sign-out reported done with the notifications still on the desktop";

  host.holdsCancels = false;
  ASSERT_TRUE(test::waitUntil([&] { return signedOut; }));
  EXPECT_EQ(host.cancelsAnswered, host.cancels);
  EXPECT_EQ(badge.last(), 0);
  EXPECT_EQ(storedSeen(anna), QStringList());
}

// The session ended without a sign-out, as a test's next program starts or its process ends: the
// withdrawal of the desktop's notifications that the stopped inbox left running ends before the new
// start; none of its work outlives the session into the next one, or the process.
TEST_F(NotificationsInboxServiceTest, ANewStartAfterASessionFindsItsWithdrawalEnded) {
  annaSignedInWithANoticeShown();
  ASSERT_FALSE(HasFailure());
  const int cancelsBefore = host.cancels;

  // The host answers the withdrawal a moment after it is asked.
  host.holdsCancels = true;
  QTimer::singleShot(std::chrono::milliseconds(100), [&] { host.holdsCancels = false; });
  session.restart();
  EXPECT_EQ(finishing_work::unfinished(), 0);
  EXPECT_GT(host.cancels, cancelsBefore);
  EXPECT_EQ(host.cancelsAnswered, host.cancels);
}

TEST_F(NotificationsInboxServiceTest, AFloodOfNewNotificationsPostsThePreviewOnlyAndTheSeenListStaysBounded) {
  // Every poll the service counts 2,000 unread and lists 2,000 notifications it never listed before,
  // however few were asked for.
  auto served = std::make_shared<std::atomic<int>>(0);
  backend.on<zenmor::GetUnreadCountRequest>(test::kUnreadCountPath, [](const zenmor::GetUnreadCountRequest&) {
    zenmor::UnreadCountResponse response;
    response.set_count(2000);
    return test::FakeReply::message(response);
  });
  backend.on<zenmor::ListNotificationsRequest>(test::kListNotificationsPath,
                                               [served](const zenmor::ListNotificationsRequest& request) {
                                                 zenmor::NotificationsListResponse response;
                                                 for (int i = 0; i < 2000; ++i) {
                                                   zenmor::Notification* item = response.add_notifications();
                                                   item->set_id("flood-" + std::to_string((*served)++));
                                                   item->set_title("Новое");
                                                 }
                                                 response.set_page(request.page());
                                                 response.set_total(2000);
                                                 response.set_total_pages(1);
                                                 return test::FakeReply::message(response);
                                               });
  const std::string anna = addUser("anna@example.ru");
  signIn("anna@example.ru");
  ASSERT_TRUE(test::waitUntil([&] { return !storedSeen(anna).isEmpty(); }));
  settle();

  // Each poll posts at most the notifications asked for, the preview's; the list of those seen keeps the
  // newest ones, the current preview first, and stops growing. (The poll timer may tick by itself meanwhile:
  // each listing counts.)
  // The posts of a pass may come in after the next poll began, so the posts are counted against the
  // listings from the start, with room for one pass that was on its way then.
  const qsizetype shownAtStart = host.shown.size();
  const int listedAtStart = backend.callCount(test::kListNotificationsPath);
  for (int poll = 0; poll < 40; ++poll) {
    const qsizetype before = host.shown.size();
    fire(poller().pollTimer());
    ASSERT_TRUE(test::waitUntil(
        [&] { return host.shown.size() >= before + NotificationsInboxService::previewLimit; }));
    settle();
    const int listings = backend.callCount(test::kListNotificationsPath) - listedAtStart;
    ASSERT_LE(host.shown.size() - shownAtStart, (listings + 1) * NotificationsInboxService::previewLimit)
        << "poll " << poll;
    ASSERT_EQ(poller().items().size(), NotificationsInboxService::previewLimit);
  }
  const QStringList stored = storedSeen(anna);
  EXPECT_EQ(stored.size(), OsNotificationsService::maxSeenIds);
  EXPECT_EQ(OsNotificationsService::instance().seenIds().size(), OsNotificationsService::maxSeenIds);
  QStringList preview;
  for (const AppNotification& item : poller().items()) preview.append(item.id);
  EXPECT_EQ(stored.first(preview.size()), preview);
}
