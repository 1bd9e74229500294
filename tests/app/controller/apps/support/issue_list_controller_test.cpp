// The support issue list controller against the fake service: what the status filter asks of the service
// and stores, the single-flight silent reloads, answers of superseded loads, attention, the rights of the
// bulk actions and what their answers do.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <limits>

#include <memory>

#include "api/pb/issues.pb.h"
#include "controller/apps/support/issue_attention.h"
#include "controller/apps/support/issue_list_controller.h"
#include "fake_backend/fake_issues.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/storage/local_storage.h"
#include "support/issue_lists_test.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"

using namespace std::chrono_literals;

namespace {

// ----- The pure attention rules

TEST(IssueAttention, EachSideIsCalledByItsOwnKindsOfUnreadActiveItems) {
  // By default the item is unread, active and about issue X, so a row of the table departs from
  // that only in what it spells out.
  const auto item = [](const char* type, bool read = false, bool active = true,
                       const char* entity = "user_issue") {
    AppNotification n;
    n.id = QStringLiteral("n");
    n.type = QString::fromLatin1(type);
    n.entityType = QString::fromLatin1(entity);
    n.entityId = QStringLiteral("X");
    n.isActive = active;
    if (read) n.readAt = MicroDateTime::fromQDateTime(QDateTime::currentDateTimeUtc());
    return n;
  };
  // The side decides which types count: a comment of support calls the owner, while new, replied
  // and reopened issues call the administrators. Being read, inactive or about another entity
  // cancels a type that would count.
  const struct Case {
    const char* name;
    bool admin;
    AppNotification notification;
    bool marked;
  } cases[] = {
      {"mine: a comment of support", false, item("user_issue_comment"), true},
      {"mine: a reply is the support's to answer", false, item("user_issue_reply"), false},
      {"mine: read", false, item("user_issue_comment", true), false},
      {"mine: inactive", false, item("user_issue_comment", false, false), false},
      {"mine: about a broadcast", false, item("user_issue_comment", false, true, "notification_broadcast"),
       false},
      {"admins: a new issue", true, item("user_issue"), true},
      {"admins: a reply", true, item("user_issue_reply"), true},
      {"admins: a reopened issue", true, item("user_issue_reopened"), true},
      {"admins: a comment of support", true, item("user_issue_comment"), false},
      {"admins: read", true, item("user_issue_reply", true), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(attentionIssueIds(c.admin, {c.notification}).contains(QStringLiteral("X")), c.marked);
  }

  const QSet<QString> ids{QStringLiteral("X")};
  for (const char* status : {"open", "in_progress", "resolved", "withdrawn"}) {
    SCOPED_TRACE(status);
    UserIssue issue;
    issue.id = QStringLiteral("X");
    issue.status = QString::fromLatin1(status);
    // A mark needs both an id in the set and an active issue. The expectation is taken from
    // isActive() itself, so this checks that the two agree, not which statuses are active; the id
    // Y is outside the set and stays unmarked whatever its status.
    EXPECT_EQ(issueShowsAttention(issue, ids), issue.isActive());
    issue.id = QStringLiteral("Y");
    EXPECT_FALSE(issueShowsAttention(issue, ids));
  }
}

// ----- Against the fake

class IssueListControllerTest : public test::IssueListsTest {
 protected:
  void SetUp() override {
    test::IssueListsTest::SetUp();
    // Snackbar headlines are collected in messages and other methods are dropped. The sink is
    // process-wide and captures this fixture, so TearDown has to remove it before the fixture
    // goes.
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == QStringLiteral("snackbar")) messages.append(headline);
    });
  }
  // Order matters: the sink is removed first, then the controllers are destroyed, and deletions
  // posted with deleteLater are run while the base fixture is still set up. The base teardown
  // comes last.
  void TearDown() override {
    UiMessageLog::setSinkForTesting({});
    lists.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::SignInPagesTest::TearDown();
  }

  // Signed in, with the calls of the sign-in forgotten.
  void signInAs(const char* email) {
    test::IssueListsTest::signInAs(email);
    backend.clearCalls();
  }
  test::FakeIssues& issues() { return backend.state().area<test::FakeIssues>(); }

  // A controller of the view, initialised, after its first load.
  IssueListController* openList(bool admin) {
    // The fixture owns the controller, so the returned pointer stays valid until TearDown even
    // when more lists are opened; earlier lists stay alive beside it.
    lists.push_back(std::make_unique<IssueListController>(admin));
    IssueListController* list = lists.back().get();
    list->onInit();
    settled(list);
    return list;
  }
  // Idle means no reload, no further page and no bulk action in progress. The extra 20 ms of
  // events let follow-up work that was queued by the last answer run before the caller looks at
  // the rows.
  static void settled(IssueListController* list) {
    EXPECT_TRUE(
        test::waitUntil([list] { return !list->reloadInFlight && !list->loadingMore && !list->busy; }));
    test::processEventsFor(20ms);
  }
  static QStringList summaries(const QList<UserIssue>& items) {
    QStringList texts;
    for (const UserIssue& issue : items) texts.append(issue.summary);
    return texts;
  }
  // The statuses of the page requests of the mine view (the open-issue counts ask for one issue).
  std::vector<std::string> pageRequests() {
    std::vector<std::string> statuses;
    for (const test::FakeCall& call : backend.calls(rpc::kIssuesListMyIssues)) {
      const auto request = call.requestAs<zenmor::ListMyIssuesRequest>();
      if (request.limit() == 20) statuses.push_back(request.status());
    }
    return statuses;
  }
  std::string lastStatusAsked() {
    return backend.lastCall(rpc::kIssuesListIssues)->requestAs<zenmor::ListIssuesRequest>().status();
  }

  std::vector<std::unique_ptr<IssueListController>> lists;
  QStringList messages;
};

TEST_F(IssueListControllerTest, TheStatusFilterDecidesWhatIsAskedAndIsStoredSorted) {
  addIssue(anna, "Открытое");
  addIssue(anna, "Решённое", "resolved");
  signInAs("olga@example.com");
  IssueListController* list = openList(true);
  // Two statuses: the service is asked for all, the rows are filtered here.
  EXPECT_EQ(lastStatusAsked(), "");
  EXPECT_EQ(backend.lastCall(rpc::kIssuesListIssues)->requestAs<zenmor::ListIssuesRequest>().limit(), 20);
  EXPECT_EQ(summaries(list->filteredItems()), QStringList{QStringLiteral("Открытое")});
  EXPECT_EQ(list->total, 2);

  // Steps build on each other, starting from open and in_progress. Removing in_progress leaves one
  // status, which the service can filter itself, so "open" is sent. Removing open leaves none: no
  // call is made and the last status asked is still the previous "open". Adding resolved asks for
  // "resolved".
  const struct Step {
    const char* toggle;
    int calls;          // list calls the toggle makes
    std::string asked;  // the status of the last call
    QStringList shown;
  } steps[] = {
      {"in_progress", 1, "open", {QStringLiteral("Открытое")}},
      {"open", 0, "open", {}},  // nothing chosen: no call, no rows
      {"resolved", 1, "resolved", {QStringLiteral("Решённое")}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.toggle);
    const int before = backend.callCount(rpc::kIssuesListIssues);
    test::runTask(list->toggleStatus(QString::fromLatin1(step.toggle)));
    EXPECT_EQ(backend.callCount(rpc::kIssuesListIssues) - before, step.calls);
    EXPECT_EQ(lastStatusAsked(), step.asked);
    EXPECT_EQ(summaries(list->filteredItems()), step.shown);
  }
  // The set now grows in the order resolved, open, in_progress, yet it is stored alphabetically,
  // so the stored value does not depend on the order of clicks.
  test::runTask(list->toggleStatus(QStringLiteral("open")));
  test::runTask(list->toggleStatus(QStringLiteral("in_progress")));
  EXPECT_EQ(LocalStorage::getStringList(QStringLiteral("list_filter_issues_admin_statuses"))
                .value_or(QStringList()),
            (QStringList{QStringLiteral("in_progress"), QStringLiteral("open"), QStringLiteral("resolved")}));

  // A list opened again reads the filter back; the mine view keeps its own.
  EXPECT_EQ(openList(true)->statuses, (QSet<QString>{QStringLiteral("open"), QStringLiteral("in_progress"),
                                                     QStringLiteral("resolved")}));
  EXPECT_EQ(openList(false)->statuses,
            (QSet<QString>{QStringLiteral("open"), QStringLiteral("in_progress")}));
}

TEST_F(IssueListControllerTest, AStoredFilterKeepsOnlyTheFourStatuses) {
  signInAs("anna@example.com");
  // The unknown "closed" is dropped on reading. One valid status remains, so it is sent to the
  // service as it is.
  LocalStorage::setStringList(QStringLiteral("list_filter_issues_mine_statuses"),
                              {QStringLiteral("closed"), QStringLiteral("withdrawn")});
  EXPECT_EQ(openList(false)->statuses, QSet<QString>{QStringLiteral("withdrawn")});
  EXPECT_EQ(pageRequests(), (std::vector<std::string>{"withdrawn"}));

  // A stored empty list is not the same as none stored: it means that no status is chosen, so the
  // default pair isn't restored and no page is requested.
  LocalStorage::setStringList(QStringLiteral("list_filter_issues_mine_statuses"), {});
  backend.clearCalls();
  IssueListController* empty = openList(false);
  EXPECT_TRUE(empty->statuses.isEmpty());
  EXPECT_TRUE(pageRequests().empty());
  EXPECT_EQ(empty->total, 0);
}

TEST_F(IssueListControllerTest, ChangesDuringALoadCauseExactlyOneSilentReloadAfterIt) {
  addIssue(anna, "Первое");
  signInAs("olga@example.com");
  // The gate must be in place before onInit so that the first load is caught. openList is no use
  // here, as it waits for the load to end.
  test::FakeGate gate = backend.gate(rpc::kIssuesListIssues);
  lists.push_back(std::make_unique<IssueListController>(true));
  IssueListController* list = lists.back().get();
  list->onInit();
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_TRUE(list->loading);

  for (int i = 0; i < 5; ++i) IssuesListSync::instance().notifyChanged();
  test::processEventsFor(30ms);
  EXPECT_EQ(backend.callCount(rpc::kIssuesListIssues), 1);

  // Lets a single answer through and keeps the gate closed, so the reload that follows is caught
  // in flight and its loading flag can be checked.
  gate.releaseOne();
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_EQ(backend.callCount(rpc::kIssuesListIssues), 2);
  EXPECT_FALSE(list->loading);  // silent
  gate.release();
  settled(list);
  // Time for a further reload to show itself. Five changes must add one call, 1 + 1 = 2, not five.
  test::processEventsFor(100ms);
  EXPECT_EQ(backend.callCount(rpc::kIssuesListIssues), 2);
  EXPECT_EQ(summaries(list->items), QStringList{QStringLiteral("Первое")});
}

TEST_F(IssueListControllerTest, AnOlderFirstPageAnsweringAfterANewerLoadChangesNoRow) {
  addIssue(anna, "Первое");
  signInAs("olga@example.com");
  IssueListController* list = openList(true);
  test::FakeGate gate = backend.gate(rpc::kIssuesListIssues);
  list->launch(list->loadFirst(false));
  ASSERT_TRUE(gate.waitForHeld(1));
  list->launch(list->loadFirst(false));
  ASSERT_TRUE(gate.waitForHeld(2));

  gate.releaseNewest();
  ASSERT_TRUE(test::waitUntil([list] { return !list->loading; }));
  // Added while the older call is still held, so that its answer differs from the newer one: two
  // issues against one. Were the late answer applied, there would be two rows and a total of 2.
  addIssue(anna, "Позднее");
  gate.release();  // the older call now answers with both issues
  test::processEventsFor(100ms);
  EXPECT_EQ(summaries(list->items), QStringList{QStringLiteral("Первое")});
  EXPECT_EQ(list->total, 1);
}

TEST_F(IssueListControllerTest, AttentionFollowsTheViewersUnreadItems) {
  const std::string commented = addIssue(anna, "С ответом");
  const std::string replied = addIssue(anna, "С репликой");
  const std::string resolved = addIssue(anna, "Решено", "resolved");
  auto& inbox = backend.state().area<test::FakeNotifications>();
  // Anna owns the three issues, so of her items only comments count; olga's are read from the
  // administrators' side, where only the reply does.
  inbox.notify(anna, {.type = "user_issue_comment", .entityId = commented});
  inbox.notify(anna, {.type = "user_issue_reply", .entityId = replied});
  inbox.notify(anna, {.type = "user_issue_comment", .entityId = resolved});
  inbox.notify(olga, {.type = "user_issue_reply", .entityId = replied});
  inbox.notify(olga, {.type = "user_issue_comment", .entityId = commented});

  signInAs("anna@example.com");
  IssueListController* mine = openList(false);
  // The resolved issue has to be among the rows; otherwise its missing mark could come from its
  // absence and would prove nothing about inactive issues.
  test::runTask(mine->toggleStatus(QStringLiteral("resolved")));
  EXPECT_TRUE(mine->hasAttention(QString::fromStdString(commented)));
  EXPECT_FALSE(mine->hasAttention(QString::fromStdString(replied)));
  EXPECT_FALSE(mine->hasAttention(QString::fromStdString(resolved)));
  EXPECT_EQ(mine->activeCount.value(), 2);

  signInAs("olga@example.com");
  IssueListController* admin = openList(true);
  EXPECT_FALSE(admin->hasAttention(QString::fromStdString(commented)));
  EXPECT_TRUE(admin->hasAttention(QString::fromStdString(replied)));
}

TEST_F(IssueListControllerTest, TotalsBeyondAnyCountAddUpToTheLargestCountShown) {
  addIssue(anna, "Открыто");
  // A broken service claims more issues than any number holds: the two counts must not overflow.
  backend.setResponseMutator(
      rpc::kIssuesListMyIssues, [](google::protobuf::Message& answer, const test::FakeCall&) {
        // Each count comes back as 2^62. The plain sum of two, 2^63, is one more than a signed
        // 64-bit number can hold, so the controller has to cap them before or while adding; the
        // shown count stops at the largest int.
        dynamic_cast<zenmor::IssuesListResponse&>(answer).set_total(std::int64_t(1) << 62);
      });
  signInAs("anna@example.com");
  IssueListController* mine = openList(false);
  EXPECT_EQ(mine->activeCount.value(), std::numeric_limits<int>::max());
}

TEST_F(IssueListControllerTest, ASearchMatchesNumberSummaryEmailAndRawStatusTrimmedAndInAnyCase) {
  addIssue(anna, "Не печатает", "in_progress");
  addIssue(ivan, "Печать и отчёты", "in_progress");
  addIssue(anna, "Вход");
  signInAs("olga@example.com");
  IssueListController* list = openList(true);
  // Rows run from newest to oldest, so the last one is the first issue added, "Не печатает". It is
  // copied because its number and summary serve as a case below.
  const UserIssue entry = *list->findById(list->items.back().id);
  // Matching is by substring and ignores case in Cyrillic too: "ПЕЧАТ" is found in "Печать" and
  // inside "печатает". The status is matched in its raw form, "in_progress". A query of blanks is
  // trimmed to nothing and filters nothing out.
  const struct Case {
    QString query;
    QStringList shown;
  } cases[] = {
      {QStringLiteral(" IN_PROGRESS "), {QStringLiteral("Печать и отчёты"), QStringLiteral("Не печатает")}},
      {QStringLiteral("ПЕЧАТ"), {QStringLiteral("Печать и отчёты"), QStringLiteral("Не печатает")}},
      {QStringLiteral("IVAN@"), {QStringLiteral("Печать и отчёты")}},
      {entry.shortNumber().toUpper(), {entry.summary}},
      {QStringLiteral("   "),
       {QStringLiteral("Вход"), QStringLiteral("Печать и отчёты"), QStringLiteral("Не печатает")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.toStdString());
    list->setSearchQuery(c.query);
    EXPECT_EQ(summaries(list->filteredItems()), c.shown);
  }
}

TEST_F(IssueListControllerTest, AnIssueRemovedHereLeavesTheRowsTheTotalAndTheSelectionAtOnce) {
  const std::string gone = addIssue(anna, "Удалено в карточке");
  addIssue(anna, "Остаётся");
  signInAs("olga@example.com");
  IssueListController* list = openList(true);
  list->setSelected(QString::fromStdString(gone), true);
  test::FakeGate gate = backend.gate(rpc::kIssuesListIssues);  // the reload it causes waits

  // The removal is applied within this call: no events are processed before the checks, and the
  // reload is held at the gate, so the rows, total and selection can't come from a fresh answer.
  IssuesListSync::instance().notifyRemoved(QString::fromStdString(gone));
  EXPECT_EQ(summaries(list->items), QStringList{QStringLiteral("Остаётся")});
  EXPECT_EQ(list->total, 1);
  EXPECT_TRUE(list->selectedIds.isEmpty());
  // The service still lists it: it stays hidden.
  gate.release();
  // Nothing was deleted in the fake, so the reload brings the issue back. The controller has to
  // remember the removed id and leave it out of new rows, or it would reappear.
  settled(list);
  EXPECT_EQ(summaries(list->items), QStringList{QStringLiteral("Остаётся")});
}

TEST_F(IssueListControllerTest, OnlyRootMayReopenPurgeAndDeleteAndReopenSendsTheResolvedOnly) {
  const std::string open = addIssue(anna, "Открыто");
  const std::string resolved = addIssue(anna, "Решено", "resolved");
  const auto selectBoth = [&](IssueListController* list) {
    // The default filter hides resolved issues, so resolved is switched on first to bring that row
    // into the list before it is selected.
    test::runTask(list->toggleStatus(QStringLiteral("resolved")));
    list->setSelected(QString::fromStdString(open), true);
    list->setSelected(QString::fromStdString(resolved), true);
  };

  signInAs("ivan@example.com");
  IssueListController* admin = openList(true);
  selectBoth(admin);
  EXPECT_TRUE(admin->canBulkResolve());
  EXPECT_FALSE(admin->canBulkReopen());
  EXPECT_FALSE(admin->canBulkPurgeInbox());
  EXPECT_FALSE(admin->canBulkDelete());
  // The actions check the rights themselves and don't leave that to the canBulk flags: both answer
  // false and no request is sent.
  EXPECT_FALSE(test::runTask(admin->unresolveSelected()));
  EXPECT_FALSE(test::runTask(admin->deleteSelected()));
  EXPECT_EQ(backend.callCount(rpc::kIssuesDeleteIssueResolutionsBatch) +
                backend.callCount(rpc::kIssuesDeleteIssuesBatch),
            0);

  signInAs("olga@example.com");
  IssueListController* root = openList(true);
  selectBoth(root);
  EXPECT_TRUE(root->canBulkReopen());
  EXPECT_TRUE(test::runTask(root->unresolveSelected()));
  const auto request = backend.lastCall(rpc::kIssuesDeleteIssueResolutionsBatch)
                           ->requestAs<zenmor::DeleteIssueResolutionsBatchRequest>();
  // Of the two selected issues the open one has no resolution to delete, so it is left out of the
  // request.
  ASSERT_EQ(request.ids_size(), 1);
  EXPECT_EQ(request.ids(0), resolved);
  EXPECT_TRUE(root->selectedIds.isEmpty());
  EXPECT_EQ(root->selectionVersion, 1);
  EXPECT_EQ(root->findById(QString::fromStdString(resolved))->status, QStringLiteral("open"));
  EXPECT_TRUE(messages.last().startsWith(QStringLiteral("[INFO] issues.reopened_batch: ")))
      << messages.last().toStdString();
}

TEST_F(IssueListControllerTest, ABatchWithErrorTextsShowsThemInOneMessageAnswersFalseAndStillReloads) {
  const std::string first = addIssue(anna, "Первое");
  const std::string second = addIssue(anna, "Второе");
  signInAs("olga@example.com");
  IssueListController* list = openList(true);
  list->selectAllFiltered();
  zenmor::DeleteIssuesBatchResponse answer;
  answer.set_deleted(0);
  answer.add_errors("issue A: locked");
  answer.add_errors("issue B: locked");
  backend.queueReply(rpc::kIssuesDeleteIssuesBatch, answer);
  const int lists = backend.callCount(rpc::kIssuesListIssues);

  // Error texts make the result false, but the batch did run, so the selection is cleared and the
  // list is fetched once more. A refused batch, tried in the next test, does neither.
  EXPECT_FALSE(test::runTask(list->deleteSelected()));
  EXPECT_EQ(messages.last(), QStringLiteral("[ERROR] no_key: issue A: locked\nissue B: locked"));
  EXPECT_EQ(backend.callCount(rpc::kIssuesListIssues), lists + 1);
  EXPECT_TRUE(list->selectedIds.isEmpty());
  EXPECT_FALSE(list->busy);
  EXPECT_FALSE(list->mutating);
}

TEST_F(IssueListControllerTest, ABatchTheServiceRefusesShowsItsMessageKeepsTheSelectionAndTheRows) {
  addIssue(anna, "Первое");
  addIssue(anna, "Второе");
  signInAs("olga@example.com");
  IssueListController* list = openList(true);
  list->selectAllFiltered();
  // The service no longer counts her as root.
  backend.state().locked([&](test::FakeModel& model) { model.accounts[olga].acl = 8; });
  const int lists = backend.callCount(rpc::kIssuesListIssues);

  // The client still holds the rights from sign-in, so the request goes out and the service turns
  // it down. Nothing was changed there, so no reload follows and both ids stay selected for
  // another try.
  EXPECT_FALSE(test::runTask(list->deleteSelected()));
  EXPECT_EQ(messages.last(), QStringLiteral("[ERROR] server.40300: Access denied"));
  EXPECT_EQ(list->selectedIds.size(), 2);
  EXPECT_EQ(list->items.size(), 2);
  EXPECT_EQ(backend.callCount(rpc::kIssuesListIssues), lists);
}

TEST_F(IssueListControllerTest, ABlankBulkCommentWithoutFilesSendsNothing) {
  const std::string open = addIssue(anna, "Открыто");
  signInAs("ivan@example.com");
  IssueListController* list = openList(true);
  list->setSelected(QString::fromStdString(open), true);
  for (const QString& text : {QString(), QStringLiteral("  \n ")})
    EXPECT_FALSE(test::runTask(list->commentSelected(text, {})));
  EXPECT_EQ(backend.callCount(rpc::kIssuesCreateIssueCommentsBatch), 0);

  EXPECT_TRUE(test::runTask(list->commentSelected(QStringLiteral("Смотрим"), {})));
  EXPECT_EQ(backend.lastCall(rpc::kIssuesCreateIssueCommentsBatch)
                ->requestAs<zenmor::CreateIssueCommentsBatchRequest>()
                .body(),
            "Смотрим");
  EXPECT_EQ(list->selectedIds.size(), 1);  // a comment keeps the selection
}

TEST_F(IssueListControllerTest, AnAdministratorsViewWithoutAPrivilegedBitAsksNothing) {
  addIssue(anna, "Чужое");
  signInAs("anna@example.com");
  IssueListController* list = openList(true);
  // Anna can sign in but has no administrator's bit, and the view is opened as an administrator's
  // one: the controller checks the viewer itself and makes no list call.
  EXPECT_EQ(backend.callCount(rpc::kIssuesListIssues), 0);
  EXPECT_TRUE(list->items.isEmpty());
  // A change would normally cause a silent reload; the same check has to hold on that path too.
  IssuesListSync::instance().notifyChanged();
  test::processEventsFor(50ms);
  EXPECT_EQ(backend.callCount(rpc::kIssuesListIssues), 0);
}

}  // namespace
