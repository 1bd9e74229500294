// The workspace list controller against the fake back end: entering, joining and creating workspaces,
// the row operations with their busy guard, balances, paging and selection.

#include <gtest/gtest.h>

#include <memory>

#include "api/pb/billing.pb.h"
#include "api/pb/orgs.pb.h"
#include "api/pb/workspaces.pb.h"
#include "api/pb/ws_orgs.pb.h"
#include "controller/apps/workspace/workspace_list_controller.h"
#include "controller/page_overtaken.h"
#include "data/ws_token_manager.h"
#include "di/service_locator.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_billing.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/shown_messages.h"
#include "support/ui_test_support.h"

namespace {

// Drives WorkspaceListController through a fake back end that keeps accounts, workspaces,
// invitations and balances. The fixture signs Anna in, makeController() waits for her id, and a
// test then loads rows and runs operations to their end with runTask(). Results are read in four
// places: the controller's rows and flags, the journal of calls with their tokens, the messages
// shown, and the process-wide session and navigation services. Queued replies, handlers and gates
// must be set before the operation they are meant for. The last test checks the parsing of
// invitation links by itself.
const std::string kWorkspaceService = "/zenmor.WorkspaceService/";
// Built from the constant above at start-up. Namespace-scope objects of one source file are
// initialised in the order of their definitions, so kWorkspaceService has to stay first.
const std::string kConnect = kWorkspaceService + "Connect";
const std::string kListPaginated = kWorkspaceService + "ListPaginated";
const std::string kListMembers = kWorkspaceService + "ListMembers";
const std::string kSetDelete = kWorkspaceService + "SetDelete";

// Signs a user in for real instead of planting tokens, so the tests can compare the bearer tokens
// of calls. Anna is the signed-in user in each test; Boris is there to own or belong to workspaces
// that are not hers.
class WorkspaceListControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // addAccount() answers the user's id, which the tests later use as member id, owner id and key
    // of the workspace rights.
    anna = backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass", .acl = 1 << 3});
    boris = backend.state().addAccount({.email = "boris@example.ru", .password = "secret-pass"});
    // A login that succeeds answers nullopt. A fatal failure in SetUp() makes googletest skip the
    // test body, so no test runs without a signed-in user.
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
  }

  // The user's id arrives some time after onInit(), and ownership and editing rights depend on it,
  // so the helper waits for it. It uses EXPECT_TRUE because the ASSERT macros need a function
  // returning void. With admin set, the controller lists workspaces through the root call instead
  // of the user's own.
  std::unique_ptr<WorkspaceListController> makeController(bool admin = false) {
    auto controller = std::make_unique<WorkspaceListController>(admin);
    controller->onInit();
    EXPECT_TRUE(test::waitUntil([&] { return !controller->currentUserId().isEmpty(); }));
    return controller;
  }

  // The rows of the first page, as the table's first fetch loads them.
  static void loadFirstPage(WorkspaceListController& controller) {
    // The argument true starts over at the first page. The returned page is dropped, since the
    // tests read the rows from the controller afterwards.
    test::runTask(controller.fetchPageForScroll(true));
  }

  // Points into the list that workspaces() gives, so a later change of that list can leave it
  // dangling. The tests call row() again after each operation instead of keeping the pointer. A
  // workspace that is not loaded gives nullptr.
  static const WorkspaceDetail* row(const WorkspaceListController& controller, const std::string& id) {
    for (const WorkspaceDetail& detail : controller.workspaces()) {
      if (detail.workspace.id == QString::fromStdString(id)) return &detail;
    }
    return nullptr;
  }

  // A copy, so it keeps the state of this moment while the row moves on. If the workspace is not
  // loaded, a bare one with just the id comes back, and the operation under test still gets an
  // argument.
  static Workspace workspaceOf(const WorkspaceListController& controller, const std::string& id) {
    const WorkspaceDetail* detail = row(controller, id);
    return detail ? detail->workspace : Workspace{.id = QString::fromStdString(id)};
  }

  static WorkspaceSessionService& session() { return WorkspaceSessionService::instance(); }

  test::FakeBackend backend;
  // Takes the back end by reference, so it has to be declared after it: members are built in this
  // order and destroyed in reverse.
  test::SessionHarness harness{backend};
  test::ShownMessages messages;
  std::string anna;
  std::string boris;
};

TEST_F(WorkspaceListControllerTest, EnteringConnectsRevokesThePreviousSessionAndFindsTheMembersRights) {
  // 150 members: Anna is on the second page of 100.
  std::vector<std::string> members;
  // Index 120 lies on the second page of 100 (100 to 149), so a search that stopped after one page
  // would miss Anna and her rights.
  for (int i = 0; i < 150; ++i) members.push_back(i == 120 ? anna : "member-" + std::to_string(i));
  const std::string store = backend.state().addWorkspace(
      {.name = "Store", .memberIds = members, .ownerId = boris, .memberAcls = {{anna, (1 << 1) | (1 << 2)}}});
  const std::string depot = backend.state().addWorkspace({.name = "Depot", .memberIds = {anna}});
  auto controller = makeController();
  loadFirstPage(*controller);
  // Enters another workspace first, so that the next entering has an earlier session to revoke.
  test::runTask(controller->connectWorkspace(workspaceOf(*controller, depot)));
  // Taken before the second entering, which puts a new pair into the cache; afterwards this token
  // could no longer be read there.
  const QString previousToken = getIt().get<WsTokenManager>()->cached()->accessToken;
  backend.clearCalls();

  test::runTask(controller->connectWorkspace(workspaceOf(*controller, store)));

  // The landing screen loads its own stock tree, whenever it gets to it; only the entering is checked.
  std::vector<std::string> journal;
  for (const test::FakeCall& call : backend.calls()) {
    if (call.path != "/zenmor.WsStocksService/ListTopLevelStocks") journal.push_back(call.path);
  }
  // The new workspace is connected first and the old session revoked second, so a refused connect
  // costs nothing. The two ListMembers calls are the two pages up to Anna.
  ASSERT_EQ(journal,
            (std::vector<std::string>{kConnect, rpc::kAuthLogoutWs, rpc::kInfoGetAclWsInfo,
                                      "/zenmor.UserService/GetCurrentUser", kListMembers, kListMembers}));
  // Connecting speaks with the user's token. The revocation below must carry the previous
  // workspace's token, or it would end the wrong session.
  EXPECT_EQ(backend.lastCall(kConnect)->bearerToken(), harness.storedTokens()->first.toStdString());
  EXPECT_EQ(backend.lastCall(rpc::kAuthLogoutWs)->bearerToken(), previousToken.toStdString());
  for (const test::FakeCall& call : backend.calls(kListMembers))
    EXPECT_EQ(call.requestAs<zenmor::ListMembersRequest>().workspace_id(), store);
  EXPECT_TRUE(session().isConnected());
  EXPECT_EQ(session().workspaceId(), QString::fromStdString(store));
  EXPECT_EQ(session().workspaceName(), QStringLiteral("Store"));
  // The bits given to Anna as a member, 2 + 4 = 6, and not those of her account, which has bit 3.
  EXPECT_EQ(session().wsAcl(), (1 << 1) | (1 << 2));
  // The stack holds the landing screen alone, so going back does not lead to the workspace list.
  EXPECT_EQ(NavigationService::navigatorKey().stack(), QStringList({"/app/ws/warehouses"}));
  EXPECT_FALSE(controller->hasBusyWorkspaces());
}

TEST_F(WorkspaceListControllerTest, ARefusedConnectShowsTheServicesTextAndFreesTheRow) {
  backend.state().addWorkspace({.name = "Store", .memberIds = {anna}});
  auto controller = makeController();
  loadFirstPage(*controller);
  // Gives the navigator a known stack, since it is shared by the whole process; the snapshot taken
  // next is compared after the refusal.
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/workspace/list"));
  const QStringList stack = NavigationService::navigatorKey().stack();
  backend.queueReply(kConnect,
                     test::FakeReply::serviceError({.code = 21001,
                                                    .http = 404,
                                                    .grpc = grpc::StatusCode::NOT_FOUND,
                                                    .messageEn = "Workspace not found",
                                                    .messageRu = "Рабочее пространство не найдено"}));

  test::runTask(controller->connectWorkspace(controller->workspaces().first().workspace));

  // The reply carries an English and a Russian text; the one that fits the test's language is
  // shown.
  EXPECT_EQ(messages.last(), QStringLiteral("Workspace not found"));
  // No revocation and no search for members: the steps after a refused connect are not begun.
  EXPECT_EQ(backend.callCount(rpc::kAuthLogoutWs), 0);
  EXPECT_EQ(backend.callCount(kListMembers), 0);
  EXPECT_FALSE(session().isConnected());
  EXPECT_EQ(NavigationService::navigatorKey().stack(), stack);
  EXPECT_FALSE(controller->hasBusyWorkspaces());
}

// 25 workspaces of Anna's fill the first page; the invitation's workspace sorts last, onto page 2.
TEST_F(WorkspaceListControllerTest, JoiningEntersTheWorkspaceTheInvitationAddedWhereverItIsListed) {
  // The ids are kept because one of these workspaces serves for the second invitation below.
  std::vector<std::string> own;
  for (int i = 1; i <= 25; ++i) {
    own.push_back(backend.state().addWorkspace(
        {.name = QString::asprintf("ws-%02d", i).toStdString(), .memberIds = {anna}}));
  }
  // Anna is not a member yet; the invitation adds her.
  const std::string joined = backend.state().addWorkspace({.name = "zz joined", .memberIds = {boris}});
  const std::string invite = backend.state().addInvite(joined, 5);
  auto controller = makeController();

  // Spaces around the link and a slash at its end, both of which must be gone from the token the
  // service gets.
  EXPECT_TRUE(test::runTask(controller->joinWorkspaceByInvite(
      QString::fromStdString("  https://zenmor.test/invite/" + invite + "/  "))));

  EXPECT_EQ(backend.lastCall(kWorkspaceService + "ConnectByInvite")
                ->requestAs<zenmor::ConnectByInviteRequest>()
                .invite_token(),
            invite);
  // Without at least one call, lastCall() below would have nothing to read from. The exact number
  // is left open.
  ASSERT_GE(backend.callCount(kListMembers), 1);
  EXPECT_EQ(backend.lastCall(kListMembers)->requestAs<zenmor::ListMembersRequest>().workspace_id(), joined);
  EXPECT_TRUE(session().isConnected());
  EXPECT_EQ(session().workspaceId(), QString::fromStdString(joined));
  EXPECT_EQ(session().workspaceName(), QStringLiteral("zz joined"));
  EXPECT_EQ(NavigationService::navigatorKey().stack(), QStringList({"/app/ws/warehouses"}));
  // The list itself was reloaded from its first page.
  EXPECT_EQ(controller->currentPage(), 1);
  // Her own 25 and the one just joined.
  EXPECT_EQ(controller->totalWorkspaces(), 26);
  EXPECT_FALSE(controller->isJoinWorkspaceSubmitting());

  // An invitation into a workspace Anna belongs to adds none: she stays on the list, disconnected.
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/workspace/list"));
  backend.clearCalls();
  messages.clear();
  // The answer is true although no workspace is entered: it tells that the service accepted the
  // invitation, not that the user has moved.
  EXPECT_TRUE(test::runTask(
      controller->joinWorkspaceByInvite(QString::fromStdString(backend.state().addInvite(own[2])))));
  // The session entered through the first invitation is gone as well, so the user is not left in a
  // workspace that has nothing to do with this invitation.
  EXPECT_FALSE(session().isConnected());
  EXPECT_TRUE(session().workspaceId().isEmpty());
  EXPECT_EQ(NavigationService::navigatorKey().stack(), QStringList({"/app/workspace/list"}));
  EXPECT_EQ(backend.callCount(kListMembers), 0);
  // The list is reloaded even when no new workspace was found.
  EXPECT_EQ(backend.callCount(kListPaginated), 1);
  EXPECT_EQ(messages.last(), tr_(QStringLiteral("workspace_join_not_identified")));
}

TEST_F(WorkspaceListControllerTest, AJoinWhoseListingFailsStaysOnTheListAndARefusedOneSaysWhy) {
  const std::string joined = backend.state().addWorkspace({.name = "Joined", .memberIds = {boris}});
  auto controller = makeController();
  // The controller needs this list of ids to tell which workspace the invitation added. One
  // failure of it is enough to make the new workspace unknown.
  backend.queueReply(kWorkspaceService + "ListAllIDs",
                     test::FakeReply::status(grpc::StatusCode::UNAVAILABLE));
  // Still true: Anna has joined, and just the automatic entering is missing.
  EXPECT_TRUE(test::runTask(
      controller->joinWorkspaceByInvite(QString::fromStdString(backend.state().addInvite(joined)))));
  EXPECT_FALSE(session().isConnected());
  // No stack was set in this test, so it can only be said where the user is not.
  EXPECT_NE(NavigationService::navigatorKey().stack(), QStringList({"/app/ws/warehouses"}));

  // A used-up invitation: the service's text, nothing reloaded, the marker gone.
  backend.clearCalls();
  // A text that is not a link is sent as the token itself.
  EXPECT_FALSE(test::runTask(controller->joinWorkspaceByInvite(QStringLiteral("invite-unknown"))));
  EXPECT_EQ(messages.last(), QStringLiteral("Invitation not found"));
  EXPECT_EQ(backend.callCount(kListPaginated), 0);
  EXPECT_FALSE(controller->isJoinWorkspaceSubmitting());
}

TEST_F(WorkspaceListControllerTest, CreatingKeepsTheUserOnTheListWithTheUserToken) {
  auto controller = makeController();
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/workspace/list"));
  // Copied before the creation, because the calls afterwards are compared with the token Anna had
  // at the start.
  const QString userToken = harness.storedTokens()->first;

  // Both texts have spaces around them; the request must hold them trimmed.
  EXPECT_TRUE(
      test::runTask(controller->createWorkspace(QStringLiteral("  New store "), QStringLiteral(" d "))));

  const auto request =
      backend.lastCall(kWorkspaceService + "CreateAndConnect")->requestAs<zenmor::CreateWorkspaceRequest>();
  EXPECT_EQ(request.name(), "New store");
  EXPECT_EQ(request.description(), "d");
  // The new workspace is not put among the rows here; the table is asked to fetch again, and the
  // test does that itself further down.
  EXPECT_TRUE(controller->takeRefetchRequested());
  EXPECT_FALSE(controller->isCreateWorkspaceSubmitting());
  // The service call creates and connects at once, so a token pair for the workspace exists.
  // Holding a pair and having a connected session are different things, and only the first is true
  // here.
  EXPECT_FALSE(session().isConnected());
  EXPECT_EQ(NavigationService::navigatorKey().stack(), QStringList({"/app/workspace/list"}));
  EXPECT_EQ(messages.last(), tr_(QStringLiteral("workspace_created")));

  // The next listing and billing calls still speak for the user, though a workspace pair is held now.
  ASSERT_TRUE(getIt().get<WsTokenManager>()->cached().has_value());
  loadFirstPage(*controller);
  ASSERT_EQ(controller->workspaces().size(), 1);
  const Workspace created = controller->workspaces().first().workspace;
  test::runTask(controller->fetchWorkspaceTransactions(created.id));
  // If the workspace token were preferred whenever one is held, this listing and the billing call
  // below would speak for the workspace instead of the user.
  EXPECT_EQ(backend.lastCall(kListPaginated)->bearerToken(), userToken.toStdString());
  EXPECT_EQ(backend.lastCall("/zenmor.BillingService/ListTransactions")->bearerToken(),
            userToken.toStdString());
  EXPECT_EQ(created.ownerId, QString::fromStdString(anna));
}

TEST_F(WorkspaceListControllerTest, BadInputIsRefusedBeforeAnyCall) {
  const std::string store = backend.state().addWorkspace({.name = "Store", .memberIds = {anna}});
  auto controller = makeController();
  loadFirstPage(*controller);
  const Workspace workspace = workspaceOf(*controller, store);
  // Loading the rows made calls of its own; after this the count of 0 at the end covers the three
  // refused inputs together.
  backend.clearCalls();

  EXPECT_FALSE(test::runTask(controller->createWorkspace(QStringLiteral("   "), QStringLiteral("d"))));
  EXPECT_EQ(messages.last(), tr_(QStringLiteral("workspace_name_required")));
  messages.clear();
  // An edit is a row operation, so its early refusal must not leave the row marked busy; the last
  // check of the test looks at that.
  EXPECT_FALSE(test::runTask(controller->editWorkspace(workspace, QStringLiteral(" "), QStringLiteral("d"))));
  EXPECT_EQ(messages.last(), tr_(QStringLiteral("workspace_name_required")));
  messages.clear();
  // A blank invitation is ignored without a word, unlike a blank name, which is explained to the
  // user.
  EXPECT_FALSE(test::runTask(controller->joinWorkspaceByInvite(QStringLiteral("  \t "))));
  EXPECT_TRUE(messages.texts().isEmpty());
  EXPECT_EQ(backend.callCount(), 0);
  EXPECT_FALSE(controller->hasBusyWorkspaces());
}

// An administrator's balance change is not judged here: the amount goes to the service as typed, and
// what the service answers is what the user sees.
TEST_F(WorkspaceListControllerTest, BalanceAmountsGoToTheServiceAsTyped) {
  const std::string store = backend.state().addWorkspace({.name = "Store", .memberIds = {anna}});
  auto controller = makeController(true);
  loadFirstPage(*controller);
  const Workspace workspace = workspaceOf(*controller, store);
  // The first is a number but not a positive one, the second is no number. A check in the client
  // would stop one or the other before the service saw it.
  for (const QString amount : {"0", "1.2.3"}) {
    SCOPED_TRACE(amount.toStdString());
    backend.clearCalls();
    messages.clear();
    // No amount of money: the service refuses both, but only after the client sent them as typed.
    EXPECT_FALSE(test::runTask(controller->setWorkspaceBalance(workspace, amount)));
    EXPECT_FALSE(test::runTask(controller->deductWorkspaceBalance(workspace, amount)));
    // Ends the test when the call was not made, since lastCall() on the next line would have
    // nothing to give.
    ASSERT_EQ(backend.callCount(rpc::kBillingTopUp), 1);
    EXPECT_EQ(backend.lastCall(rpc::kBillingTopUp)->requestAs<zenmor::TopUpRequest>().amount(),
              amount.toStdString());
    ASSERT_EQ(backend.callCount("/zenmor.BillingService/TopDown"), 1);
    EXPECT_EQ(
        backend.lastCall("/zenmor.BillingService/TopDown")->requestAs<zenmor::TopDownRequest>().amount(),
        amount.toStdString());
    // This text says that the amount must be greater than 0. It must not appear, because the
    // judgement belongs to the service.
    EXPECT_FALSE(messages.texts().contains(QStringLiteral("Сумма должна быть больше 0")));
  }

  // The service's refusal is what is shown.
  backend.queueReply(rpc::kBillingTopUp,
                     test::FakeReply::status(grpc::StatusCode::INVALID_ARGUMENT, "amount"));
  messages.clear();
  EXPECT_EQ(test::runTask(controller->setWorkspaceBalance(workspace, QStringLiteral("0"))), std::nullopt);
  // Exactly one message, so the refusal is neither swallowed nor shown twice.
  EXPECT_EQ(messages.texts().size(), 1);
  EXPECT_NE(messages.last(), QStringLiteral("Сумма должна быть больше 0"));
  EXPECT_FALSE(controller->hasBusyWorkspaces());
}

TEST_F(WorkspaceListControllerTest, ABusyWorkspaceIsLeftAloneUntilItsOperationEnds) {
  const std::string store = backend.state().addWorkspace({.name = "Store", .memberIds = {anna}});
  auto controller = makeController();
  loadFirstPage(*controller);
  const Workspace workspace = workspaceOf(*controller, store);
  // Holds the blocking call at the service, which keeps the workspace busy for as long as the test
  // needs.
  test::FakeGate gate = backend.gate(kSetDelete);
  auto first = controller->blockWorkspace(workspace);
  // From here on the request has reached the service and is unanswered. Without the wait, the
  // calls below could run before the first operation had begun.
  ASSERT_TRUE(gate.waitForHeld(1));
  ASSERT_TRUE(controller->isWorkspaceBusy(QString::fromStdString(store)));
  messages.clear();

  // Every row operation of that workspace answers its empty result at once.
  EXPECT_FALSE(test::runTask(controller->blockWorkspace(workspace)));
  // Unblocking carries a reason while blocking does not. Both would change the same state as the
  // operation still running.
  EXPECT_FALSE(test::runTask(controller->unblockWorkspace(workspace, QStringLiteral("r"))));
  EXPECT_FALSE(test::runTask(controller->hardDeleteWorkspace(workspace)));
  EXPECT_FALSE(test::runTask(controller->editWorkspace(workspace, QStringLiteral("n"), QString())));
  EXPECT_FALSE(test::runTask(
      controller->setWorkspacePlan(workspace, QString::fromStdString(test::FakeBilling::basicPlanId))));
  // Operations that answer a value give nullopt when the row is busy; the others give false.
  EXPECT_EQ(test::runTask(controller->setWorkspaceBalance(workspace, QStringLiteral("5"))), std::nullopt);
  EXPECT_EQ(test::runTask(controller->createYooKassaPayment(workspace, QStringLiteral("5"), {}, {}, {})),
            std::nullopt);
  // Entering has no answer to look at, so the count of connect calls below has to show that it was
  // turned away.
  test::runTask(controller->connectWorkspace(workspace));
  // The one call is the held one itself.
  EXPECT_EQ(backend.callCount(kSetDelete), 1);
  EXPECT_EQ(backend.callCount(kConnect), 0);
  EXPECT_EQ(backend.callCount(rpc::kBillingTopUp), 0);
  // A busy row is no error to the user: the second attempt passes without a message.
  EXPECT_TRUE(messages.texts().isEmpty());

  gate.release();
  // The first operation finishes normally, so the attempts in between did not disturb it or take
  // its busy mark away.
  EXPECT_TRUE(test::runTask(std::move(first)));
  EXPECT_FALSE(controller->isWorkspaceBusy(QString::fromStdString(store)));
  EXPECT_TRUE(row(*controller, store)->workspace.isDelete);
  EXPECT_EQ(messages.last(), tr_(QStringLiteral("workspace_blocked")));
}

TEST_F(WorkspaceListControllerTest, ABalanceChangeWhoseReadBackFailsAnswersThePreviousBalance) {
  const std::string store = backend.state().addWorkspace({.name = "Store", .memberIds = {anna}});
  // Gives the workspace a starting balance, so that the previous amount can be told from a missing
  // one.
  backend.state().area<test::FakeBilling>().book(store, "10.00");
  auto controller = makeController(true);
  loadFirstPage(*controller);
  const Workspace workspace = workspaceOf(*controller, store);
  ASSERT_EQ(row(*controller, store)->balance->amount, QStringLiteral("10.00"));

  // Queued after the rows were loaded, as loading fills in the balance too and might have used up
  // this reply.
  backend.queueReply(rpc::kBillingGetBalance, test::FakeReply::status(grpc::StatusCode::UNAVAILABLE));
  // Despite its name the operation adds the amount through TopUp. The service books it (10.00 +
  // 100.5 = 110.50), but reading the balance back fails, so the answer is the last amount known
  // and not one calculated by the client.
  EXPECT_EQ(test::runTask(controller->setWorkspaceBalance(workspace, QStringLiteral("100.5"))),
            QStringLiteral("10.00"));
  EXPECT_EQ(backend.callCount(rpc::kBillingTopUp), 1);
  EXPECT_EQ(backend.lastCall(rpc::kBillingTopUp)->requestAs<zenmor::TopUpRequest>().amount(), "100.5");
  EXPECT_EQ(row(*controller, store)->balance->amount, QStringLiteral("10.00"));
  EXPECT_FALSE(controller->isWorkspaceBusy(QString::fromStdString(store)));

  // Read back: the row and the answer take the service's balance.
  EXPECT_EQ(test::runTask(controller->deductWorkspaceBalance(workspace, QStringLiteral("0.5"))),
            QStringLiteral("110.00"));
  EXPECT_EQ(row(*controller, store)->balance->amount, QStringLiteral("110.00"));
  // The rows offered to the table must carry the new balance too, not just the controller's full
  // list.
  EXPECT_EQ(controller->visibleWorkspaces().first().balance->amount, QStringLiteral("110.00"));
}

TEST_F(WorkspaceListControllerTest, RowOperationsChangeTheirRowAndKeepTheRest) {
  const std::string plan = backend.state().area<test::FakeBilling>().addPlan("Pro", "500.00", 10);
  // Rights and member count are given so that the test can see them survive the operations, which
  // replace other parts of the row.
  const std::string store = backend.state().addWorkspace(
      {.name = "Store", .memberIds = {anna, boris}, .memberAcls = {{anna, 1 << 3}}});
  auto controller = makeController(true);
  loadFirstPage(*controller);
  // Taken once and used for the whole test, so the later operations get a workspace with the old
  // name; they find the row by its id.
  const Workspace workspace = workspaceOf(*controller, store);

  EXPECT_TRUE(test::runTask(
      controller->editWorkspace(workspace, QStringLiteral(" Big store "), QStringLiteral(" main "))));
  EXPECT_EQ(row(*controller, store)->workspace.name, QStringLiteral("Big store"));
  EXPECT_EQ(row(*controller, store)->workspace.description, QStringLiteral("main"));
  // Checks the service's own record, not just the row, so an edit made in the client alone would
  // not pass.
  EXPECT_EQ(backend.state().workspace(store)->name, "Big store");
  EXPECT_TRUE(test::runTask(controller->deactivateBillingWorkspace(workspace, QStringLiteral("debt"))));
  EXPECT_FALSE(row(*controller, store)->workspace.isActive);
  EXPECT_EQ(backend.lastCall(kWorkspaceService + "DeActivate")
                ->requestAs<zenmor::DeActivateWorkspaceRequest>()
                .reason(),
            "debt");
  EXPECT_TRUE(test::runTask(controller->setWorkspacePlan(workspace, QString::fromStdString(plan))));
  EXPECT_EQ(row(*controller, store)->plan->name, QStringLiteral("Pro"));
  // Neither the edit, the deactivation nor the new plan concerns these two values: they come from
  // the listing and must not be lost when the row is updated.
  EXPECT_EQ(row(*controller, store)->callerAcl, 1 << 3);
  EXPECT_EQ(row(*controller, store)->membersTotal, 2);
  EXPECT_TRUE(controller->takeRowsChanged());

  // Deleting the last workspace leaves the total at 0.
  EXPECT_TRUE(test::runTask(controller->hardDeleteWorkspace(workspace)));
  EXPECT_TRUE(controller->workspaces().isEmpty());
  EXPECT_EQ(controller->totalWorkspaces(), 0);
  // The row is already gone, yet the answer is true again, and the total must not be lowered a
  // second time to -1.
  EXPECT_TRUE(test::runTask(controller->hardDeleteWorkspace(workspace)));
  EXPECT_EQ(controller->totalWorkspaces(), 0);
}

TEST_F(WorkspaceListControllerTest, TheUsersListShowsBlockedWorkspacesOnlyToTheirOwner) {
  // Anna owns this one and may see it although it is blocked. The next is blocked and not hers, so
  // it is the one to be hidden; the last two are open and differ in her rights there.
  const std::string own =
      backend.state().addWorkspace({.name = "a own", .memberIds = {anna}, .isDelete = true});
  const std::string other =
      backend.state().addWorkspace({.name = "b other", .memberIds = {boris, anna}, .isDelete = true});
  const std::string shared = backend.state().addWorkspace(
      {.name = "c shared", .memberIds = {boris, anna}, .memberAcls = {{anna, 1 << 3}}});
  const std::string plain = backend.state().addWorkspace(
      {.name = "d plain", .memberIds = {boris, anna}, .memberAcls = {{anna, 1 << 1}}});
  auto user = makeController();
  const auto page = test::runTask(user->fetchPageForScroll(true));
  QStringList shown;
  for (const WorkspaceDetail& detail : page.items) shown.append(detail.workspace.name);
  EXPECT_EQ(shown, QStringList({"a own", "c shared", "d plain"}));
  // The hidden workspace is still in the controller's full list; it is left out of the page given
  // to the table. A count of shown rows is therefore not the count of loaded ones.
  EXPECT_EQ(user->workspaces().size(), 4);
  EXPECT_TRUE(page.isLastPage);
  // The owner may edit, and so may a member holding the workspace role "owner" (bit 3 here).
  EXPECT_TRUE(user->canEdit(*row(*user, own)));
  EXPECT_FALSE(user->canEdit(*row(*user, other)));
  EXPECT_TRUE(user->canEdit(*row(*user, shared)));
  EXPECT_FALSE(user->canEdit(*row(*user, plain)));

  auto admin = makeController(true);
  // An administrator sees all four, the blocked ones of other owners included.
  EXPECT_EQ(test::runTask(admin->fetchPageForScroll(true)).items.size(), 4);
  EXPECT_EQ(backend.calls(kWorkspaceService + "ListPaginatedRoot").size(), 1u);

  // Before the user's id is known nothing is owned: no edit, and blocked rows stay hidden.
  WorkspaceListController early(false);
  // This controller never ran onInit(), so it has no user id. Anna's own workspace must not count
  // as hers by accident.
  EXPECT_FALSE(early.isOwner(row(*user, own)->workspace));
  // The role bit that allowed the edit above is of no use while the user is unknown.
  EXPECT_FALSE(early.canEdit(*row(*user, shared)));
}

TEST_F(WorkspaceListControllerTest, PagingAppendsAndAnOvertakenAnswerChangesNoList) {
  // 45 rows in pages of 20 give 20, 20 and 5, so the third fetch is the first to report the last
  // page.
  for (int i = 1; i <= 45; ++i)
    backend.state().addWorkspace(
        {.name = QString::asprintf("ws-%02d", i).toStdString(), .memberIds = {anna}});
  auto controller = makeController();
  EXPECT_FALSE(test::runTask(controller->fetchPageForScroll(true)).isLastPage);
  EXPECT_FALSE(test::runTask(controller->fetchPageForScroll(false)).isLastPage);
  EXPECT_TRUE(test::runTask(controller->fetchPageForScroll(false)).isLastPage);
  EXPECT_EQ(controller->workspaces().size(), 45);
  EXPECT_EQ(controller->currentPage(), 3);

  // A page of the old search answers after a new search began: the lists stay the new search's.
  test::FakeGate gate = backend.gate(kListPaginated);
  // Starts the old listing; it stays unanswered at the gate until the search has changed.
  auto old = controller->fetchPageForScroll(true);
  ASSERT_TRUE(gate.waitForHeld(1));
  // Has to come before the release: an answer that arrived earlier would not be overtaken.
  controller->resetSearchState(QStringLiteral("ws-1"));
  gate.release();
  // The caller gets an exception instead of a page, so old rows cannot be taken for an answer to
  // the new search.
  EXPECT_THROW(test::runTask(std::move(old)), PageOvertaken) << "the table drops it too";
  EXPECT_TRUE(controller->workspaces().isEmpty());
  // Page 0 means that nothing is loaded yet; the next fetch begins with page 1.
  EXPECT_EQ(controller->currentPage(), 0);
  const auto page = test::runTask(controller->fetchPageForScroll(true));
  // The search text fits ws-10 to ws-19, ten names; ws-01 does not contain it.
  EXPECT_EQ(page.items.size(), 10);
  EXPECT_EQ(backend.lastCall(kListPaginated)->requestAs<zenmor::ListWorkspacesRequest>().search(), "ws-1");

  // A reload keeps the selection and answers the first page.
  controller->setWorkspaceSelected(QStringLiteral("x"), true);
  test::runTask(controller->loadWorkspaces());
  // The reload still applies the search, hence 10 rows and not 20.
  EXPECT_EQ(controller->workspaces().size(), 10);
  // No workspace has this id, so the selection lives apart from the rows and is not trimmed to
  // them by a reload.
  EXPECT_TRUE(controller->isSelected(QStringLiteral("x")));
  EXPECT_FALSE(controller->isLoading());
}

TEST_F(WorkspaceListControllerTest, SelectAllTakesEveryIdOfTheUserOrTheRowsShown) {
  for (int i = 1; i <= 25; ++i)
    backend.state().addWorkspace(
        {.name = QString::asprintf("ws-%02d", i).toStdString(), .memberIds = {anna}});
  auto user = makeController();
  loadFirstPage(*user);
  test::runTask(user->selectAllFiltered());
  // Five more than the first page holds, so the ids come from the service and not from the loaded
  // rows.
  EXPECT_EQ(user->selectedWorkspacesCount(), 25);
  EXPECT_FALSE(user->isSelectingAll());

  user->deselectAllFiltered();
  // Queued for one call: the second attempt has to manage without the list of ids.
  backend.queueReply(kWorkspaceService + "ListAllIDs",
                     test::FakeReply::status(grpc::StatusCode::UNAVAILABLE));
  test::runTask(user->selectAllFiltered());
  // The selection falls back to the 20 loaded rows. The message checked next matters because the
  // user would otherwise take them for everything.
  EXPECT_EQ(user->selectedWorkspacesCount(), 20);
  EXPECT_FALSE(messages.texts().isEmpty());

  auto admin = makeController(true);
  loadFirstPage(*admin);
  backend.clearCalls();
  // For an administrator the selection means the rows shown, with no call to the service.
  test::runTask(admin->selectAllFiltered());
  EXPECT_EQ(admin->selectedWorkspacesCount(), 20);
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(WorkspaceListControllerTest, ThePayersNameComesFromTheRegistryElseFromTheWorkspace) {
  auto controller = makeController();
  const std::string orgGet = "/zenmor.OrgsService/Get";
  const std::string wsOrgGet = "/zenmor.WsOrgsService/Get";
  // The registry does not know the INN, which sends the look-up on to the workspace's own
  // organisations.
  backend.queueReply(orgGet, test::FakeReply::status(grpc::StatusCode::NOT_FOUND));
  // A handler stays in place for later calls. A queued reply goes before it, which the second half
  // of the test relies on.
  backend.setHandler(wsOrgGet, [](const test::FakeCall&) {
    zenmor::WsOrgResponse response;
    // There is no short name in this answer, so the full name is used in its place, without the
    // surrounding spaces.
    response.mutable_org()->set_full_name("  ООО Ромашка  ");
    return test::FakeReply::message(response);
  });
  EXPECT_EQ(test::runTask(controller->lookupOrgShortNameByInn(QStringLiteral(" 7707083893 "))),
            QStringLiteral("ООО Ромашка"));
  EXPECT_EQ(backend.lastCall(orgGet)->requestAs<zenmor::GetOrgRequest>().inn(), "7707083893");
  backend.queueReply(orgGet, test::FakeReply::status(grpc::StatusCode::NOT_FOUND));
  backend.queueReply(wsOrgGet, test::FakeReply::status(grpc::StatusCode::NOT_FOUND));
  messages.clear();
  // Known to neither directory: no name and no message, as a missing name is not a failure of the
  // user's action.
  EXPECT_EQ(test::runTask(controller->lookupOrgShortNameByInn(QStringLiteral("7707083893"))), std::nullopt);
  EXPECT_TRUE(messages.texts().isEmpty());
  // A blank INN gives no name either.
  EXPECT_EQ(test::runTask(controller->lookupOrgShortNameByInn(QStringLiteral("  "))), std::nullopt);
}

TEST(WorkspaceInviteTokenTest, ALinkGivesItsLastPathSegmentAndOtherTextItself) {
  // The token is the last path segment that is not empty, so a//b// gives b. A web address without
  // such a segment, or one with another scheme, is not taken apart and comes back as typed. Spaces
  // around the text are dropped in either case.
  const struct {
    const char* text;
    const char* token;
  } cases[] = {
      {"https://zenmor.test/join/abc", "abc"},          {"http://zenmor.test/join/abc/", "abc"},
      {"  https://zenmor.test/a//b//  ", "b"},          {"https://zenmor.test", "https://zenmor.test"},
      {"https://zenmor.test/", "https://zenmor.test/"}, {"  abc-123 ", "abc-123"},
      {"ftp://zenmor.test/x", "ftp://zenmor.test/x"},   {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WorkspaceListController::extractInviteToken(QString::fromUtf8(c.text)),
              QString::fromUtf8(c.token));
  }
}

}  // namespace
