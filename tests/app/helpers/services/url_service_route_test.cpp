// The current route for the navigation bar, and waiting for the application to come back to the
// foreground after a native dialog.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include "helpers/navigation/navigator.h"
#include "helpers/services/url_service.h"
#include "support/run_task.h"

namespace {

TEST(UrlServiceRouteTest, TheCurrentUrlIsTheRouteExceptOnHome) {
  Navigator& navigator = NavigationService::navigatorKey();
  navigator.resetForTesting();
  auto page = [](const char* name) {
    return GetPage{
        QString::fromLatin1(name), [](const RouteSettings&) -> QWidget* { return new QLabel(); }, {}};
  };
  navigator.setPages({page("/"), page("/app/ws/warehouses"), page("/error/404")});

  // Nothing open and "/" give the application's own location, which no navigation item has.
  const QString base = UrlService::getCurrentUrl();
  EXPECT_FALSE(base.startsWith(u"/app/"));
  navigator.offAllNamed(QStringLiteral("/"));
  EXPECT_EQ(UrlService::getCurrentUrl(), base);
  navigator.offAllNamed(QStringLiteral("/app/ws/warehouses"));
  EXPECT_EQ(UrlService::getCurrentUrl(), QStringLiteral("/app/ws/warehouses"));
  navigator.offAllNamed(QStringLiteral("/app/ws/warehouses?tab=2"));
  EXPECT_EQ(UrlService::getCurrentUrl(), QStringLiteral("/app/ws/warehouses?tab=2"));
  navigator.resetForTesting();
}

TEST(AwaitAppResumedTest, WaitsForTheForegroundAtMostThreeSeconds) {
  QElapsedTimer clock;
  if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
    clock.start();
    test::runTask(awaitAppResumed());
    EXPECT_LT(clock.elapsed(), 1000);
    GTEST_SKIP() << "the platform reports the application active; the background case needs it inactive";
  }
  // In the background: the first change to the foreground ends the wait, then a frame and 50 ms.
  clock.start();
  QTimer::singleShot(300, [] { emit qApp->applicationStateChanged(Qt::ApplicationActive); });
  test::runTask(awaitAppResumed());
  EXPECT_GE(clock.elapsed(), 340);
  EXPECT_LT(clock.elapsed(), 2000);

  // Staying in the background: 3 s, a frame and 50 ms.
  clock.restart();
  QTimer::singleShot(200, [] { emit qApp->applicationStateChanged(Qt::ApplicationInactive); });
  test::runTask(awaitAppResumed());
  EXPECT_GE(clock.elapsed(), 3050);
  EXPECT_LT(clock.elapsed(), 4500);
}

}  // namespace
