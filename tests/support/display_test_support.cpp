#include "display_test_support.h"

#include <QDir>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "demo_seed/demo_seed.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "main.h"
#include "support/run_task.h"

namespace test {

void startSignedIn(const DemoAccount& account, QMainWindow* window) {
  runTask(appMain({QStringLiteral("zenmor")}, window));
  const auto signInError = runTask(AuthService::instance().loginUser(
      {{QStringLiteral("email"), QString::fromStdString(account.email)},
       {QStringLiteral("password"), QString::fromStdString(account.password)}}));
  EXPECT_EQ(signInError, std::nullopt);
}

QWidget* openRouteOnScreen(const QString& route) {
  Navigator& navigator = NavigationService::navigatorKey();
  navigator.offAllNamed(route);
  const bool opened = waitUntil([&] { return navigator.currentRoute() == route && navigator.currentPage(); },
                                std::chrono::seconds(15));
  EXPECT_TRUE(opened) << route.toStdString() << " did not open; the route is "
                      << navigator.currentRoute().toStdString();
  return opened ? navigator.currentPage() : nullptr;
}

QWidget* openDemoWorkspaceRoute(const DemoSeed& seed, QMainWindow* window, const QString& route) {
  startSignedIn(seed.member, window);
  runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(seed.workspaceId),
                                                      QString::fromStdString(seed.workspaceName)));
  return openRouteOnScreen(route);
}

QWidget* openDemoRouteAs(const DemoAccount& account, QMainWindow* window, const QString& route) {
  startSignedIn(account, window);
  return openRouteOnScreen(route);
}

void saveWindowShot(QWidget* window, const QString& name) {
  const QString dir = qEnvironmentVariable("ZENMOR_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QPixmap shot = window->grab();
  QPainter painter(&shot);
  for (auto* dialog : window->findChildren<AppModalDialog*>()) {
    if (!dialog->isVisible()) continue;
    painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), dialog->grab());
  }
  painter.end();
  shot.save(QDir(dir).filePath(name));
}

void DemoWindowTest::SetUp() {
  AppPaths::setPreferredLocalesForTesting({_locale});
  seed = seedDemo(backend);
  window->resize(1280, 800);
  window->show();
}

}  // namespace test
