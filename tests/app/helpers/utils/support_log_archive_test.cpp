#include "helpers/utils/support_log_archive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/support_log_writer.h"
#include "helpers/utils/zenmor_log_format.h"
#include "support/archive_fixtures.h"
#include "support/heap_in_use.h"
#include "support/run_task.h"
#include "support/thread_cpu.h"

namespace {

class SupportLogArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_tmp.isValid());
    AppPaths::setSupportDirectoryForTesting(_tmp.path());
    setNow(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
  }
  void TearDown() override {
    Clock::setForTesting({});
    AppPaths::resetForTesting();
  }
  static void setNow(const QDateTime& now) {
    Clock::setForTesting([now] { return now; });
  }
  QString logDir() const { return _tmp.path() + QStringLiteral("/logs/support"); }
  void createLog(const QString& name, const QByteArray& content) const {
    ASSERT_TRUE(QDir().mkpath(logDir()));
    QFile file(logDir() + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  static QStringList namesOf(const QList<test::ZipReadBack>& entries) {
    QStringList names;
    for (const test::ZipReadBack& e : entries) names.append(e.name);
    return names;
  }

  QTemporaryDir _tmp;
};

TEST_F(SupportLogArchiveTest, TheDailyArchiveHoldsClientInfoThenTheLastDaysLogsEachWithTheMarker) {
  createLog(QStringLiteral("support_20260304_10.log"), "REQ too old\n");  // 24.5 hours before now
  createLog(QStringLiteral("support_20260304_11.log"), "REQ yesterday\n");
  createLog(QStringLiteral("support_20260305_10.log"), "REQ now\n");
  createLog(QStringLiteral("support_20260305_09.log"), QByteArray(kZenmorLogMarkerLine) + "RES marked\n");

  const SupportLogArchive archive = test::runTask(buildDailySupportLogZip(QStringLiteral(" 2.4.1 ")));
  EXPECT_EQ(archive.fileName, QStringLiteral("zenmor-logs-20260305.zip"));
  const QList<test::ZipReadBack> entries = test::readZipWithLibarchive(archive.bytes);
  ASSERT_EQ(namesOf(entries), QStringList({"client-info.txt", "support_20260304_11.log",
                                           "support_20260305_09.log", "support_20260305_10.log"}));
  EXPECT_EQ(entries[0].bytes, QByteArray("app_version: 1.8.0\napp_type: mac\nserver_version: 2.4.1\n"));
  EXPECT_EQ(entries[1].bytes, QByteArray(kZenmorLogMarkerLine) + "REQ yesterday\n");
  EXPECT_EQ(entries[2].bytes, QByteArray(kZenmorLogMarkerLine) + "RES marked\n");
  EXPECT_EQ(entries[3].bytes, QByteArray(kZenmorLogMarkerLine) + "REQ now\n");
  for (const test::ZipReadBack& entry : entries) {
    EXPECT_EQ(entry.perm, 0644) << entry.name.toStdString();
    EXPECT_EQ(entry.mtime, QDateTime(QDate(2026, 3, 5), QTime(10, 30)).toSecsSinceEpoch());
  }
  EXPECT_FALSE(QFile::exists(logDir() + QStringLiteral("/support_20260304_10.log")));
}

// A day of a busy log is packed a piece at a time: building the archive holds a piece and what it has
// packed so far, never the files whole.
TEST_F(SupportLogArchiveTest, LargeLogsArePackedWithoutBeingHeldWhole) {
  constexpr qsizetype kFileBytes = 12 * 1024 * 1024;
  const QStringList names{QStringLiteral("support_20260305_08.log"),
                          QStringLiteral("support_20260305_09.log"),
                          QStringLiteral("support_20260305_10.log")};
  for (const QString& name : names) {
    QByteArray content;
    content.reserve(kFileBytes);
    for (int i = 0; content.size() < kFileBytes; ++i)
      content += "RES 05.03.2026 09:00:00.000000000\ngRPC inbox /zenmor.InboxService/List\n{\"n\": " +
                 QByteArray::number(i) + "}\n\n";
    content.truncate(kFileBytes);
    createLog(name, content);
  }

  // The most the heap holds while the archive is built.
  test::HeapPeakSampler heap(std::chrono::milliseconds(1));
  const SupportLogArchive archive = test::runTask(buildDailySupportLogZip(QStringLiteral("2.4.1")));
  heap.stop();
  const qint64 held = heap.growth();
  std::cout << "  three logs of 12 MiB: at most " << held << " bytes held" << std::endl;
  EXPECT_LT(held, kFileBytes);

  const QList<test::ZipReadBack> entries = test::readZipWithLibarchive(archive.bytes);
  ASSERT_EQ(namesOf(entries), QStringList({"client-info.txt"}) + names);
  for (qsizetype i = 1; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].bytes.size(), qsizetype(sizeof kZenmorLogMarkerLine) - 1 + kFileBytes);
    EXPECT_TRUE(entries[i].bytes.startsWith(QByteArray(kZenmorLogMarkerLine) + "RES 05.03.2026"));
  }
}

// Logs an entry of a kilobyte every millisecond, as the interface does while the log is archived, and
// keeps what that costs the interface thread inside the timer's turn.
class LiveLogging {
 public:
  explicit LiveLogging(const QString& tag) : _tag(tag) {
    QObject::connect(&_ticker, &QTimer::timeout, [this] {
      _longestGap = std::max(_longestGap, _sinceTick.restart());
      const qint64 before = test::threadCpuMs();
      _logged << QStringLiteral("MSG %1 %2\n").arg(_tag).arg(_logged.size()) + QString(1000, u'l');
      appendSupportLogLine(_logged.last());
      _logging += test::threadCpuMs() - before;
    });
  }
  void start() {
    _sinceTick.start();
    _ticker.start(1);
  }
  void stop() { _ticker.stop(); }
  const QStringList& logged() const { return _logged; }
  qint64 loggingMs() const { return _logging; }
  // The entries' own cost and, for each, `turnsPerEntryUs` of the event loop's turns.
  qint64 costMs(qint64 turnsPerEntryUs) const { return _logging + _logged.size() * turnsPerEntryUs / 1000; }
  qint64 longestGapMs() const { return _longestGap; }

 private:
  QString _tag;
  QTimer _ticker;
  QStringList _logged;
  qint64 _logging = 0;
  QElapsedTimer _sinceTick;
  qint64 _longestGap = 0;
};

// The archive for support deflates the whole log (up to its bound of 64 MiB), and the trim past the
// bound copies up to three quarters of it (48 MiB). Both run off the interface thread, which logs on
// meanwhile: the archive holds the log as it stood when it was asked for, and the entries logged while
// it was packed and while the log was trimmed are all written after it, in their order, whole.
TEST_F(SupportLogArchiveTest, TheInterfaceThreadWaitsNeitherForTheArchiveNorForTheTrim) {
  // 0. What logging costs the interface thread where nothing else goes on: besides the entry itself, the
  //    event loop's turns and the hand-over of the entries to the writer a turn later. A loaded machine
  //    makes every turn dearer, so the cost is read on the same machine, just before.
  qint64 turnsPerEntryUs = 0;
  {
    LiveLogging paced(QStringLiteral("paced"));
    const qint64 start = test::threadCpuMs();
    paced.start();
    test::processEventsFor(std::chrono::milliseconds(1000));
    paced.stop();
    QFuture<void> written = appendSupportLogLine(QStringLiteral("MSG paced"));
    ASSERT_TRUE(test::waitUntil([&] { return written.isFinished(); }, std::chrono::seconds(60)));
    const qint64 turns = test::threadCpuMs() - start - paced.loggingMs();
    ASSERT_GT(paced.logged().size(), 0);
    turnsPerEntryUs = turns * 1000 / paced.logged().size();
  }

  // 1. The current hour's file just under the bound, of entries as varied as a real log's.
  const QString current = QStringLiteral("support_20260305_10.log");
  QByteArray log;
  log.reserve(supportLogMaxBytes);
  for (quint64 i = 0; log.size() < supportLogMaxBytes - 4096; ++i)
    log += "RES 05.03.2026 10:00:00.000000000\ngRPC inbox /zenmor.InboxService/List\n{\"n\": " +
           QByteArray::number(i) + ", \"id\": \"" + QByteArray::number(i * 2654435761u % 1000000007u, 16) +
           "\"}\n\n";
  log.truncate(supportLogMaxBytes - 2048);
  log += "\n\n";
  createLog(current, log);

  // 2. The archive asked for while entries are logged. What the interface thread spends besides logging
  //    them is what it waits for the log.
  LiveLogging live(QStringLiteral("live"));
  const qint64 start = test::threadCpuMs();
  auto building = buildDailySupportLogZip(QStringLiteral("2.4.1"));
  live.start();
  const SupportLogArchive archive = test::runTask(std::move(building));
  const qsizetype loggedWhilePacked = live.logged().size();
  const qint64 archived = test::threadCpuMs() - start - live.costMs(turnsPerEntryUs);
  // 3. The entries logged while it was packed pass the bound: the log is trimmed while more arrive.
  test::processEventsFor(std::chrono::milliseconds(300));
  live.stop();
  QFuture<void> last = appendSupportLogLine(QStringLiteral("MSG last"));
  ASSERT_TRUE(test::waitUntil([&] { return last.isFinished(); }, std::chrono::seconds(120)));
  const QStringList& logged = live.logged();
  const qint64 logging = live.costMs(turnsPerEntryUs);
  const qint64 ms = test::threadCpuMs() - start - logging;
  std::cout << "  the archive of " << log.size() / 1024 / 1024 << " MiB: " << archived
            << " ms of the interface thread; with the trim: " << ms << " ms (besides " << logging
            << " ms logging " << logged.size() << " entries, " << turnsPerEntryUs
            << " us of them for each entry's turns of the event loop); the longest the event loop was held: "
            << live.longestGapMs() << " ms" << std::endl;
  EXPECT_LT(ms, 300);
  EXPECT_GT(loggedWhilePacked, 0) << "the interface went on while the archive was packed";

  // 4. The archive: the log as it was, no entry logged after it was asked for.
  const QList<test::ZipReadBack> entries = test::readZipWithLibarchive(archive.bytes);
  ASSERT_EQ(namesOf(entries), QStringList({"client-info.txt", current}));
  EXPECT_TRUE(entries[1].bytes == QByteArray(kZenmorLogMarkerLine) + log) << entries[1].bytes.size();
  // 5. The log: within its bound, trimmed, every entry logged since whole and in its order.
  qint64 total = 0;
  QByteArray now;
  for (const SupportLogFile& file : readSupportLogFiles()) {
    total += file.bytes.size();
    now += file.bytes;
  }
  EXPECT_LE(total, supportLogMaxBytes);
  EXPECT_TRUE(now.contains("The oldest entries were dropped to keep the support log within"));
  qsizetype at = 0;
  for (const QString& entry : logged) {
    const qsizetype found = now.indexOf((entry + QStringLiteral("\n\n")).toUtf8(), at);
    ASSERT_GE(found, at) << entry.left(16).toStdString() << " lost or out of order";
    at = found + 1;
  }
  EXPECT_TRUE(now.endsWith("MSG last\n\n"));
}

TEST_F(SupportLogArchiveTest, WithoutLogsTheArchiveSaysSo) {
  const SupportLogArchive archive = test::runTask(buildDailySupportLogZip(QString()));
  const QList<test::ZipReadBack> entries = test::readZipWithLibarchive(archive.bytes);
  ASSERT_EQ(namesOf(entries), QStringList({"client-info.txt", "README.txt"}));
  EXPECT_EQ(entries[0].bytes, QByteArray("app_version: 1.8.0\napp_type: mac\nserver_version: unknown\n"));
  EXPECT_EQ(entries[1].bytes, QByteArray("No application logs were recorded in the last 24 hours.\n"));
}

TEST_F(SupportLogArchiveTest, AnUnreadableLogDirectoryStillGivesAnArchiveWhoseReadmeNamesTheFailure) {
  // The log directory's place is taken by a file.
  ASSERT_TRUE(QDir().mkpath(_tmp.path() + QStringLiteral("/logs")));
  QFile blocker(logDir());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const SupportLogArchive archive = test::runTask(buildDailySupportLogZip(QStringLiteral("1")));
  const QList<test::ZipReadBack> entries = test::readZipWithLibarchive(archive.bytes);
  ASSERT_EQ(namesOf(entries), QStringList({"client-info.txt", "README.txt"}));
  EXPECT_EQ(entries[0].bytes, QByteArray("app_version: 1.8.0\napp_type: mac\nserver_version: 1\n"));
  const QString readme = QString::fromUtf8(entries[1].bytes);
  EXPECT_TRUE(
      readme.startsWith(QStringLiteral("The application logs of the last 24 hours could not be read: ")))
      << readme.toStdString();
  EXPECT_TRUE(readme.contains(QStringLiteral("is not a directory"))) << readme.toStdString();
  EXPECT_FALSE(readme.contains(QStringLiteral("No application logs were recorded"))) << "not a quiet day";
}

}  // namespace
