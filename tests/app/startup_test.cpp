// Start-up of the application library against the fake back end: the steps in their order, each one
// awaited; the first screen also without the service; the title-bar process; the viewport rule; and
// a language switch that rebuilds every screen.

#include <QMainWindow>
#include <QSettings>

#include <gtest/gtest.h>

#include "app_notifier.h"
#include "core/app_paths.h"
#include "core/legal_bundle_cache.h"
#include "data/grpc_api_client.h"
#include "data/models/token_pair_model.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_client.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/my_text.h"
#include "main.h"
#include "my_app.h"
#include "support/memory_token_storage.h"
#include "support/preferences_fixture.h"
#include "support/run_task.h"

namespace {

const QString kLegalPath = QStringLiteral("/zenmor.LegalService/GetCurrentBundle");

const QStringList kSteps{"bind",
                         "initFcmMessaging",
                         "LocalStorage.init",
                         "setupLocator",
                         "Language.init",
                         "ThemeCustomizer.changeLanguage",
                         "AuthService.bootstrap",
                         "AppStyle.init",
                         "OsNotificationsService.init",
                         "listenFcm",
                         "runApp",
                         "legalBundle"};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppPaths::setPreferredLocalesForTesting({QStringLiteral("de-DE"), QStringLiteral("ru-RU")});
    Translator::resetForTesting();
    AuthService::instance().resetForTesting();
    SystemInfoService::instance().clear();
    LegalBundleCache::instance().clear();
    NavigationService::navigatorKey().resetForTesting();
    // The locator as start-up makes it, with "baseClient" speaking to the fake.
    getIt().resetForTesting();
    setupLocator();
    std::shared_ptr<GrpcApiClient> client = test::grpcClientFor(backend);
    getIt().registerLazySingleton<ApiClient>([client] { return client; }, kBaseClient);
    getIt().registerLazySingleton<TokenStorage>([this] { return tokens; });
  }
  void TearDown() override {
    delete window;
    NavigationService::navigatorKey().resetForTesting();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    getIt().resetForTesting();
    LegalBundleCache::instance().clear();
    Translator::resetForTesting();
  }

  QString firstScreen() const { return NavigationService::navigatorKey().currentRoute(); }

  // Start-up opens the store itself.
  test::PreferencesFixture prefs{{.open = false}};
  test::FakeBackend backend;
  std::shared_ptr<test::MemoryTokenStorage> tokens = std::make_shared<test::MemoryTokenStorage>();
  QMainWindow* window = new QMainWindow();
};

// The steps run in their order, each awaited; the legal bundle, which no first screen shows, is asked for
// once the root view is up: a service slow to answer holds the first screen up no longer.
TEST_F(StartupTest, StepsRunInOrderAndTheLegalBundleComesAfterTheFirstScreen) {
  test::FakeGate gate = backend.gate(kLegalPath.toStdString());
  test::runTask(appMain({QStringLiteral("zenmor")}, window));
  EXPECT_EQ(appStartupSteps(), kSteps.mid(0, kSteps.indexOf(QStringLiteral("legalBundle"))));
  ASSERT_NE(qobject_cast<MyApp*>(window->centralWidget()), nullptr);
  EXPECT_EQ(firstScreen(), QStringLiteral("/auth/login"));
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_FALSE(LegalBundleCache::instance().cached().has_value());

  gate.release();
  ASSERT_TRUE(test::waitUntil([] { return appStartupSteps() == kSteps; }));
  EXPECT_EQ(backend.callCount(kLegalPath.toStdString()), 1);
  ASSERT_TRUE(LegalBundleCache::instance().cached().has_value());
  EXPECT_EQ(LegalBundleCache::instance().cached()->bundleId, QStringLiteral("fake-legal-bundle"));

  // The language came from the platform (Russian, the first supported one) and was saved.
  EXPECT_EQ(ThemeCustomizer::instance().currentLanguage.code(), QStringLiteral("ru"));
  EXPECT_EQ(LocalStorage::getLanguage(), QStringLiteral("ru"));
  // Signed out: the first route "/" sends the user to sign in.
  ASSERT_NE(qobject_cast<MyApp*>(window->centralWidget()), nullptr);
  EXPECT_EQ(firstScreen(), QStringLiteral("/auth/login"));
  EXPECT_EQ(NavigationService::navigatorKey().stack(), QStringList({"/auth/login"}));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Зенмор"));
}

TEST_F(StartupTest, WithoutTheServiceTheFirstScreenStillOpensAndNoBundleIsCached) {
  backend.stop();
  test::runTask(appMain({QStringLiteral("zenmor")}, window));
  EXPECT_EQ(firstScreen(), QStringLiteral("/auth/login"));
  ASSERT_TRUE(test::waitUntil([] { return appStartupSteps() == kSteps; }));
  EXPECT_FALSE(LegalBundleCache::instance().cached().has_value());
}

TEST_F(StartupTest, ASavedSignedInFlagWithNoSessionToRestoreIsCleared) {
  {
    QSettings saved(AppPaths::preferencesFile(), QSettings::IniFormat);
    saved.setValue(QStringLiteral("user"), true);
  }
  test::runTask(appMain({QStringLiteral("zenmor")}, window));
  EXPECT_FALSE(AuthService::instance().isSignedIn());
  EXPECT_EQ(firstScreen(), QStringLiteral("/auth/login"));
  EXPECT_EQ(LocalStorage::handle()->value(QStringLiteral("user")).toString(), QStringLiteral("false"));
}

TEST_F(StartupTest, ASavedSessionIsRestoredAndTheLandingRuleOpensItsScreen) {
  // An administrator (bit 2) whose token pair is stored from an earlier run.
  const std::string userId =
      backend.state().addAccount({.email = "olga@example.com", .name = "Olga", .acl = 1 << 2});
  const test::FakeTokenPair pair = backend.state().signIn(userId);
  tokens->pair =
      TokenPair{QString::fromStdString(pair.accessToken), QString::fromStdString(pair.refreshToken)};

  test::runTask(appMain({QStringLiteral("zenmor")}, window));
  EXPECT_TRUE(test::waitUntil([] { return appStartupSteps() == kSteps; }));
  EXPECT_TRUE(AuthService::instance().isSignedIn());
  EXPECT_EQ(AuthService::instance().displayName(), QStringLiteral("Olga"));
  EXPECT_TRUE(SystemInfoService::instance().hasAclInfo());
  EXPECT_EQ(backend.lastCall("/zenmor.UserService/GetCurrentUser")->bearerToken(), pair.accessToken);
  EXPECT_EQ(backend.callCount("/zenmor.InfoService/GetAclInfo"), 1);
  EXPECT_EQ(LocalStorage::handle()->value(QStringLiteral("user")).toString(), QStringLiteral("true"));
  // "/" runs the landing after its first frame: a privileged user without the user bit gets the console.
  ASSERT_TRUE(test::waitUntil([this] { return firstScreen() == u"/app/contact/member_list"; }));
  EXPECT_EQ(NavigationService::navigatorKey().stack(), QStringList({"/app/contact/member_list"}));

  // Logging out signs out on the service and ends on the sign-in route.
  const int signOuts = backend.callCount("/zenmor.AuthService/Logout");
  test::runTask(AuthService::instance().logout());
  EXPECT_EQ(backend.callCount("/zenmor.AuthService/Logout"), signOuts + 1);
  EXPECT_FALSE(AuthService::instance().isSignedIn());
  EXPECT_FALSE(tokens->pair.has_value());
}

TEST_F(StartupTest, ATitleBarProcessRunsNothingOfTheApplication) {
  test::runTask(
      appMain({QStringLiteral("zenmor"), QStringLiteral("web_view_title_bar"), QStringLiteral("7")}, window));
  EXPECT_EQ(appStartupSteps(), QStringList({"titleBar"}));
  EXPECT_FALSE(LocalStorage::isReady());
  EXPECT_EQ(window->centralWidget(), nullptr);
  EXPECT_EQ(backend.callCount(), 0);
  // Anything else is a normal start.
  test::runTask(
      appMain({QStringLiteral("zenmor"), QStringLiteral("web_view_title_bar"), QStringLiteral("x")}, window));
  EXPECT_EQ(appStartupSteps().last(), QStringLiteral("runApp"));
}

TEST_F(StartupTest, ALanguageSwitchRebuildsEveryScreenAndIsSaved) {
  AppPaths::setPreferredLocalesForTesting({QStringLiteral("en-GB")});
  test::runTask(appMain({QStringLiteral("zenmor")}, window));
  QWidget* page = NavigationService::navigatorKey().currentPage();
  ASSERT_NE(page, nullptr);
  auto* title = page->findChild<MyText*>(QStringLiteral("authTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->displayText(), QStringLiteral("Sign in to Zenmor"));

  const Language russian = *Language::findFromCode(QStringLiteral("ru"));
  test::runTask(AppNotifier::instance()->changeLanguage(russian));
  EXPECT_EQ(title->displayText(), QStringLiteral("Вход в Зенмор"));
  EXPECT_EQ(LocalStorage::getLanguage(), QStringLiteral("ru"));
  EXPECT_EQ(QLocale().language(), QLocale::Russian);
}

TEST_F(StartupTest, AThemeSwitchRepaintsEveryScreenAndIsSaved) {
  test::runTask(appMain({QStringLiteral("zenmor")}, window));
  int repaints = 0;
  QObject::connect(AppNotifier::instance(), &AppNotifier::changed, [&repaints] { ++repaints; });
  ThemeCustomizer::setTheme(ThemeMode::dark);
  EXPECT_EQ(repaints, 1);
  test::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_EQ(LocalStorage::handle()->value(QStringLiteral("theme_customizer")).toString(),
            QStringLiteral("{\"theme\":\"dark\"}"));
}

TEST(ViewportFallbackTest, MinimumLayoutSizes) {
  struct Case {
    QSize window;
    int inset;
    bool unchanged;
    QSize target;
  } cases[] = {
      {{350, 200}, 0, false, {400, 300}},   // landscape, too small both ways
      {{500, 250}, 100, true, {500, 250}},  // the keyboard inset counts into the height
      {{500, 250}, 0, false, {500, 300}},  {{350, 500}, 0, true, {350, 500}},  // portrait, large enough
      {{250, 500}, 0, false, {300, 500}},  {{400, 300}, 0, true, {400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        QStringLiteral("%1x%2+%3").arg(c.window.width()).arg(c.window.height()).arg(c.inset).toStdString());
    const ViewportFallback fallback = viewportFallback(c.window, c.inset);
    EXPECT_EQ(fallback.unchanged, c.unchanged);
    EXPECT_EQ(fallback.target, c.target);
    if (!c.unchanged) {
      // Scaled down uniformly so that the whole box fits the window.
      EXPECT_LE(fallback.target.width() * fallback.scale, c.window.width() + 1e-9);
      EXPECT_LE(fallback.target.height() * fallback.scale, c.window.height() + 1e-9);
    }
  }
  EXPECT_NEAR(viewportFallback({350, 200}).scale, 200.0 / 300.0, 1e-9);
}

}  // namespace
