// The administrators' issue badge against the fake back end (the left bar shows its count), and the
// issue-list broadcast between issue views.

#include <QLabel>

#include "api/pb/issues.pb.h"

#include "fake_backend/fake_issues.h"
#include "support/session_background_fixture.h"
#include "view/layouts/left_bar.h"

namespace {

constexpr int64_t kAdmin = 1 << 2;
constexpr int64_t kUser = 1 << 3;

class AdminIssuesBadgeServiceTest : public test::SessionBackgroundTest {
 protected:
  void addIssues(const std::string& status, int count) {
    for (int i = 0; i < count; ++i) {
      backend.state().area<test::FakeIssues>().addIssue({.reporterId = "someone", .status = status});
    }
  }
  static AdminIssuesBadgeService& badgeService() { return AdminIssuesBadgeService::instance(); }
  void settleBadge() {
    // A pass makes two listings, one per status, so an even number means none is half done. Zero
    // is even as well, so the tests first wait for a count or for calls.
    test::waitUntil([&] { return backend.callCount(test::kListIssuesPath) % 2 == 0; });
    // The second request may be counted before its reply is handled; these events let the reply
    // in.
    test::processEventsFor(std::chrono::milliseconds(50));
  }
};

}  // namespace

TEST_F(AdminIssuesBadgeServiceTest, AnAdministratorSeesOpenAndInProgressIssuesCounted) {
  addUser("admin@example.ru", kAdmin);
  addIssues("open", 4);
  addIssues("in_progress", 7);
  addIssues("resolved", 5);
  signIn("admin@example.ru");
  // 4 open and 7 in progress make 11; the 5 resolved ones are left out.
  ASSERT_TRUE(test::waitUntil([] { return badgeService().count().value() == 11; }));
  settleBadge();
  // The left bar shows it on the administrators' issues item.
  LeftBar bar(false);
  auto* item = bar.findChild<NavigationItem*>(u"navItem:/app/admin/issues"_qs);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->shownBadge(), u"11"_qs);
  // One total per status, a page of one.
  const auto request = backend.lastCall(test::kListIssuesPath)->requestAs<zenmor::ListIssuesRequest>();
  EXPECT_EQ(request.limit(), 1);
  EXPECT_EQ(request.page(), 1);
  // The last request of a pass is the one for issues in progress, so open comes first.
  EXPECT_EQ(request.status(), "in_progress");

  // A failed count counts as 0 for its pass.
  backend.queueReply(test::kListIssuesPath, test::FakeReply::status(grpc::StatusCode::UNAVAILABLE, "down"));
  // The queued failure hits the first listing, open, so 0 + 7 gives 7; the next refresh, with no
  // failure queued, is back at 11.
  test::runTask(badgeService().refresh());
  EXPECT_EQ(badgeService().count().value(), 7);
  test::runTask(badgeService().refresh());
  EXPECT_EQ(badgeService().count().value(), 11);

  // A local issue change and an inbox change recount at once.
  backend.clearCalls();
  addIssues("open", 1);
  IssuesListSync::instance().notifyChanged();
  // Now 5 open and 7 in progress, counted without a call to refresh.
  ASSERT_TRUE(test::waitUntil([] { return badgeService().count().value() == 12; }));
  settleBadge();
}

TEST_F(AdminIssuesBadgeServiceTest, UsersWithoutRootOrAdminBitsAreNotCounted) {
  addUser("anna@example.ru", kUser);
  addIssues("open", 3);
  signIn("anna@example.ru");
  settle();
  // An explicit refresh must not count for this user either; the call total at the end covers both
  // sign-in and refresh.
  test::runTask(badgeService().refresh());
  EXPECT_FALSE(badgeService().isRunning());
  EXPECT_FALSE(badgeService().timer().isActive());
  EXPECT_EQ(badgeService().count().value(), 0);
  EXPECT_EQ(backend.callCount(test::kListIssuesPath), 0);
}

TEST_F(AdminIssuesBadgeServiceTest,
       ASecondStartRecountsWithoutASecondTimerAndTheIntervalFollowsTheForeground) {
  addUser("admin@example.ru", kAdmin);
  addIssues("open", 2);
  signIn("admin@example.ru");
  ASSERT_TRUE(test::waitUntil([] { return badgeService().count().value() == 2; }));
  settleBadge();
  QTimer& timer = badgeService().timer();
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 10000);

  // Started again: one recount, the one timer, one tick's worth of counting per tick.
  backend.clearCalls();
  AdminIssuesBadgeService::start();
  ASSERT_TRUE(backend.waitForCalls(test::kListIssuesPath, 2));
  settleBadge();
  // The same address shows that the timer object was kept, not replaced.
  EXPECT_EQ(&badgeService().timer(), &timer);
  backend.clearCalls();
  fire(timer);
  ASSERT_TRUE(backend.waitForCalls(test::kListIssuesPath, 2));
  settleBadge();
  // Exactly one pass of two listings: a tick doing double work would give 4.
  EXPECT_EQ(backend.callCount(test::kListIssuesPath), 2);

  // In the background the interval grows from 10 to 60 seconds; coming back restores it and
  // recounts without waiting for a tick.
  AppLifecycle::instance().reportForTesting(AppLifecycleState::hidden);
  EXPECT_EQ(timer.interval(), 60000);
  backend.clearCalls();
  AppLifecycle::instance().reportForTesting(AppLifecycleState::resumed);
  EXPECT_EQ(timer.interval(), 10000);
  ASSERT_TRUE(backend.waitForCalls(test::kListIssuesPath, 2));
  settle();
  settleBadge();

  // Logout stops it at 0.
  test::runTask(AuthService::instance().logout());
  EXPECT_FALSE(badgeService().isRunning());
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(badgeService().count().value(), 0);
}

TEST(IssuesListSyncTest, RemovedIssuesStayHiddenUntilAListingNoLongerHasThem) {
  IssuesListSync& sync = IssuesListSync::instance();
  // The object is shared by the whole program, so it is reset here and again at the end for later
  // tests.
  sync.resetForTesting();
  const QStringList items{u"a"_qs, u"b"_qs, u"c"_qs};
  const auto id = [](const QString& item) { return item; };

  struct Step {
    const char* name;
    std::function<void()> act;
    QStringList shown;    // withoutRemoved of the items afterwards
    QStringList removed;  // sorted
    int revision;
  };
  // The steps build on each other: each row expects the state left by the rows before it. The
  // revision rises with a change notice or a real removal, not with a blank id or an acknowledged
  // listing.
  const Step steps[] = {
      {"nothing removed", [] {}, items, {}, 0},
      {"a change notice", [&] { sync.notifyChanged(); }, items, {}, 1},
      {"an empty id", [&] { sync.notifyRemoved(u"  "_qs); }, items, {}, 1},
      {"an id in spaces", [&] { sync.notifyRemoved(u" b "_qs); }, {u"a"_qs, u"c"_qs}, {u"b"_qs}, 2},
      {"another", [&] { sync.notifyRemoved(u"c"_qs); }, {u"a"_qs}, {u"b"_qs, u"c"_qs}, 3},
      {"a listing that still has b",
       [&] {
         // c is missing from this listing, so it is no longer held back, while b still is; the
         // empty listing after it releases b the same way.
         sync.ackGoneFrom({u"a"_qs, u"b"_qs});
       },
       {u"a"_qs, u"c"_qs},
       {u"b"_qs},
       3},
      {"an empty listing", [&] { sync.ackGoneFrom({}); }, items, {}, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(sync.withoutRemoved(items, id), step.shown);
    QStringList removed(sync.removedIds().begin(), sync.removedIds().end());
    removed.sort();
    EXPECT_EQ(removed, step.removed);
    EXPECT_EQ(sync.revision().value(), step.revision);
  }
  sync.resetForTesting();
}
