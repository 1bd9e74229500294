// The broadcast user picker against the fake service, signed in as a root administrator: the "everybody"
// answer, blocked accounts, the debounced search and the order of late answers, cancelling, and the two
// purge pickers built on it.
#include "helpers/widgets/inbox/broadcast_user_picker_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "api/pb/notifications.pb.h"
#include "api/pb/root.pb.h"
#include "controller/apps/admin/broadcast_dialog_services_setup.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/inbox/broadcast_form_fields.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/picker_list.h"
#include "support/model_tester.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/shown_messages.h"
#include "support/sign_in_pages_test.h"
#include "support/ui_test_support.h"

using namespace std::chrono_literals;

namespace {

// Drives the user picker dialog through clicks and typing while a fake backend answers its list
// requests, and checks the answer its coroutine returns. A test starts the dialog, waits for the
// first page, ticks users, presses a button and then runs the task to its end. The answer has
// three forms: no value after a cancel, a list of picked users, or an empty list, which means
// everybody when the caller allows it. The list model is watched during the tests and its rule
// violations are read at teardown.
constexpr int64_t kRootAcl = int64_t{1} << 1;
constexpr int64_t kAdminAcl = int64_t{1} << 2;

using Picked = std::optional<QList<BroadcastPickedUser>>;

// Signs in a root administrator before each test. That account is created first and is listed
// first, so a picker over all accounts has it in row 0 and the added users from row 1 on.
class BroadcastUserPickerTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    // Comes before any picker or option list is used, because those ask the installed services for
    // their data and for the root check.
    installBroadcastDialogServices();
    rootId = backend.state().addAccount(
        {.email = "root@example.com", .password = "Secret-1", .name = "Root", .acl = kRootAcl});
    signIn("root@example.com");
  }
  // Order matters: the model reports are read first, then leftover dialogs are rejected, and the
  // event loop runs for 50 ms so that whatever waited on them can finish while the backend still
  // exists. The base class is torn down last.
  void TearDown() override {
    EXPECT_EQ(models.reports(), QStringList());
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    test::processEventsFor(50ms);
    test::SignInPagesTest::TearDown();
  }

  // Relies on every account in these tests having the same password, so the email is enough to
  // choose one.
  void signIn(const char* email) {
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QString::fromUtf8(email)},
                                           {QStringLiteral("password"), QStringLiteral("Secret-1")}}));
  }

  // Accounts "user01@example.com" … with names "User 01" …
  std::vector<std::string> addUsers(int count, bool blockedEveryThird = false) {
    std::vector<std::string> ids;
    for (int i = 1; i <= count; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      ids.push_back(backend.state().addAccount({.email = "user" + n + "@example.com",
                                                .password = "Secret-1",
                                                .name = "User " + n,
                                                .blocked = blockedEveryThird && i % 3 == 0}));
    }
    return ids;
  }

  // Opens the picker and waits until its first load has been answered.
  BroadcastUserPickerDialog* open(QList<BroadcastPickedUser> picked = {}, bool allMeansAll = false,
                                  BroadcastUserPageLoader loader = {}) {
    // The task is kept in the fixture because it must outlive this call: it is still waiting for
    // the user when the tests begin to click. finish() collects its answer, so a test closes the
    // dialog first.
    result.emplace(showBroadcastUserPickerDialog(&window, std::move(picked), allMeansAll, std::move(loader)));
    return shownPicker();
  }
  BroadcastUserPickerDialog* shownPicker() {
    BroadcastUserPickerDialog* picker = nullptr;
    // Waits for the dialog and for the end of its first load; a picker that is merely visible
    // could still have an empty list. The result stays null if no picker appears, which the
    // callers assert on.
    test::waitUntil([&] {
      AppModalDialog* d = test::shownDialog(&window);
      picker = d ? d->findChild<BroadcastUserPickerDialog*>() : nullptr;
      return picker && !picker->isLoading();
    });
    // The list's model goes through Qt's model tester from its first page on: searches, ticks, pages.
    if (picker) models.watch(picker->list()->model());
    return picker;
  }
  // Moves the task out, so it works once for each open().
  Picked finish() { return test::runTask(std::move(*result)); }
  static void ok(BroadcastUserPickerDialog* picker) {
    test::click(picker->findChild<QWidget*>(QStringLiteral("broadcastUserOk")));
  }
  static QStringList emails(const QList<BroadcastPickedUser>& users) {
    QStringList out;
    for (const BroadcastPickedUser& user : users) out.append(user.email);
    return out;
  }
  static QLineEdit* searchEdit(BroadcastUserPickerDialog* picker) { return picker->searchField()->edit(); }

  std::string rootId;
  // Optional, since a task exists only after open(), and a test that opens several pickers in turn
  // replaces it.
  std::optional<QCoro::Task<Picked>> result;
  // Collects what the model tester finds in every list passed to watch(); TearDown() expects no
  // reports.
  ModelRulesWatch models;
};

// Seven accounts exist with the root, two of them blocked, so five are listed. Ticking those five
// answers "everybody" although the total says 7; comparing the ticks with the total would
// therefore be the wrong rule. A search turns the same gesture into an explicit list of four: 01,
// 02, 04 and 05.
TEST_F(BroadcastUserPickerTest, EverybodyTickedOnOnePageMeansAllButNotWithASearchOrAHiddenPage) {
  addUsers(6, true);  // user03 and user06 are blocked
  struct Case {
    const char* what;
    const char* search;
    bool allMeansAll;
    qsizetype expected;  // users answered
  } cases[] = {
      {"all ticked, no search: everybody", "", true, 0},
      {"all ticked while searching: those users", "user0", true, 4},
      {"without the option: the ticked users", "", false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BroadcastUserPickerDialog* picker = open({}, c.allMeansAll);
    ASSERT_NE(picker, nullptr);
    // Blocked accounts are absent from the list but counted in the total.
    EXPECT_EQ(emails(picker->visibleUsers()),
              (QStringList{"root@example.com", "user01@example.com", "user02@example.com",
                           "user04@example.com", "user05@example.com"}));
    EXPECT_EQ(picker->total(), 7);
    if (*c.search) {
      searchEdit(picker)->setText(QString::fromUtf8(c.search));
      // Both conditions are needed. A search starts after a delay, so right after setText() the
      // picker may not be loading yet while it still shows the old five rows.
      ASSERT_TRUE(
          test::waitUntil([&] { return picker->visibleUsers().size() == 4 && !picker->isLoading(); }));
    }
    test::click(picker->tickAll()->checkBox());
    EXPECT_TRUE(picker->allVisibleSelected());
    ok(picker);
    const Picked answer = finish();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->size(), c.expected);
  }
}

TEST_F(BroadcastUserPickerTest, WithTwoPagesTheFiftyTickedAreTheAnswerAndStartingUsersStayInFront) {
  addUsers(59);  // 60 accounts with the root: two pages of 50
  const BroadcastPickedUser elsewhere{.id = "x-1", .email = "far@example.com", .name = ""};
  // Same id as the entry above but with a name, to show how duplicates in the starting list are
  // merged.
  const BroadcastPickedUser renamed{.id = "x-1", .email = "far@example.com", .name = "Far"};
  BroadcastUserPickerDialog* picker = open({elsewhere, renamed}, true);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->visibleUsers().size(), 50);
  EXPECT_EQ(picker->total(), 60);
  EXPECT_EQ(picker->totalPages(), 2);
  EXPECT_EQ(picker->selectedText(), QStringLiteral("Selected: 1"));
  // Ticks the 50 rows of the loaded page. With the starting user, who is not among them, that
  // makes 51; the ten accounts on the second page stay unticked.
  test::click(picker->tickAll()->checkBox());
  EXPECT_EQ(picker->selectedText(), QStringLiteral("Selected: 51"));
  // 51 of 60 ticked: not everybody.
  ok(picker);
  const Picked answer = finish();
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->size(), 51);
  EXPECT_EQ(answer->first(), renamed);  // one entry per id: the first place, the last value
  // The loaded page follows the starting user in list order, and its first row is the root
  // account.
  EXPECT_EQ(answer->at(1).email, QStringLiteral("root@example.com"));
}

TEST_F(BroadcastUserPickerTest, RowClicksTickInOrderAndCancelGivesNothing) {
  addUsers(3);
  BroadcastUserPickerDialog* picker = open();
  ASSERT_NE(picker, nullptr);
  QListView* list = picker->list();
  const auto clickRow = [&](int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
  };
  // Row 0 is the root, so rows 3, 1 and 2 are user03, user01 and user02. The second click on row 1
  // removes user01 and leaves the others in the order they were ticked: user03, user02.
  clickRow(3);
  clickRow(1);
  clickRow(2);
  clickRow(1);  // unticked again
  EXPECT_EQ(emails(picker->picked()), (QStringList{"user03@example.com", "user02@example.com"}));
  EXPECT_FALSE(picker->allVisibleSelected());
  test::click(picker->findChild<QWidget*>(QStringLiteral("broadcastUserCancel")));
  // Two users are still ticked when the dialog is cancelled, and none of them may leak into the
  // answer.
  EXPECT_FALSE(finish().has_value());
}

TEST_F(BroadcastUserPickerTest, TypingLoadsOnce320MsAfterTheLastKeyAndClearingLoadsAtOnce) {
  addUsers(4);
  BroadcastUserPickerDialog* picker = open();
  ASSERT_NE(picker, nullptr);
  // Forgets the load made on opening, so the counts below start from zero.
  backend.clearCalls();
  QLineEdit* edit = searchEdit(picker);
  edit->setFocus();
  auto lastKey = std::chrono::steady_clock::now();
  // Six keys with 60 ms pauses put about 300 ms between the first and the last. If the delay ran
  // from the first key, the request would start some 20 ms after the last one and fail the 300 ms
  // check below; it passes only if each key restarts the delay.
  for (const char* key : {"u", "s", "e", "r", "0", "2"}) {
    test::processEventsFor(60ms);
    QTest::keyClicks(edit, QString::fromUtf8(key));
    lastKey = std::chrono::steady_clock::now();
  }
  ASSERT_TRUE(backend.waitForCalls(rpc::kRootListUsers, 1));
  // Longer than the 320 ms delay, so a second request set off by an earlier key would show up in
  // the count.
  test::processEventsFor(400ms);
  ASSERT_EQ(backend.callCount(rpc::kRootListUsers), 1);
  const test::FakeCall call = *backend.lastCall(rpc::kRootListUsers);
  const auto& request = call.requestAs<zenmor::ListUsersRequest>();
  EXPECT_EQ(request.limit(), 50);
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.search(), "user02");
  // Compared with 300 rather than 320 to leave room for timer inaccuracy.
  EXPECT_GE(call.startedAt - lastKey, 300ms);
  ASSERT_TRUE(test::waitUntil([&] { return picker->visibleUsers().size() == 1; }));

  const auto cleared = std::chrono::steady_clock::now();
  picker->searchField()->clearButton()->click();
  ASSERT_TRUE(backend.waitForCalls(rpc::kRootListUsers, 2));
  // Less than the typing delay, so a clear that went through the same delay would fail here.
  EXPECT_LT(backend.lastCall(rpc::kRootListUsers)->startedAt - cleared, 300ms);
  EXPECT_EQ(backend.lastCall(rpc::kRootListUsers)->requestAs<zenmor::ListUsersRequest>().search(), "");
}

TEST_F(BroadcastUserPickerTest, AnOlderSearchAnsweringLateLeavesTheNewerList) {
  addUsers(4);
  BroadcastUserPickerDialog* picker = open();
  ASSERT_NE(picker, nullptr);
  test::FakeGate gate = backend.gate(rpc::kRootListUsers);
  searchEdit(picker)->setText(QStringLiteral("user0"));
  // The first request must have reached the backend before the text changes again. Otherwise the
  // second edit would restart the delay and a single request would be sent, leaving no older
  // answer to arrive late.
  ASSERT_TRUE(gate.waitForHeld(1));
  searchEdit(picker)->setText(QStringLiteral("user04"));
  ASSERT_TRUE(gate.waitForHeld(2));
  EXPECT_TRUE(picker->isLoading());
  // Answers "user04" while "user0" is still held, which reverses the order in which the requests
  // were made.
  gate.releaseNewest();
  ASSERT_TRUE(test::waitUntil([&] { return picker->visibleUsers().size() == 1; }));
  EXPECT_TRUE(picker->isLoading());  // the older one still runs
  gate.release();
  ASSERT_TRUE(test::waitUntil([&] { return !picker->isLoading(); }));
  // The late answer carries four users. The pause lets a wrong replacement of the list show itself
  // before the final check.
  test::processEventsFor(50ms);
  EXPECT_EQ(emails(picker->visibleUsers()), QStringList{"user04@example.com"});
}

TEST_F(BroadcastUserPickerTest, AFailedLoadKeepsTheListAndShowsTheError) {
  addUsers(2);
  BroadcastUserPickerDialog* picker = open();
  ASSERT_NE(picker, nullptr);
  test::ShownMessages shown;
  backend.queueReply(rpc::kRootListUsers, test::FakeReply::status(grpc::StatusCode::INTERNAL, "boom"));
  searchEdit(picker)->setText(QStringLiteral("user"));
  // The second call is the search, the first was the load on opening. Waiting for the count as
  // well keeps the test from passing the wait during the typing delay, when nothing is loading.
  ASSERT_TRUE(
      test::waitUntil([&] { return backend.callCount(rpc::kRootListUsers) == 2 && !picker->isLoading(); }));
  // The root and both users. A successful search for "user" would have dropped the root, so three
  // rows mean the old list was kept.
  EXPECT_EQ(picker->visibleUsers().size(), 3);
  EXPECT_EQ(shown.texts().size(), 1);
}

// Closing and confirming with nothing ticked both give no value, but only the second shows a
// message. The message list is shared by the three blocks, so the cancel block has to leave it
// empty for the next comparison to hold.
TEST_F(BroadcastUserPickerTest, InboxPurgePickerGivesIdsNothingOrTheRequiredMessage) {
  const std::vector<std::string> ids = addUsers(2);
  test::ShownMessages shown;
  {
    SCOPED_TRACE("closed");
    auto asking = pickInboxPurgeUserIds(&window);
    BroadcastUserPickerDialog* picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    test::click(picker->findChild<QWidget*>(QStringLiteral("broadcastUserCancel")));
    EXPECT_FALSE(test::runTask(std::move(asking)).has_value());
    EXPECT_TRUE(shown.texts().isEmpty());
  }
  {
    SCOPED_TRACE("confirmed empty");
    auto asking = pickInboxPurgeUserIds(&window);
    BroadcastUserPickerDialog* picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    ok(picker);
    EXPECT_FALSE(test::runTask(std::move(asking)).has_value());
    EXPECT_EQ(shown.texts(), QStringList{QStringLiteral("Pick at least one user")});
  }
  {
    SCOPED_TRACE("two picked");
    auto asking = pickInboxPurgeUserIds(&window);
    BroadcastUserPickerDialog* picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    // Row 2 is user02 and row 1 is user01. They are ticked in that order, and the ids come back
    // the same way: ids[1], then ids[0].
    picker->toggle(picker->visibleUsers().at(2), true);
    picker->toggle(picker->visibleUsers().at(1), true);
    ok(picker);
    const std::optional<QStringList> answer = test::runTask(std::move(asking));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (QStringList{QString::fromStdString(ids[1]), QString::fromStdString(ids[0])}));
  }
}

TEST_F(BroadcastUserPickerTest, BroadcastPurgePickerListsTheRecipientsThroughTheService) {
  const std::vector<std::string> ids = addUsers(3);
  auto& notifications = backend.state().area<test::FakeNotifications>();
  const std::string broadcast = notifications.addBroadcast({ids[0], ids[2]}, "Hello");
  const std::string nobody = notifications.addBroadcast({}, "Empty");
  {
    auto asking = pickBroadcastPurgeUserIds(&window, QString::fromStdString(broadcast));
    BroadcastUserPickerDialog* picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    const auto& request = backend.lastCall(rpc::kNotificationsListBroadcastRecipients)
                              ->requestAs<zenmor::ListBroadcastRecipientsRequest>();
    EXPECT_EQ(request.id(), broadcast);
    EXPECT_EQ(request.limit(), 50);
    EXPECT_EQ(request.page(), 1);
    EXPECT_EQ(emails(picker->visibleUsers()), (QStringList{"user01@example.com", "user03@example.com"}));
    // Every recipient is ticked on a single page without a search, yet the answer must name both
    // ids. An empty list meaning "everybody" would lose the recipients here.
    test::click(picker->tickAll()->checkBox());
    ok(picker);
    EXPECT_EQ(test::runTask(std::move(asking)),
              (QStringList{QString::fromStdString(ids[0]), QString::fromStdString(ids[2])}));
  }
  {
    auto asking = pickBroadcastPurgeUserIds(&window, QString::fromStdString(nobody));
    BroadcastUserPickerDialog* picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    // The empty list has two texts: one for a broadcast without recipients, and another, checked
    // below, for a search that finds nothing.
    EXPECT_EQ(picker->emptyText(), QStringLiteral("No recipients"));
    EXPECT_FALSE(picker->tickAll()->isEnabled());
    searchEdit(picker)->setText(QStringLiteral("zzz"));
    ASSERT_TRUE(test::waitUntil([&] {
      // Calls are counted over the whole test: one for the first picker, one for opening this one,
      // one for the search.
      return backend.callCount(rpc::kNotificationsListBroadcastRecipients) == 3 && !picker->isLoading();
    }));
    EXPECT_EQ(picker->emptyText(), QStringLiteral("No data"));
    test::click(picker->findChild<QWidget*>(QStringLiteral("broadcastUserCancel")));
    EXPECT_FALSE(test::runTask(std::move(asking)).has_value());
  }
}

TEST_F(BroadcastUserPickerTest, RootsAreOfferedOnlyToARootUser) {
  EXPECT_TRUE(broadcastTargetOptions(false).contains(QStringLiteral("roots")));
  backend.state().addAccount({.email = "admin@example.com", .password = "Secret-1", .acl = kAdminAcl});
  test::runTask(AuthService::instance().logout());
  signIn("admin@example.com");
  // Nothing is installed again after the change of account, so the root check has to look at the
  // current session each time the options are built.
  EXPECT_FALSE(broadcastTargetOptions(false).contains(QStringLiteral("roots")));
}

}  // namespace
