// The demo on a real (virtual) display: the program started in this process against the fake service
// with the demo data, as `scripts/run --demo` serves it, shows the sign-in screen, and each demo account
// signs in there onto its landing screen. The demo data cannot rot unnoticed: whatever the demo prints
// must let its users in. Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "demo_seed/demo_seed.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "widgets/zenmor_text_field.h"

namespace {

bool waitForRoute(const QString& route) {
  return test::waitUntil([&] { return NavigationService::navigatorKey().currentRoute() == route; },
                         std::chrono::seconds(15));
}

class DemoDisplayTest : public test::ProgramOnFakeTest {
 protected:
  DemoDisplayTest() : ProgramOnFakeTest({.demo = true}) {}

  // Types into a field of the current page as a user does, after clearing it.
  static void type(const QString& fieldName, const QString& text) {
    auto* field = NavigationService::navigatorKey().currentPage()->findChild<ZenmorTextField*>(fieldName);
    ASSERT_NE(field, nullptr) << fieldName.toStdString();
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(field->lineEdit(), text);
  }
};

TEST_F(DemoDisplayTest, EveryDemoAccountSignsInOntoItsLandingScreen) {
  startProgram();

  const struct {
    test::DemoAccount account;
    QString landing;
  } cases[] = {
      {seed.member, QStringLiteral("/app/workspace/list")},
      {seed.admin, QStringLiteral("/app/contact/member_list")},
      {seed.root, QStringLiteral("/app/contact/member_list")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account.email);
    // Signed out, the program opens on the sign-in screen.
    ASSERT_TRUE(waitForRoute(QStringLiteral("/auth/login")));
    ASSERT_TRUE(test::waitUntil([] {
      auto* email = NavigationService::navigatorKey().currentPage()->findChild<ZenmorTextField*>(
          QStringLiteral("emailField"));
      return email && email->isVisible();
    }));
    if (&c == &cases[0]) {
      test::runUntilIdle(std::chrono::milliseconds(500));
      test::saveWindowShot(window, QStringLiteral("demo_sign_in.png"));
    }

    type(QStringLiteral("emailField"), QString::fromStdString(c.account.email));
    type(QStringLiteral("passwordField"), QString::fromStdString(c.account.password));
    QTest::keyClick(NavigationService::navigatorKey()
                        .currentPage()
                        ->findChild<ZenmorTextField*>(QStringLiteral("passwordField"))
                        ->lineEdit(),
                    Qt::Key_Return);

    ASSERT_TRUE(waitForRoute(c.landing)) << NavigationService::navigatorKey().currentRoute().toStdString();
    EXPECT_TRUE(AuthService::instance().isSignedIn());
    if (&c == &cases[0]) test::saveWindowShot(window, QStringLiteral("demo_member_landing.png"));

    test::runTask(AuthService::instance().logout());
    NavigationService::navigatorKey().offAllNamed(QStringLiteral("/"));
  }
}

}  // namespace
