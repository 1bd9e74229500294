// The real program on a (virtual) display against the fake service with the demo data: the demo
// administrator opens the profile from the account menu and then the tariff plans on their route.
// Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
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
  // A null receiver makes this flush the pending deletions of all objects, which processEvents()
  // called outside a running event loop leaves queued. A pointer to a widget already handed to
  // deleteLater must not be used after this call.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  test::saveWindowShot(window, name);
}

// Both tests start from the demo data, whose accounts they read through seed. GoogleTest builds a
// new fixture for each TEST_F, so nothing stored in its members passes from one test to the other.
class ProfileDisplayTest : public test::ProgramOnFakeTest {
 protected:
  ProfileDisplayTest() : ProgramOnFakeTest({.demo = true}) {}
  // Several dialogs may carry the same name, for instance a closed one not yet destroyed, so
  // visibility decides. Null means none is shown, which lets callers poll this both for an opening
  // and for a close.
  QDialog* shownDialog(const QString& name) const {
    for (QDialog* dialog : window->findChildren<QDialog*>(name))
      if (dialog->isVisible()) return dialog;
    return nullptr;
  }
};

TEST_F(ProfileDisplayTest, TheAccountMenuOpensTheProfileAndTheTariffsListTheServicesPlans) {
  startSignedIn(seed.admin);
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/admin/tariffs"));
  AdminTariffListScreen* screen = nullptr;
  // The lambda sets screen anew on each poll. The cast gives null while another page is current,
  // and the && then keeps the table from being touched.
  ASSERT_TRUE(test::waitUntil([&] {
    screen = qobject_cast<AdminTariffListScreen*>(NavigationService::navigatorKey().currentPage());
    return screen && screen->table()->table()->loadedRowCount() > 0;
  }));
  // The wait above ends at the first loaded rows. This pause lets further loading and painting
  // settle before the row count is read once into plans.
  test::processEventsFor(std::chrono::milliseconds(800));
  // The demo's catalogue: its own plans and those the billing demo keeps.
  const int plans = screen->table()->table()->loadedRowCount();
  EXPECT_GE(plans, 9);
  // Only the end of the counter is checked: with 9 rows loaded it must end in " / 9". A total
  // larger than the loaded rows therefore fails here.
  EXPECT_TRUE(screen->table()->counterText().endsWith(QStringLiteral(" / ") + QString::number(plans)));
  EXPECT_TRUE(screen->isVisible());
  saveShot(window, QStringLiteral("tariffs_screen.png"));

  // A click on a plan's name opens its edit dialog.
  QTableView* grid = screen->table()->table()->gridView();
  // Indexes count from zero, so this is the third row, second column. visualRect() answers in
  // viewport coordinates, which is why the click goes to the viewport and not to the grid itself.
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
  // The picture may arrive later than the top bar, so it is awaited before the menu opens.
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
  // The fields and the controller's lists are compared only once loading has ended.
  ASSERT_TRUE(test::waitUntil([&] { return !controller->isLoading; }));
  test::processEventsFor(std::chrono::milliseconds(800));
  EXPECT_EQ(profile->findChild<QLineEdit*>(QStringLiteral("profileNameField"))->text(),
            QString::fromStdString(seed.admin.name));
  EXPECT_EQ(profile->findChild<DataLabel*>(QStringLiteral("profileEmail"))->text(),
            QString::fromStdString(seed.admin.email));
  EXPECT_EQ(controller->aclItems.size(), 1);
  EXPECT_TRUE(controller->hasAvatar());
  // The picture must be held by the session too, not just by the profile's controller.
  EXPECT_TRUE(AuthService::instance().avatarBytes().has_value());
  saveShot(window, QStringLiteral("profile_dialog.png"));
}

// While the profile was open the top bar lost the user's name and picture: it keeps both, for each demo
// account, from the opening of the profile to its close.
TEST_F(ProfileDisplayTest, TheTopBarKeepsTheNameAndPictureWhileTheProfileIsOpen) {
  startProgram();
  // The accounts are pointed to, not copied; seed belongs to the fixture and outlives the loop.
  // Both run in one program, so the second pass also covers a change of user.
  const struct {
    const test::DemoAccount* account;
    const char* route;
    const char* shot;
  } cases[] = {{&seed.member, "/app/workspace/list", "profile_over_top_bar_member.png"},
               {&seed.admin, "/app/admin/tariffs", "profile_over_top_bar_admin.png"}};
  for (const auto& c : cases) {
    const test::DemoAccount* account = c.account;
    SCOPED_TRACE(account->email);
    // An empty optional from the login counts as success; anything else ends the test.
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QString::fromStdString(account->email)},
                   {QStringLiteral("password"), QString::fromStdString(account->password)}})),
              std::nullopt);
    NavigationService::navigatorKey().offAllNamed(QString::fromLatin1(c.route));
    const QString name = QString::fromStdString(account->name);
    // Looks the widgets up afresh on each call, so a rebuilt top bar is followed and no old
    // pointer is kept. On failure the comma expression stores the reason in why and yields false;
    // on success why keeps its earlier text.
    const auto topBarShows = [&](QString* why) {
      QWidget* button = nullptr;
      for (QWidget* each : window->findChildren<QWidget*>(QStringLiteral("accountButton")))
        if (each->isVisible()) button = each;
      if (!button) return (*why = QStringLiteral("no account button")), false;
      auto* label = button->findChild<QWidget*>(QStringLiteral("accountName"));
      auto* avatar = button->findChild<Avatar*>();
      if (!label || !label->isVisible()) return (*why = QStringLiteral("no name shown")), false;
      // Reading the text as a Qt property works without knowing the label's class.
      if (label->property("text").toString() != name)
        return (*why = QStringLiteral("the name reads ") + label->property("text").toString()), false;
      if (!avatar || !avatar->isVisible() || !avatar->showsPicture())
        return (*why = QStringLiteral("no picture shown")), false;
      return true;
    };
    QString why;
    ASSERT_TRUE(test::waitUntil([&] { return topBarShows(&why); }, std::chrono::seconds(15)))
        << why.toStdString();
    QWidget* accountButton = nullptr;
    for (QWidget* each : window->findChildren<QWidget*>(QStringLiteral("accountButton")))
      if (each->isVisible()) accountButton = each;
    test::click(accountButton);
    QPushButton* item = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
      for (QPushButton* each : window->findChildren<QPushButton*>(QStringLiteral("account_profile_label")))
        if (each->isVisible()) item = each;
      return item != nullptr;
    }));
    item->click();
    QDialog* profile = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (profile = shownDialog(QStringLiteral("profileDialog"))); }));
    auto* controller = profile->findChild<ProfileController*>();
    ASSERT_NE(controller, nullptr);
    // Every moment of the load and a while after it.
    bool lost = false;
    QString lostWhy;
    QElapsedTimer watch;
    watch.start();
    // Each pass handles events for about 10 ms at most and then checks again, so a brief loss
    // during loading is likely to be seen, where a single check at the end would miss it.
    while (watch.elapsed() < 2500) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      // Only the first loss is recorded, with the loading state at that moment, such as "no
      // picture shown (loading)". Later ones don't overwrite it.
      if (!topBarShows(&why) && !lost) {
        lost = true;
        lostWhy = why + (controller->isLoading ? QStringLiteral(" (loading)") : QStringLiteral(" (loaded)"));
      }
    }
    EXPECT_FALSE(lost) << lostWhy.toStdString();
    // Loading must have ended within the 2.5 seconds, otherwise the watch would not have covered
    // the loaded state.
    EXPECT_FALSE(controller->isLoading);
    saveShot(window, QString::fromLatin1(c.shot));
    profile->reject();
    // The dialog must be out of sight before the next account, or shownDialog could return this
    // one instead of the newly opened profile.
    ASSERT_TRUE(test::waitUntil([&] { return !shownDialog(QStringLiteral("profileDialog")); }));
    // Signs out so that the next pass logs in from a signed-out session.
    test::runTask(AuthService::instance().logout());
  }
}

}  // namespace
