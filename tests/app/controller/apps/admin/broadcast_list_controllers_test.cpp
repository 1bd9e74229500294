// The broadcasts and broadcast templates controllers against the fake service: the stored status filter
// and what it asks the service, local filtering and paging, the selection across reloads, and every
// operation with its refusals, error texts and follow-up reloads.

#include <gtest/gtest.h>

#include "api/pb/notifications.pb.h"
#include "controller/apps/admin/broadcast_list_controller.h"
#include "controller/apps/admin/broadcast_template_list_controller.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/services/storage/local_storage.h"
#include "support/catalogue_controller_test.h"
#include "support/rpc_paths.h"

namespace {

using test::runTask;

// The values 2 and 4. They combine with |, so an administrator with root holds 6.
constexpr int64_t kRootBit = int64_t{1} << 1;
constexpr int64_t kAdminBit = int64_t{1} << 2;

// Each test starts signed in as an administrator without root; a test that needs root signs in
// again. Controllers are created by the tests themselves, so that they can start after the rights
// and the broadcasts are set up, or be destroyed and started anew.
class BroadcastControllersTest : public test::CatalogueControllerTest {
 protected:
  void SetUp() override {
    CatalogueControllerTest::SetUp();
    signInWith(kAdminBit);
  }
  // Signs in again with these role bits.
  void signInWith(int64_t acl) {
    // The bits are set before the login, so that the login is answered with the new rights.
    backend.state().locked([&](test::FakeModel& model) { model.accounts[userId].acl = acl; });
    // loginUser answers nullopt on success. ASSERT_EQ returns from the function it stands in, so
    // this helper has to return void.
    ASSERT_EQ(runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    // Drops the login's own calls, so that later counts start at zero. Calls recorded before a
    // second sign-in are dropped with them.
    backend.clearCalls();
  }
  test::FakeNotifications& fake() { return backend.state().area<test::FakeNotifications>(); }
  // The title is stored as the English text even when it is Russian, because titles() reads the
  // "en" entry.
  std::string add(const std::string& title, const std::string& status) {
    return fake().addBroadcast({.titleEn = title, .status = status, .createdBy = userId});
  }
  // Needs at least one ListBroadcasts call since the last clearCalls(), as the result of lastCall
  // is used without a check.
  std::string lastStatus() const {
    return backend.lastCall(rpc::kNotificationsListBroadcasts)
        ->requestAs<zenmor::ListBroadcastsRequest>()
        .status();
  }
  static QStringList titles(const QList<NotificationBroadcast>& items) {
    QStringList out;
    for (const NotificationBroadcast& item : items) out << item.title.value(QStringLiteral("en"));
    return out;
  }
  // Cancelling broadcasts, deleting them and deleting templates share one request type, so this
  // reads the ids of all three, in the order they were sent.
  static QStringList requestIds(const test::FakeCall& call) {
    QStringList out;
    for (const std::string& id : call.requestAs<zenmor::BroadcastBatchIDsRequest>().ids())
      out << QString::fromStdString(id);
    return out;
  }
  // A controller started as the screen starts it, its first page loaded.
  std::unique_ptr<BroadcastListController> started() {
    // Held by pointer, so a test can destroy the controller and start another, as a restart of the
    // screen would.
    auto controller = std::make_unique<BroadcastListController>();
    controller->onInit();
    // EXPECT instead of ASSERT, since ASSERT cannot be used in a function that returns a value.
    // With an empty stored filter no request is made and the wait still ends.
    EXPECT_TRUE(test::waitUntil([&] { return !controller->isLoading; }));
    return controller;
  }
};

TEST_F(BroadcastControllersTest, TheStatusFilterIsStoredAndDecidesWhatIsAskedAndShown) {
  add("Ждёт", "pending");
  add("Ушла", "sent");
  add("Отменена", "canceled");

  // The default: pending only, asked for by name, 20 a page.
  auto controller = started();
  // Nothing has been stored yet, so this is the controller's own default.
  EXPECT_EQ(controller->statusFilter, (QSet<QString>{"pending"}));
  ASSERT_EQ(backend.callCount(rpc::kNotificationsListBroadcasts), 1);
  const auto& first =
      backend.lastCall(rpc::kNotificationsListBroadcasts)->requestAs<zenmor::ListBroadcastsRequest>();
  EXPECT_EQ(first.status(), "pending");
  EXPECT_EQ(first.limit(), 20);
  EXPECT_EQ(first.page(), 1);
  EXPECT_EQ(titles(controller->filteredItems()), QStringList{"Ждёт"});

  // Two statuses: every status is asked for, the third is hidden here while the total counts it.
  runTask(controller->toggleStatus(QStringLiteral("sent")));
  // The request has a single status field. Two chosen statuses cannot be named in it, so it is
  // left empty and the choice is applied to the loaded rows.
  EXPECT_EQ(lastStatus(), "");
  EXPECT_EQ(LocalStorage::getStringList(QStringLiteral("list_filter_admin_broadcasts_statuses")),
            (QStringList{"pending", "sent"}));
  // Newest first: "Ушла" was added after "Ждёт".
  EXPECT_EQ(titles(controller->filteredItems()), (QStringList{"Ушла", "Ждёт"}));
  EXPECT_EQ(controller->items().size(), 3);
  EXPECT_EQ(controller->total, 3);

  // All three: nothing hidden; exactly one: asked for by name.
  runTask(controller->toggleStatus(QStringLiteral("canceled")));
  EXPECT_EQ(controller->filteredItems().size(), 3);
  // From all three, taking out pending leaves sent and canceled, and taking out canceled leaves
  // sent alone, which fits the status field again.
  runTask(controller->toggleStatus(QStringLiteral("pending")));
  runTask(controller->toggleStatus(QStringLiteral("canceled")));
  EXPECT_EQ(lastStatus(), "sent");
  EXPECT_EQ(titles(controller->filteredItems()), QStringList{"Ушла"});

  // Emptied: nothing is asked, nothing shown, no next page; a restart reads the empty filter back.
  runTask(controller->toggleStatus(QStringLiteral("sent")));
  // Cleared before the restart, so the zero at the end covers both the start and loadMore().
  backend.clearCalls();
  // The old controller is destroyed before the new one is made, so the filter found afterwards can
  // only have come from storage.
  controller.reset();
  controller = started();
  // A stored empty filter differs from none stored: the first start fell back to pending, this one
  // stays empty.
  EXPECT_TRUE(controller->statusFilter.isEmpty());
  EXPECT_TRUE(controller->filteredItems().isEmpty());
  EXPECT_EQ(controller->total, 0);
  runTask(controller->loadMore());
  EXPECT_EQ(backend.callCount(rpc::kNotificationsListBroadcasts), 0);
}

TEST_F(BroadcastControllersTest, PagesAppendEachBroadcastOnceAndStopAfterTheLast) {
  // One full page of 20 and a second one of 5.
  for (int i = 1; i <= 25; ++i) add("Рассылка " + std::to_string(i), "pending");
  auto controller = started();
  EXPECT_EQ(controller->items().size(), 20);
  EXPECT_TRUE(controller->hasMore());

  // A newer broadcast moves every page by one: page 2 repeats the last one of page 1, which is not
  // listed twice (the newer one waits for a reload).
  add("Новая", "pending");
  runTask(controller->loadMore());
  // The service now has 26, so page 2 brings six rows: one already listed and five new ones, 20 +
  // 5 = 25.
  EXPECT_EQ(controller->items().size(), 25);
  // removeDuplicates() returns how many entries it took out, so 0 means that no title was
  // repeated.
  EXPECT_EQ(titles(controller->items()).removeDuplicates(), 0);
  EXPECT_EQ(
      backend.lastCall(rpc::kNotificationsListBroadcasts)->requestAs<zenmor::ListBroadcastsRequest>().page(),
      2);
  // Page 2 was the last, so nothing more is offered although the list holds 25 of the service's
  // 26.
  EXPECT_FALSE(controller->hasMore());

  // Cleared so that the count shows whether loadMore() itself sends a request once the last page
  // is in.
  backend.clearCalls();
  runTask(controller->loadMore());
  EXPECT_EQ(backend.callCount(rpc::kNotificationsListBroadcasts), 0);
}

TEST_F(BroadcastControllersTest, TheSelectionFollowsReloadsAndTheFiltersDecideWhatCancelAndDeleteSend) {
  // Deleting needs root. The bits are set before the controller starts.
  signInWith(kAdminBit | kRootBit);
  const QString dinner = QString::fromStdString(add("Ужин", "pending"));
  const QString lunch = QString::fromStdString(add("Обед", "pending"));
  auto controller = started();

  // A ticked broadcast that a reload no longer lists leaves the selection; those still listed stay.
  controller->setSelected(dinner, true);
  controller->setSelected(lunch, true);
  const QString gone = QString::fromStdString(add("Полдник", "pending"));
  runTask(controller->loadFirst(true));
  controller->setSelected(gone, true);
  // Changed at the service alone. The controller keeps its row and its tick until the next reload,
  // where the pending filter leaves the broadcast out.
  fake().setBroadcastStatus(gone.toStdString(), "sent");
  runTask(controller->loadFirst(true));
  // dinner comes before lunch although the list is newest first, so the selection does not take
  // its order from the list.
  EXPECT_EQ(controller->selectedIds(), (QStringList{dinner, lunch}));

  // Hidden by the search, the pending broadcasts cannot be cancelled: nothing is sent.
  controller->setSearchQuery(QStringLiteral("  ЗАВТРАК "));
  EXPECT_TRUE(controller->filteredItems().isEmpty());
  // Both broadcasts are still ticked and pending; what stops the cancel is that the search shows
  // neither of them.
  EXPECT_FALSE(controller->canCancelSelected());
  runTask(controller->cancelSelected());
  EXPECT_EQ(backend.callCount(rpc::kNotificationsCancelBroadcastsBatch), 0);

  // Delete sends every ticked id, the hidden ones too.
  EXPECT_TRUE(controller->canDeleteSelected());
  const int version = controller->selectionVersion;
  runTask(controller->deleteSelected());
  ASSERT_EQ(backend.callCount(rpc::kNotificationsDeleteBroadcastsBatch), 1);
  EXPECT_EQ(requestIds(*backend.lastCall(rpc::kNotificationsDeleteBroadcastsBatch)),
            (QStringList{dinner, lunch}));
  EXPECT_FALSE(controller->hasSelected());
  // Emptying two ticks raises the version by one, not once per tick.
  EXPECT_EQ(controller->selectionVersion, version + 1);
  EXPECT_EQ(lastShown().text, tr_(QStringLiteral("admin_broadcast_deleted")));
}

TEST_F(BroadcastControllersTest, BatchErrorTextsAreShownAsAnErrorAndTheFollowUpsStillRun) {
  const QString soon = QString::fromStdString(add("Скоро", "pending"));
  const QString later = QString::fromStdString(add("Позже", "pending"));
  auto controller = started();
  controller->setSelected(soon, true);
  controller->setSelected(later, true);
  fake().scriptBatchErrors("CancelBroadcastsBatch", {"broadcast 7: locked", "broadcast 8: locked"});
  const int version = controller->selectionVersion;
  // Cleared after the start, so that the single list call counted below is the reload that follows
  // the cancel.
  backend.clearCalls();

  runTask(controller->cancelSelected());
  // "Позже" comes before "Скоро" although it was ticked second: the ids follow the newest-first
  // list, because cancelling goes through the rows the filters show. Deleting, in the test above,
  // sends the selection in its own order.
  EXPECT_EQ(requestIds(*backend.lastCall(rpc::kNotificationsCancelBroadcastsBatch)),
            (QStringList{later, soon}));
  EXPECT_EQ(lastShown().status, "error");
  // The two scripted texts become one message, joined by a line break.
  EXPECT_EQ(lastShown().text, "broadcast 7: locked\nbroadcast 8: locked");
  EXPECT_FALSE(controller->hasSelected());
  EXPECT_EQ(controller->selectionVersion, version + 1);
  // The silent reload after it: both are canceled now and leave the pending list.
  EXPECT_EQ(backend.callCount(rpc::kNotificationsListBroadcasts), 1);
  EXPECT_TRUE(controller->items().isEmpty());
  EXPECT_FALSE(controller->isBusy);
}

TEST_F(BroadcastControllersTest, DeleteAndPurgeAreRootsAndTheServiceStillDecides) {
  const std::string boris = backend.state().addAccount({.email = "boris@example.ru", .name = "Борис"});
  const QString sent = QString::fromStdString(
      fake().addBroadcast({.titleEn = "Ушла", .target = "ids", .userIds = {boris}, .status = "sent"}));
  auto controller = started();
  // The default filter lists pending broadcasts only, so sent is added to bring this one into the
  // list before it is ticked.
  runTask(controller->toggleStatus(QStringLiteral("sent")));
  controller->setSelected(sent, true);
  backend.clearCalls();

  // An administrator without root: no delete, no purge, no request.
  EXPECT_FALSE(controller->isRoot());
  EXPECT_FALSE(controller->canDeleteSelected());
  runTask(controller->deleteSelected());
  EXPECT_FALSE(runTask(controller->purgeRecipients(sent, {QString::fromStdString(boris)})));
  // Without a path this counts calls to all methods, so it also rules out a reload or a refresh of
  // the inbox.
  EXPECT_EQ(backend.callCount(), 0);

  // Root, but the service refuses: its message, the row and the selection stay.
  signInWith(kAdminBit | kRootBit);
  // The prepared reply answers the next delete call, so the controller's own root check passes and
  // the refusal comes from the service.
  backend.queueReply(rpc::kNotificationsDeleteBroadcastsBatch,
                     test::FakeReply::serviceError({.code = 40300,
                                                    .http = 403,
                                                    .grpc = grpc::StatusCode::PERMISSION_DENIED,
                                                    .messageEn = "Only root may do this",
                                                    .messageRu = "Только для root"}));
  runTask(controller->deleteSelected());
  EXPECT_EQ(lastShown().status, "error");
  // The refusal carries an English and a Russian text, and the English one is shown here.
  EXPECT_EQ(lastShown().text, "Only root may do this");
  EXPECT_EQ(controller->selectedIds(), QStringList{sent});
  EXPECT_EQ(controller->items().size(), 1);
  // A refused call brings no reload, unlike a reply that carries error texts, after which the list
  // is loaded again.
  EXPECT_EQ(backend.callCount(rpc::kNotificationsListBroadcasts), 0);

  // A purge with nobody picked sends nothing.
  EXPECT_FALSE(runTask(controller->purgeRecipients(sent, {})));
  EXPECT_EQ(backend.callCount(rpc::kNotificationsPurgeBroadcastRecipientsBatch), 0);
}

TEST_F(BroadcastControllersTest, OnlyFatalPurgeTextsCountAsFailure) {
  signInWith(kAdminBit | kRootBit);
  const std::string boris = backend.state().addAccount({.email = "boris@example.ru", .name = "Борис"});
  // The controller lists pending broadcasts, so this sent one is not among its rows.
  // purgeRecipients works from the id it is given and does not need the row.
  const QString sent = QString::fromStdString(
      fake().addBroadcast({.titleEn = "Ушла", .target = "ids", .userIds = {boris}, .status = "sent"}));
  auto controller = started();

  struct Case {
    const char* name;
    // What the service answers with. An empty list leaves the fake to produce its own text for a
    // user it did not reach.
    std::vector<std::string> scripted;
    // The result of purgeRecipients: true when the texts are ones it ignores, whatever their case,
    // and false for "inbox locked".
    bool answer;
    const char* shownStatus;
  };
  const std::vector<Case> cases = {
      {"the fake's own text for a user it did not reach", {}, true, "info"},
      {"the ignored phrases in capitals",
       {"User 9 IS NOT A RECIPIENT", "User 8 Has No Matching Issue Inbox"},
       true,
       "info"},
      {"another text", {"user 7: inbox locked"}, false, "error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake().scriptBatchErrors("PurgeBroadcastRecipientsBatch", c.scripted);
    // Messages and calls are cleared for each case, so the counts of 1 below belong to one purge
    // and not to the sum of the cases.
    shown.clear();
    backend.clearCalls();
    // A user the broadcast did not reach: "user <id> is not a recipient".
    EXPECT_EQ(runTask(controller->purgeRecipients(sent, {QStringLiteral("nobody")})), c.answer);
    // Ends the test when nothing was shown, before lastShown() is read.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(lastShown().status, c.shownStatus);
    if (c.answer) {
      // The ignored texts are not shown to the user; the success message appears in their place
      // and is recognised by its key.
      EXPECT_EQ(lastShown().key, "issues.inbox_purged");
    } else {
      EXPECT_EQ(lastShown().text, "user 7: inbox locked");
    }
    // The inbox and the list follow, silently.
    EXPECT_EQ(backend.callCount("/zenmor.NotificationsService/GetUnreadCount"), 1);
    // The reload happens in the failing case too, since some recipients may have been purged
    // before the text was reported.
    EXPECT_EQ(backend.callCount(rpc::kNotificationsListBroadcasts), 1);
  }
  EXPECT_EQ(backend.lastCall(rpc::kNotificationsPurgeBroadcastRecipientsBatch)
                ->requestAs<zenmor::PurgeBroadcastRecipientsBatchRequest>()
                .id(),
            sent.toStdString());
}

TEST_F(BroadcastControllersTest, MutationsWaitForRunningLoadsAndCreateReloadsVisibly) {
  add("Ждёт", "pending");
  // With the one above this makes 21, one more than a page holds, so loadMore() has a second page
  // to ask for.
  for (int i = 0; i < 20; ++i) add("Ещё " + std::to_string(i), "pending");
  auto controller = started();
  CreateBroadcastInput input;
  input.title = localeMap(QStringLiteral("Hello"), QString());
  input.body = localeMap(QStringLiteral("World"), QString());
  input.bodyFormat = QStringLiteral("markdown");
  input.target = QStringLiteral("all");

  // While the next page loads, every mutation is refused without a request.
  auto gate = backend.gate(rpc::kNotificationsListBroadcasts);
  // Launched so that the test goes on while the request is held; the refusals below depend on
  // isLoadingMore still being set.
  controller->launch(controller->loadMore());
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_FALSE(runTask(controller->createBroadcast(input)));
  EXPECT_FALSE(runTask(controller->cancelBroadcast(QStringLiteral("x"))));
  EXPECT_EQ(backend.callCount("/zenmor.NotificationsService/CreateBroadcast"), 0);
  EXPECT_EQ(backend.callCount("/zenmor.NotificationsService/CancelBroadcast"), 0);
  // Lets the held page through and leaves the gate closed. The page has to be finished before the
  // error reply is queued, so that the reply goes to the reload after the create.
  gate.releaseOne();
  ASSERT_TRUE(test::waitUntil([&] { return !controller->isLoadingMore; }));

  // Create: the success message, then page 1 with the loading flag; a failing reload is shown.
  backend.queueReply(rpc::kNotificationsListBroadcasts,
                     test::FakeReply::serviceError({.code = 50000,
                                                    .http = 500,
                                                    .grpc = grpc::StatusCode::INTERNAL,
                                                    .messageEn = "List down",
                                                    .messageRu = "Список недоступен"}));
  // The flag rises and falls inside createBroadcast, so reading it afterwards would miss it. The
  // subscriber samples it at each table update and remembers whether it was ever up.
  bool loadingSeen = false;
  controller->subscribe(controller.get(), BroadcastListController::tableUpdateId,
                        [&] { loadingSeen = loadingSeen || controller->isLoading; });
  // Opened before the create, whose reload would otherwise be held and keep runTask from
  // finishing.
  gate.release();
  // True although the reload fails: the result tells whether the broadcast was created, not
  // whether the list could be loaded.
  EXPECT_TRUE(runTask(controller->createBroadcast(input)));
  EXPECT_TRUE(loadingSeen);
  // The second to last message is read next, so fewer than two must end the test here.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2].text, tr_(QStringLiteral("admin_broadcast_created")));
  EXPECT_EQ(lastShown().text, "List down");
  EXPECT_FALSE(controller->isBusy);
  EXPECT_FALSE(controller->isLoading);
}

// ----- templates

class BroadcastTemplateControllerTest : public BroadcastControllersTest {
 protected:
  // Does for templates what started() does for broadcasts: it returns once the first page has
  // loaded, so items() can be read at once.
  std::unique_ptr<BroadcastTemplateListController> startedTemplates() {
    auto controller = std::make_unique<BroadcastTemplateListController>();
    controller->onInit();
    EXPECT_TRUE(test::waitUntil([&] { return !controller->isLoading; }));
    return controller;
  }
};

TEST_F(BroadcastTemplateControllerTest, ListsPagesWithA64BitTotalAndSearchesTheLoadedOnes) {
  // With the one added below there are 23 templates, a page of 20 and one of 3.
  for (int i = 1; i <= 22; ++i)
    fake().addTemplate({.name = "Шаблон " + std::to_string(i), .titleEn = "Title " + std::to_string(i)});
  fake().addTemplate({.name = "Профилактика",
                      .titleEn = "Maintenance",
                      .target = "admins",
                      .platforms = {"ios"},
                      .version = "1.2.3"});
  // More than 32 bits can hold. Cut to 32 bits it would read 705032704, so the check below would
  // notice a narrowing on the way.
  fake().setTemplateTotal(int64_t{5000000000});
  auto controller = startedTemplates();
  EXPECT_EQ(controller->total, int64_t{5000000000});
  EXPECT_EQ(controller->items().size(), 20);
  const auto& first = backend.lastCall(rpc::kNotificationsListBroadcastTemplates)
                          ->requestAs<zenmor::ListBroadcastTemplatesRequest>();
  EXPECT_EQ(first.limit(), 20);

  runTask(controller->loadMore());
  EXPECT_EQ(controller->items().size(), 23);
  // With 23 loaded and a total of 5000000000 there is still no further page, so the total does not
  // decide this.
  EXPECT_FALSE(controller->hasMore());

  struct Case {
    const char* query;
    int found;
  };
  // The search runs over name, title, version and platforms, ignoring case. "шаблон 2" finds
  // numbers 2, 20, 21 and 22, hence 4, and a query of spaces counts as no search and keeps all 23.
  for (const Case& c : {Case{"   ", 23}, Case{"профилак", 1}, Case{"MAINT", 1}, Case{"1.2.3", 1},
                        Case{"ios", 1}, Case{"шаблон 2", 4}, Case{"нет такого", 0}}) {
    SCOPED_TRACE(c.query);
    controller->setSearchQuery(QString::fromUtf8(c.query));
    EXPECT_EQ(controller->filteredItems().size(), c.found);
  }

  // Ticking all ticks the matching templates only.
  controller->setSearchQuery(QStringLiteral("шаблон 2"));
  controller->selectAllFiltered();
  EXPECT_EQ(controller->selectedCount(), 4);
}

TEST_F(BroadcastTemplateControllerTest, DeletingWithAnErrorTextShowsItClearsTheTicksAndReloadsSilently) {
  QStringList ids;
  for (int i = 1; i <= 3; ++i)
    ids << QString::fromStdString(
        fake().addTemplate({.name = "Шаблон " + std::to_string(i), .titleEn = "T"}));
  auto controller = startedTemplates();
  for (const QString& id : ids) controller->setSelected(id, true);
  // One text for three deleted templates. The fake still removes all of them, as the empty list at
  // the end shows.
  fake().scriptBatchErrors("DeleteBroadcastTemplatesBatch", {"template 2: in use"});
  const int version = controller->selectionVersion;
  backend.clearCalls();
  // Watched as in the create test, but here the flag must stay down: a reload after a delete does
  // not put the table into its loading state.
  bool loadingSeen = false;
  controller->subscribe(controller.get(), BroadcastTemplateListController::tableUpdateId,
                        [&] { loadingSeen = loadingSeen || controller->isLoading; });

  runTask(controller->deleteSelected());
  EXPECT_EQ(requestIds(*backend.lastCall(rpc::kNotificationsDeleteBroadcastTemplatesBatch)), ids);
  EXPECT_EQ(lastShown().status, "error");
  EXPECT_EQ(lastShown().text, "template 2: in use");
  EXPECT_FALSE(controller->hasSelected());
  EXPECT_EQ(controller->selectionVersion, version + 1);
  EXPECT_EQ(backend.callCount(rpc::kNotificationsListBroadcastTemplates), 1);
  EXPECT_FALSE(loadingSeen);
  EXPECT_TRUE(controller->items().isEmpty());
}

TEST_F(BroadcastTemplateControllerTest, SavesGoToTheGivenIdAndWaitWhileAnythingRuns) {
  const QString id = QString::fromStdString(fake().addTemplate({.name = "Старое", .titleEn = "Old"}));
  auto controller = startedTemplates();
  BroadcastTemplateInput input;
  input.name = QStringLiteral("Новое");
  input.title = localeMap(QStringLiteral("New"), QString());
  input.body = localeMap(QStringLiteral("Body"), QString());
  input.bodyFormat = QStringLiteral("markdown");

  // The id is passed beside the input, which has no id of its own, so the same input can serve an
  // update and a create.
  EXPECT_TRUE(runTask(controller->updateTemplate(id, input)));
  EXPECT_EQ(backend.lastCall("/zenmor.NotificationsService/UpdateBroadcastTemplate")
                ->requestAs<zenmor::UpdateBroadcastTemplateRequest>()
                .id(),
            id.toStdString());
  EXPECT_EQ(lastShown().text, tr_(QStringLiteral("admin_broadcast_template_updated")));
  ASSERT_EQ(controller->items().size(), 1);
  // The new name is already listed when updateTemplate returns, so its reload is part of the task.
  EXPECT_EQ(controller->items()[0].name, "Новое");

  // A create while a reload runs is refused without a call.
  auto gate = backend.gate(rpc::kNotificationsListBroadcastTemplates);
  controller->launch(controller->loadFirst());
  ASSERT_TRUE(gate.waitForHeld(1));
  // Cleared while the reload is held, so that the zero below speaks about the create alone.
  backend.clearCalls();
  EXPECT_FALSE(runTask(controller->createTemplate(input)));
  EXPECT_EQ(backend.callCount("/zenmor.NotificationsService/CreateBroadcastTemplate"), 0);
  gate.release();
  ASSERT_TRUE(test::waitUntil([&] { return !controller->isLoading; }));
  // The same input is accepted once the reload is over, so it was the running load that caused the
  // refusal and not the input.
  EXPECT_TRUE(runTask(controller->createTemplate(input)));
  EXPECT_EQ(controller->items().size(), 2);
}

}  // namespace

// A first-page load that a newer one overtook leaves the loading flag to the newer one: the refresh and
// the chips stay disabled until the list the screen will show has come.
TEST_F(BroadcastControllersTest, AnOvertakenLoadLeavesTheLoadingFlagToTheNewerOne) {
  add("Ждёт", "pending");
  auto broadcasts = started();
  auto templates = std::make_unique<BroadcastTemplateListController>();
  templates->onInit();
  ASSERT_TRUE(test::waitUntil([&] { return !templates->isLoading; }));
  // The two controllers are handled through functions, so the same steps run on both. load makes a
  // new task at each call, because a case starts two loads.
  const struct {
    const char* name;
    std::string path;
    std::function<QCoro::Task<>()> load;
    std::function<bool()> isLoading;
  } cases[] = {
      {"broadcasts", rpc::kNotificationsListBroadcasts, [&] { return broadcasts->loadFirst(); },
       [&] { return broadcasts->isLoading; }},
      {"templates", rpc::kNotificationsListBroadcastTemplates, [&] { return templates->loadFirst(); },
       [&] { return templates->isLoading; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeGate gate = backend.gate(c.path);
    // One refusal is queued, and the older load, which reaches the service first, takes it. The
    // newer load gets the fake's normal answer.
    backend.queueReply(c.path, refusal());
    broadcasts->launch(c.load());  // overtaken, and refused
    ASSERT_TRUE(gate.waitForHeld(1));
    broadcasts->launch(c.load());
    ASSERT_TRUE(gate.waitForHeld(2));
    gate.releaseOne();
    // One request still held means that the older one has passed the gate, not yet that the
    // controller has seen its refusal.
    ASSERT_TRUE(test::waitUntil([&] { return gate.heldCount() == 1; }));
    // Gives that refusal time to reach the controller. Without it the next check could pass before
    // the older load had ended.
    test::processEventsFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(c.isLoading()) << "the newer load still runs";
    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return !c.isLoading(); }));
  }
}
