// The program on a real (virtual) display. The program itself is started as a user starts it, with the
// user's language, and its screen is photographed; then a signed-in administrator's frame is checked
// on the same windowing system. Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "view/layouts/left_bar.h"

namespace {

void saveShot(const QImage& image, const QString& name) {
  const QString dir = qEnvironmentVariable("ZENMOR_SCREENSHOT_DIR");
  if (!dir.isEmpty()) image.save(QDir(dir).filePath(name));
}

QImage grabScreen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// How many distinct colours a region holds, counted on a coarse grid.
int distinctColours(const QImage& image, const QRect& region) {
  QSet<QRgb> colours;
  for (int y = region.top(); y < region.bottom(); y += 3) {
    for (int x = region.left(); x < region.right(); x += 3) colours.insert(image.pixel(x, y));
  }
  return int(colours.size());
}

struct ProgramRun {
  QImage shot;
  QString savedLanguage;
};

// Starts the program with a fresh home and the given locale and photographs the screen once the
// sign-in card is drawn.
ProgramRun runProgram(const QString& locale) {
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("LANG"), locale);
  env.insert(QStringLiteral("LANGUAGE"), QString());
  env.remove(QStringLiteral("LC_ALL"));
  env.remove(QStringLiteral("LC_MESSAGES"));
  // The program's calls go to a closed port on this machine (as a proxy), never to the service: the
  // first screen has to come up without it anyway.
  env.insert(QStringLiteral("grpc_proxy"), QStringLiteral("http://127.0.0.1:9"));
  env.remove(QStringLiteral("no_grpc_proxy"));
  env.remove(QStringLiteral("no_proxy"));
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zenmor"), {});
  ProgramRun run;
  if (!program.waitForStarted(10000)) return run;

  // The card in the middle of the 1280 x 800 window at the top left of the screen.
  const QRect card(440, 330, 400, 100);
  QElapsedTimer clock;
  clock.start();
  // The picture behind the card already has colours: the card's texts and the flag are drawn once two
  // photographs apart show the same card and the same left strip. A slow machine takes its time over
  // the first frame, and a blinking caret still lets two photographs agree now and then.
  const QRect strip(0, 450, 100, 200);
  QImage shot;
  QImage previous;
  while (clock.elapsed() < 40000) {
    test::processEventsFor(std::chrono::milliseconds(250));
    shot = grabScreen();
    if (distinctColours(shot, card) <= 8) continue;
    if (!previous.isNull() && shot.copy(card) == previous.copy(card) &&
        shot.copy(strip) == previous.copy(strip))
      break;
    previous = shot;
  }
  run.shot = shot;
  program.terminate();
  if (!program.waitForFinished(10000)) program.kill();
  QSettings saved(home.filePath(QStringLiteral("config/Zenmor/zenmor/preferences.ini")),
                  QSettings::IniFormat);
  run.savedLanguage = saved.value(QStringLiteral("lang_code")).toString();
  return run;
}

TEST(ProgramDisplayTest, TheProgramShowsTheSignInLayoutInTheUsersLanguage) {
  const ProgramRun russian = runProgram(QStringLiteral("ru_RU.UTF-8"));
  const ProgramRun english = runProgram(QStringLiteral("en_US.UTF-8"));
  saveShot(russian.shot, QStringLiteral("sign_in_ru.png"));
  saveShot(english.shot, QStringLiteral("sign_in_en.png"));
  ASSERT_FALSE(russian.shot.isNull());
  ASSERT_FALSE(english.shot.isNull());
  EXPECT_EQ(russian.savedLanguage, QStringLiteral("ru"));
  EXPECT_EQ(english.savedLanguage, QStringLiteral("en"));

  // The sign-in picture fills the window, the card sits in the middle, the footer at the bottom.
  const QRect card(440, 330, 400, 100);
  EXPECT_GT(distinctColours(russian.shot, QRect(0, 0, 1280, 780)), 200);
  EXPECT_GT(distinctColours(russian.shot, card), 8);
  // Only the texts differ between the two languages: the card's title, the language flag.
  EXPECT_NE(russian.shot.copy(card), english.shot.copy(card));
  EXPECT_EQ(russian.shot.copy(0, 450, 100, 200), english.shot.copy(0, 450, 100, 200));
}

class SignedInDisplayTest : public test::ProgramOnFakeTest {};

TEST_F(SignedInDisplayTest, AnAdministratorsLeftBarShowsTheConsoleInOrder) {
  startProgram();
  // An administrator without the user and root bits signs in and lands on the console's users.
  AuthService::instance().setSession(
      {QStringLiteral("admin-1"), QStringLiteral("Olga Admin"), {}, Acl::fromBits({2})});
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/"));
  ASSERT_TRUE(test::waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == u"/app/contact/member_list"; }));
  test::runUntilIdle(std::chrono::milliseconds(600));

  auto* bar = NavigationService::navigatorKey().currentPage()->findChild<LeftBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  QStringList shown;
  for (QWidget* widget : bar->findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    const QString name = widget->objectName();
    if (name.startsWith(u"navSection:"))
      shown << QStringLiteral("# ") + static_cast<MyText*>(widget)->displayText();
    if (name.startsWith(u"navItem:")) shown << name.mid(8);
  }
  EXPECT_EQ(shown, QStringList({"# TOOLS", "/app/tools/talvex-converter", "# ADMINISTRATION",
                                "/app/contact/member_list", "/app/contact/org_list", "/app/admin/unit_list",
                                "/app/admin/workspace_list", "/app/admin/tariffs", "/app/admin/issues",
                                "/app/admin/broadcasts", "/app/admin/broadcast-templates"}));
  // Items are laid out top to bottom in that order.
  int lastTop = -1;
  for (auto* item : bar->findChildren<NavigationItem*>()) {
    const int top = item->mapTo(bar, QPoint(0, 0)).y();
    EXPECT_GT(top, lastTop) << item->route().toStdString();
    lastTop = top;
  }
  EXPECT_TRUE(
      bar->findChild<NavigationItem*>(QStringLiteral("navItem:/app/contact/member_list"))->isActive());
  saveShot(window->grab().toImage(), QStringLiteral("admin_frame.png"));
}

}  // namespace
