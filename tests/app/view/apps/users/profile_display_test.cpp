// The real program on a (virtual) display against the fake service with the demo data: the demo
// administrator opens the profile from the account menu and then the tariff plans on their route.
// Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "controller/apps/users/profile_controller.h"
#include "demo_seed/demo_seed.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/kit/data_label.h"
#include "main.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_tariff_list_screen.h"
#include "view/apps/admin/tariffs_table_box.h"
#include "view/layouts/avatar.h"

namespace {

// The window with the dialogs over it; menus closed with deleteLater go first, as the program's event
// loop would let them go.
void saveShot(QWidget* window, const QString& name) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  test::saveWindowShot(window, name);
}

class ProfileDisplayTest : public test::ProgramOnFakeTest {
 protected:
  void signInAs(const test::DemoAccount& account) {
    window->resize(1280, 800);
    window->show();
    test::startSignedIn(account, window);
  }
  QDialog* shownDialog(const QString& name) const {
    for (QDialog* dialog : window->findChildren<QDialog*>(name))
      if (dialog->isVisible()) return dialog;
    return nullptr;
  }
};

TEST_F(ProfileDisplayTest, TheAccountMenuOpensTheProfileAndTheTariffsListTheServicesPlans) {
  const test::DemoSeed seed = test::seedDemo(backend);
  signInAs(seed.admin);
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/admin/tariffs"));
  AdminTariffListScreen* screen = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    screen = qobject_cast<AdminTariffListScreen*>(NavigationService::navigatorKey().currentPage());
    return screen && screen->table()->table()->loadedRowCount() > 0;
  }));
  test::processEventsFor(std::chrono::milliseconds(800));
  // The demo's catalogue: its own plans and those the billing demo keeps.
  const int plans = screen->table()->table()->loadedRowCount();
  EXPECT_GE(plans, 9);
  EXPECT_TRUE(screen->table()->counterText().endsWith(QStringLiteral(" / ") + QString::number(plans)));
  EXPECT_TRUE(screen->isVisible());
  saveShot(window, QStringLiteral("tariffs_screen.png"));

  // A click on a plan's name opens its edit dialog.
  QTableView* grid = screen->table()->table()->gridView();
  const QModelIndex name = grid->model()->index(2, 1);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(name).center());
  QDialog* edit = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (edit = shownDialog(QStringLiteral("tariffEditDialog"))); }));
  test::processEventsFor(std::chrono::milliseconds(400));
  saveShot(window, QStringLiteral("tariff_edit_dialog.png"));
  edit->reject();
  test::processEventsFor(std::chrono::milliseconds(200));

  // The account menu of the top bar opens the profile of the signed-in administrator.
  QWidget* account = window->findChild<QWidget*>(QStringLiteral("accountButton"));
  ASSERT_NE(account, nullptr);
  ASSERT_TRUE(test::waitUntil(
      [&] { return window->findChild<Avatar*>() && window->findChild<Avatar*>()->showsPicture(); }));
  test::click(account);
  QPushButton* item = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    item = window->findChild<QPushButton*>(QStringLiteral("account_profile_label"));
    return item && item->isVisible();
  }));
  item->click();
  QDialog* profile = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (profile = shownDialog(QStringLiteral("profileDialog"))); }));
  auto* controller = profile->findChild<ProfileController*>();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !controller->isLoading; }));
  test::processEventsFor(std::chrono::milliseconds(800));
  EXPECT_EQ(profile->findChild<QLineEdit*>(QStringLiteral("profileNameField"))->text(),
            QString::fromStdString(seed.admin.name));
  EXPECT_EQ(profile->findChild<DataLabel*>(QStringLiteral("profileEmail"))->text(),
            QString::fromStdString(seed.admin.email));
  EXPECT_EQ(controller->aclItems.size(), 1);
  EXPECT_TRUE(controller->hasAvatar());
  EXPECT_TRUE(AuthService::instance().avatarBytes().has_value());
  saveShot(window, QStringLiteral("profile_dialog.png"));
}

}  // namespace
