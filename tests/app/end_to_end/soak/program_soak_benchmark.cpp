// Memory over a working day: the program (appMain in a window of this process) against the fake service
// program with the demo data, the member's and the administrator's places and main dialogs visited round
// after round as a user clicks them, the language switched every 10 rounds. The service runs in a
// process of its own, so that only the client's memory is measured.
//
//   program_soak_benchmark [--rounds N] [--warmup N] [--leave-at-once]
//
// After each round it settles (calls answered, deletions done) and reads the heap in use (malloc's
// bytes in use) and the resident memory. After the warm-up rounds, which fill the caches, it prints the
// heap's growth per screen visit: the slope of the heap in use over the visits made, and the growth
// from the end of the warm-up to the end. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
// --leave-at-once ends the process right after the last round, without releasing anything: under a heap
// profiler (heaptrack) what the rounds left behind then shows as not freed, by the place that made it.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/pb/grpc_unary_call.h"
#include "core/app_paths.h"
#include "di/shutdown.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "main.h"
#include "support/end_to_end_support.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"
#include "view/layouts/shell_actions.h"
#include "widgets/zenmor_text_field.h"

namespace {

using namespace std::chrono_literals;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void require(bool condition, const QString& what) {
  if (!condition) throw Failure(what.toStdString());
}

struct Account {
  QString email;
  QString password;
};

// The fake service program beside this one, serving the demo data on a free port.
class FakeService {
 public:
  FakeService() {
    require(_dir.isValid(), QStringLiteral("no temporary directory"));
    _server.setProcessChannelMode(QProcess::SeparateChannels);
    _server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/fake_server"),
                  {QStringLiteral("--brief"), QStringLiteral("--port"), QStringLiteral("0"),
                   QStringLiteral("--ca-file"), path("ca.pem"), QStringLiteral("--port-file"), path("port")});
    require(_server.waitForStarted(10000), QStringLiteral("fake_server did not start"));
    require(
        test::waitUntil([&] { return QFile(path("port")).size() > 0 || !running(); }, 60s) && running(),
        QStringLiteral("fake_server is not serving: ") + QString::fromUtf8(_server.readAllStandardError()));
    // "  <email>  password <password>  <what it is for>", the member first, then the administrator.
    QString output;
    const auto readAccounts = [&] {
      output += QString::fromUtf8(_server.readAllStandardOutput());
      _accounts.clear();
      for (const QString& line : output.split(u'\n')) {
        const QStringList words = line.simplified().split(u' ');
        if (words.size() >= 3 && words[0].contains(u'@') && words[1] == u"password")
          _accounts.append({words[0], words[2]});
      }
      return _accounts.size() >= 2;
    };
    test::waitUntil(readAccounts, 20s);
    require(_accounts.size() >= 2, QStringLiteral("fake_server printed no accounts"));
  }
  ~FakeService() { stop(); }
  void stop() {
    if (_server.state() == QProcess::NotRunning) return;
    _server.terminate();
    if (!_server.waitForFinished(10000)) _server.kill();
  }

  QString target() const {
    return QStringLiteral("localhost:") + QString::fromLatin1(read("port").trimmed());
  }
  QByteArray ca() const { return read("ca.pem"); }
  const Account& member() const { return _accounts[0]; }
  const Account& admin() const { return _accounts[1]; }

 private:
  QString path(const char* name) const { return _dir.filePath(QString::fromLatin1(name)); }
  QByteArray read(const char* name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  bool running() const { return _server.state() == QProcess::Running; }

  QTemporaryDir _dir;
  QProcess _server;
  QList<Account> _accounts;
};

// The user's hands and eyes on the program's window.
class User {
 public:
  explicit User(QMainWindow* window) : _window(window) {}

  int visits() const { return _visits; }

  // Calls answered, no table loading, the deletions and the repaints they leave done.
  void settle() {
    const auto quiet = [this] {
      if (GrpcPendingCall::callsInFlight() > 0) return false;
      for (auto* spinner : _window->findChildren<QWidget*>(QStringLiteral("genericTableSpinner")))
        if (spinner->isVisible()) return false;
      return true;
    };
    require(test::waitUntil(quiet, 20s), QStringLiteral("the screen did not settle on ") + route());
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  QString route() const { return NavigationService::navigatorKey().currentRoute(); }

  void waitForRoute(const QString& route) {
    Navigator& navigator = NavigationService::navigatorKey();
    require(
        test::waitUntil([&] { return navigator.currentRoute() == route && navigator.currentPage(); }, 20s),
        QStringLiteral("not on ") + route + QStringLiteral(" but on ") + navigator.currentRoute());
    settle();
  }

  QWidget* shown(const QString& name, QWidget* within = nullptr) const {
    for (auto* each : (within ? within : _window)->findChildren<QWidget*>(name))
      if (each->isVisible()) return each;
    return nullptr;
  }

  void clickNamed(const QString& name, QWidget* within = nullptr) {
    QWidget* target = nullptr;
    require(test::waitUntil([&] { return (target = shown(name, within)) != nullptr; }, 10s),
            name + QStringLiteral(" is not shown on ") + route());
    test::click(target);
  }

  // Signs in on the sign-in page; the landing rule opens the user's last place.
  void signIn(const Account& account) {
    waitForRoute(QStringLiteral("/auth/login"));
    QWidget* page = NavigationService::navigatorKey().currentPage();
    auto* email = page->findChild<ZenmorTextField*>(QStringLiteral("emailField"));
    auto* password = page->findChild<ZenmorTextField*>(QStringLiteral("passwordField"));
    require(email && password, QStringLiteral("no sign-in fields"));
    for (auto [field, text] : {std::pair{email, account.email}, std::pair{password, account.password}}) {
      field->lineEdit()->setFocus();
      field->lineEdit()->selectAll();
      QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
      QTest::keyClicks(field->lineEdit(), text);
    }
    QTest::keyClick(password->lineEdit(), Qt::Key_Return);
    const bool landed = test::waitUntil(
        [&] {
          return !route().startsWith(QStringLiteral("/auth/")) &&
                 NavigationService::navigatorKey().currentPage();
        },
        20s);
    // What the sign-in page says when it did not let the user in.
    QStringList shownTexts;
    if (!landed && page == NavigationService::navigatorKey().currentPage()) {
      for (auto* label : page->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty()) shownTexts << label->text();
    }
    require(landed, account.email + QStringLiteral(" was not let in; shown: ") +
                        shownTexts.join(QStringLiteral(" | ")));
    settle();
    ++_visits;
  }

  void signOut() {
    accountMenu(QStringLiteral("log_out"));
    waitForRoute(QStringLiteral("/auth/login"));
  }

  // The left bar's routes, top to bottom.
  QStringList navRoutes() const {
    QStringList routes;
    QWidget* bar = shown(QStringLiteral("leftBar"));
    if (!bar) return routes;
    const QString prefix = QStringLiteral("navItem:");
    QList<QWidget*> items;
    for (auto* each : bar->findChildren<QWidget*>())
      if (each->objectName().startsWith(prefix) && each->isVisible()) items.append(each);
    std::sort(items.begin(), items.end(), [bar](QWidget* a, QWidget* b) {
      return a->mapTo(bar, QPoint(0, 0)).y() < b->mapTo(bar, QPoint(0, 0)).y();
    });
    for (auto* item : items) routes.append(item->objectName().mid(prefix.size()));
    return routes;
  }

  void visitNav(const QString& route) {
    clickNamed(QStringLiteral("navItem:") + route);
    waitForRoute(route);
    ++_visits;
  }

  void accountMenu(const QString& key) {
    clickNamed(QStringLiteral("accountButton"));
    clickNamed(QStringLiteral("account_") + key);
  }

  // Waits for the dialog, lets it load, closes it as Escape does.
  void seeDialog(const QString& name) {
    AppModalDialog* dialog = nullptr;
    require(test::waitUntil([&] { return (dialog = test::shownDialog(_window, name)) != nullptr; }, 20s),
            name + QStringLiteral(" is not shown"));
    settle();
    QPointer<AppModalDialog> alive(dialog);
    dialog->reject();
    require(test::waitUntil([&] { return !alive || !alive->isVisible(); }, 10s),
            name + QStringLiteral(" did not close"));
    settle();
    ++_visits;
  }

  // Clicks the first row's `field` on the shown table of the page.
  void openFirstRow(const QString& field) {
    GenericTable* table = nullptr;
    require(
        test::waitUntil(
            [&] { return (table = test::shownTable(NavigationService::navigatorKey().currentPage(), true)); },
            20s),
        QStringLiteral("no rows on ") + route());
    test::clickTableCell(table, 0, field);
  }

 private:
  QMainWindow* _window;
  int _visits = 0;
};

// One round of the demo's member: the workspaces, every place of the demo workspace, the main dialogs, the
// member's issues and one of them.
void memberRound(User& user, const Account& member, const QString& workspaceName) {
  const QString list = QStringLiteral("/app/workspace/list");
  user.signIn(member);
  if (user.route() != list) user.visitNav(list);
  GenericTable* workspaces = nullptr;
  require(test::waitUntil(
              [&] {
                workspaces = test::shownTable(NavigationService::navigatorKey().currentPage(), true);
                return test::rowWith(workspaces, u"name", workspaceName) >= 0;
              },
              20s),
          QStringLiteral("the demo workspace is not listed"));
  test::clickTableCell(workspaces, test::rowWith(workspaces, u"name", workspaceName), QStringLiteral("name"));
  user.waitForRoute(QStringLiteral("/app/ws/warehouses"));
  for (const QString& route : user.navRoutes()) user.visitNav(route);
  user.accountMenu(QStringLiteral("profile_label"));
  user.seeDialog(QStringLiteral("profileDialog"));
  user.accountMenu(QStringLiteral("about_program"));
  user.seeDialog(QStringLiteral("aboutProgramModal"));
  user.accountMenu(QStringLiteral("tech_support"));
  user.seeDialog(QStringLiteral("createIssueDialog"));
  user.clickNamed(QStringLiteral("navExit"));
  user.waitForRoute(list);
  user.accountMenu(QStringLiteral("issue_my_list"));
  user.waitForRoute(QStringLiteral("/app/issues/mine"));
  user.openFirstRow(QStringLiteral("summary"));
  user.seeDialog(QStringLiteral("issueCardDialog"));
  user.visitNav(list);
  user.signOut();
}

// One round of the administrator: every place of the left bar with the users' creation dialog, the main
// dialogs.
void adminRound(User& user, const Account& admin) {
  user.signIn(admin);
  for (const QString& route : user.navRoutes()) {
    user.visitNav(route);
    if (route == u"/app/contact/member_list") {
      user.clickNamed(QStringLiteral("admin_create_user_fab"));
      user.seeDialog(QStringLiteral("createUserDialog"));
    }
  }
  user.accountMenu(QStringLiteral("profile_label"));
  user.seeDialog(QStringLiteral("profileDialog"));
  user.accountMenu(QStringLiteral("about_program"));
  user.seeDialog(QStringLiteral("aboutProgramModal"));
  user.signOut();
}

// Bytes malloc holds in use (its arenas and its own mappings).
double heapKiB() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / 1024.0;
}

double residentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble();
  return -1;
}

// The least-squares slope of y over x.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
  const size_t n = x.size();
  if (n < 2) return 0;
  double mx = 0, my = 0;
  for (size_t i = 0; i < n; ++i) mx += x[i], my += y[i];
  mx /= double(n);
  my /= double(n);
  double sxy = 0, sxx = 0;
  for (size_t i = 0; i < n; ++i) sxy += (x[i] - mx) * (y[i] - my), sxx += (x[i] - mx) * (x[i] - mx);
  return sxx > 0 ? sxy / sxx : 0;
}

int optionValue(const QStringList& arguments, const QString& name, int fallback) {
  const qsizetype at = arguments.indexOf(name);
  if (at < 0 || at + 1 >= arguments.size()) return fallback;
  bool ok = false;
  const int value = arguments[at + 1].toInt(&ok);
  return ok && value > 0 ? value : fallback;
}

int soak(const QStringList& arguments) {
  const int warmup = optionValue(arguments, QStringLiteral("--warmup"), 10);
  const int rounds = optionValue(arguments, QStringLiteral("--rounds"), 40);

  FakeService service;
  AppPaths::setPreferredLocalesForTesting({QStringLiteral("ru-RU")});
  test::SessionHarness session(service.target(), service.ca());
  auto window = std::make_unique<QMainWindow>();
  window->resize(1280, 800);
  window->show();
  test::runTask(appMain({QStringLiteral("zenmor")}, window.get()));
  User user(window.get());
  const QString workspaceName = QStringLiteral("Демо-склад");

  std::printf("round  visits  heap in use (KiB)  resident (KiB)\n");
  std::vector<double> visits;
  std::vector<double> heap;
  double warmHeap = 0;
  int warmVisits = 0;
  for (int round = 1; round <= warmup + rounds; ++round) {
    // Every tenth round in the other language, as the top bar switches it.
    if (round % 10 == 0) {
      const bool russian = ThemeCustomizer::instance().currentLanguage.code() == u"ru";
      const Language other = *Language::findFromCode(russian ? QStringLiteral("en") : QStringLiteral("ru"));
      chooseLanguage(other);
      require(
          test::waitUntil([&] { return ThemeCustomizer::instance().currentLanguage.code() == other.code(); }),
          QStringLiteral("the language did not switch"));
      user.settle();
    }
    memberRound(user, service.member(), workspaceName);
    adminRound(user, service.admin());
    user.settle();
    const double h = heapKiB();
    std::printf("%5d  %6d  %17.0f  %14.0f%s\n", round, user.visits(), h, residentKiB(),
                round <= warmup ? "  (warm-up)" : "");
    std::fflush(stdout);
    if (round == warmup) {
      warmHeap = h;
      warmVisits = user.visits();
    }
    if (round >= warmup) {
      visits.push_back(user.visits());
      heap.push_back(h);
    }
  }
  const double perVisitSlope = slope(visits, heap);
  const double perVisitEnds = (heap.back() - warmHeap) / double(user.visits() - warmVisits);
  std::printf(
      "heap growth per screen visit after %d warm-up rounds, over %d rounds (%d visits): %.2f KiB "
      "(least squares), %.2f KiB (end to end); goal under 0.5 KiB\n",
      warmup, rounds, user.visits() - warmVisits, perVisitSlope, perVisitEnds);

  if (arguments.contains(QStringLiteral("--leave-at-once"))) {
    service.stop();
    std::fflush(stdout);
    std::_Exit(0);
  }
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/"));
  test::settleServiceCalls();
  window.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const ServicesShutdown servicesShutdown;
  QApplication app(argc, argv);
  const PendingWorkEnd pendingWorkEnd;
  QApplication::setOrganizationName(QStringLiteral("ZenmorBenchmarks"));
  QApplication::setApplicationName(QStringLiteral("zenmor-soak"));
  try {
    return soak(QApplication::arguments());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soak failed: %s\n", e.what());
    return 1;
  }
}
