// The workspace lists of the program on a real (virtual) display: the program started in this process
// against the fake service with the demo data. The demo member signs in and lands on
// "/app/workspace/list" with the fake's workspaces, then opens the edit dialog of the demo workspace;
// the demo administrator opens "/app/admin/workspace_list". Screenshots go to $ZENMOR_SCREENSHOT_DIR.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "controller/apps/workspace/workspace_list_controller.h"
#include "demo_seed/demo_seed.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "support/workspace_table_clicks.h"
#include "view/apps/admin/workspace_list_screen.h"
#include "view/apps/workspace/workspace_list_screen.h"
#include "widgets/custom_popup_menu.h"

namespace {

// Presses the button of the shown dialog with that object name and waits for the dialog it opens.
bool openFrom(QWidget* window, const QString& button, const QString& dialogName) {
  AppModalDialog* shown = test::shownDialog(window);
  if (!shown) return false;
  auto* pressed = shown->findChild<QAbstractButton*>(button);
  if (!pressed) return false;
  pressed->click();
  return test::waitUntil([&] {
    AppModalDialog* top = test::shownDialog(window);
    return top && top->objectName() == dialogName;
  });
}

QStringList names(WorkspacesTableBox* table) {
  QStringList shown;
  for (const auto& row : table->table()->gridRows()) shown << row.value(u"name").toString();
  return shown;
}

class WorkspaceListDisplayTest : public test::ProgramOnFakeTest {
 protected:
  explicit WorkspaceListDisplayTest(const QString& locale = QStringLiteral("en-US"))
      : ProgramOnFakeTest({.locale = locale, .demo = true}) {}
  void SetUp() override {
    test::ProgramOnFakeTest::SetUp();
    if (HasFatalFailure()) return;
    startProgram();
    ASSERT_TRUE(
        test::waitUntil([] { return NavigationService::navigatorKey().currentRoute() == u"/auth/login"; }));
  }

  void signIn(const test::DemoAccount& account) {
    test::runTask(AuthService::instance().loginUser(
        {{QStringLiteral("email"), QString::fromStdString(account.email)},
         {QStringLiteral("password"), QString::fromStdString(account.password)}}));
  }
};

// The member's road in Russian and in English: the lists are looked at in both.
class WorkspaceListsInLanguagesTest : public WorkspaceListDisplayTest,
                                      public ::testing::WithParamInterface<const char*> {
 protected:
  WorkspaceListsInLanguagesTest() : WorkspaceListDisplayTest(QString::fromLatin1(GetParam())) {}
  QString shotName(const char* name) const {
    return QString::fromLatin1(name) + u'_' + QString::fromLatin1(GetParam()) + QStringLiteral(".png");
  }
};

TEST_P(WorkspaceListsInLanguagesTest, AMemberLandsOnTheWorkspaceListAndOpensTheEditDialog) {
  signIn(seed.member);
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/"));
  ASSERT_TRUE(test::waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == u"/app/workspace/list"; },
      std::chrono::seconds(15)));
  auto* screen = qobject_cast<WorkspaceListScreen*>(NavigationService::navigatorKey().currentPage());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::waitUntil([screen] { return screen->table()->table()->loadedRowCount() >= 4; },
                              std::chrono::seconds(15)));
  test::processEventsFor(std::chrono::milliseconds(800));
  // The member's four workspaces, by name; the administration's others are not among them.
  EXPECT_EQ(names(screen->table()),
            QStringList({"Архив 2023", "Демо-склад", "Магазин на Ленина", "Оптовый склад «Север»"}));
  EXPECT_TRUE(screen->fab()->isVisible());
  test::saveWindowShot(window, shotName("workspace_list_member"));

  // The edit dialog of the demo workspace, over the list: its row's second button (enter, edit, ...).
  test::clickWorkspaceAction(screen->table(), QStringLiteral("Демо-склад"), 1);
  ASSERT_TRUE(test::waitUntil([&] {
    auto* dialog = test::shownDialog(window);
    return dialog && dialog->objectName() == u"wsAdminEditDialog";
  }));
  test::processEventsFor(std::chrono::milliseconds(600));
  test::saveWindowShot(window, shotName("workspace_edit_dialog"));

  // Its sub-dialogs above it, each with the demo workspace's data.
  const struct {
    const char* button;
    const char* dialog;
    const char* shot;
  } subDialogs[] = {
      {"button:workspace_members_btn", "wsMembersDialog", "workspace_members_dialog"},
      {"button:workspace_invitations_btn", "wsInvitationsDialog", "workspace_invitations_dialog"},
      {"button:workspace_events_btn", "wsEventsDialog", "workspace_events_dialog"},
      {"button:workspace_subscriptions_btn", "wsSubscriptionsDialog", "workspace_subscriptions_dialog"},
      {"button:workspace_transactions_btn", "wsTransactionsDialog", "workspace_transactions_dialog"},
      {"wsPlanPickButton", "wsPlanPickerDialog", "workspace_plan_picker_dialog"},
  };
  for (const auto& sub : subDialogs) {
    SCOPED_TRACE(sub.dialog);
    ASSERT_TRUE(openFrom(window, QString::fromLatin1(sub.button), QString::fromLatin1(sub.dialog)));
    test::processEventsFor(std::chrono::milliseconds(700));
    EXPECT_EQ(test::shownDialog(window)->findChild<QWidget*>(QStringLiteral("wsListEmpty")), nullptr);
    test::saveWindowShot(window, shotName(sub.shot));
    test::shownDialog(window)->reject();
    ASSERT_TRUE(
        test::waitUntil([&] { return test::shownDialog(window)->objectName() == u"wsAdminEditDialog"; }));
  }
  // Escape closes the edit dialog, and the window beneath is active again: the very next click, on the
  // language flag of the shown top bar, opens the language menu. A display without a window manager left
  // no window active, and a window manager that activates a window on a click may take that click.
  const QPointer<AppModalDialog> edit = test::shownDialog(window);
  ASSERT_NE(edit, nullptr);
  // The keyboard is the dialog's, as for the user who presses Escape in it.
  edit->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(edit));
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus && focus->window() == edit ? focus : edit.data(), Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return !edit || !edit->isVisible(); }));
  EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == window; }))
      << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
  // The window holds the language menus of both arrangements; the narrow one's is hidden.
  CustomPopupMenu* flag = nullptr;
  for (auto* menu : window->findChildren<CustomPopupMenu*>(QStringLiteral("languageMenu")))
    if (menu->isVisible()) flag = menu;
  ASSERT_NE(flag, nullptr);
  // Through the window system's path, as a pointer's click comes.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    flag->mapTo(window, flag->rect().center()));
  EXPECT_TRUE(test::waitUntil([&] { return flag->isOpen(); }, std::chrono::milliseconds(1000)));
  flag->closeMenu();
  test::processEventsFor(std::chrono::milliseconds(300));
}

INSTANTIATE_TEST_SUITE_P(Languages, WorkspaceListsInLanguagesTest, ::testing::Values("ru-RU", "en-US"));

TEST_F(WorkspaceListDisplayTest, AnAdministratorOpensEveryWorkspace) {
  signIn(seed.admin);
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/admin/workspace_list"));
  ASSERT_TRUE(test::waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == u"/app/admin/workspace_list"; }));
  auto* screen = qobject_cast<AdminWorkspaceListScreen*>(NavigationService::navigatorKey().currentPage());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::waitUntil([screen] { return screen->table()->table()->loadedRowCount() >= 6; },
                              std::chrono::seconds(15)));
  test::processEventsFor(std::chrono::milliseconds(800));
  const QStringList shown = names(screen->table());
  EXPECT_TRUE(shown.contains(QStringLiteral("ИП Сидоров")));
  EXPECT_TRUE(shown.contains(QStringLiteral("ООО «Ромашка» — склад")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Демо-склад")));
  test::saveWindowShot(window, QStringLiteral("workspace_list_admin.png"));

  // The administrators' edit dialog: direct balance changes, ownership transfer for any workspace.
  test::clickWorkspaceAction(screen->table(), QStringLiteral("ООО «Ромашка» — склад"), 0);
  ASSERT_TRUE(test::waitUntil([&] {
    auto* dialog = test::shownDialog(window);
    return dialog && dialog->objectName() == u"wsAdminEditDialog";
  }));
  test::processEventsFor(std::chrono::milliseconds(600));
  AppModalDialog* edit = test::shownDialog(window);
  EXPECT_NE(edit->findChild<QWidget*>(QStringLiteral("wsTopUpButton")), nullptr);
  EXPECT_NE(edit->findChild<QWidget*>(QStringLiteral("wsTopDownButton")), nullptr);
  EXPECT_NE(edit->findChild<QWidget*>(QStringLiteral("wsTransferOwnerButton")), nullptr);
  test::saveWindowShot(window, QStringLiteral("workspace_edit_dialog_admin.png"));
  edit->reject();
  test::processEventsFor(std::chrono::milliseconds(300));
}

}  // namespace
