// The frames of the signed-in client: the left bar's entries by role and workspace, the badge, the
// active item, and the account and workspace exits that must land on their routes whatever the
// service answers.

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

#include "api/pb/check.pb.h"
#include "controller/error_pages/error_404_controller.h"
#include "data/grpc_api_client.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_client.h"

#include "controller/layout/about_info.h"
#include "controller/layout/top_bar_actions_controller.h"
#include "core/app_paths.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/admin_issues_badge_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/my_text.h"
#include "routes.h"
#include "support/hostile_pictures.h"
#include "support/preferences_fixture.h"
#include "support/run_task.h"
#include "support/text_fit.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "view/error_pages/error_404_screen.h"
#include "view/home_screen.h"
#include "view/layouts/auth_layout.h"
#include "view/layouts/avatar.h"
#include "view/layouts/layout.h"
#include "view/layouts/left_bar.h"
#include "view/layouts/notifications_entry.h"
#include "view/layouts/top_bar.h"
#include "widgets/custom_popup_menu.h"
#include "widgets/legal_footer.h"

namespace {

class ShellFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AuthService::instance().resetForTesting();
    WorkspaceSessionService::instance().resetForTesting();
    SystemInfoService::instance().setInfo({});
    AdminIssuesBadgeService::instance().count().set(0);
    navigator().resetForTesting();
    navigator().setPageSource(&getPageRoute);
  }
  void TearDown() override {
    navigator().resetForTesting();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AuthService::instance().resetForTesting();
    WorkspaceSessionService::instance().resetForTesting();
    SystemInfoService::instance().clear();
  }
  static Navigator& navigator() { return NavigationService::navigatorKey(); }
  static void signIn(QList<int> bits) {
    AuthService::instance().setSession(
        {QStringLiteral("u1"), QStringLiteral("Ann Lee"), {}, Acl::fromBits(bits)});
  }
  // The bar's entries as a user sees them, top to bottom: section labels and item titles.
  static QStringList visibleEntries(const LeftBar& bar) {
    QStringList out;
    QWidget* list = bar.findChild<QWidget*>(QStringLiteral("leftBarList"));
    for (QWidget* widget : list->findChildren<QWidget*>()) {
      const QString name = widget->objectName();
      if (name.startsWith(u"navSection:"))
        out.append(QStringLiteral("# ") + static_cast<MyText*>(widget)->displayText());
      if (name.startsWith(u"navItem:")) out.append(static_cast<NavigationItem*>(widget)->title());
      if (name == u"navExit") out.append(QStringLiteral("[exit]"));
    }
    return out;
  }
  static QStringList routesOf(const LeftBar& bar) {
    QStringList out;
    for (auto* item : bar.findChildren<NavigationItem*>()) out.append(item->route());
    return out;
  }

  test::PreferencesFixture prefs{{.language = Language::english()}};
};

TEST_F(ShellFramesTest, AnAdministratorSeesExactlyTheConsoleItemsInOrder) {
  signIn({2});
  LeftBar bar(false);
  EXPECT_EQ(visibleEntries(bar), QStringList({"# TOOLS", "File converter", "# ADMINISTRATION", "Users",
                                              "Organisations", "Units of measure", "Workspaces", "Tariffs",
                                              "Support requests", "Broadcasts", "Broadcast templates"}));
  EXPECT_EQ(routesOf(bar),
            QStringList({"/app/tools/talvex-converter", "/app/contact/member_list", "/app/contact/org_list",
                         "/app/admin/unit_list", "/app/admin/workspace_list", "/app/admin/tariffs",
                         "/app/admin/issues", "/app/admin/broadcasts", "/app/admin/broadcast-templates"}));
}

TEST_F(ShellFramesTest, EntriesByRoleAndWorkspace) {
  struct Case {
    QList<int> bits;
    QStringList routes;
  } cases[] = {
      {{}, {}},
      {{3}, {"/app/workspace/list", "/app/tools/talvex-converter"}},
      {{1},
       {"/app/tools/talvex-converter", "/app/contact/member_list", "/app/contact/org_list",
        "/app/admin/unit_list", "/app/admin/workspace_list", "/app/admin/tariffs", "/app/admin/issues",
        "/app/admin/broadcasts", "/app/admin/broadcast-templates", "/app/admin/inbox"}},
      {{1, 3},
       {"/app/workspace/list", "/app/tools/talvex-converter", "/app/contact/member_list",
        "/app/contact/org_list", "/app/admin/unit_list", "/app/admin/workspace_list", "/app/admin/tariffs",
        "/app/admin/issues", "/app/admin/broadcasts", "/app/admin/broadcast-templates", "/app/admin/inbox"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routes.join(u' ').toStdString());
    signIn(c.bits);
    LeftBar bar(false);
    EXPECT_EQ(routesOf(bar), c.routes);
  }

  // Entering a workspace switches to its eight screens and the exit; leaving switches back.
  signIn({3});
  LeftBar bar(false);
  WorkspaceSessionService::instance().startSession(QStringLiteral("w1"), QStringLiteral("Main store"));
  EXPECT_EQ(visibleEntries(bar),
            QStringList({"# WORKSPACE", "Stocks", "Supply plans", "Reports", "Journal", "Members",
                         "Organisations", "Units of measure", "Products", "[exit]"}));
  WorkspaceSessionService::instance().endSession();
  EXPECT_EQ(routesOf(bar), QStringList({"/app/workspace/list", "/app/tools/talvex-converter"}));
}

// Every title of the expanded bar is shown whole inside its item's rounded box (which ends 8 px before
// the item's right edge), in both languages, for the root's console and inside a workspace.
TEST_F(ShellFramesTest, EveryItemTitleFitsTheExpandedBar) {
  test::resetAppearance();
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    test::runTask(ThemeCustomizer::changeLanguage(language));
    for (const bool inWorkspace : {false, true}) {
      signIn(inWorkspace ? QList<int>{3} : QList<int>{1, 3});
      if (inWorkspace)
        WorkspaceSessionService::instance().startSession(QStringLiteral("w1"), QStringLiteral("Main store"));
      LeftBar bar(false);
      bar.resize(LeftBar::expandedWidth, 1000);
      bar.show();
      QCoreApplication::processEvents();
      for (auto* item : bar.findChildren<NavigationItem*>()) {
        SCOPED_TRACE(item->route().toStdString());
        EXPECT_TRUE(test::showsWholeText(item->findChild<MyText*>(QStringLiteral("navItemTitle")), item, 8));
      }
      WorkspaceSessionService::instance().endSession();
    }
  }
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

TEST_F(ShellFramesTest, RoleNamesComeFromTheLoadedRoleList) {
  // "user" is bit 5 here and "root" bit 4; the defaults 3 and 1 mean nothing then.
  SystemInfoService::instance().setInfo(
      {{{QStringLiteral("root"), 4}, {QStringLiteral("admin"), 2}, {QStringLiteral("user"), 5}}});
  signIn({3, 1});
  EXPECT_TRUE(routesOf(LeftBar(false)).isEmpty());
  signIn({5, 4});
  const QStringList routes = routesOf(LeftBar(false));
  EXPECT_EQ(routes.first(), QStringLiteral("/app/workspace/list"));
  EXPECT_EQ(routes.last(), QStringLiteral("/app/admin/inbox"));
}

TEST_F(ShellFramesTest, TheIssuesBadgeAndTheActiveItem) {
  signIn({2});
  navigator().offAllNamed(QStringLiteral("/app/admin/issues"));
  LeftBar bar(false);
  auto* issues = bar.findChild<NavigationItem*>(QStringLiteral("navItem:/app/admin/issues"));
  ASSERT_NE(issues, nullptr);
  struct Case {
    int count;
    const char* shown;
  } cases[] = {{0, ""}, {-3, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {5000, "99+"}};
  for (const Case& c : cases) {
    AdminIssuesBadgeService::instance().count().set(c.count);
    EXPECT_EQ(issues->shownBadge(), QString::fromLatin1(c.shown)) << c.count;
  }
  EXPECT_TRUE(issues->isActive());
  EXPECT_FALSE(bar.findChild<NavigationItem*>(QStringLiteral("navItem:/app/admin/tariffs"))->isActive());
  // A route with a query string marks no item.
  navigator().offAllNamed(QStringLiteral("/app/admin/issues?status=open"));
  EXPECT_FALSE(issues->isActive());
}

TEST_F(ShellFramesTest, ClickingAnItemReplacesTheWholeStack) {
  signIn({2});
  navigator().offAllNamed(QStringLiteral("/app/admin/tariffs"));
  navigator().toNamed(QStringLiteral("/app/issues/mine"));
  LeftBar bar(false);
  bar.resize(250, 800);
  bar.show();
  auto* orgs = bar.findChild<NavigationItem*>(QStringLiteral("navItem:/app/contact/org_list"));
  QTest::mouseClick(orgs, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(navigator().stack(), QStringList({"/app/contact/org_list"}));
}

TEST_F(ShellFramesTest, LogoutLandsOnSignInEvenWhenTheServiceFails) {
  for (const bool serviceFails : {false, true}) {
    SCOPED_TRACE(serviceFails);
    signIn({2});
    WorkspaceSessionService::instance().startSession(QStringLiteral("w1"), QStringLiteral("Main store"));
    int calls = 0;
    AuthService::instance().setSignOutCall([&calls, serviceFails]() -> QCoro::Task<> {
      ++calls;
      if (serviceFails) throw std::runtime_error("unavailable");
      co_return;
    });
    navigator().offAllNamed(QStringLiteral("/app/admin/tariffs"));
    navigator().toNamed(QStringLiteral("/app/issues/mine"));

    Layout frame(new QWidget(), nullptr, false);
    frame.resize(1280, 800);
    frame.show();
    frame.topBar()->openAccountMenu();
    auto* logout = frame.window()->findChild<QPushButton*>(QStringLiteral("account_log_out"));
    ASSERT_NE(logout, nullptr);
    logout->click();
    ASSERT_TRUE(
        test::waitUntil([] { return NavigationService::navigatorKey().currentRoute() == u"/auth/login"; }));

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(navigator().stack(), QStringList({"/auth/login"}));
    EXPECT_FALSE(AuthService::instance().isSignedIn());
    EXPECT_FALSE(WorkspaceSessionService::instance().isConnected());
    EXPECT_FALSE(LocalStorage::handle()->contains(QStringLiteral("user")));
  }
}

TEST_F(ShellFramesTest, LeavingTheWorkspaceLandsOnTheListEvenWhenTheServiceFails) {
  for (const bool serviceFails : {false, true}) {
    SCOPED_TRACE(serviceFails);
    signIn({3});
    WorkspaceSessionService::instance().startSession(QStringLiteral("w1"), QStringLiteral("Main store"));
    int calls = 0;
    WorkspaceSessionService::instance().setDisconnectCall([&calls, serviceFails]() -> QCoro::Task<> {
      ++calls;
      if (serviceFails) throw std::runtime_error("unavailable");
      co_return;
    });
    navigator().offAllNamed(QStringLiteral("/app/ws/warehouses"));
    navigator().toNamed(QStringLiteral("/app/ws/journal"));
    ASSERT_EQ(navigator().stack(), QStringList({"/app/ws/warehouses", "/app/ws/journal"}));

    LeftBar bar(false);
    bar.resize(250, 800);
    bar.show();
    QWidget* exit = bar.findChild<QWidget*>(QStringLiteral("navExit"));
    ASSERT_NE(exit, nullptr);
    QTest::mouseClick(exit, Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(test::waitUntil(
        [] { return NavigationService::navigatorKey().currentRoute() == u"/app/workspace/list"; }));

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(navigator().stack(), QStringList({"/app/workspace/list"}));
    EXPECT_FALSE(WorkspaceSessionService::instance().isConnected());
    EXPECT_TRUE(WorkspaceSessionService::instance().workspaceName().isEmpty());
    EXPECT_TRUE(AuthService::instance().isSignedIn());
  }
}

// The signed-in user's picture is decoded off the interface thread: one that needs far more work to
// decode than its bound (a progressive JPEG of 3,000 scans, 60 KB) leaves the user icon, and an
// ordinary one after it shows. A GIF whose logical screen of 8000 x 4000 dwarfs its one pixel, which
// the top bar kept whole (122 MiB) as the picture, brings the icon back.
TEST_F(ShellFramesTest, TheTopBarsPictureIsDecodedOffTheInterfaceThreadWithinItsBound) {
  signIn({});
  AuthService::instance().updateCurrentUserAvatarBytes(test::progressiveJpeg({2000, 2000}, 3000));
  const qint64 started = test::threadCpuMs();
  Avatar avatar;
  avatar.show();
  test::processEventsFor(std::chrono::milliseconds(300));
  // The bound of the issue's shapes, 1 s, scaled as the project scales timing bounds under sanitizers.
  EXPECT_LT(test::threadCpuMs() - started, test::kHostileBoundMs / 5);
  EXPECT_FALSE(avatar.showsPicture());
  AuthService::instance().updateCurrentUserAvatarBytes(test::progressiveJpeg({64, 64}, 0));
  EXPECT_TRUE(test::waitUntil([&] { return avatar.showsPicture(); }));
  AuthService::instance().updateCurrentUserAvatarBytes(test::gifScreenDwarfingItsImage({8000, 4000}));
  EXPECT_TRUE(test::waitUntil([&] { return !avatar.showsPicture(); }));
}

TEST_F(ShellFramesTest, TopBarAccountMenuAndWorkspaceName) {
  signIn({3});
  TopBar bar;
  auto* name = bar.findChild<QLabel*>(QStringLiteral("accountName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QStringLiteral("Ann Lee"));
  AuthService::instance().setDisplayName(QStringLiteral("  "));
  EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("accountName"))->text(), QStringLiteral("Account"));

  EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("workspaceName")), nullptr);
  WorkspaceSessionService::instance().startSession(QStringLiteral("w1"), QString());
  EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("workspaceName")), nullptr);  // an empty name shows nothing
  WorkspaceSessionService::instance().startSession(QStringLiteral("w2"), QStringLiteral("Main store"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* workspace = bar.findChild<QLabel*>(QStringLiteral("workspaceName"));
  ASSERT_NE(workspace, nullptr);
  EXPECT_EQ(workspace->text(), QStringLiteral("Main store"));

  // The 240-wide menu lines up with the button's right edge, and keeps 8 pixels from the window's.
  EXPECT_EQ(TopBar::accountMenuLeft(1180, 1280), 940);
  EXPECT_EQ(TopBar::accountMenuLeft(1276, 1280), 1032);
  EXPECT_EQ(TopBar::accountMenuLeft(100, 1280), 8);
}

TEST_F(ShellFramesTest, TheFrameKeepsTheFilterSwitchOffAndChoosesItsArrangementByWidth) {
  signIn({3});
  Layout frame(new QWidget(), nullptr, false);
  frame.resize(768, 600);
  frame.show();
  EXPECT_TRUE(frame.isMobile());
  frame.resize(769, 600);
  EXPECT_FALSE(frame.isMobile());
  const int builds = frame.arrangementBuilds();
  frame.resize(900, 600);
  frame.resize(1100, 600);
  EXPECT_EQ(frame.arrangementBuilds(), builds);

  TopBarActionsController::actionsCtrl().setFilterVisible(true);
  EXPECT_TRUE(test::waitUntil([] { return !TopBarActionsController::actionsCtrl().filterVisible; }));

  // A theme change closes the settings panel.
  frame.openSettingsPanel();
  EXPECT_TRUE(frame.isSettingsPanelOpen());
  ThemeCustomizer::setTheme(ThemeMode::dark);
  EXPECT_FALSE(frame.isSettingsPanelOpen());
}

TEST_F(ShellFramesTest, TheBellsPanelLiesWholeInsideTheWindowAtTheProgramsDefaultSize) {
  signIn({3});
  auto& entry = NotificationsEntry::instance();
  // The stand-in for the notifications part's 360-wide panel goes away even when an assertion fails.
  struct Restore {
    std::function<QWidget*(std::function<void()>)> previous;
    ~Restore() { NotificationsEntry::instance().inboxPanel = previous; }
  } restore{entry.inboxPanel};
  entry.inboxPanel = [](std::function<void()>) {
    auto* panel = new QWidget();
    panel->setFixedSize(360, 200);
    return panel;
  };
  {
    Layout frame(new QWidget(), nullptr, false);
    frame.resize(1280, 800);
    frame.show();
    auto* menu = frame.findChild<CustomPopupMenu*>(QStringLiteral("notificationMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return menu->isVisible(); }));
    menu->openMenu();
    ASSERT_TRUE(menu->isOpen());
    const QRect panel = menu->menu()->geometry();
    EXPECT_EQ(panel.width(), 360);
    EXPECT_TRUE(frame.rect().adjusted(8, 8, -8, -8).contains(panel)) << panel.x() << " " << panel.width();
    menu->closeMenu();
  }
}

// The bell's panel is no trap: Escape closes it, and a click outside it closes it and still does what
// it was aimed at (here the theme switch); a click on the bell itself only closes it.
TEST_F(ShellFramesTest, EscapeClosesTheBellsPanelAndAClickOutsideItStillActs) {
  signIn({3});
  auto& entry = NotificationsEntry::instance();
  struct Restore {
    std::function<QWidget*(std::function<void()>)> previous;
    ThemeMode theme = ThemeCustomizer::instance().themeMode;
    ~Restore() {
      NotificationsEntry::instance().inboxPanel = previous;
      ThemeCustomizer::setTheme(theme);
    }
  } restore{entry.inboxPanel};
  entry.inboxPanel = [](std::function<void()>) {
    auto* panel = new QWidget();
    panel->setFixedSize(360, 200);
    return panel;
  };
  Layout frame(new QWidget(), nullptr, false);
  test::showWindow(&frame, QSize(1280, 800));
  auto* bell = frame.findChild<CustomPopupMenu*>(QStringLiteral("notificationMenu"));
  auto* themeToggle = frame.findChild<QWidget*>(QStringLiteral("themeToggle"));
  ASSERT_TRUE(bell && themeToggle);
  ASSERT_TRUE(test::waitUntil([&] { return bell->isVisible() && themeToggle->isVisible(); }));
  const auto inWindow = [&](QWidget* widget) { return widget->mapTo(&frame, widget->rect().center()); };

  // 1. Escape, wherever the focus is in the window.
  test::click(bell);
  ASSERT_TRUE(bell->isOpen());
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &frame;
  QTest::keyClick(focus, Qt::Key_Escape);
  EXPECT_FALSE(bell->isOpen());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frame.findChild<QWidget*>(QStringLiteral("popupMenuBarrier")), nullptr);

  // 2. A click on the theme switch while the panel is open: the panel closes and the theme changes.
  test::click(bell);
  ASSERT_TRUE(bell->isOpen());
  const ThemeMode before = ThemeCustomizer::instance().themeMode;
  QTest::mouseClick(bell->barrier(), Qt::LeftButton, Qt::NoModifier, inWindow(themeToggle));
  EXPECT_FALSE(bell->isOpen());
  EXPECT_NE(ThemeCustomizer::instance().themeMode, before) << "the click reached the switch";

  // 3. A click on the bell while its panel is open closes it and does not open it again.
  test::click(bell);
  ASSERT_TRUE(bell->isOpen());
  QTest::mouseClick(bell->barrier(), Qt::LeftButton, Qt::NoModifier, inWindow(bell));
  QCoreApplication::processEvents();
  EXPECT_FALSE(bell->isOpen());
}

TEST_F(ShellFramesTest, TheNotFoundPageLeadsHomeAndHomeOnToSignIn) {
  navigator().offAllNamed(QStringLiteral("/error/404"));
  auto* page = qobject_cast<Error404Screen*>(navigator().currentPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(navigator().find<Error404Controller>(QStringLiteral("error_404_controller")), page->controller());
  page->findChild<QPushButton*>(QStringLiteral("backToHome"))->click();
  EXPECT_EQ(navigator().stack(), QStringList({"/auth/login"}));
}

TEST_F(ShellFramesTest, HomeShowsWelcomeOnlyWhenTheLandingIsHomeItself) {
  // No role bits and nothing remembered: the landing is "/".
  signIn({});
  navigator().offAllNamed(QStringLiteral("/"));
  // Home leads on by itself when the landing is elsewhere, and the page goes with the route: a wrong
  // landing must fail the test, so the page is watched through a guard across the wait.
  const QPointer<HomeScreen> home = qobject_cast<HomeScreen*>(navigator().currentPage());
  ASSERT_TRUE(home);
  EXPECT_TRUE(home->isOpening());
  ASSERT_TRUE(test::waitUntil([&home] { return !home || !home->isOpening(); }));
  ASSERT_TRUE(home) << navigator().currentRoute().toStdString();
  EXPECT_EQ(navigator().currentRoute(), QStringLiteral("/"));
  EXPECT_EQ(home->findChild<MyText*>(QStringLiteral("homeWelcome"))->displayText(),
            QStringLiteral("Welcome"));

  // A user with the user bit is taken on to the workspaces.
  signIn({3});
  navigator().offAllNamed(QStringLiteral("/"));
  ASSERT_TRUE(test::waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == u"/app/workspace/list"; }));
  EXPECT_EQ(navigator().stack(), QStringList({"/app/workspace/list"}));
}

TEST_F(ShellFramesTest, TheSignInLayoutByWidthAndTheme) {
  AuthLayout layout(new QWidget());
  layout.resize(575, 700);
  layout.show();
  EXPECT_TRUE(layout.isMobile());
  layout.resize(576, 700);
  EXPECT_FALSE(layout.isMobile());
  EXPECT_LE(layout.card()->width(), AuthLayout::cardMaxWidth);

  EXPECT_NEAR(AuthLayout::cardColor().alphaF(), 0.72, 0.01);
  EXPECT_NEAR(AuthLayout::cardBorderColor().alphaF(), 0.35, 0.01);
  EXPECT_NEAR(AuthLayout::overlayColor().alphaF(), 0.10, 0.01);
  layout.findChild<QWidget*>(QStringLiteral("themeToggle"))->setFocus();
  QTest::mouseClick(layout.findChild<QWidget*>(QStringLiteral("themeToggle")), Qt::LeftButton);
  EXPECT_EQ(ThemeCustomizer::instance().themeMode, ThemeMode::dark);
  EXPECT_NEAR(AuthLayout::cardColor().alphaF(), 0.92, 0.01);
  EXPECT_NEAR(AuthLayout::cardBorderColor().alphaF(), 0.6, 0.01);
  EXPECT_NEAR(AuthLayout::overlayColor().alphaF(), 0.34, 0.01);

  // Resizing the window closes an open language menu.
  auto* menu = layout.languageMenu();
  menu->openMenu();
  ASSERT_TRUE(menu->isOpen());
  layout.resize(900, 700);
  EXPECT_FALSE(menu->isOpen());
}

// The language menu read "English / Russian" in the Russian interface: each language is named in the
// language the interface speaks, as every other text of the menu's window is. The sign-in screen's
// narrower menu cut "Английский": each name reads whole.
TEST_F(ShellFramesTest, TheLanguageMenuNamesTheLanguagesInTheInterfacesLanguage) {
  const struct {
    const char* code;
    const char* english;
    const char* russian;
  } cases[] = {{"en", "English", "Russian"}, {"ru", "Английский", "Русский"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    test::runTask(
        ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QString::fromLatin1(c.code))));
    AuthLayout layout(new QWidget());
    layout.resize(900, 700);
    layout.show();
    CustomPopupMenu* menu = layout.languageMenu();
    menu->openMenu();
    ASSERT_TRUE(menu->isOpen());
    ASSERT_NE(menu->content(), nullptr);
    const auto name = [&](const char* code) {
      auto* button =
          menu->content()->findChild<QPushButton*>(QStringLiteral("language_") + QString::fromLatin1(code));
      return button ? button->text() : QString();
    };
    EXPECT_EQ(name("en"), QString::fromUtf8(c.english));
    EXPECT_EQ(name("ru"), QString::fromUtf8(c.russian));
    for (const test::CutText& cut : test::cutInterfaceTexts(menu->content())) ADD_FAILURE() << cut.describe();
    menu->closeMenu();
  }
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

TEST_F(ShellFramesTest, TheSignInCardFollowsItsPageAndScrollsWhatDoesNotFit) {
  auto* page = new QWidget();
  page->setMinimumHeight(100);
  AuthLayout layout(page);
  layout.resize(900, 700);
  layout.show();
  QCoreApplication::processEvents();
  const int small = layout.card()->height();
  page->setMinimumHeight(300);
  QCoreApplication::processEvents();
  EXPECT_GE(layout.card()->height(), small + 150);

  // Taller than the window: the card stays inside it and the page scrolls in the card.
  page->setMinimumHeight(2000);
  QCoreApplication::processEvents();
  auto* footer = layout.findChild<LegalFooter*>();
  ASSERT_NE(footer, nullptr);
  EXPECT_LE(layout.card()->geometry().bottom(), footer->geometry().top());
  EXPECT_GE(layout.card()->geometry().top(), 0);
  EXPECT_GT(layout.findChild<QScrollArea*>(QStringLiteral("authCardScroll"))->verticalScrollBar()->maximum(),
            0);
  EXPECT_EQ(footer->geometry().bottom(), layout.height() - 1);
}

TEST_F(ShellFramesTest, TheSettingsPanelSetsTheThemeAndCloses) {
  signIn({3});
  Layout frame(new QWidget(), nullptr, false);
  frame.resize(1280, 800);
  frame.show();
  for (const auto& [name, mode] :
       {std::pair("darkSwitch", ThemeMode::dark), std::pair("lightSwitch", ThemeMode::light),
        std::pair("lightSwitch", ThemeMode::light)}) {
    frame.openSettingsPanel();
    auto* toggle = frame.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(ThemeCustomizer::instance().themeMode, mode);
    EXPECT_FALSE(frame.isSettingsPanelOpen()) << name;
  }
}

TEST_F(ShellFramesTest, TheAboutModalAsksTheServiceForItsVersion) {
  // The health check of the fake service, through the locator's check use cases.
  test::FakeBackend backend;
  getIt().resetForTesting();
  setupLocator();
  std::shared_ptr<GrpcApiClient> client = test::grpcClientFor(backend);
  getIt().registerLazySingleton<ApiClient>([client] { return client; }, kBaseClient);
  const std::string health = "/zenmor.CheckService/Health";
  zenmor::HealthResponse blank;
  blank.set_version("   ");
  backend.queueReply(health, blank);

  EXPECT_EQ(test::runTask(loadAboutInfo()).serverVersion, QStringLiteral("unavailable"));  // a blank version
  EXPECT_EQ(test::runTask(loadAboutInfo()).serverVersion, QStringLiteral("fake"));
  backend.stop();
  const AboutInfo unreachable = test::runTask(loadAboutInfo());
  EXPECT_EQ(unreachable.serverVersion, QStringLiteral("unavailable"));
  EXPECT_EQ(unreachable.clientVersion, QStringLiteral("1.8.0"));
  EXPECT_EQ(backend.callCount(health), 2);
  getIt().resetForTesting();
}

TEST_F(ShellFramesTest, AnExpiredSessionEndsOnSignIn) {
  signIn({2});
  navigator().offAllNamed(QStringLiteral("/app/admin/tariffs"));
  navigator().toNamed(QStringLiteral("/app/issues/mine"));
  // Two callers at once run one flow.
  auto first = AuthService::instance().handleSessionExpired();
  auto second = AuthService::instance().handleSessionExpired();
  test::runTask(std::move(first));
  test::runTask(std::move(second));
  EXPECT_EQ(navigator().stack(), QStringList({"/auth/login"}));
  EXPECT_FALSE(AuthService::instance().isSignedIn());
  EXPECT_FALSE(SystemInfoService::instance().hasAclInfo());
}

}  // namespace
