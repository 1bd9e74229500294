// The landing rule and the per-user route memory.

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "data/grpc_api_client.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_client.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/post_auth_navigator.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"
#include "routes.h"
#include "support/preferences_fixture.h"
#include "support/run_task.h"

namespace {

// Checks which page a user lands on after sign-in, first as plain rules over text and permission
// flags, then through the navigator. The two table tests call the rule functions directly and need
// no set-up. In the fixture each route change is passed on to the route memory, so a page visited
// in one step is what a later openLanding finds. Memory is kept by user id, so who is signed in at
// the time of a visit matters. An explicit target comes before the remembered route, and the role
// default comes last.
TEST(LandingRuleTest, RouteTextRules) {
  struct Case {
    const char* route;
    // Spaces around the route, the query and the fragment are dropped: "
    // /app/ws/journal?from=1#top " gives "/app/ws/journal".
    const char* normalised;
    bool remembered;
    // Matched by whole path segment: "/app/ws" and "/app/ws/journal" count, "/app/wsx" does not.
    bool workspace;
  } cases[] = {
      {"", "", false, false},
      {"   ", "", false, false},
      {"/", "/", false, false},
      {" /app/ws/journal?from=1#top ", "/app/ws/journal", true, true},
      {"/app/ws", "/app/ws", true, true},
      {"/app/wsx", "/app/wsx", true, false},
      {"/auth/login?next=/app/admin/tariffs", "/auth/login", false, false},
      {"/error/404", "/error/404", false, false},
      {"/app/admin/tariffs", "/app/admin/tariffs", true, false},
      {"/elsewhere", "/elsewhere", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    EXPECT_EQ(normalizeAppRoute(QString::fromUtf8(c.route)), QString::fromUtf8(c.normalised));
    // Gets the raw text, so the query must not mislead it: "/auth/login?next=/app/admin/tariffs"
    // is not remembered although it contains an application path.
    EXPECT_EQ(shouldRememberAppRoute(QString::fromUtf8(c.route)), c.remembered);
    EXPECT_EQ(isWorkspaceSessionRoute(QString::fromUtf8(c.route)), c.workspace);
  }
}

TEST(LandingRuleTest, ResolvePostAuthRoute) {
  struct Case {
    bool privileged;
    bool userBit;
    // With nullopt nothing is remembered. Blank text counts the same: "  " without any bits lands
    // on "/".
    std::optional<const char*> remembered;
    const char* landing;
  } cases[] = {
      // Role defaults: the user bit wins over the privileged roles.
      {false, false, std::nullopt, "/"},
      {false, true, std::nullopt, "/app/workspace/list"},
      {true, false, std::nullopt, "/app/contact/member_list"},
      {true, true, std::nullopt, "/app/workspace/list"},
      // An administrative route only for a privileged user.
      {true, false, "/app/admin/tariffs", "/app/admin/tariffs"},
      {false, true, "/app/admin/tariffs", "/app/workspace/list"},
      {true, false, "/app/admin/inbox", "/app/admin/inbox"},
      // Workspace routes and the broadcast view are never restored.
      {false, true, "/app/ws/journal", "/app/workspace/list"},
      {true, false, "/app/ws/warehouses?x=1", "/app/contact/member_list"},
      {false, true, "/app/notifications/broadcast", "/app/workspace/list"},
      // Routes that are never stored, should an old value hold one.
      {false, true, "/auth/login", "/app/workspace/list"},
      {false, true, "/error/404", "/app/workspace/list"},
      {false, false, "  ", "/"},
      // Any other application route, normalised.
      {false, false, " /app/issues/mine?status=open ", "/app/issues/mine"},
      {false, true, "/app/notifications", "/app/notifications"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered.value_or("(none)"));
    const std::optional<QString> remembered =
        c.remembered ? std::optional(QString::fromUtf8(*c.remembered)) : std::nullopt;
    // For example, "/app/admin/tariffs" is opened for a privileged user, but a user with only the
    // user bit falls back to the default, "/app/workspace/list".
    EXPECT_EQ(resolvePostAuthRoute(c.privileged, c.userBit, remembered), QString::fromUtf8(c.landing));
  }
}

class OpenLandingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screens opened load their lists; they ask the fake, which answers every call with nothing,
    // and not the service.
    backend.setTokenCheck(false);
    setupLocator();
    std::shared_ptr<ApiClient> client = test::grpcClientFor(backend);
    // Registered after setupLocator(), so that calls made through kBaseClient go to the fake. The
    // lambda holds a share of the client.
    getIt().registerLazySingleton<ApiClient>([client] { return client; }, kBaseClient);
    // These singletons outlive a single test, so what an earlier one left in them is reset first.
    AuthService::instance().resetForTesting();
    WorkspaceSessionService::instance().resetForTesting();
    SystemInfoService::instance().setInfo({});
    navigator().resetForTesting();
    // Uses the application's own route function, so page guards and the not-found page take part
    // in the results.
    navigator().setPageSource(&getPageRoute);
    // The root view's routing callback.
    callback = QObject::connect(&navigator(), &Navigator::routeChanged, [](const QString& route) {
      PostAuthNavigator::instance().rememberRoute(route);
    });
  }
  void TearDown() override {
    // Disconnected before the navigator is reset, so that no route change during the clean-up
    // reaches the route memory.
    QObject::disconnect(callback);
    test::settleServiceCalls();
    navigator().resetForTesting();
    AuthService::instance().resetForTesting();
    SystemInfoService::instance().clear();
    // Controllers removed from their routes go on the next turn of the event loop, with the clients
    // they hold.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    getIt().resetForTesting();
  }
  static Navigator& navigator() { return NavigationService::navigatorKey(); }
  // Sets the session directly, without a login request. In these tests bit 3 is the user bit, and
  // bits 1 and 2 each make a user privileged.
  static void signIn(const char* userId, QList<int> bits) {
    AuthService::instance().setSession({QString::fromLatin1(userId), {}, {}, Acl::fromBits(bits)});
  }
  // Returns the route that is shown in the end, which a guard may have made different from the one
  // asked for. Without an argument the landing rule decides.
  static QString land(std::optional<QString> next = std::nullopt) {
    test::runTask(PostAuthNavigator::instance().openLanding(std::move(next)));
    return navigator().currentRoute();
  }

  test::FakeBackend backend;
  test::PreferencesFixture prefs;
  QMetaObject::Connection callback;
};

TEST_F(OpenLandingTest, RememberedRoutesPerUser) {
  // Each user's visits are remembered under that user's id, normalised.
  signIn("ann", {2});
  navigator().offAllNamed(QStringLiteral("/app/admin/tariffs?page=2"));
  signIn("bob", {3});
  navigator().offAllNamed(QStringLiteral("/app/issues/mine"));
  navigator().offAllNamed(QStringLiteral("/auth/login"));  // not an application route: not remembered
  // The callback does not wait for the route to be stored, so the event loop gets a moment before
  // the values are read.
  test::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_EQ(LocalStorage::getLastAppRoute(QStringLiteral("ann")), QStringLiteral("/app/admin/tariffs"));
  EXPECT_EQ(LocalStorage::getLastAppRoute(QStringLiteral("bob")), QStringLiteral("/app/issues/mine"));

  signIn("ann", {2});
  EXPECT_EQ(land(), QStringLiteral("/app/admin/tariffs"));
  // The same remembered administrative route for a user who lost the privileged bits.
  signIn("ann", {3});
  EXPECT_EQ(land(), QStringLiteral("/app/workspace/list"));
  signIn("bob", {3});
  EXPECT_EQ(land(), QStringLiteral("/app/issues/mine"));
}

TEST_F(OpenLandingTest, RoleDefaultsWithoutARememberedRoute) {
  signIn("carl", {});
  EXPECT_EQ(land(), QStringLiteral("/"));
  signIn("dina", {1});
  EXPECT_EQ(land(), QStringLiteral("/app/contact/member_list"));
  signIn("eve", {1, 3});
  EXPECT_EQ(land(), QStringLiteral("/app/workspace/list"));
}

TEST_F(OpenLandingTest, AnAdminsRememberedInboxIsOpenedAndItsGuardAnswers) {
  signIn("ann", {2});
  // Written straight to storage, because visiting the page would already run its guard. The rule
  // accepts the route for a privileged user; the guard then turns it into the not-found page.
  test::runTask(LocalStorage::setLastAppRoute(QStringLiteral("/app/admin/inbox"), QStringLiteral("ann")));
  EXPECT_EQ(land(), QStringLiteral("/error/404"));
}

TEST_F(OpenLandingTest, ExplicitTargets) {
  signIn("ann", {3});
  EXPECT_EQ(land(QStringLiteral("/app/issues/mine")), QStringLiteral("/app/issues/mine"));
  // "/" is no target: the rule applies.
  navigator().offAllNamed(QStringLiteral("/app/notifications"));
  EXPECT_EQ(land(QStringLiteral(" / ")), QStringLiteral("/app/notifications"));
  // A target outside the table shows the not-found page, not an address of somebody else's choosing.
  EXPECT_EQ(land(QStringLiteral("https://example.com/phish")), QStringLiteral("/error/404"));
  EXPECT_EQ(land(QStringLiteral("https://example.com/app/issues/mine")), QStringLiteral("/error/404"));
  EXPECT_EQ(land(QStringLiteral("//example.com/app/issues/mine")), QStringLiteral("/error/404"));
  EXPECT_EQ(land(QStringLiteral("app/issues/mine")), QStringLiteral("/error/404"));
  // An explicit target keeps its query, while a remembered route loses it.
  EXPECT_EQ(land(QStringLiteral("/app/issues/mine?status=open")),
            QStringLiteral("/app/issues/mine?status=open"));
  EXPECT_EQ(land(QStringLiteral("/app/unknown")), QStringLiteral("/error/404"));
  // The target's own guards apply.
  EXPECT_EQ(land(QStringLiteral("/app/ws/journal")), QStringLiteral("/app/workspace/list"));
}

TEST_F(OpenLandingTest, TheCurrentLandingRouteIsNotRebuilt) {
  signIn("ann", {3});
  navigator().offAllNamed(QStringLiteral("/app/workspace/list"));
  QWidget* page = navigator().currentPage();
  EXPECT_EQ(land(), QStringLiteral("/app/workspace/list"));
  // The route text would be the same after a rebuild; only the same widget pointer shows that the
  // page was kept.
  EXPECT_EQ(navigator().currentPage(), page);
}

TEST_F(OpenLandingTest, RoutesVisitedWhileSignedOutAreNotRemembered) {
  navigator().offAllNamed(QStringLiteral("/app/issues/mine"));
  // Called directly as well, so the result does not rest on the signal alone.
  PostAuthNavigator::instance().rememberRoute(QStringLiteral("/app/issues/mine"));
  test::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_EQ(LocalStorage::getLastAppRoute(QStringLiteral("")), std::nullopt);
  // Looks through all keys, so that an entry stored under some other id would show up too.
  EXPECT_TRUE(LocalStorage::handle()->allKeys().filter(QStringLiteral("last_app_route_")).isEmpty());
}

}  // namespace
