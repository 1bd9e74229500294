// The demo's member at work in the demo workspace, in the program on a real (virtual) display, in
// Russian and in English: entered from the workspace list, every place of the workspace's left bar with
// its main dialog opened, a report run and saved to a file, the way out of the workspace, and a new
// workspace created; the requests the fake service received and what the screens show afterwards. A
// text shown without a translation of the run's language fails the run.

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "api/pb/workspaces.pb.h"
#include "helpers/navigation/navigator.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/end_to_end_support.h"
#include "support/file_dialogs_double.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/workspace_list_screen.h"

namespace {

const QString kAccount = QStringLiteral("member");

class WorkspaceEndToEnd : public test::EndToEndTest {
 protected:
  void shot(const QString& screen) { test::EndToEndTest::shot(kAccount, screen); }
};

TEST_P(WorkspaceEndToEnd, EveryPlaceOfTheWorkspaceAndANewWorkspace) {
  const auto dialogs = test::FileDialogsDouble::install();
  test::FileDialogsRestore restoreDialogs;
  QTemporaryDir exports;
  ASSERT_TRUE(exports.isValid());

  // 1. Into the demo workspace from the list, as a click on its row does.
  signInAs(seed.member, QStringLiteral("/app/workspace/list"));
  ASSERT_NO_FATAL_FAILURE(enterDemoWorkspace());
  auto* shownName = window->findChild<QWidget*>(QStringLiteral("workspaceName"));
  ASSERT_NE(shownName, nullptr);
  EXPECT_TRUE(shownName->isVisible());

  // 2. Every place of the workspace's left bar, each with its main dialog.
  const QStringList routes = navRoutes();
  EXPECT_EQ(routes, QStringList({QStringLiteral("/app/ws/warehouses"), QStringLiteral("/app/ws/supply-plans"),
                                 QStringLiteral("/app/ws/reports"), QStringLiteral("/app/ws/journal"),
                                 QStringLiteral("/app/ws/users"), QStringLiteral("/app/ws/orgs"),
                                 QStringLiteral("/app/ws/units"), QStringLiteral("/app/ws/products")}));
  struct Place {
    QString route;
    // The widget that opens the screen's main dialog; empty: a click on the first row. A new top-level
    // stock and a new organisation begin with the search for the organisation.
    QString opener;
    QString menuEntry;  // the entry of the menu the opener opens, when it opens one
    QString rowField;
    QString dialog;
  } places[] = {
      {QStringLiteral("/app/ws/warehouses"),
       QStringLiteral("stockCreateButton"),
       {},
       {},
       QStringLiteral("orgSearchDialog")},
      {QStringLiteral("/app/ws/supply-plans"), {}, {}, {}, {}},
      {QStringLiteral("/app/ws/reports"),
       QStringLiteral("reportItem:user_activity"),
       {},
       {},
       QStringLiteral("reportPeriodDialog")},
      {QStringLiteral("/app/ws/journal"),
       {},
       {},
       QStringLiteral("product_name"),
       QStringLiteral("journalViewDialog")},
      {QStringLiteral("/app/ws/users"), {}, {}, QStringLiteral("name"), QStringLiteral("wsMemberCardDialog")},
      {QStringLiteral("/app/ws/orgs"),
       QStringLiteral("ws_create_org_fab"),
       {},
       {},
       QStringLiteral("orgSearchDialog")},
      {QStringLiteral("/app/ws/units"), {}, {}, {}, {}},
      {QStringLiteral("/app/ws/products"),
       QStringLiteral("admin_create_product_fab"),
       QStringLiteral("admin_product_fab_manual_button"),
       {},
       QStringLiteral("productFormDialog")},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.route.toStdString());
    QWidget* page = clickNav(place.route);
    ASSERT_NE(page, nullptr);
    shot(screenName(place.route));
    if (place.dialog.isEmpty()) continue;
    if (!place.opener.isEmpty()) {
      clickNamed(page, place.opener);
      if (!place.menuEntry.isEmpty()) {
        ASSERT_TRUE(test::waitUntil([&] { return shownWidget(place.menuEntry) != nullptr; }));
        clickNamed(page, place.menuEntry);
      }
    } else {
      GenericTable* table = nullptr;
      ASSERT_TRUE(test::waitUntil([&] { return (table = test::shownTable(page, true)) != nullptr; }));
      test::clickTableCell(table, 0, place.rowField);
    }
    AppModalDialog* dialog = waitForDialog(place.dialog);
    ASSERT_NE(dialog, nullptr);
    shot(screenName(place.route) + QStringLiteral("_") + place.dialog);
    if (place.route != QStringLiteral("/app/ws/reports")) {
      closeDialog(dialog);
      continue;
    }
    // The report: run over the period the dialog offers, then saved to a spreadsheet.
    const size_t mark = callMark();
    clickNamed(dialog, QStringLiteral("dialogSaveButton"));
    AppModalDialog* report = waitForDialog(QStringLiteral("reportWindow"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(callsSince(mark, "/zenmor.WsReportsService/GetUserActivity").size(), 1u);
    auto* table = report->findChild<GenericTable*>();
    ASSERT_NE(table, nullptr);
    EXPECT_GT(table->loadedRowCount(), 0);
    shot(QStringLiteral("ws_reports_user_activity"));
    const QString path = exports.filePath(QStringLiteral("report.xlsx"));
    dialogs->savePath = path;
    clickNamed(report, QStringLiteral("reportSaveButton"));
    EXPECT_TRUE(test::waitUntil([&] { return QFileInfo(path).size() > 0; })) << path.toStdString();
    EXPECT_EQ(dialogs->saveRequests.size(), 1);
    closeDialog(report);
  }

  // 3. Out of the workspace, back on the list.
  clickNamed(window, QStringLiteral("navExit"));
  ASSERT_TRUE(test::waitUntil(
      [] {
        return NavigationService::navigatorKey().currentRoute() == QStringLiteral("/app/workspace/list");
      },
      std::chrono::seconds(15)));
  settle();

  // 4. A new workspace created from the list.
  auto* list = qobject_cast<WorkspaceListScreen*>(NavigationService::navigatorKey().currentPage());
  ASSERT_NE(list, nullptr);
  clickNamed(list, QStringLiteral("workspace_main_fab"));
  ASSERT_TRUE(
      test::waitUntil([&] { return shownWidget(QStringLiteral("workspace_fab_create:label")) != nullptr; }));
  settle();
  shot(QStringLiteral("workspace_list_menu"));
  clickNamed(list, QStringLiteral("workspace_fab_create:label"));
  AppModalDialog* create = waitForDialog(QStringLiteral("workspaceCreateDialog"));
  ASSERT_NE(create, nullptr);
  const QString name = language() == QStringLiteral("ru") ? QStringLiteral("Склад на Лесной")
                                                          : QStringLiteral("Forest Street store");
  type(create, QStringLiteral("workspaceCreateName"), name);
  shot(QStringLiteral("workspace_create_dialog"));
  const size_t mark = callMark();
  clickNamed(create, QStringLiteral("workspaceCreateSave"));
  ASSERT_TRUE(backend.waitForCalls(rpc::kWorkspaceCreateAndConnect, 1));
  {
    const auto created = callsSince(mark, rpc::kWorkspaceCreateAndConnect);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(QString::fromStdString(created[0].requestAs<zenmor::CreateWorkspaceRequest>().name()), name);
  }
  // The list is fetched again and shows it.
  settle();
  EXPECT_TRUE(test::waitUntil([&] { return test::rowWith(list->table()->table(), u"name", name) >= 0; }));
  shot(QStringLiteral("workspace_list_created"));

  expectNoFallenBackKeys();
}

INSTANTIATE_TEST_SUITE_P(Languages, WorkspaceEndToEnd, test::endToEndLanguages(), test::languageName);

}  // namespace
