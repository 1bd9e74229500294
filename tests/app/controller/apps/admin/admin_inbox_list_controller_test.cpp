// The administrators' inbox controller: the merge of several users' pages as a table of cases, and against
// the fake service the concurrent per-user requests, the purge of ticked rows with a recipient, what a
// purge's error texts show, a late answer of an overtaken load, the unread-only preference and the
// service's refusal of a caller without root.
#include "controller/apps/admin/admin_inbox_list_controller.h"

#include <gtest/gtest.h>

#include <set>

#include "api/pb/notifications.pb.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/services/storage/local_storage.h"
#include "support/catalogue_controller_test.h"
#include "support/rpc_paths.h"

namespace {

using test::runTask;
using namespace std::chrono_literals;

// Bit 1 alone, the value 2. The refusal test swaps it for bit 2, the value 4.
constexpr int64_t kRootAcl = int64_t{1} << 1;

// Takes seconds and scales them to microseconds, so 100 becomes 100000000. With nullopt createdAt
// keeps its default, which is how a case gets an undated row.
AppNotification row(const char* id, const char* userId, std::optional<qint64> createdSeconds) {
  AppNotification item;
  item.id = QString::fromLatin1(id);
  item.recipientUserId = QString::fromLatin1(userId);
  if (createdSeconds) item.createdAt = MicroDateTime::fromMicrosecondsSinceEpoch(*createdSeconds * 1000000);
  return item;
}

// Reduces a list to its row keys in order, so that one comparison checks which rows are there,
// their order and any repeats.
QStringList keys(const QList<AppNotification>& items) {
  QStringList out;
  for (const AppNotification& item : items) out.append(item.recipientRowKey());
  return out;
}

TEST(MergeAdminInboxPagesTest, KeysOnceNewestFirstUndatedLastTotalsSummed) {
  struct Case {
    const char* what;
    // Each answer is written as items, total, page, total pages: {{...}, 45, 2, 3} is page 2 of 3
    // with 45 rows in all.
    QList<PaginatedNotifications> pages;
    qint64 page;
    // The key joins the notification id and the trimmed recipient id, so the recipient " A " gives
    // "n2|A".
    QStringList keys;
    // Totals are added as the service gave them, with nothing taken off for a row found twice: 2 +
    // 1 stays 3 although two keys remain.
    qint64 total;
    // The largest page count among the users, but at least 1: 3 and 1 give 3, 0 and 0 give 1.
    qint64 totalPages;
  } cases[] = {
      {"one notification for two users: two rows",
       {{{row("n1", "A", 100)}, 1, 1, 1}, {{row("n1", "B", 200)}, 1, 1, 1}},
       1,
       {"n1|B", "n1|A"},
       2,
       1},
      {"a row in both answers: once, the first wins",
       {{{row("n1", "A", 100), row("n2", " A ", 300)}, 2, 1, 1}, {{row("n1", "A", 100)}, 1, 1, 1}},
       1,
       {"n2|A", "n1|A"},
       3,
       1},
      {"an undated row goes last",
       {{{row("n3", "A", std::nullopt), row("n4", "A", 50)}, 2, 1, 1}, {{row("n5", "B", 10)}, 1, 1, 1}},
       1,
       {"n4|A", "n5|B", "n3|A"},
       3,
       1},
      {"users with 3 and 1 pages: 3 pages, the sum of totals, the page asked",
       {{{row("n6", "A", 10)}, 45, 2, 3}, {{}, 7, 2, 1}},
       2,
       {"n6|A"},
       52,
       3},
      {"no pages at all still count one", {{{}, 0, 1, 0}, {{}, 0, 1, 0}}, 1, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PaginatedNotifications merged = mergeAdminInboxPages(c.pages, c.page);
    EXPECT_EQ(keys(merged.items), c.keys);
    EXPECT_EQ(merged.total, c.total);
    EXPECT_EQ(merged.totalPages, c.totalPages);
    EXPECT_EQ(merged.page, c.page);
  }
}

// Gives each test a caller with root, two more accounts and one controller. The controller is a
// member, so it is constructed before SetUp runs and before the two accounts exist.
class AdminInboxListControllerTest : public test::CatalogueControllerTest {
 protected:
  void SetUp() override {
    // The base goes first, because the lines below use the backend and the userId it provides.
    CatalogueControllerTest::SetUp();
    setAcl(kRootAcl);
    anna = QString::fromStdString(userId);
    a = backend.state().addAccount({.email = "a@example.com", .name = "Alla"});
    b = backend.state().addAccount({.email = "b@example.com", .name = ""});
  }
  // Changes the rights the service holds for the caller without a new sign-in, so a test can
  // withdraw root while the controller already has rows and ticks.
  void setAcl(int64_t acl) {
    backend.state().locked([&](test::FakeModel& model) { model.accounts[userId].acl = acl; });
  }
  test::FakeNotifications& fake() { return backend.state().area<test::FakeNotifications>(); }
  static BroadcastPickedUser picked(const std::string& id, const char* email) {
    return {.id = QString::fromStdString(id), .email = QString::fromLatin1(email), .name = QString()};
  }
  // Error texts in the order they were shown. They pile up over a test, so a test that counts them
  // clears shown just before the step it checks.
  QStringList errors() const {
    QStringList out;
    for (const test::ShownMessage& message : shown)
      if (message.status == u"error") out.append(message.text);
    return out;
  }

  QString anna;
  std::string a;
  std::string b;
  AdminInboxListController controller;
};

TEST_F(AdminInboxListControllerTest, TwoPickedUsersAreAskedAtOnceAndTheirRowsMerge) {
  const std::string broadcast = fake().addBroadcast({a, b}, "For both");
  fake().notify(a, {.entityId = "i1", .title = "Only A"});
  // The gate has to be in place before the launch. It holds both requests unanswered at the same
  // time; a controller that asked for one user after the other would get no further than one held
  // request.
  test::FakeGate gate = backend.gate(rpc::kNotificationsAdminListNotifications);
  // Four picks, two users: ids are trimmed before they are compared, so the third equals the first
  // and the fourth is empty.
  const QList<BroadcastPickedUser> users{picked(a, "a@example.com"), picked(b, "b@example.com"),
                                         picked(" " + a + " ", "dup@example.com"), picked("  ", "blank")};
  // Launched, not run to its end, because the task cannot finish while the gate holds its
  // requests.
  controller.launch(controller.setFilterUsers(users));
  ASSERT_TRUE(gate.waitForHeld(2));
  EXPECT_EQ(controller.filterUsers.size(), 2);  // the repeated and the blank id are dropped
  EXPECT_TRUE(controller.isLoading);
  gate.release();
  ASSERT_TRUE(test::waitUntil([&] { return !controller.isLoading; }));
  const std::vector<test::FakeCall> calls = backend.calls(rpc::kNotificationsAdminListNotifications);
  ASSERT_EQ(calls.size(), 2);
  std::set<std::string> asked;  // the two requests may reach the service in either order
  for (const test::FakeCall& call : calls) {
    const auto& request = call.requestAs<zenmor::AdminListNotificationsRequest>();
    asked.insert(request.user_id());
    EXPECT_EQ(request.limit(), 20);
    EXPECT_EQ(request.page(), 1);
    // Both were running before either was answered.
    for (const test::FakeCall& other : calls) EXPECT_LT(call.startedAt, *other.endedAt);
  }
  EXPECT_EQ(asked, (std::set<std::string>{a, b}));
  // The broadcast gives one copy to each user and "Only A" adds one for a: 2 + 1 rows, and the
  // same sum for the total.
  EXPECT_EQ(controller.items.size(), 3);
  EXPECT_EQ(controller.total, 3);
  EXPECT_EQ(controller.filterLabel(), QStringLiteral("Selected: 2"));
}

TEST_F(AdminInboxListControllerTest, PurgeSendsOnlyTickedRowsWithARecipientAndShowsEveryErrorText) {
  fake().addBroadcast({a, b}, "n1");
  runTask(controller.loadFirst());
  ASSERT_EQ(controller.items.size(), 2);
  // A third row the service gave without a recipient.
  AppNotification orphan = row("n2", "", 10);
  controller.items.append(orphan);
  for (const AppNotification& item : controller.items) controller.setSelected(item.recipientRowKey(), true);
  // Three rows are ticked by key, but only those with a recipient yield a pair to send, so two
  // pairs are left.
  ASSERT_EQ(controller.selectedCount(), 3);
  ASSERT_EQ(controller.selectedPairs().size(), 2);
  // The texts come back in the reply while the fake still removes the copies, as the empty list at
  // the end shows. Error texts therefore do not stop the clearing of the ticks or the reload.
  fake().scriptPurgeErrors({"first problem", "second problem"});
  const int version = controller.selectionVersion;
  shown.clear();
  runTask(controller.purgeSelected());
  ASSERT_EQ(backend.callCount(rpc::kNotificationsAdminPurgeRecipientsBatch), 1);
  const auto& request = backend.lastCall(rpc::kNotificationsAdminPurgeRecipientsBatch)
                            ->requestAs<zenmor::AdminPurgeRecipientsBatchRequest>();
  ASSERT_EQ(request.items_size(), 2);
  // Compared as a set, since the order of the pairs in the request is not part of what is checked.
  std::set<std::string> users{request.items(0).user_id(), request.items(1).user_id()};
  EXPECT_EQ(users, (std::set<std::string>{a, b}));
  // Both texts arrive as one message joined by a line break, not as two messages.
  EXPECT_EQ(errors(), QStringList{QStringLiteral("first problem\nsecond problem")});
  EXPECT_EQ(shown.size(), 1);  // no success event besides
  EXPECT_TRUE(controller.selectedKeys.isEmpty());
  EXPECT_GT(controller.selectionVersion, version);
  EXPECT_TRUE(controller.items.isEmpty());  // reloaded: both copies gone
  EXPECT_FALSE(controller.isPurging);
}

// A recipient of two spaces counts as none, so the row can be ticked but gives no pair. Calling
// purgeSelected in spite of canPurgeSelected being false sends no request either.
TEST_F(AdminInboxListControllerTest, OnlyRowsWithoutARecipientLeaveNothingToPurge) {
  controller.items = {row("n1", "  ", 10)};
  controller.setSelected(controller.items.first().recipientRowKey(), true);
  EXPECT_EQ(controller.selectedCount(), 1);
  EXPECT_FALSE(controller.canPurgeSelected());
  runTask(controller.purgeSelected());
  EXPECT_EQ(backend.callCount(rpc::kNotificationsAdminPurgeRecipientsBatch), 0);
}

TEST_F(AdminInboxListControllerTest, AnOvertakenLoadAnsweringLateLeavesTheNewerList) {
  fake().notify(a, {.entityId = "i1", .title = "Unread"});
  fake().notify(a, {.entityId = "i2", .title = "Read", .read = true});
  test::FakeGate gate = backend.gate(rpc::kNotificationsAdminListNotifications);
  controller.launch(controller.loadFirst());
  ASSERT_TRUE(gate.waitForHeld(1));
  // Set directly, because toggleShowUnreadOnly would start a load of its own and add a request to
  // the gate.
  controller.showUnreadOnly = true;
  controller.launch(controller.loadFirst());
  ASSERT_TRUE(gate.waitForHeld(2));
  // Answers the second request first. It asks for unread rows and brings one, while the older
  // request, still held, asks for both.
  gate.releaseNewest();
  ASSERT_TRUE(test::waitUntil([&] { return !controller.isLoading; }));
  EXPECT_EQ(controller.items.size(), 1);
  gate.release();
  // The list is expected to stay as it is, so there is no change to wait for. The older answer
  // gets 300 ms to arrive; if it were applied, the list would grow to two rows.
  test::processEventsFor(300ms);
  ASSERT_EQ(controller.items.size(), 1);
  EXPECT_EQ(controller.items.first().title, QStringLiteral("Unread"));
}

TEST_F(AdminInboxListControllerTest, TheUnreadOnlyTickIsStoredAndAsked) {
  fake().notify(a, {.entityId = "i1", .title = "Unread"});
  runTask(controller.loadFirst());
  controller.setSelected(controller.items.first().recipientRowKey(), true);
  // The ticks are gone as soon as this returns, before the reload it starts is over. That reload
  // is the second call counted below.
  controller.toggleShowUnreadOnly();
  EXPECT_TRUE(controller.selectedKeys.isEmpty());
  ASSERT_TRUE(test::waitUntil([&] {
    return backend.callCount(rpc::kNotificationsAdminListNotifications) == 2 && !controller.isLoading;
  }));
  EXPECT_TRUE(backend.lastCall(rpc::kNotificationsAdminListNotifications)
                  ->requestAs<zenmor::AdminListNotificationsRequest>()
                  .only_unread());
  // Polled, so the check does not depend on the preference being written by the time the list has
  // loaded.
  EXPECT_TRUE(test::waitUntil(
      [] { return LocalStorage::getListFilterBool(QStringLiteral("admin_inbox_unread_only")); }));
}

TEST_F(AdminInboxListControllerTest, WithoutRootTheServiceRefusesAndNothingChanges) {
  fake().addBroadcast({a}, "n1");
  runTask(controller.loadFirst());
  ASSERT_EQ(controller.items.size(), 1);
  controller.setSelected(controller.items.first().recipientRowKey(), true);
  setAcl(int64_t{1} << 2);  // an administrator, no longer root
  shown.clear();
  runTask(controller.purgeSelected());
  EXPECT_EQ(errors().size(), 1);
  // The refused purge keeps the tick, and the service still has the copy, so the user can try
  // again without ticking anew.
  EXPECT_EQ(controller.selectedCount(), 1);
  EXPECT_EQ(fake().inbox(a).size(), 1);
  // The refused load adds the second error. It leaves the row already listed in place and still
  // lowers the loading flag.
  runTask(controller.loadFirst());
  EXPECT_EQ(errors().size(), 2);
  EXPECT_EQ(controller.items.size(), 1);
  EXPECT_FALSE(controller.isLoading);
}

}  // namespace
