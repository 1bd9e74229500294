// The administration, organisation registry, billing and global unit repositories against the fake
// service over TLS, through the one authorised client as the application wires it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "api/pb/billing.pb.h"
#include "api/pb/common.pb.h"
#include "api/pb/orgs.pb.h"
#include "api/pb/root.pb.h"
#include "api/pb/units.pb.h"
#include "data/api_client.h"
#include "data/avatar_cache.h"
#include "data/models/token_pair_model.h"
#include "data/refreshing_api_client.h"
#include "data/repositories/billing_repository_impl.h"
#include "data/repositories/orgs_repository_impl.h"
#include "data/repositories/root_repository_impl.h"
#include "data/repositories/units_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "domain/usecases/billing_use_cases.h"
#include "domain/usecases/orgs_use_cases.h"
#include "domain/usecases/root_use_cases.h"
#include "domain/usecases/units_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "fake_backend/fake_billing.h"
#include "fake_backend/fake_orgs.h"
#include "fake_backend/fake_root.h"
#include "fake_backend/fake_session_test.h"
#include "support/run_task.h"
#include "support/task_failure.h"

namespace {

using test::FakeReply;

// Use cases under test run real repositories over one signed-in session, while the fake service
// behind them keeps state and records calls. A test signs in through `session`, runs a use case
// with runTask, then checks three places: the domain result, the request found by lastCall, and
// the fake's own state. A reply queued with queueReply answers the next call on its path in place
// of the fake's own logic. Members are initialised in the order they are declared, so anything
// another initialiser reads has to stand above it.
class UserTokenRepositoriesTest : public test::FakeSessionTest {
 protected:
  // The support log once it holds `awaited`.
  QString supportLog(const QString& awaited) { return test::supportLogText(supportDir.path(), awaited); }
  // Whether the account can sign in with the password at the fake; the failure text otherwise.
  std::string signInWith(const QString& email, const QString& password) {
    // The lambda only gives the login a plain Task<> result, whatever login itself returns. Its
    // closure is a temporary that lives until this full expression ends, so the captured email and
    // password stay valid while failureOf runs the coroutine. On success the text is "no failure",
    // which the sign-in checks compare with.
    return test::failureOf([&]() -> QCoro::Task<> { co_await session.baseClient->login(email, password); }());
  }

  // Shared by the root and user repositories, so that an avatar uploaded through one can be read
  // through the other without a call. It must stay declared above both, because their initialisers
  // copy this pointer.
  std::shared_ptr<AvatarCache> avatars = std::make_shared<AvatarCache>();
  RootUseCases root{std::make_shared<RootRepositoryImpl>(session.authorizedClient, avatars)};
  UserUseCases users{std::make_shared<UserRepositoryImpl>(session.authorizedClient, avatars)};
  OrgsUseCases orgs{std::make_shared<OrgsRepositoryImpl>(session.authorizedClient)};
  BillingUseCases billing{std::make_shared<BillingRepositoryImpl>(session.authorizedClient)};
  UnitsUseCases units{std::make_shared<UnitsRepositoryImpl>(session.authorizedClient)};
  // The root role (bit 1): the plan catalogue is changed by the administrators only.
  std::string adminId = backend.state().addAccount(
      {.email = "root@example.com", .password = "Root-pass-1", .name = "Администратор", .acl = 2});
  // Reads adminId, so it has to stay below it. The administrator is the one member, which lets the
  // billing tests and the connected-workspace test use the same account.
  std::string workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {adminId}});
};

// There is no session.signIn here, so the session holds no user token. One call is taken from each
// repository in the fixture, and the avatar upload is added because it sends bytes.
TEST_F(UserTokenRepositoriesTest, WithoutASignedInUserNothingIsSent) {
  // The coroutine lambdas are kept in the array, so their closures outlive the tasks that c.call()
  // starts. A coroutine reaches its captures through the closure, and a closure destroyed earlier
  // would leave them dangling.
  const struct Case {
    const char* name;
    std::function<QCoro::Task<>()> call;
  } cases[] = {
      {"users", [&]() -> QCoro::Task<> { co_await root.listUsers(20, 1); }},
      {"avatar",
       [&]() -> QCoro::Task<> { co_await root.uploadUserAvatar("png", QStringLiteral("a.png"), "id"); }},
      {"organisations", [&]() -> QCoro::Task<> { co_await orgs.listINNs(); }},
      {"balance",
       [&]() -> QCoro::Task<> { co_await billing.getBalance(QString::fromStdString(workspaceId)); }},
      {"units", [&]() -> QCoro::Task<> { co_await units.listUnitIDs(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The refusal is the same text for each area, so it has to come from the shared client's side
    // and not from a reply: the count below shows that nothing arrived.
    EXPECT_EQ(test::failureOf(c.call()), "Необходима авторизация");
  }
  // Without a path callCount counts calls of any method, so an attempt to renew the token would
  // show up here as well.
  EXPECT_EQ(backend.callCount(), 0);
}

// Follows one account through its life: created, found, given a password, blocked, unblocked,
// blocked again in a list and deleted. The steps depend on each other through `id` and the fake's
// stored state, so their order matters.
TEST_F(UserTokenRepositoriesTest, AnAccountMadeByTheAdministratorIsFoundAndSignsInWithThePasswordSet) {
  session.signIn(adminId);
  // The arguments are access mask, email, language and name. The language is written as "EN-gb" on
  // purpose: the request checked below must carry the bare lower-case "en".
  const QString id = test::runTask(root.createUser(8, QStringLiteral("boris@example.com"),
                                                   QStringLiteral("EN-gb"), QStringLiteral("Борис Петров")));
  EXPECT_FALSE(id.isEmpty());
  EXPECT_EQ(
      backend.lastCall("/zenmor.RootService/CreateUser")->requestAs<zenmor::CreateUserRequest>().language(),
      "en");

  // The odd capitals in the search must still find "Борис Петров". The administrator, named
  // "Администратор", must not match, hence exactly one item and a total of 1.
  const PaginatedUsers found = test::runTask(root.listUsers(20, 1, QStringLiteral("бОрис")));
  ASSERT_EQ(found.items.size(), 1);
  EXPECT_EQ(found.items[0].id, id);
  EXPECT_EQ(found.items[0].email, QStringLiteral("boris@example.com"));
  EXPECT_EQ(found.total, 1);
  // The search travels in field 14, the sort fields empty.
  const auto& request =
      backend.lastCall("/zenmor.RootService/ListUsers")->requestAs<zenmor::ListUsersRequest>();
  // Reads the number from the generated descriptor, because a renumbered field would still pass
  // the value checks: both ends of this test are built from the same definitions.
  EXPECT_EQ(request.GetDescriptor()->FindFieldByName("search")->number(), 14);
  // The text is sent as typed, capitals included, so the matching without regard to case happens
  // on the service's side.
  EXPECT_EQ(request.search(), "бОрис");
  EXPECT_EQ(request.sort_by(), "");
  // This search matches on the email, since the account's name is in Cyrillic, and returns bare
  // ids.
  EXPECT_EQ(test::runTask(root.listUserIds(QStringLiteral("boris"))), QStringList{id});

  // No password yet; the one the administrator sets signs in, and the log shows it masked.
  const QString password = QStringLiteral("Новый-пароль-7");
  // Any failure will do here, as the point is only that the password does not work yet. Without
  // this check the success after changePasswordAdmin would prove little.
  EXPECT_NE(signInWith(QStringLiteral("boris@example.com"), password), "no failure");
  test::runTask(root.changePasswordAdmin(id, password));
  EXPECT_EQ(signInWith(QStringLiteral("boris@example.com"), password), "no failure");
  // supportLog is given the method name to wait for, so the checks below do not read the log
  // before the entry has reached it. The absence check on the password would pass on an empty log,
  // which is why the entry and its mask are checked first.
  const QString log = supportLog(QStringLiteral("RootService.ChangePasswordAdmin"));
  EXPECT_TRUE(log.contains(QStringLiteral("RootService.ChangePasswordAdmin")));
  EXPECT_TRUE(log.contains(QStringLiteral("********")));
  EXPECT_FALSE(log.contains(password));

  // A blocked account is refused at sign-in until it is unblocked.
  test::runTask(root.toggleBlock(true, id));
  // toggleBlock chooses between two service methods by its flag. With true it must not touch
  // UnblockUser, and the refused sign-in that follows shows that the block took effect.
  EXPECT_EQ(backend.callCount("/zenmor.RootService/UnblockUser"), 0);
  const std::string refused = signInWith(QStringLiteral("boris@example.com"), password);
  // 20010 is the code looked for in the failure text. Searching for it tells a blocked account
  // from a wrong password, which "some failure" would not; the whole text is printed if the code
  // is missing.
  EXPECT_NE(refused.find("20010"), std::string::npos) << refused;
  EXPECT_TRUE(test::runTask(root.getUser(id)).blocked);
  test::runTask(root.toggleBlock(false, id));
  EXPECT_EQ(signInWith(QStringLiteral("boris@example.com"), password), "no failure");

  // Lists of accounts: blocked together, then deleted together.
  test::runTask(root.blockUsersArray({id}));
  // Looks into the fake's state directly and not through getUser, so the check does not lean on
  // the repository's own mapping of the reply.
  EXPECT_TRUE(backend.state().account(id.toStdString())->blocked);
  test::runTask(root.deleteUsersArray({id}));
  // A deleted account is gone from the fake's state, not merely marked, so the lookup gives an
  // empty result.
  EXPECT_FALSE(backend.state().account(id.toStdString()));
}

// The mask is followed through the request and back through getUser, so a loss in either direction
// is caught. The language table runs in the same loop because createUser carries both values.
TEST_F(UserTokenRepositoriesTest, TheAccessMaskTravelsBitForBitAndTheLanguageIsNormalised) {
  session.signIn(adminId);
  // The lowest qint64 with bit 3 added is -9223372036854775808 + 8 = -9223372036854775800. A
  // detour through a double would round it back to -9223372036854775808 and lose the low bit, and
  // a 32-bit field would lose the high one.
  const qint64 mask = std::numeric_limits<qint64>::min() | 8;  // bit 63 set
  // Only the part before the region counts and case is ignored, so "En-US" becomes "en". An empty
  // language and one outside the two known here, "de", both fall back to "ru".
  const struct Case {
    const char* language;
    const char* sent;
  } cases[] = {{"en", "en"}, {"En-US", "en"}, {"ru", "ru"}, {"", "ru"}, {"de", "ru"}};
  for (const Case& c : cases) {
    // The empty language gives an empty trace, so a failure reported without a case name belongs
    // to that row.
    SCOPED_TRACE(c.language);
    const QString id =
        test::runTask(root.createUser(mask, QStringLiteral("user@example.com"),
                                      QString::fromLatin1(c.language), QStringLiteral("Пользователь")));
    const auto& request =
        backend.lastCall("/zenmor.RootService/CreateUser")->requestAs<zenmor::CreateUserRequest>();
    EXPECT_EQ(request.language(), c.sent);
    EXPECT_EQ(request.acl(), mask);
    EXPECT_EQ(test::runTask(root.getUser(id)).acl, mask);
  }
  // updateUser takes the mask, email, id and name in that order. Three of them are strings, so a
  // swap would compile; the checks on email and name below would catch it.
  test::runTask(root.updateUser(mask, QStringLiteral("root@example.com"), QString::fromStdString(adminId),
                                QStringLiteral("Администратор")));
  const auto& update =
      backend.lastCall("/zenmor.RootService/UpdateUser")->requestAs<zenmor::UpdateUserRequest>();
  EXPECT_EQ(update.acl(), mask);
  EXPECT_EQ(update.email(), "root@example.com");
  EXPECT_EQ(update.name(), "Администратор");
}

TEST_F(UserTokenRepositoriesTest, AnUploadedAvatarIsLoggedBySizeAndServedByTheCacheWithoutACall) {
  session.signIn(adminId);
  // The first byte is not valid text on its own, as in a real image, while the rest is readable so
  // that the log can be searched for it. The array is built up to the terminating zero: 32 bytes,
  // so the log entry must read "<bytes: 32>".
  const QByteArray image("\x89PNG avatar of the administrator");
  const UserAvatar avatar = test::runTask(
      root.uploadUserAvatar(image, QStringLiteral("root.png"), QString::fromStdString(adminId)));
  // The id is computed from the image's content, so the same bytes lead to the same id and the
  // cache can be asked for it without asking the service.
  EXPECT_EQ(avatar.id, AvatarCache::contentId(image));
  EXPECT_TRUE(backend.lastCall("/zenmor.RootService/UploadUserAvatar")->hasDeadlineOf(180));
  EXPECT_EQ(backend.state().area<test::FakeRoot>().avatar(avatar.id.toStdString()), image.toStdString());

  const QString log = supportLog(QStringLiteral("RootService.UploadUserAvatar"));
  EXPECT_TRUE(log.contains(QStringLiteral("<bytes: %1>").arg(image.size()))) << log.toStdString();
  // The readable tail of the image must not be in the log. The size entry checked just before
  // proves that the upload has been logged by then.
  EXPECT_FALSE(log.contains(QStringLiteral("avatar of the administrator")));

  // Forgets the upload and sign-in traffic, so that the zero below speaks of the download alone.
  backend.clearCalls();
  // The download goes through the user repository although the upload went through the root one.
  // It can be answered without a call because both hold the same `avatars`.
  EXPECT_EQ(test::runTask(users.downloadAvatar(avatar.id, QString::fromStdString(adminId))), image);
  EXPECT_EQ(backend.callCount(), 0);

  // Deleting is checked through a fresh getUser, which asks the service about the account; the
  // image bytes may still be in the cache.
  test::runTask(root.deleteUserAvatar(QString::fromStdString(adminId)));
  EXPECT_FALSE(test::runTask(root.getUser(QString::fromStdString(adminId))).hasAvatar());
}

TEST_F(UserTokenRepositoriesTest, AnOrganisationIsCreatedFromItsRequisitesOnly) {
  session.signIn(adminId);
  // The fields not named here keep their defaults, and both dates stay unset. They must stay
  // absent from the request instead of being sent as some zero date.
  Org org{.inn = QStringLiteral("7707083893"),
          .ogrn = QStringLiteral("1027700132195"),
          .fullName = QStringLiteral("ПАО Сбербанк")};
  // A branch and a bank account are put on the organisation so that their absence from the create
  // request means something. The branch's kpp must not leak into the request's own kpp field
  // either.
  org.branches = QList<OrgBranch>{{.kpp = QStringLiteral("773601001")}};
  org.bankAccounts = QList<OrgBankAccount>{{.settlementAccount = QStringLiteral("40702810900000000001")}};
  test::runTask(orgs.createOrg(org));
  // The recorded call is kept in a variable because it is needed twice: parsed for the single
  // fields and raw for the comparison of bytes.
  const auto call = backend.lastCall("/zenmor.OrgsService/Create");
  const auto& request = call->requestAs<zenmor::CreateOrgRequest>();
  EXPECT_EQ(request.inn(), "7707083893");
  EXPECT_EQ(request.full_name(), "ПАО Сбербанк");
  EXPECT_FALSE(request.has_registration_date());
  EXPECT_FALSE(request.has_ogrn_date());
  EXPECT_EQ(request.phones_size(), 0);
  EXPECT_EQ(request.emails_size(), 0);
  EXPECT_EQ(request.branch_count(), 0);
  EXPECT_EQ(request.kpp(), "");
  // Nothing but the three given requisites reached the wire.
  zenmor::CreateOrgRequest expected;
  expected.set_inn("7707083893");
  expected.set_ogrn("1027700132195");
  expected.set_full_name("ПАО Сбербанк");
  // Comparing the serialised bytes also catches a field that none of the checks above names.
  // Strings left empty in `expected` add no bytes, so an extra value in the sent request would
  // make the two differ.
  EXPECT_EQ(call->rawRequest, expected.SerializeAsString());

  // A date given is sent.
  org.registrationDate = MicroDateTime::fromMicrosecondsSinceEpoch(1705309200LL * 1000000 + 250000);
  test::runTask(orgs.updateOrg(org));
  const auto& update = backend.lastCall("/zenmor.OrgsService/Update")->requestAs<zenmor::UpdateOrgRequest>();
  // The date was given as 1705309200 seconds and 250000 microseconds. The whole seconds go into
  // one field and the rest is turned into nanoseconds, 250000 * 1000 = 250000000, so the fraction
  // of a second survives.
  EXPECT_EQ(update.registration_date().seconds(), 1705309200);
  EXPECT_EQ(update.registration_date().nanos(), 250000000);
  EXPECT_FALSE(update.has_ogrn_date());
}

// Covers the values filled in when a caller leaves out paging, search or sorting, and checks that
// values which are given reach the right fields.
TEST_F(UserTokenRepositoriesTest, TheOrganisationPickerSearchAndTheSubRecordListsAskForTheFirstTwenty) {
  session.signIn(adminId);
  zenmor::Org stored;
  stored.set_inn("7707083893");
  // Puts the organisation into the fake, so that the bank account and branch lists below ask about
  // one it knows.
  backend.state().area<test::FakeOrgs>().seedOrg(stored);
  zenmor::SearchOrgsResponse reply;
  reply.add_orgs()->set_inn("7707083893");
  reply.add_orgs()->set_inn("7736050003");
  reply.set_total(2);
  reply.set_db_count(1);
  reply.set_dadata_count(1);
  // The search result is canned: the fake does not look for "Сбер" itself. The two organisations,
  // one counted as stored and one from the outside directory, are there to check the mapping and
  // its order.
  backend.queueReply("/zenmor.OrgsService/Search", reply);
  const SearchOrgsResult found =
      test::runTask(orgs.searchOrgs(QStringLiteral("Сбер"), {QStringLiteral("ACTIVE")}));
  ASSERT_EQ(found.items.size(), 2);
  EXPECT_EQ(found.items[1].inn, QStringLiteral("7736050003"));
  const auto& search = backend.lastCall("/zenmor.OrgsService/Search")->requestAs<zenmor::SearchOrgsRequest>();
  EXPECT_EQ(search.query(), "Сбер");
  EXPECT_EQ(search.page(), 1);
  EXPECT_EQ(search.limit(), 20);
  // The size is asserted before status(0) is read, since reading past the end of a repeated field
  // is not allowed.
  ASSERT_EQ(search.status_size(), 1);
  EXPECT_EQ(search.status(0), "ACTIVE");
  EXPECT_EQ(search.type(), "");
  EXPECT_EQ(search.sort_by(), "");
  EXPECT_EQ(search.sort_order(), "");

  // With all three optional arguments empty the repository sends page 1, a limit of 20 and an
  // empty search.
  test::runTask(
      orgs.listBankAccounts(QStringLiteral("7707083893"), std::nullopt, std::nullopt, std::nullopt));
  const auto& accounts =
      backend.lastCall("/zenmor.OrgsService/ListBankAccounts")->requestAs<zenmor::ListBankAccountsRequest>();
  EXPECT_EQ(accounts.inn(), "7707083893");
  EXPECT_EQ(accounts.page(), 1);
  EXPECT_EQ(accounts.limit(), 20);
  EXPECT_EQ(accounts.search(), "");
  // The limit comes before the page in the arguments, so 50 and 3 must arrive as limit 50 and page
  // 3. Different numbers are used so that a swap cannot go unnoticed.
  test::runTask(orgs.listBranches(QStringLiteral("7707083893"), 50, 3, QStringLiteral("Москва")));
  const auto& branches =
      backend.lastCall("/zenmor.OrgsService/ListBranches")->requestAs<zenmor::ListBranchesRequest>();
  EXPECT_EQ(branches.page(), 3);
  EXPECT_EQ(branches.limit(), 50);
  EXPECT_EQ(branches.search(), "Москва");

  // The registry list always asks for pages of 20, unsorted.
  test::runTask(orgs.listOrgs(2));
  const auto& list = backend.lastCall("/zenmor.OrgsService/List")->requestAs<zenmor::ListOrgsRequest>();
  EXPECT_EQ(list.page(), 2);
  EXPECT_EQ(list.limit(), 20);
  EXPECT_EQ(list.search(), "");
  EXPECT_EQ(list.sort_by(), "");
}

TEST_F(UserTokenRepositoriesTest, BatchesReturnTheReplysCountAndErrorsInOrderWithoutRetrying) {
  session.signIn(adminId);
  // "token expired" stands here as an ordinary error text inside a successful reply. It must be
  // handed to the caller as it is and must not be taken for an expired session that calls for a
  // renewal and a second attempt.
  const std::vector<std::string> errors = {"token expired", "7736050003: not found"};
  const QStringList expected = {QStringLiteral("token expired"), QStringLiteral("7736050003: not found")};

  zenmor::DeleteOrgBatchResponse deleted;
  zenmor::FetchUpdateBatchResponse updated;
  zenmor::DeleteUnitBatchResponse unitsDeleted;
  zenmor::BatchResponse plans;
  // The same two errors go into four different reply types. Their counts are never set, so each
  // result must report 0.
  for (const std::string& error : errors) {
    deleted.add_errors(error);
    updated.add_errors(error);
    unitsDeleted.add_errors(error);
    plans.add_errors(error);
  }
  // One reply is queued per path. A repeated call would find the queue empty and get the fake's
  // own answer, and it would also raise the total of four calls checked below.
  backend.queueReply("/zenmor.OrgsService/DeleteBatch", deleted);
  backend.queueReply("/zenmor.OrgsService/FetchUpdateBatch", updated);
  backend.queueReply("/zenmor.UnitsService/DeleteBatch", unitsDeleted);
  backend.queueReply("/zenmor.BillingService/DeletePlanBatch", plans);

  const DeleteOrgBatchResult orgResult = test::runTask(orgs.deleteOrgBatch({"7707083893", "7736050003"}));
  EXPECT_EQ(orgResult.count, 0);
  EXPECT_EQ(orgResult.errors, expected);
  const FetchUpdateBatchResult fetchResult =
      test::runTask(orgs.fetchUpdateBatch({"7707083893", "7736050003"}));
  EXPECT_EQ(fetchResult.updated, 0);
  EXPECT_EQ(fetchResult.errors, expected);
  const DeleteUnitBatchResult unitResult = test::runTask(units.deleteUnitBatch({1, 2}));
  EXPECT_EQ(unitResult.count, 0);
  EXPECT_EQ(unitResult.errors, expected);
  const BatchResult planResult = test::runTask(billing.deletePlanBatch({"a", "b"}));
  EXPECT_EQ(planResult.count, 0);
  EXPECT_EQ(planResult.errors, expected);
  // One call each, no renewal.
  EXPECT_EQ(backend.callCount(), 4);
  // Stated on its own as well as in the total, since a renewal is the thing that the "token
  // expired" text could wrongly set off.
  EXPECT_EQ(backend.callCount("/zenmor.AuthService/RefreshToken"), 0);
  const auto& ids =
      backend.lastCall("/zenmor.UnitsService/DeleteBatch")->requestAs<zenmor::DeleteUnitBatchRequest>();
  // Guards the read of ids(1) below, which checks that the ids arrive in the order given.
  ASSERT_EQ(ids.ids_size(), 2);
  EXPECT_EQ(ids.ids(1), 2);

  // The fake's own plans: a known id is counted, an unknown one is an error text, in order.
  const std::string planId = test::FakeBilling::basicPlanId;
  // Nothing is queued for this call, so the fake works on its stored plans. Of the two ids one
  // succeeds and one fails, which gives count 1 and one error: a failure does not stop the batch.
  const BatchResult mixed =
      test::runTask(billing.deActivatePlanBatch({QString::fromStdString(planId), QStringLiteral("missing")}));
  EXPECT_EQ(mixed.count, 1);
  EXPECT_EQ(mixed.errors, QStringList{QStringLiteral("plan missing: not found")});
  // The plan that was found is really switched off, so the count is not just a number in the
  // reply.
  EXPECT_FALSE(test::runTask(billing.getPlan(QString::fromStdString(planId))).isActive);
}

TEST_F(UserTokenRepositoriesTest, APlanWithoutPeriodOrMemberLimitSendsNeither) {
  session.signIn(adminId);
  // The arguments are description, member limit, name, period and price. The two empty optionals
  // are the limit and the period, and neither may be turned into a number such as 0 on the way.
  test::runTask(billing.createPlan(QStringLiteral("Без ограничений"), std::nullopt,
                                   QStringLiteral("Свободный"), std::nullopt, QStringLiteral("0.00")));
  zenmor::CreatePlanRequest expected;
  expected.set_name("Свободный");
  expected.set_description("Без ограничений");
  expected.set_price("0.00");
  // The raw bytes are compared because reading an absent number from a parsed message gives 0,
  // which looks the same as a 0 that was sent.
  EXPECT_EQ(backend.lastCall("/zenmor.BillingService/CreatePlan")->rawRequest, expected.SerializeAsString());

  const PaginatedBillingPlans plans = test::runTask(billing.listPlans(20));
  const auto& list =
      backend.lastCall("/zenmor.BillingService/ListPlans")->requestAs<zenmor::ListPlansRequest>();
  EXPECT_EQ(list.page(), 1);
  EXPECT_EQ(list.search(), "");
  EXPECT_EQ(list.workspace_id(), "");
  // The fake has plans of its own besides the new one, so the list is searched by name. Without
  // this flag the loop would also pass if the new plan were missing.
  bool seen = false;
  for (const BillingPlan& plan : plans.items) {
    if (plan.name != QStringLiteral("Свободный")) continue;
    seen = true;
    // On the way back an absent period or limit must become an empty optional again, so that the
    // caller can tell "no limit" from a limit of 0.
    EXPECT_EQ(plan.periodDays, std::nullopt);
    EXPECT_EQ(plan.maxMembers, std::nullopt);
  }
  EXPECT_TRUE(seen);

  // Only the member limit given: it alone of the two is sent.
  test::runTask(billing.updatePlan(QStringLiteral("d"), QStringLiteral("p1"), 5, QStringLiteral("n"),
                                   std::nullopt, QStringLiteral("1.00")));
  // The period is again left out, while the limit of 5 is set. Comparing bytes shows that the two
  // are handled independently of each other.
  zenmor::UpdatePlanRequest withLimit;
  withLimit.set_id("p1");
  withLimit.set_name("n");
  withLimit.set_description("d");
  withLimit.set_price("1.00");
  withLimit.set_max_members(5);
  EXPECT_EQ(backend.lastCall("/zenmor.BillingService/UpdatePlan")->rawRequest, withLimit.SerializeAsString());
}

TEST_F(UserTokenRepositoriesTest, ATopUpChangesTheBalanceAndIsBookedAsATransaction) {
  session.signIn(adminId);
  const QString workspace = QString::fromStdString(workspaceId);
  // A new workspace starts at "0.00", with both decimals written out. Amounts are compared as
  // texts in this test, so the number of decimals counts.
  EXPECT_EQ(test::runTask(billing.getBalance(workspace)).amount, QStringLiteral("0.00"));
  const BalanceTransaction booked = test::runTask(billing.topUp(QStringLiteral("100.50"), workspace));
  EXPECT_EQ(booked.amount, QStringLiteral("100.50"));
  const auto& request = backend.lastCall("/zenmor.BillingService/TopUp")->requestAs<zenmor::TopUpRequest>();
  EXPECT_EQ(request.amount(), "100.50");
  EXPECT_EQ(request.description(), "");
  EXPECT_EQ(request.workspace_id(), workspaceId);
  EXPECT_EQ(test::runTask(billing.getBalance(workspace)).amount, QStringLiteral("100.50"));
  test::runTask(billing.topDown(QStringLiteral("0.75"), workspace));
  // 100.50 - 0.75 = 99.75, sent and returned as texts.
  EXPECT_EQ(test::runTask(billing.getBalance(workspace)).amount, QStringLiteral("99.75"));

  const PaginatedTransactions transactions = test::runTask(billing.listTransactions(workspace));
  // Newest first: the withdrawal is at index 0 and the top-up at index 1, whose balanceAfter is
  // the balance just after it and not the present one.
  ASSERT_EQ(transactions.items.size(), 2);
  EXPECT_EQ(transactions.items[0].type, QStringLiteral("topdown"));
  EXPECT_EQ(transactions.items[1].balanceAfter, QStringLiteral("100.50"));
  const auto& list = backend.lastCall("/zenmor.BillingService/ListTransactions")
                         ->requestAs<zenmor::ListTransactionsRequest>();
  EXPECT_EQ(list.page(), 1);
  EXPECT_EQ(list.limit(), 50);
}

// Amounts travel as decimal texts beyond what a double tells apart: the balance follows them exactly. A
// text that is no amount of roubles and kopecks the service's money columns hold (sixteen digits before
// the point, two after it), or a movement the balance could not hold, is refused as bad input naming the
// amount, with nothing booked (a 23-digit top-up was once credited).
TEST_F(UserTokenRepositoriesTest, TheBalanceMovesByTheExactAmountAndRefusesWhatIsNoAmount) {
  session.signIn(adminId);
  const QString workspace = QString::fromStdString(workspaceId);
  // Sixteen digits before the point is the widest amount accepted. Doubles near this value are
  // 0.25 apart, so the 0.01 added next would vanish if the balance passed through one.
  const QString large = QStringLiteral("1234567890123456");
  EXPECT_EQ(test::runTask(billing.topUp(large, workspace)).balanceAfter, large + QStringLiteral(".00"));
  EXPECT_EQ(test::runTask(billing.topUp(QStringLiteral("0.01"), workspace)).balanceAfter,
            QStringLiteral("1234567890123456.01"));
  // This is the largest amount that fits. It is more than the balance holds, and the withdrawal is
  // still booked: 1234567890123456.01 - 9999999999999999.99 = -8765432109876543.98.
  EXPECT_EQ(test::runTask(billing.topDown(QStringLiteral("9999999999999999.99"), workspace)).amount,
            QStringLiteral("9999999999999999.99"));
  const QString balance = QStringLiteral("-8765432109876543.98");
  EXPECT_EQ(test::runTask(billing.getBalance(workspace)).amount, balance);

  // The refused texts cover words, an empty text, a third decimal, a sign, zero in two spellings,
  // a decimal comma and a broken exponent. The last three are too large: 23 digits, 17 digits, and
  // the same 17-digit value written as 1e16.
  for (const char* amount : {"abc", "", "1.005", "-5", "0", "0.00", "1,50", "1e", "99999999999999999999999",
                             "10000000000000000", "1e16"}) {
    SCOPED_TRACE(amount);
    const std::string up = test::failureOf(billing.topUp(QString::fromLatin1(amount), workspace));
    EXPECT_NE(up.find("code: 40000"), std::string::npos) << up;
    const std::string down = test::failureOf(billing.topDown(QString::fromLatin1(amount), workspace));
    EXPECT_NE(down.find("code: 40000"), std::string::npos) << down;
    // The payment goes by the same rule as the two balance movements, so a bad amount is refused
    // before a payment could be credited later.
    const std::string pay = test::failureOf(billing.createYooKassaPayment(
        QString::fromLatin1(amount), std::nullopt, QString(), QString(), workspace));
    EXPECT_NE(pay.find("code: 40000"), std::string::npos) << pay;
  }
  // Each amount fits, the balance once moved would not.
  const std::string below =
      test::failureOf(billing.topDown(QStringLiteral("1234567890123456.02"), workspace));
  // The withdrawal would lead to -8765432109876543.98 - 1234567890123456.02 =
  // -10000000000000000.00, which has seventeen digits before the point and is one kopeck past the
  // limit.
  EXPECT_NE(below.find("code: 40000"), std::string::npos) << below;
  EXPECT_EQ(test::runTask(billing.getBalance(workspace)).amount, balance);
  // Two top-ups and one withdrawal were booked at the start. The refused attempts since then must
  // leave the list at three as well as the balance unchanged.
  EXPECT_EQ(test::runTask(billing.listTransactions(workspace)).items.size(), 3);
}

TEST_F(UserTokenRepositoriesTest, APaymentWithoutPayerSendsOnlyWorkspaceAndAmountAndHidesItsToken) {
  session.signIn(adminId);
  const QString workspace = QString::fromStdString(workspaceId);
  // No payer name is given, and the INN and payer type are empty strings. The comparison of bytes
  // below shows that none of the three is sent.
  const YooKassaPaymentSession payment = test::runTask(
      billing.createYooKassaPayment(QStringLiteral("500.00"), std::nullopt, QString(), QString(), workspace));
  zenmor::CreateYooKassaPaymentRequest expected;
  expected.set_workspace_id(workspaceId);
  expected.set_amount("500.00");
  EXPECT_EQ(backend.lastCall("/zenmor.BillingService/CreateYooKassaPayment")->rawRequest,
            expected.SerializeAsString());
  // The token must reach the caller in full, since hiding it concerns the log only. An empty token
  // would also make the absence check on the log meaningless.
  EXPECT_FALSE(payment.confirmationToken.isEmpty());
  // The answer's entry follows the request's: wait for it, not for the method name both carry.
  const QString log = supportLog(payment.paymentId);
  EXPECT_TRUE(log.contains(QStringLiteral("BillingService.CreateYooKassaPayment"))) << log.toStdString();
  // The confirmation token is masked with a row of hashes, unlike the stars that replace a
  // password.
  EXPECT_TRUE(log.contains(QStringLiteral("##########")));
  EXPECT_FALSE(log.contains(payment.confirmationToken));

  // A payer given travels; pending until the service says otherwise, then credited once.
  test::runTask(billing.createYooKassaPayment(QStringLiteral("1.00"), QStringLiteral("ООО Ромашка"),
                                              QStringLiteral("7707083893"), QStringLiteral("legal"),
                                              workspace));
  const auto& payer = backend.lastCall("/zenmor.BillingService/CreateYooKassaPayment")
                          ->requestAs<zenmor::CreateYooKassaPaymentRequest>();
  EXPECT_EQ(payer.payer_type(), "legal");
  EXPECT_EQ(payer.payer_display_name(), "ООО Ромашка");
  EXPECT_EQ(payer.payer_inn(), "7707083893");

  // This asks about the first payment, of 500.00. The second one, of 1.00, was made only to look
  // at its payer fields and stays unpaid.
  YooKassaCheckResult check = test::runTask(billing.checkYooKassaPayment(payment.paymentId, workspace));
  EXPECT_EQ(check.status, QStringLiteral("pending"));
  EXPECT_FALSE(check.balanceUpdated);
  // While nothing has been credited the balance is an empty optional and not "0.00", so a caller
  // cannot mistake it for a real balance.
  EXPECT_EQ(check.balance, std::nullopt);
  // Stands in for the payer finishing the payment. The repository learns of it only by asking
  // again.
  backend.state().area<test::FakeBilling>().setPaymentStatus(payment.paymentId.toStdString(), "succeeded");
  // Asking twice shows that the credit happens once: the second check still reports the balance as
  // updated, but it stays at 500.00 and does not become 1000.00.
  for (int i = 0; i < 2; ++i) {
    check = test::runTask(billing.checkYooKassaPayment(payment.paymentId, workspace));
    EXPECT_TRUE(check.balanceUpdated);
    ASSERT_TRUE(check.balance);
    EXPECT_EQ(check.balance->amount, QStringLiteral("500.00"));
  }
}

TEST_F(UserTokenRepositoriesTest, ACreatedUnitComesBackAsStoredAndAdditionalUnitsKeepTheirOrder) {
  session.signIn(adminId);
  // The factors to the base unit are texts, so that "0.001" travels as written and is not rounded
  // on the way.
  UnitData weight{.base = {QStringLiteral("кг"), QStringLiteral("килограмм"), QStringLiteral("1")},
                  .precision = 3};
  // The order т, г, ц follows neither the alphabet (г, т, ц) nor the factors (0.001, 100, 1000). A
  // container that sorts its keys would therefore be noticed in the request.
  weight.additional.insert(QStringLiteral("т"),
                           {QStringLiteral("т"), QStringLiteral("тонна"), QStringLiteral("1000")});
  weight.additional.insert(QStringLiteral("г"),
                           {QStringLiteral("г"), QStringLiteral("грамм"), QStringLiteral("0.001")});
  weight.additional.insert(QStringLiteral("ц"),
                           {QStringLiteral("ц"), QStringLiteral("центнер"), QStringLiteral("100")});

  // The reply holds an id and only part of what was sent, so the checks below show that the result
  // is built from the reply and not from the arguments.
  zenmor::UnitResponse stored;
  stored.mutable_unit()->set_id(42);
  stored.mutable_unit()->set_name("Масса");
  stored.mutable_unit()->mutable_units()->mutable_base()->set_name("кг");
  backend.queueReply("/zenmor.UnitsService/Create", stored);
  const Unit unit = test::runTask(units.createUnit(QStringLiteral("Масса"), weight));
  EXPECT_EQ(unit.id, 42);
  EXPECT_EQ(unit.name, QStringLiteral("Масса"));
  EXPECT_EQ(unit.units.base.name, QStringLiteral("кг"));

  const auto& request =
      backend.lastCall("/zenmor.UnitsService/Create")->requestAs<zenmor::CreateUnitRequest>();
  // Additional units travel as a repeated list of key and value pairs, which keeps an order. The
  // size is asserted first because the lines below read by index.
  ASSERT_EQ(request.units().additional_size(), 3);
  EXPECT_EQ(request.units().additional(0).key(), "т");
  EXPECT_EQ(request.units().additional(1).key(), "г");
  EXPECT_EQ(request.units().additional(2).key(), "ц");
  EXPECT_EQ(request.units().additional(1).value().to_base(), "0.001");
  EXPECT_EQ(request.units().precision(), 3);

  // The unit list sends the search and empty sort fields.
  test::runTask(units.listUnits(20, 1));
  const auto& list = backend.lastCall("/zenmor.UnitsService/List")->requestAs<zenmor::ListUnitsRequest>();
  EXPECT_EQ(list.search(), "");
  EXPECT_EQ(list.sort_by(), "");
  EXPECT_EQ(list.limit(), 20);
}

TEST_F(UserTokenRepositoriesTest, TheseAreasUseTheUserTokenWhileAWorkspaceIsConnected) {
  // Kept to compare with: connecting a workspace next adds a second token pair to the session, and
  // these four areas must go on using this one.
  const test::FakeTokenPair user = session.signIn(adminId);
  session.connectWorkspace(adminId, workspaceId);
  test::runTask(units.listUnitIDs());
  test::runTask(orgs.listINNs());
  test::runTask(billing.getBalance(QString::fromStdString(workspaceId)));
  test::runTask(root.listUserIds());
  for (const auto& call : backend.calls()) {
    // A call that enters a workspace is not one of the areas checked, so any path with "Connect"
    // in it is passed over. The path is printed on a mismatch, because the loop runs over several
    // methods.
    if (call.path.find("Connect") != std::string::npos) continue;
    EXPECT_EQ(call.bearerToken(), user.accessToken) << call.path;
  }
}

}  // namespace
