// The route table's guards over all 33 routes against the session states a user can be in.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/route_middlewares.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "routes.h"

namespace {

// none and signedOut are different cases: none is signed in with no ACL bits, so guarded routes
// send it to /error/404 or to the workspace list, while signedOut goes to the login page.
enum class Who { signedOut, userOnly, admin, root, none };

struct State {
  Who who;
  bool workspace;
  const char* name;
};

// Both singletons are reset first, because the states run one after another in one test and a
// session or workspace left by the previous state would change the next result. signedOut is
// simply what the reset leaves.
void enter(const State& state) {
  AuthService& auth = AuthService::instance();
  auth.resetForTesting();
  WorkspaceSessionService::instance().resetForTesting();
  if (state.who != Who::signedOut) {
    QList<int> bits;
    // These bit numbers hold while no role list is loaded, which is how SetUp leaves
    // SystemInfoService: 3 for user, 2 for admin, 1 for root. Who::none passes through all three
    // tests and keeps the list empty.
    if (state.who == Who::userOnly) bits = {3};
    if (state.who == Who::admin) bits = {2};
    if (state.who == Who::root) bits = {1};
    auth.setSession({QStringLiteral("u1"), QStringLiteral("Ann"), {}, Acl::fromBits(bits)});
  }
  if (state.workspace)
    WorkspaceSessionService::instance().startSession(QStringLiteral("w1"), QStringLiteral("Store"));
}

const QString kLogin = QStringLiteral("/auth/login");
const QString k404 = QStringLiteral("/error/404");
const QString kWsList = QStringLiteral("/app/workspace/list");

// Expected landing per route for each state, in the order of `states` below.
struct Row {
  const char* route;
  // signedOut, userOnly, admin, root, none(no bits), userOnly+ws, admin+ws, root+ws
  std::array<const char*, 8> expected;
};

constexpr const char* SELF = "";  // the route itself opens
constexpr const char* LOGIN = "/auth/login";
constexpr const char* E404 = "/error/404";
constexpr const char* WSLIST = "/app/workspace/list";

// The index of a state is also the column read in Row::expected, so the two orders must agree. A
// new state needs a larger array and one more entry in each row, as entries left out would be null
// pointers that the test dereferences.
const State states[] = {
    {Who::signedOut, false, "signed out"},  {Who::userOnly, false, "user bit"},
    {Who::admin, false, "admin"},           {Who::root, false, "root"},
    {Who::none, false, "no bits"},          {Who::userOnly, true, "user bit, workspace"},
    {Who::admin, true, "admin, workspace"}, {Who::root, true, "root, workspace"},
};

// The rows follow the order of getPageRoute(), which a test below compares index by index. They
// also fix which guard answers first. On /app/ws/admin/users the user bit without a workspace
// lands on the workspace list, and only with a workspace open does the missing role lead to
// /error/404.
const Row rows[] = {
    {"/auth/login", {SELF, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/auth/oauth/yandex", {SELF, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/auth/oauth/vk", {SELF, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/auth/forgot_password", {SELF, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/auth/verify_email", {SELF, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/auth/register_account", {SELF, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/", {LOGIN, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/error/404", {SELF, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/app/contact/member_list", {LOGIN, E404, SELF, SELF, E404, E404, SELF, SELF}},
    {"/app/contact/org_list", {LOGIN, E404, SELF, SELF, E404, E404, SELF, SELF}},
    {"/app/admin/unit_list", {LOGIN, E404, SELF, SELF, E404, E404, SELF, SELF}},
    {"/app/admin/workspace_list", {LOGIN, E404, SELF, SELF, E404, E404, SELF, SELF}},
    {"/app/admin/tariffs", {LOGIN, E404, SELF, SELF, E404, E404, SELF, SELF}},
    {"/app/workspace/list", {LOGIN, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/app/tools/talvex-converter", {LOGIN, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/app/notifications", {LOGIN, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/app/issues/mine", {LOGIN, SELF, SELF, SELF, SELF, SELF, SELF, SELF}},
    {"/app/admin/issues", {LOGIN, E404, SELF, SELF, E404, E404, SELF, SELF}},
    {"/app/admin/broadcasts", {LOGIN, E404, SELF, SELF, E404, E404, SELF, SELF}},
    {"/app/admin/broadcast-templates", {LOGIN, E404, SELF, SELF, E404, E404, SELF, SELF}},
    {"/app/admin/inbox", {LOGIN, E404, E404, SELF, E404, E404, E404, SELF}},
    {"/app/ws/users", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, SELF, SELF, SELF}},
    {"/app/ws/orgs", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, SELF, SELF, SELF}},
    {"/app/ws/units", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, SELF, SELF, SELF}},
    {"/app/ws/products", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, SELF, SELF, SELF}},
    {"/app/ws/warehouses", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, SELF, SELF, SELF}},
    {"/app/ws/supply-plans", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, SELF, SELF, SELF}},
    {"/app/ws/reports", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, SELF, SELF, SELF}},
    {"/app/ws/journal", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, SELF, SELF, SELF}},
    // Also the root or admin bit, like the console's users screen.
    {"/app/ws/admin/users", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, E404, SELF, SELF}},
    // Shown as the not-found page (its own route) once the workspace guard lets it through.
    {"/app/ws/admin/billing", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, SELF, SELF, SELF}},
    {"/app/ws/admin/invitations", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, SELF, SELF, SELF}},
    {"/app/ws/admin/config", {LOGIN, WSLIST, WSLIST, WSLIST, WSLIST, SELF, SELF, SELF}},
};

// The role list, the two requirement maps and both session services are shared by the whole
// process, so the fixture clears them around each test. Only the navigator belongs to the test.
class RouteGuardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The role list and the maps are emptied before getPageRoute() builds the table. A test that
    // changes them afterwards calls setPages again, so that its table is built with the new values
    // in place.
    SystemInfoService::instance().clear();
    routeAclAll().clear();
    routeAclAny().clear();
    navigator.setPages(getPageRoute());
  }
  void TearDown() override {
    AuthService::instance().resetForTesting();
    WorkspaceSessionService::instance().resetForTesting();
    SystemInfoService::instance().clear();
    routeAclAll().clear();
    routeAclAny().clear();
  }
  Navigator navigator;
};

TEST_F(RouteGuardsTest, TheTableHasTheThirtyThreeRoutesInOrder) {
  const std::vector<GetPage> pages = getPageRoute();
  // This has to stop the test on a mismatch, because the loop uses the index of a page to read
  // rows and a longer route table would run past the end of the array.
  ASSERT_EQ(pages.size(), std::size(rows));
  for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].name, QString::fromLatin1(rows[i].route)) << i;
}

// Resolves 33 routes in 8 states, 264 landings in all. The state is entered once per outer step
// and serves the whole column, so resolving one route must not alter the session for the next.
TEST_F(RouteGuardsTest, EveryRouteAgainstEverySessionState) {
  for (size_t s = 0; s < std::size(states); ++s) {
    enter(states[s]);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(states[s].name) + " → " + row.route);
      const QString route = QString::fromLatin1(row.route);
      // SELF is replaced by the route being asked for. For /app/admin/tariffs, admin therefore
      // expects the same path back, while the user bit expects /error/404.
      const QString expected = *row.expected[s] ? QString::fromLatin1(row.expected[s]) : route;
      EXPECT_EQ(navigator.resolve(route), expected);
    }
  }
}

// The list spells the names " Root " and "ADMIN", yet bits 9 and 7 open the guarded pages below,
// so role names are matched without regard to case or surrounding blanks.
TEST_F(RouteGuardsTest, RoleBitsFollowTheLoadedRoleList) {
  // The service numbers its roles differently: "admin" is bit 7, "root" bit 9, "user" bit 4.
  SystemInfoService::instance().setInfo(
      {{{QStringLiteral(" Root "), 9}, {QStringLiteral("ADMIN"), 7}, {QStringLiteral("user"), 4}}});
  navigator.setPages(getPageRoute());
  // Bit 2 opened this page as admin while no list was loaded. Now that the list gives admin bit 7,
  // holding bit 2 is no longer enough.
  AuthService::instance().setSession({QStringLiteral("u1"), {}, {}, Acl::fromBits({2})});
  EXPECT_EQ(navigator.resolve(QStringLiteral("/app/admin/tariffs")), k404);
  AuthService::instance().setSession({QStringLiteral("u1"), {}, {}, Acl::fromBits({7})});
  EXPECT_EQ(navigator.resolve(QStringLiteral("/app/admin/tariffs")), QStringLiteral("/app/admin/tariffs"));
  // The inbox asks for root alone: admin's bit 7 is refused here although it has just opened the
  // tariffs, and bit 9 is accepted below.
  EXPECT_EQ(navigator.resolve(QStringLiteral("/app/admin/inbox")), k404);
  AuthService::instance().setSession({QStringLiteral("u1"), {}, {}, Acl::fromBits({9})});
  EXPECT_EQ(navigator.resolve(QStringLiteral("/app/admin/inbox")), QStringLiteral("/app/admin/inbox"));
}

// A path listed in routeAclAll needs every bit given for it. Bits {3, 5} lack 6 and land on
// /error/404; {5, 6} pass even without the user bit 3. The entry is made before setPages so that
// the rebuilt table includes it.
TEST_F(RouteGuardsTest, ExtraRequirementsByPathJoinTheGuards) {
  routeAclAll()[QStringLiteral("/app/notifications")] = {5, 6};
  navigator.setPages(getPageRoute());
  AuthService::instance().setSession({QStringLiteral("u1"), {}, {}, Acl::fromBits({3, 5})});
  EXPECT_EQ(navigator.resolve(QStringLiteral("/app/notifications")), k404);
  AuthService::instance().setSession({QStringLiteral("u1"), {}, {}, Acl::fromBits({5, 6})});
  EXPECT_EQ(navigator.resolve(QStringLiteral("/app/notifications")), QStringLiteral("/app/notifications"));
}

TEST_F(RouteGuardsTest, QueriesAndUnknownPaths) {
  enter({Who::userOnly, false, ""});
  // The query stays with the route; the guards judge the path.
  EXPECT_EQ(navigator.resolve(QStringLiteral("/auth/login?email=a%40b.c&next=%2Fapp%2Fissues%2Fmine")),
            QStringLiteral("/auth/login?email=a%40b.c&next=%2Fapp%2Fissues%2Fmine"));
  // A redirect drops the query of the refused route: the landing is the plain workspace list,
  // without from=2024.
  EXPECT_EQ(navigator.resolve(QStringLiteral("/app/ws/journal?from=2024")), kWsList);
  EXPECT_EQ(navigator.resolve(QStringLiteral("/app/nowhere")), k404);
  EXPECT_EQ(navigator.resolve(QStringLiteral("")), k404);
}

// Calls the middleware directly, without the fixture, so it sets and resets the session itself.
// Each bit in the first list must be held and at least one in the second; an empty list asks for
// nothing. Held {1} against {3} and {1, 2} fails, because the second list is met but bit 3 is
// missing. Bit 64 counts as not held even when it was given to fromBits.
TEST(AclMiddlewareTest, AllAndAnyLists) {
  AuthService& auth = AuthService::instance();
  struct Case {
    QList<int> held;
    QList<int> all;
    QList<int> any;
    bool passes;
  } cases[] = {
      {{1}, {}, {}, true},       {{1, 2}, {1, 2}, {}, true}, {{1}, {1, 2}, {}, false},
      {{2}, {}, {1, 2}, true},   {{3}, {}, {1, 2}, false},   {{1, 3}, {3}, {1, 2}, true},
      {{1}, {3}, {1, 2}, false}, {{64}, {}, {64}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    auth.setSession({QStringLiteral("u1"), {}, {}, Acl::fromBits(c.held)});
    const std::optional<QString> redirect = AclMiddleware(c.all, c.any).redirect(QStringLiteral("/x"));
    EXPECT_EQ(!redirect.has_value(), c.passes);
    // A passing case has no redirect, and reading the value of an empty optional would be
    // undefined behaviour.
    if (redirect) {
      EXPECT_EQ(*redirect, QStringLiteral("/error/404"));
    }
  }
  // A signed-in user whose ACL is not known holds nothing.
  auth.setSession({QStringLiteral("u1"), {}, {}, std::nullopt});
  EXPECT_EQ(AclMiddleware({}, {1}).redirect(QStringLiteral("/x")), QStringLiteral("/error/404"));
  EXPECT_EQ(AclMiddleware({}, {}).redirect(QStringLiteral("/x")), std::nullopt);
  // Once signed out, even a middleware without any demands redirects, and to the login page
  // instead of /error/404. Being signed in is thus required apart from the bits. The reset also
  // keeps this session from reaching later tests.
  auth.resetForTesting();
  EXPECT_EQ(AclMiddleware({}, {}).redirect(QStringLiteral("/x")), QStringLiteral("/auth/login"));
}

}  // namespace
