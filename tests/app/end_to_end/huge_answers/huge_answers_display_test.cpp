// The program's memory while answers as large as it takes keep coming, measured as the user meets them:
// the issue card open against a fake service in a process of its own (tests/tools/huge_answers_service),
// every comment poll answered with 64 MiB, three such answers on their way or being decoded at every
// moment for 15 s (the card's own poll and two more of the same thread beside it). Measured from the
// process's resident memory (/proc/self/status): its peak over what it held at rest before, and what it
// holds 20 s after, idle; and how long a small answer the user asked for meanwhile waits: the comment the
// user sends from the card, from its request to its answer's arrival (as the support log has them), and
// until the card shows it (reported).
//
// In the sanitized tree the address sanitizer's allocator keeps what was freed in a quarantine of its
// own, a quarter of a gigabyte unless told otherwise, which then counts in the resident memory: this
// program keeps 32 MiB of it, so that the peak still measures what the program holds. What that allocator
// gives back, and when, is its own policy, which the program's return of freed memory does not reach:
// there the figure after the idle wait is reported, not held to its bound. The peak and the wait are held
// to theirs in both trees.

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "api/pb/grpc_unary_call.h"
#include "core/app_paths.h"
#include "core/launch_in.h"
#include "core/support_log_writer.h"
#include "di/service_locator.h"
#include "domain/usecases/issues_use_cases.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/issues/issue_card_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/shift_enter_text_field.h"
#include "main.h"
#include "support/display_test_support.h"
#include "support/end_to_end_support.h"
#include "support/heap_in_use.h"
#include "support/held_window_watch.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// Read by the sanitizer as the program starts; ASAN_OPTIONS still says the rest.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "quarantine_size_mb=32";
}
#endif

namespace {

using namespace std::chrono_literals;

// The bounds the program keeps to, over its resident memory at rest.
constexpr qint64 kPeakBound = 640ll << 20;
constexpr qint64 kIdleBound = 96ll << 20;
// The most a small answer the user asked for may wait.
constexpr qint64 kSmallAnswerWaitMs = 500;
constexpr auto kLoad = 15s;
constexpr auto kIdle = 20s;

// The process's resident memory now, in bytes ("VmRSS" of /proc/self/status); -1 when it cannot be read.
qint64 residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return -1;
}

// How long each answer to `method` waited, in milliseconds: from its request's entry in the support log,
// written as it is sent, to its answer's, written once the answer has reached the interface thread. The
// calls of the method are asked one after the other.
std::vector<qint64> loggedWaits(const QString& method) {
  const QFuture<void> written = whenSupportLogWritten();
  test::waitUntil([&] { return written.isFinished(); });
  std::vector<qint64> waits;
  QDateTime asked;
  for (const SupportLogFile& file : readSupportLogFiles()) {
    const QStringList lines = QString::fromUtf8(file.bytes).split(u'\n');
    for (qsizetype n = 0; n + 1 < lines.size(); ++n) {
      const bool request = lines[n].startsWith(u"REQ ");
      if (!(request || lines[n].startsWith(u"RES ")) ||
          !lines[n + 1].startsWith(QStringLiteral("gRPC ") + method + u' '))
        continue;
      // "13.12.2026 09:05:07.041250000": to the millisecond.
      const QDateTime at =
          QDateTime::fromString(lines[n].mid(4, 23), QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
      if (request) {
        asked = at;
      } else if (asked.isValid()) {
        waits.push_back(asked.msecsTo(at));
        asked = QDateTime();
      }
    }
  }
  return waits;
}

// The polls beside the card's: how many run, and the answers they took in.
struct Polls {
  int running = 0;
  int answered = 0;
};

// Polls the issue's comments as the card does, one poll after the other, until `until` has passed.
QCoro::Task<> keepPolling(QString issueId, QDeadlineTimer until, std::shared_ptr<Polls> polls) {
  const auto issues = getIt().get<IssuesUseCases>();
  ++polls->running;
  while (!until.hasExpired()) {
    auto polling = issues->pollComments(issueId, issueId);
    co_await std::move(polling);
    ++polls->answered;
  }
  --polls->running;
}

class HugeAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.start(QCoreApplication::applicationDirPath() + QStringLiteral("/huge_answers_service"),
                  {dir.filePath(QStringLiteral("ca.pem")), dir.filePath(QStringLiteral("port"))});
    ASSERT_TRUE(service.waitForStarted(10000)) << service.errorString().toStdString();
    // The service makes its 64 MiB of comments before it serves.
    const bool serving = test::waitUntil(
        [&] {
          return QFile(dir.filePath(QStringLiteral("port"))).size() > 0 ||
                 service.state() == QProcess::NotRunning;
        },
        120s);
    ASSERT_TRUE(serving && service.state() == QProcess::Running)
        << "the service did not start: " << service.readAllStandardError().toStdString();
    const QStringList member =
        QString::fromUtf8(service.readAllStandardOutput()).section(u'\n', 0, 0).split(u' ');
    ASSERT_EQ(member.size(), 3) << member.join(u' ').toStdString();
    ASSERT_EQ(member[0], u"member");
    email = member[1];
    password = member[2];
    session = std::make_unique<test::SessionHarness>(
        QStringLiteral("127.0.0.1:") + QString::fromLatin1(readFile(QStringLiteral("port")).trimmed()),
        readFile(QStringLiteral("ca.pem")));
    AppPaths::setPreferredLocalesForTesting({QStringLiteral("ru-RU")});
    window = new QMainWindow();
    window->resize(1280, 800);
    window->show();
  }

  void TearDown() override {
    test::settleServiceCalls(60s);
    delete window;
    session.reset();
    service.terminate();
    if (!service.waitForFinished(10000)) service.kill();
  }

  QByteArray readFile(const QString& name) const {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The program started, the member signed in, the list of the member's issues on screen.
  QWidget* openMyIssues() {
    test::runTask(appMain({QStringLiteral("zenmor")}, window));
    const auto refused = test::runTask(AuthService::instance().loginUser(
        {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}));
    EXPECT_EQ(refused, std::nullopt);
    return test::openRouteOnScreen(QStringLiteral("/app/issues/mine"));
  }

  // Waits until no call is in flight and the program has done what their answers started.
  static void settle() {
    test::waitUntil([] { return GrpcPendingCall::callsInFlight() == 0; }, 60s);
    test::processEventsFor(500ms);
  }

  QTemporaryDir dir;
  QProcess service;
  QString email;
  QString password;
  std::unique_ptr<test::SessionHarness> session;
  QMainWindow* window = nullptr;
};

TEST_F(HugeAnswersTest, TheIssueCardKeepsTheProgramWithinItsMemoryAndAnswersWhilePollsBring64MiB) {
  QWidget* page = openMyIssues();
  ASSERT_NE(page, nullptr);
  GenericTable* table = nullptr;
  int row = -1;
  ASSERT_TRUE(test::waitUntil([&] {
    table = test::shownTable(page, true);
    return (row = test::rowWith(table, u"summary", QStringLiteral("Отчёт по остаткам пустой"))) >= 0;
  }));
  settle();
  test::processEventsFor(2s);
  ASSERT_GT(residentBytes(), 0);

  // 1. The card opened: its first poll brings 64 MiB already. Read every millisecond: a 64 MiB block is
  //    written for far longer than that.
  test::PeakSampler peak(residentBytes, 1ms);
  const qint64 rest = peak.before();
  test::HeldWindowWatch held;
  test::clickTableCell(table, row, QStringLiteral("summary"));
  AppModalDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (dialog = test::shownDialog(window, QStringLiteral("issueCardDialog"))); }, 20s));
  const QPointer<IssueCardDialog> card = dialog->findChild<IssueCardDialog*>();
  ASSERT_TRUE(card);
  ASSERT_TRUE(test::waitUntil([&] { return card && card->issue() && !card->loading(); }, 20s));
  const QString issueId = card->issue()->id;

  // 2. For 15 s three polls are always out: the card's own (asked again as soon as it is answered) and
  //    two beside it. Every 3 s the user sends a comment and waits for it to show.
  const QDeadlineTimer until(kLoad);
  QObject context;
  const auto polls = std::make_shared<Polls>();
  for (int n = 0; n < 2; ++n) launchIn(&context, keepPolling(issueId, until, polls), QStringLiteral("poll"));
  int cardPolls = 0;
  std::vector<qint64> shownAfter;
  QElapsedTimer sinceSent;
  bool sending = false;
  QElapsedTimer sinceLast;
  sinceLast.start();
  while (!until.hasExpired() && card) {
    if (!card->polling()) {
      card->tick();
      if (card->polling()) ++cardPolls;
    }
    if (sending && !card->sending()) {
      shownAfter.push_back(sinceSent.elapsed());
      sending = false;
      sinceLast.restart();
    }
    if (!sending && sinceLast.elapsed() > 3000) {
      ShiftEnterTextField* field = card->composerField();
      field->setFocus();
      test::typeText(field, QStringLiteral("Комментарий %1").arg(shownAfter.size() + 1));
      sinceSent.start();
      QTest::keyClick(field, Qt::Key_Return);
      sending = card->sending();
    }
    test::processEventsFor(5ms);
  }
  ASSERT_TRUE(card);
  ASSERT_TRUE(
      test::waitUntil([&] { return polls->running == 0 && !card->polling() && !card->sending(); }, 120s));
  if (sending) shownAfter.push_back(sinceSent.elapsed());
  peak.stop();
  const qint64 heldMs = held.longestMs();

  // The card shows the newest comments the polls brought.
  ASSERT_FALSE(card->commentBubbles().isEmpty());

  // 3. The card closed, the program idle for 20 s.
  dialog->reject();
  settle();
  test::processEventsFor(kIdle);
  const qint64 idle = residentBytes();

  const std::vector<qint64> waits = loggedWaits(QStringLiteral("IssuesService.CreateIssueComment"));
  const auto longest = [](const std::vector<qint64>& times) {
    return times.empty() ? qint64(-1) : *std::max_element(times.begin(), times.end());
  };
  std::cout << "huge answers: at rest " << (rest >> 20) << " MiB; peak +" << (peak.growth() >> 20)
            << " MiB; idle 20 s later +" << ((idle - rest) >> 20) << " MiB; " << cardPolls + polls->answered
            << " answers of 64 MiB; " << waits.size() << " comments sent, the longest wait for an answer "
            << longest(waits) << " ms, for the comment shown " << longest(shownAfter)
            << " ms; the window held at most " << heldMs << " ms" << std::endl;
  EXPECT_LE(peak.growth(), kPeakBound) << "the peak over the rest, MiB: " << (peak.growth() >> 20);
  ASSERT_GE(waits.size(), 3u);
  EXPECT_LE(longest(waits), kSmallAnswerWaitMs);
#if defined(__SANITIZE_ADDRESS__)
  std::cout << "huge answers: the memory after the idle wait is not held to its bound under the address "
               "sanitizer, whose allocator gives memory back by its own policy"
            << std::endl;
#else
  EXPECT_LE(idle - rest, kIdleBound) << "idle 20 s later, over the rest, MiB: " << ((idle - rest) >> 20);
#endif
}

}  // namespace
