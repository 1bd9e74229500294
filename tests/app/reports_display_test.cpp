// The reports screen in the program on a real (virtual) display: the program started in this process
// against the fake service with the demo data, the demo member signed in and in the demo workspace, on
// "/app/ws/reports"; then a dated report through its period dialog into the report window with the
// fake's rows. Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QAbstractButton>
#include <QDir>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "demo_seed/demo_seed.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/app_modal_dialog.h"
#include "helpers/widgets/generic_table.h"
#include "main.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "view/apps/workspace/ws_reports_screen.h"

namespace {

// The window with the dialogs open over it: the dialogs are windows of their own, drawn onto the
// window's picture where they stand (a display without a compositor would show black behind them).
void saveShot(QWidget* window, const QString& name) {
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

Navigator& navigator() {
  return NavigationService::navigatorKey();
}

AppModalDialog* shownDialog(const QString& name) {
  AppModalDialog* found = nullptr;
  test::waitUntil([&] {
    QWidget* page = navigator().currentPage();
    if (!page) return false;
    for (auto* dialog : page->findChildren<AppModalDialog*>(name)) {
      if (dialog->isVisible()) found = dialog;
    }
    return found != nullptr;
  });
  return found;
}

class ReportsDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppPaths::setPreferredLocalesForTesting({QStringLiteral("en-US")});
    seed = test::seedDemo(backend);
    window->resize(1280, 800);
    window->show();
  }
  void TearDown() override { delete window; }

  test::FakeBackend backend;
  test::SessionHarness session{backend};
  test::DemoSeed seed;
  QMainWindow* window = new QMainWindow();
};

TEST_F(ReportsDisplayTest, TheReportsScreenAndAReportWindowOverTheFakesAnswer) {
  test::runTask(appMain({QStringLiteral("zenmor")}, window));
  ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                {{QStringLiteral("email"), QString::fromStdString(seed.member.email)},
                 {QStringLiteral("password"), QString::fromStdString(seed.member.password)}})),
            std::nullopt);
  test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(seed.workspaceId),
                                                            QString::fromStdString(seed.workspaceName)));
  navigator().toNamed(QStringLiteral("/app/ws/reports"));
  ASSERT_TRUE(test::waitUntil([] { return navigator().currentRoute() == u"/app/ws/reports"; }));
  auto* screen = qobject_cast<WsReportsScreen*>(navigator().currentPage());
  ASSERT_NE(screen, nullptr);
  test::processEventsFor(std::chrono::milliseconds(600));
  EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("reportGroup")).size(), 5);
  saveShot(window, QStringLiteral("reports_screen.png"));

  // The user activity report asks for a period only.
  QWidget* row = screen->findChild<QWidget*>(QStringLiteral("reportItem:user_activity"));
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  AppModalDialog* period = shownDialog(QStringLiteral("reportPeriodDialog"));
  ASSERT_NE(period, nullptr);
  test::processEventsFor(std::chrono::milliseconds(300));
  saveShot(window, QStringLiteral("reports_period_dialog.png"));
  auto* apply = period->findChild<QAbstractButton*>(QStringLiteral("dialogSaveButton"));
  ASSERT_NE(apply, nullptr);
  QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());

  AppModalDialog* report = shownDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  auto* table = report->findChild<GenericTable*>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->props().rows.size(), 1u);
  test::processEventsFor(std::chrono::milliseconds(600));
  saveShot(window, QStringLiteral("reports_user_activity.png"));
  report->reject();

  // The settlement summary of the demo: two rows, no dialog.
  test::processEventsFor(std::chrono::milliseconds(200));
  row = screen->findChild<QWidget*>(QStringLiteral("reportItem:settlement_summary"));
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  report = shownDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->findChild<GenericTable*>()->props().rows.size(), 2u);
  test::processEventsFor(std::chrono::milliseconds(600));
  saveShot(window, QStringLiteral("reports_settlement_summary.png"));
}

}  // namespace
