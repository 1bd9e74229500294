// The navigation stack: guards run on every kind of navigation and again after each redirect; pages
// and the controllers of a route go when the route closes.

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

#include "helpers/navigation/navigator.h"

namespace {

// A guard that counts its runs and sends one path elsewhere.
class CountingGuard : public RouteMiddleware {
 public:
  // The counter is held by reference, so the int must outlive the guard. A target of nullopt lets
  // the navigation through.
  CountingGuard(int& runs, std::optional<QString> target) : _runs(runs), _target(std::move(target)) {}
  std::optional<QString> redirect(const QString&) const override {
    ++_runs;
    return _target;
  }

 private:
  int& _runs;
  std::optional<QString> _target;
};

// Registers a small route table on a navigator of its own, with counters for the guarded
// destinations; /loop1 and /loop2 share loopRuns, so that counter is the total over both.
class NavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    navigator.setPages({
        page("/a", {}),
        page("/b", {std::make_shared<CountingGuard>(bRuns, std::nullopt)}),
        page("/guarded", {std::make_shared<CountingGuard>(guardedRuns, QStringLiteral("/b"))}),
        page("/loop1", {std::make_shared<CountingGuard>(loopRuns, QStringLiteral("/loop2"))}),
        page("/loop2", {std::make_shared<CountingGuard>(loopRuns, QStringLiteral("/loop1"))}),
        page("/error/404", {}),
    });
    view.reset(navigator.view());
  }

  GetPage page(const char* name, std::vector<std::shared_ptr<const RouteMiddleware>> guards) {
    GetPage entry;
    entry.name = QString::fromLatin1(name);
    entry.page = [this](const RouteSettings& route) -> QWidget* {
      auto* label = new QLabel(route.name);
      label->setObjectName(route.path);
      // Each page has a controller of its own.
      auto* controller = new QObject();
      controller->setObjectName(QStringLiteral("controller ") + route.name);
      // Filed under the path, the key the tests later pass to find. The controller has no QObject
      // parent, so its deletion has to come from the navigator.
      navigator.put(controller, route.path);
      // One entry for each run of the builder, which is how a test sees whether a page was built
      // again.
      built.append(route.name);
      return label;
    };
    entry.middlewares = std::move(guards);
    return entry;
  }

  // Carries out pending deleteLater calls at once; with no event loop running they would stay
  // queued and the QPointer checks would still see the objects.
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Declared before view, so it is destroyed after it: the widget is deleted while the navigator
  // still exists.
  Navigator navigator;
  // The navigator's view has no parent until a window takes it: the test's end deletes it.
  std::unique_ptr<QStackedWidget> view;
  int bRuns = 0;
  int guardedRuns = 0;
  int loopRuns = 0;
  QStringList built;
};

TEST_F(NavigatorTest, GuardsRunOnPushReplaceAndReplaceAll) {
  navigator.offAllNamed(QStringLiteral("/a"));
  navigator.toNamed(QStringLiteral("/guarded"));
  EXPECT_EQ(navigator.stack(), QStringList({"/a", "/b"}));
  EXPECT_EQ(guardedRuns, 1);
  EXPECT_EQ(bRuns, 1);  // the redirect target's guards ran in turn

  // Replaces the top entry /b; the guard leads to /b again, so the stack looks the same and only
  // the counters show that both guards ran.
  navigator.offNamed(QStringLiteral("/guarded"));
  EXPECT_EQ(navigator.stack(), QStringList({"/a", "/b"}));
  EXPECT_EQ(guardedRuns, 2);
  EXPECT_EQ(bRuns, 2);

  navigator.offAllNamed(QStringLiteral("/guarded"));
  EXPECT_EQ(navigator.stack(), QStringList({"/b"}));
  EXPECT_EQ(guardedRuns, 3);
  EXPECT_EQ(bRuns, 3);
}

TEST_F(NavigatorTest, UnknownPathsAndGuardLoopsEndOnTheNotFoundPage) {
  // No registered page has this path, so the navigator turns to /error/404, which the fixture
  // registers without guards.
  navigator.offAllNamed(QStringLiteral("/nowhere?x=1"));
  EXPECT_EQ(navigator.currentRoute(), QStringLiteral("/error/404"));
  navigator.offAllNamed(QStringLiteral("/loop1"));
  EXPECT_EQ(navigator.currentRoute(), QStringLiteral("/error/404"));
  // Each hop runs one guard, so this bounds the hops; an unbounded chase between the two pages
  // would never return.
  EXPECT_LE(loopRuns, Navigator::maxRedirects + 1);
}

TEST_F(NavigatorTest, QueryParametersReachThePage) {
  navigator.offAllNamed(QStringLiteral("/a?email=ann%40example.com&next=%2Fb"));
  EXPECT_EQ(navigator.currentPath(), QStringLiteral("/a"));
  EXPECT_EQ(navigator.parameters().value(QStringLiteral("email")), QStringLiteral("ann@example.com"));
  EXPECT_EQ(navigator.parameters().value(QStringLiteral("next")), QStringLiteral("/b"));
}

TEST_F(NavigatorTest, PushingTheCurrentRouteAgainDoesNothing) {
  navigator.offAllNamed(QStringLiteral("/a"));
  navigator.toNamed(QStringLiteral("/a"));
  EXPECT_EQ(navigator.stack(), QStringList({"/a"}));
  // The stack alone could not show a page torn down and rebuilt in place; a single build does.
  EXPECT_EQ(built, QStringList({"/a"}));
}

TEST_F(NavigatorTest, PagesAndControllersGoWithTheirRoute) {
  navigator.offAllNamed(QStringLiteral("/a"));
  // QPointer turns null when its object is deleted, which makes the deletions below observable.
  QPointer<QObject> aController = navigator.find<QObject>(QStringLiteral("/a"));
  QPointer<QWidget> aPage = navigator.currentPage();
  ASSERT_TRUE(aController);
  navigator.toNamed(QStringLiteral("/b"));
  QPointer<QObject> bController = navigator.find<QObject>(QStringLiteral("/b"));
  QPointer<QWidget> bPage = navigator.currentPage();
  EXPECT_EQ(navigator.view()->currentWidget(), bPage.data());

  // Back: /b closes, /a shows again with its controller.
  navigator.back();
  flushDeletes();
  EXPECT_FALSE(bController);
  EXPECT_FALSE(bPage);
  EXPECT_TRUE(aController);
  EXPECT_EQ(navigator.view()->currentWidget(), aPage.data());

  // Replacing the whole stack closes everything that was open.
  navigator.toNamed(QStringLiteral("/b"));
  bController = navigator.find<QObject>(QStringLiteral("/b"));
  navigator.offAllNamed(QStringLiteral("/error/404"));
  flushDeletes();
  EXPECT_FALSE(aController);
  EXPECT_FALSE(aPage);
  EXPECT_FALSE(bController);
  EXPECT_EQ(navigator.stack(), QStringList({"/error/404"}));
}

TEST_F(NavigatorTest, ARouteChangeIsReportedWithTheCurrentRoute) {
  QStringList reported;
  QObject::connect(&navigator, &Navigator::routeChanged,
                   [&](const QString& route) { reported.append(route); });
  navigator.offAllNamed(QStringLiteral("/a"));
  navigator.toNamed(QStringLiteral("/guarded"));
  navigator.back();
  // /guarded is absent: a redirected navigation reports where it ended, and back reports the route
  // shown again.
  EXPECT_EQ(reported, QStringList({"/a", "/b", "/a"}));
}

}  // namespace
