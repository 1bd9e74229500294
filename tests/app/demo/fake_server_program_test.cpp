// The fake service as `scripts/run --demo` starts it: the built program itself, on a free port it
// writes to a file, without a display. The demo member signs in through it on the sign-in page, lands
// on the workspace list with the demo's workspaces, and what the member books is dated now. A newcomer
// signs up, is sent to confirm the address at the first sign-in, confirms it with the code the program
// prints, and signs in.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/legal_bundle_cache.h"
#include "data/api_client.h"
#include "demo_seed/demo_seed.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/user_use_cases.h"
#include "domain/usecases/ws_stocks_use_cases.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/workspace_list_screen.h"
#include "view/layouts/avatar.h"
#include "widgets/zenmor_text_field.h"

namespace {

struct PrintedAccount {
  QString email;
  QString password;
};

// The accounts as the program prints them: "  <email>  password <password>  <what it is for>".
QList<PrintedAccount> printedAccounts(const QString& output) {
  QList<PrintedAccount> accounts;
  for (const QString& line : output.split(u'\n')) {
    const QStringList words = line.simplified().split(u' ');
    if (words.size() >= 3 && words[0].contains(u'@') && words[1] == u"password")
      accounts.append({words[0], words[2]});
  }
  return accounts;
}

// The code printed for the address: "Verification code for <email>: <code>".
QString printedCode(const QString& output, const QString& email) {
  const QString prefix = QStringLiteral("Verification code for ") + email + QStringLiteral(": ");
  QString code;
  for (const QString& line : output.split(u'\n'))
    if (line.startsWith(prefix)) code = line.mid(prefix.size()).trimmed();
  return code;
}

class FakeServerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Started as the demo starts it on a machine without a display: nothing says which platform to use.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
      env.remove(QString::fromLatin1(name));
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/fake_server"),
                 {QStringLiteral("--brief"), QStringLiteral("--port"), QStringLiteral("0"),
                  QStringLiteral("--ca-file"), caPath(), QStringLiteral("--port-file"), portPath()});
    ASSERT_TRUE(server.waitForStarted(10000)) << server.errorString().toStdString();
    const bool serving = test::waitUntil(
        [&] { return QFile(portPath()).size() > 0 || server.state() == QProcess::NotRunning; },
        std::chrono::seconds(60));
    ASSERT_TRUE(serving && server.state() == QProcess::Running)
        << "the fake service did not start: " << server.readAllStandardError().toStdString();
    // The accounts are printed before the port file is written, but they reach this end of the pipe
    // only as the event loop reads it: read until all of them are in.
    test::waitUntil(
        [&] {
          output += QString::fromUtf8(server.readAllStandardOutput());
          return printedAccounts(output).size() >= 3 || server.state() != QProcess::Running;
        },
        std::chrono::seconds(20));
  }

  void TearDown() override {
    for (AppSnackbar* snackbar : AppTooltipNotifier::instance().snackbars()) delete snackbar;
    window.reset();
    session.reset();
    server.terminate();
    if (!server.waitForFinished(10000)) server.kill();
  }

  // The program's client, signed out, in a shown window on the page of the route.
  void openClient(const QString& route) {
    const QByteArray port = readFile(portPath()).trimmed();
    ASSERT_FALSE(port.isEmpty());
    session = std::make_unique<test::SessionHarness>(QStringLiteral("localhost:") + QString::fromLatin1(port),
                                                     readFile(caPath()));
    window = std::make_unique<QMainWindow>();
    test::resetAppearance();
    window->setCentralWidget(navigator().view());
    test::showWindow(window.get(), QSize(1280, 800));
    navigator().offAllNamed(route);
    QCoreApplication::processEvents();
  }
  static Navigator& navigator() { return NavigationService::navigatorKey(); }
  static ZenmorTextField* field(const char* name) {
    QWidget* page = navigator().currentPage();
    return page ? page->findChild<ZenmorTextField*>(QString::fromLatin1(name)) : nullptr;
  }
  // Types into the page's field as a user does, after clearing it.
  static void type(const char* name, const QString& text) {
    ZenmorTextField* target = field(name);
    ASSERT_NE(target, nullptr) << name;
    target->lineEdit()->setFocus();
    target->lineEdit()->selectAll();
    QTest::keyClick(target->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(target->lineEdit(), text);
  }
  static bool waitForRoute(const QString& route) {
    return test::waitUntil([&] { return navigator().currentRoute() == route; }, std::chrono::seconds(20));
  }
  // What the program printed until now.
  QString printed() {
    output += QString::fromUtf8(server.readAllStandardOutput());
    return output;
  }

  QString caPath() const { return dir.filePath(QStringLiteral("ca.pem")); }
  QString portPath() const { return dir.filePath(QStringLiteral("port")); }
  QByteArray readFile(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  QProcess server;
  QString output;
  std::unique_ptr<test::SessionHarness> session;
  std::unique_ptr<QMainWindow> window;
};

TEST_F(FakeServerProgramTest, TheDemoMemberSignsInThroughTheProgramAndSeesTheWorkspaces) {
  const QList<PrintedAccount> accounts = printedAccounts(output);
  ASSERT_EQ(accounts.size(), 3) << output.toStdString();
  openClient(QStringLiteral("/auth/login"));
  Navigator& navigator = NavigationService::navigatorKey();

  // The member, printed first, types the address and the password and presses Enter.
  QWidget* page = navigator.currentPage();
  ASSERT_NE(page, nullptr);
  auto* email = page->findChild<ZenmorTextField*>(QStringLiteral("emailField"));
  auto* password = page->findChild<ZenmorTextField*>(QStringLiteral("passwordField"));
  ASSERT_TRUE(email && password);
  QTest::keyClicks(email->lineEdit(), accounts[0].email);
  QTest::keyClicks(password->lineEdit(), accounts[0].password);
  QTest::keyClick(password->lineEdit(), Qt::Key_Return);

  ASSERT_TRUE(test::waitUntil([&] { return navigator.currentRoute() == u"/app/workspace/list"; },
                              std::chrono::seconds(20)))
      << navigator.currentRoute().toStdString();
  auto* screen = qobject_cast<WorkspaceListScreen*>(navigator.currentPage());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::waitUntil([screen] { return screen->table()->table()->loadedRowCount() >= 4; },
                              std::chrono::seconds(20)));
  QStringList names;
  for (const auto& row : screen->table()->table()->gridRows()) names << row.value(u"name").toString();
  EXPECT_EQ(names, QStringList({"Архив 2023", "Демо-склад", "Магазин на Ленина", "Оптовый склад «Север»"}));

  // The member's own picture, which the service holds, in the top bar.
  EXPECT_TRUE(test::waitUntil([&] {
    for (Avatar* avatar : window->findChildren<Avatar*>())
      if (avatar->isVisible() && avatar->showsPicture()) return true;
    return false;
  })) << window->findChildren<Avatar*>().size()
      << " avatars";

  // The service runs on the real time: what the member books in the demo workspace is dated now.
  const QList<WorkspaceDetail>& shown = screen->controller()->visibleWorkspaces();
  const auto demo = std::find_if(shown.begin(), shown.end(),
                                 [](const WorkspaceDetail& d) { return d.workspace.name == u"Демо-склад"; });
  ASSERT_NE(demo, shown.end());
  test::runTask(WorkspaceSessionService::instance().connect(demo->workspace.id, demo->workspace.name));
  const auto stocks = getIt().get<WsStocksUseCases>();
  const QList<Stock> top = test::runTask(stocks->listTopLevelStocks());
  ASSERT_FALSE(top.isEmpty());
  const User me = test::runTask(getIt().get<UserUseCases>()->getCurrentUser());
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  test::runTask(stocks->createJournalEntry(std::nullopt, QStringLiteral("Приход сегодня"),
                                           QString::fromLatin1(test::kDemoNutId), QStringLiteral("1"),
                                           top[0].id, me.id));
  const StockJournalFull newest = test::runTask(stocks->listJournalFull(1, std::nullopt)).items.value(0);
  EXPECT_EQ(newest.note, QStringLiteral("Приход сегодня"));
  ASSERT_TRUE(newest.createdAt);
  EXPECT_GE(newest.createdAt->toQDateTime().toSecsSinceEpoch(), before);
  EXPECT_LE(newest.createdAt->toQDateTime().toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch() + 1);
}

// The demo keeps a newcomer's account: registered, it is sent to confirm its address at the first
// sign-in, is confirmed with the code the program prints where the service would mail it, and signs in.
// The demo said the account was created and then refused the address as unknown.
TEST_F(FakeServerProgramTest, ANewcomerSignsUpConfirmsThePrintedCodeAndSignsIn) {
  openClient(QStringLiteral("/auth/register_account"));
  // The program fetches the legal documents to accept as it starts.
  const std::shared_ptr<ApiClient> client = getIt().get<ApiClient>(kBaseClient);
  LegalBundleCache::instance().setCached(test::runTask(client->getCurrentLegalBundle()));
  const QString email = QStringLiteral("newcomer@example.ru");
  const QString password = QStringLiteral("Newcomer-pass-1");

  // 1. Signed up: the sign-in page follows, the program prints the address's code.
  type("nameField", QStringLiteral("Nina Novikova"));
  type("emailField", email);
  type("passwordField", password);
  type("confirmPasswordField", password);
  auto* legal = navigator().currentPage()->findChild<QAbstractButton*>(QStringLiteral("legalCheckBox"));
  ASSERT_NE(legal, nullptr);
  legal->click();
  QTest::keyClick(field("confirmPasswordField")->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(waitForRoute(QStringLiteral("/auth/login"))) << navigator().currentRoute().toStdString();
  ASSERT_TRUE(
      test::waitUntil([&] { return !printedCode(printed(), email).isEmpty(); }, std::chrono::seconds(20)))
      << output.toStdString();
  const QString code = printedCode(output, email);
  EXPECT_EQ(code.size(), 6) << code.toStdString();

  // 2. The first sign-in leads to the confirmation of the address.
  type("emailField", email);
  type("passwordField", password);
  QTest::keyClick(field("passwordField")->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(waitForRoute(QStringLiteral("/auth/verify_email?email=newcomer%40example.ru")))
      << navigator().currentRoute().toStdString();
  EXPECT_FALSE(AuthService::instance().isSignedIn());

  // 3. The printed code confirms it: the sign-in page again, with the address filled in.
  ZenmorTextField* codeField = field("codeField");
  ASSERT_NE(codeField, nullptr);
  QTest::keyClicks(codeField->lineEdit(), code);
  QTest::keyClick(codeField->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(waitForRoute(QStringLiteral("/auth/login?email=newcomer%40example.ru")))
      << navigator().currentRoute().toStdString();
  ASSERT_NE(field("emailField"), nullptr);
  EXPECT_EQ(field("emailField")->text(), email);

  // 4. Signed in: a user without workspaces lands on the list of workspaces.
  type("passwordField", password);
  QTest::keyClick(field("passwordField")->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(waitForRoute(QStringLiteral("/app/workspace/list")))
      << navigator().currentRoute().toStdString();
  EXPECT_TRUE(AuthService::instance().isSignedIn());
}

}  // namespace
