// The reports screen in the program on a real (virtual) display: the program started in this process
// against the fake service with the demo data, the demo member signed in and in the demo workspace, on
// "/app/ws/reports"; then a dated report through its period dialog into the report window with the
// fake's rows. Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QAbstractButton>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "demo_seed/demo_seed.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/ws_reports_screen.h"

namespace {

AppModalDialog* shownDialog(const QString& name) {
  AppModalDialog* found = nullptr;
  test::waitUntil([&] {
    QWidget* page = NavigationService::navigatorKey().currentPage();
    if (!page) return false;
    for (auto* dialog : page->findChildren<AppModalDialog*>(name)) {
      if (dialog->isVisible()) found = dialog;
    }
    return found != nullptr;
  });
  return found;
}

class ReportsDisplayTest : public test::ProgramOnFakeTest {
 protected:
  ReportsDisplayTest() : ProgramOnFakeTest({.demo = true}) {}
};

TEST_F(ReportsDisplayTest, TheReportsScreenAndAReportWindowOverTheFakesAnswer) {
  auto* screen = qobject_cast<WsReportsScreen*>(openDemoWorkspaceRoute(QStringLiteral("/app/ws/reports")));
  ASSERT_NE(screen, nullptr);
  test::runUntilIdle(std::chrono::milliseconds(600));
  EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("reportGroup")).size(), 5);
  test::saveWindowShot(window, QStringLiteral("reports_screen.png"));

  // The user activity report asks for a period only.
  QWidget* row = screen->findChild<QWidget*>(QStringLiteral("reportItem:user_activity"));
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  AppModalDialog* period = shownDialog(QStringLiteral("reportPeriodDialog"));
  ASSERT_NE(period, nullptr);
  test::runUntilIdle(std::chrono::milliseconds(300));
  test::saveWindowShot(window, QStringLiteral("reports_period_dialog.png"));
  auto* apply = period->findChild<QAbstractButton*>(QStringLiteral("dialogSaveButton"));
  ASSERT_NE(apply, nullptr);
  QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());

  AppModalDialog* report = shownDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  auto* table = report->findChild<GenericTable*>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->loadedRowCount(), 1);
  test::runUntilIdle(std::chrono::milliseconds(600));
  test::saveWindowShot(window, QStringLiteral("reports_user_activity.png"));
  report->reject();

  // The settlement summary of the demo: one row per plan position, no dialog.
  test::runUntilIdle(std::chrono::milliseconds(200));
  row = screen->findChild<QWidget*>(QStringLiteral("reportItem:settlement_summary"));
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  report = shownDialog(QStringLiteral("reportWindow"));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->findChild<GenericTable*>()->loadedRowCount(), 6);
  test::runUntilIdle(std::chrono::milliseconds(600));
  test::saveWindowShot(window, QStringLiteral("reports_settlement_summary.png"));
}

}  // namespace
