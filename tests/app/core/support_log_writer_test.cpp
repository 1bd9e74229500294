/*
 * Exercises the support log: hourly files that are appended to in the background, pruned by age
 * and total size, kept private to their owner and read back as a list. Each test fixes the clock
 * and points the log at a temporary directory, appends entries and waits for the returned futures,
 * then looks at the files directly or through the reader. The clock, the directory and the size
 * limit are process-wide, so they are set before an append and put back after each test. A failed
 * write costs one entry, while a failed read throws.
 */
#include "core/support_log_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "core/app_paths.h"
#include "core/clock.h"
#include "support/run_task.h"

namespace {

// Gives local time, which is what the file names are built from; a UTC value would make the
// expected hours depend on the machine's time zone.
QDateTime at(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Permission bits do not stop root, so cases that rely on them would not fail as intended and are
// passed over.
bool runningAsRoot() {
  return ::geteuid() == 0;
}

class SupportLogTest : public ::testing::Test {
 public:  // the case tables below reach these through a reference
  void SetUp() override {
    useFreshDirectory();
    setNow(at(2026, 12, 13, 10, 30));
  }
  void TearDown() override {
    // These overrides outlive the fixture object, so without the resets a later test in the same
    // process would inherit them.
    setSupportLogMaxBytesForTesting(0);
    Clock::setForTesting({});
    AppPaths::resetForTesting();
  }

  // Replacing the pointer deletes the previous directory with its contents, so each case of a
  // table starts without files from the one before. The writer is redirected at the same time,
  // since the old path no longer exists.
  void useFreshDirectory() {
    _tmp = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(_tmp->isValid());
    AppPaths::setSupportDirectoryForTesting(_tmp->path());
  }
  static void setNow(const QDateTime& now) {
    // The time is captured by value and stands still until the next call, so an append and the
    // pruning that goes with it see the same moment.
    Clock::setForTesting([now] { return now; });
  }
  QString logDir() const { return _tmp->path() + QStringLiteral("/logs/support"); }
  QString logPath(const QString& name) const { return logDir() + u'/' + name; }
  QByteArray contentOf(const QString& name) const {
    QFile file(logPath(name));
    // The marker keeps a file that is absent or cannot be opened apart from one that is merely
    // empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Goes round the log writer, so the file gets the process's default permissions and no pruning
  // takes place. Existing content is replaced.
  void createFile(const QString& name, const QByteArray& content) const {
    ASSERT_TRUE(QDir().mkpath(logDir()));
    QFile file(logPath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // Looks only at whether the future has finished, not at whether the write worked. A failed
  // assertion here leaves this helper, not the test that called it.
  static void waitFor(const QFuture<void>& written) {
    ASSERT_TRUE(test::waitUntil([&] { return written.isFinished(); }));
  }

  std::unique_ptr<QTemporaryDir> _tmp;
};

TEST_F(SupportLogTest, EntriesGoToTheFileOfTheirLocalHour) {
  struct Case {
    const char* name;
    QDateTime now;
    QString file;
  } cases[] = {
      {"last moment of a day", at(2026, 12, 13, 23, 59, 59, 999), QStringLiteral("support_20261213_23.log")},
      {"first moment of the next day", at(2026, 12, 14, 0, 0, 0, 1),
       QStringLiteral("support_20261214_00.log")},
      {"new year", at(2027, 1, 1, 0, 30), QStringLiteral("support_20270101_00.log")},
      {"a morning hour", at(2027, 3, 5, 9, 5, 7), QStringLiteral("support_20270305_09.log")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setNow(c.now);
    waitFor(appendSupportLogLine(QString::fromUtf8(c.name)));
    // Each entry is followed by a blank line, and every case has a file of its own, so the whole
    // content must be that one entry.
    EXPECT_EQ(contentOf(c.file), QByteArray(c.name) + "\n\n");
  }
}

TEST_F(SupportLogTest, EntriesAreWrittenLaterInTheOrderLogged) {
  const QString file = QStringLiteral("support_20261213_10.log");
  const QFuture<void> first = appendSupportLogLine(QStringLiteral("one"));
  const QFuture<void> second = appendSupportLogLine(QStringLiteral("два\nlines"));
  // Logging only queues the write.
  EXPECT_FALSE(first.isFinished());
  EXPECT_FALSE(QFile::exists(logPath(file)));

  // Only the second write is waited for; the first being finished as well shows that the queue
  // keeps its order.
  waitFor(second);
  EXPECT_TRUE(first.isFinished());
  waitFor(appendSupportLogLine(QStringLiteral("three")));
  EXPECT_EQ(contentOf(file), QByteArray("one\n\n") + QStringLiteral("два").toUtf8() + "\nlines\n\nthree\n\n");
}

TEST_F(SupportLogTest, WithoutASupportDirectoryTheCurrentDirectoryIsUsed) {
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(_tmp->path()));
  AppPaths::setSupportDirectoryForTesting(QString());
  waitFor(appendSupportLogLine(QStringLiteral("here")));
  // The write happens after the call returns, so the current directory may be put back only once
  // the wait is over. The file is then found through the temporary directory's path, which was the
  // current one during the write.
  QDir::setCurrent(previous);
  EXPECT_EQ(contentOf(QStringLiteral("support_20261213_10.log")), QByteArray("here\n\n"));
}

TEST_F(SupportLogTest, WritesPruneFilesOlderThan24Hours) {
  const QStringList names = {QStringLiteral("support_20261212_09.log"),
                             QStringLiteral("support_20261212_10.log"),
                             QStringLiteral("support_20261212_11.log"),
                             QStringLiteral("support_20261213_10.log"),
                             QStringLiteral("support_2026121_09.log"),
                             QStringLiteral("support_20261301_00.log"),
                             QStringLiteral("notes.log")};
  // Every file holds its own name, so content read later shows which file it came from.
  for (const QString& name : names) createFile(name, name.toUtf8());
  ASSERT_TRUE(QDir().mkpath(logPath(QStringLiteral("support_20261211_09.log"))));  // a directory

  // Age is counted from the start of the hour in the name, not from the file's modification time:
  // all these files are seconds old, yet two are removed. At 10:30 the file for 10:00 the day
  // before is 24.5 hours old and goes.
  waitFor(appendSupportLogLine(QStringLiteral("entry")));  // at 10:30

  struct Case {
    const char* name;
    bool kept;
  } cases[] = {
      {"support_20261212_09.log", false},  // 25.5 hours old
      {"support_20261212_10.log", false},  // 24.5 hours old
      {"support_20261212_11.log", true},   // 23.5 hours old
      {"support_20261213_10.log", true},   // the current hour
      {"support_2026121_09.log", true},    // not a log file name
      {"support_20261301_00.log", true},   // no such date
      {"notes.log", true},
      {"support_20261211_09.log", true},  // a directory, not a file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QFileInfo::exists(logPath(QString::fromUtf8(c.name))), c.kept);
  }

  QStringList read;
  for (const SupportLogFile& file : readSupportLogFiles()) read << file.name;
  // Reading is looser than pruning: names with an impossible date are still returned, while other
  // names and directories are not. The order is plain character order, where an underscore sorts
  // after the digits, so 2026121_09 follows 20261213_10.
  EXPECT_EQ(read, (QStringList{
                      QStringLiteral("support_20261212_11.log"), QStringLiteral("support_20261213_10.log"),
                      QStringLiteral("support_2026121_09.log"), QStringLiteral("support_20261301_00.log")}));
  // The file for the current hour existed already, so the new entry must follow its old content
  // and not replace it.
  EXPECT_EQ(readSupportLogFiles().at(1).bytes, QByteArray("support_20261213_10.logentry\n\n"));
}

// Every answer is logged: an inbox poll answered with a thousand notifications of 4,000 characters adds
// about 222 KiB. Polled on, the log stays within its bound, oldest entries dropped first (whole files, then
// the start of the one being written), keeps the newest whole, and says what it dropped.
TEST_F(SupportLogTest, AFloodOfAnswersKeepsTheLogWithinItsBoundWithTheNewestEntries) {
  constexpr qint64 kBound = 4 * 1024 * 1024;
  setSupportLogMaxBytesForTesting(kBound);
  // Sixty answers of 222 KiB make about 13 MiB, over three times the bound. Some 18 fit, so the
  // ten newest, about 2.2 MiB, can all be required whole.
  const QString answer = QString(222 * 1024, u'n');
  struct Case {
    const char* name;
    // At 600 seconds the 60 polls spread over ten hourly files of six, so whole files can be
    // dropped. At 30 seconds they end after 29.5 minutes, all in the file for 08:00, which has to
    // lose its own beginning.
    qint64 secondsApart;
  } cases[] = {{"polls over ten hours", 600}, {"polls within one hour", 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useFreshDirectory();
    const QDateTime start = at(2026, 12, 13, 8, 0);
    for (int poll = 0; poll < 60; ++poll) {
      setNow(start.addSecs(poll * c.secondsApart));
      waitFor(appendSupportLogLine(QStringLiteral("RES poll %1\n").arg(poll) + answer));
      qint64 total = 0;
      for (const SupportLogFile& file : readSupportLogFiles()) total += file.bytes.size();
      // Checked after every poll, because a log that overshoots and is trimmed by a later write
      // would look right at the end.
      ASSERT_LE(total, kBound) << "after poll " << poll;
    }
    QByteArray log;
    for (const SupportLogFile& file : readSupportLogFiles()) log += file.bytes;
    // A cut in the middle of an answer would leave the log starting with the filler letters.
    EXPECT_TRUE(log.startsWith("RES poll ")) << "the log starts at an entry";
    EXPECT_FALSE(log.contains("RES poll 0\n"));
    for (int poll = 50; poll < 60; ++poll)
      EXPECT_TRUE(log.contains(QStringLiteral("RES poll %1\n").arg(poll).toUtf8() + answer.toUtf8() + "\n\n"))
          << poll;
    EXPECT_TRUE(log.contains("The oldest entries were dropped to keep the support log within 4194304 bytes"));
  }
}

TEST_F(SupportLogTest, ReadingPrunesFirstAndAnAbsentDirectoryIsEmpty) {
  EXPECT_TRUE(readSupportLogFiles().isEmpty());

  createFile(QStringLiteral("support_20261212_10.log"), "old");
  createFile(QStringLiteral("support_20261213_09.log"), "recent");
  // No entry is appended in this test, so the removal of the file that is 24.5 hours old comes
  // from the read alone.
  const QList<SupportLogFile> files = readSupportLogFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(files[0].name, QStringLiteral("support_20261213_09.log"));
  EXPECT_EQ(files[0].bytes, QByteArray("recent"));
}

TEST_F(SupportLogTest, AFailedWriteLosesOnlyThatEntry) {
  const QString file = QStringLiteral("support_20261213_10.log");
  struct Case {
    const char* name;
    bool needsUnprivilegedUser;  // root writes into read-only directories
    // Both functions get the fixture when they run and ask it for paths then. The table is built
    // once, while the directory is replaced for every case.
    std::function<void(SupportLogTest&)> breakIt;
    std::function<void(SupportLogTest&)> repair;
  } cases[] = {
      {"read-only directory", true,
       [](SupportLogTest& t) {
         ASSERT_TRUE(QDir().mkpath(t.logDir()));
         // Without the write permission the directory can be entered and listed, but no log file
         // can be created in it.
         QFile::setPermissions(t.logDir(), QFile::ReadOwner | QFile::ExeOwner);
       },
       [](SupportLogTest& t) {
         QFile::setPermissions(t.logDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
       }},
      {"a directory in place of the file", false,
       [&file](SupportLogTest& t) { ASSERT_TRUE(QDir().mkpath(t.logPath(file))); },
       [&file](SupportLogTest& t) { ASSERT_TRUE(QDir(t.logPath(file)).removeRecursively()); }},
      {"a file in place of the directory", false,
       [](SupportLogTest& t) {
         ASSERT_TRUE(QDir().mkpath(t._tmp->path() + QStringLiteral("/logs")));
         // Opening for writing creates an empty file where the log directory should be, so the
         // directory can be neither made nor entered.
         QFile blocker(t.logDir());
         ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
       },
       [](SupportLogTest& t) { ASSERT_TRUE(QFile::remove(t.logDir())); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsUnprivilegedUser && runningAsRoot()) continue;
    useFreshDirectory();
    c.breakIt(*this);
    // The future has to finish even though the write fails; otherwise the caller and the entries
    // queued behind it would wait for good.
    waitFor(appendSupportLogLine(QStringLiteral("lost")));
    c.repair(*this);
    waitFor(appendSupportLogLine(QStringLiteral("kept")));
    // The exact content shows both halves of the rule: the lost entry is not written later, and
    // the failure does not stop the next one.
    EXPECT_EQ(contentOf(file), QByteArray("kept\n\n"));
  }
}

// The log tells what the user did and saw: its folders and files are their owner's alone, with the
// usual umask as with a strict one, and folders and files that an older version left open are closed.
TEST_F(SupportLogTest, TheLogIsReadableByItsOwnerAlone) {
  // Under this mask new folders would normally come out as 0755 and files as 0644, so the stricter
  // modes below must be set by the writer itself.
  const mode_t previousMask = ::umask(022);
  const auto modeOf = [](const QString& path) {
    struct stat status {};
    // The mask strips the file type bits so that only the permissions are compared. A missing path
    // gives -1, which matches no expected mode.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
  };
  waitFor(appendSupportLogLine(QStringLiteral("fresh")));
  EXPECT_EQ(modeOf(_tmp->path() + QStringLiteral("/logs")), 0700);
  EXPECT_EQ(modeOf(logDir()), 0700);
  EXPECT_EQ(modeOf(logPath(QStringLiteral("support_20261213_10.log"))), 0600);

  // Left open before: closed on the next entry, the owner's own rights kept.
  useFreshDirectory();
  createFile(QStringLiteral("support_20261213_10.log"), "old\n\n");
  ::chmod(QFile::encodeName(logDir()).constData(), 0755);
  ::chmod(QFile::encodeName(_tmp->path() + QStringLiteral("/logs")).constData(), 0755);
  ::chmod(QFile::encodeName(logPath(QStringLiteral("support_20261213_10.log"))).constData(), 0644);
  // A single append must tighten both folders and the existing file, and still keep what the file
  // already held.
  waitFor(appendSupportLogLine(QStringLiteral("next")));
  EXPECT_EQ(modeOf(_tmp->path() + QStringLiteral("/logs")), 0700);
  EXPECT_EQ(modeOf(logDir()), 0700);
  EXPECT_EQ(modeOf(logPath(QStringLiteral("support_20261213_10.log"))), 0600);
  EXPECT_EQ(contentOf(QStringLiteral("support_20261213_10.log")), QByteArray("old\n\nnext\n\n"));
  ::umask(previousMask);
}

TEST_F(SupportLogTest, ReadFailuresAreReported) {
  struct Case {
    const char* name;
    bool needsUnprivilegedUser;  // root reads whatever the permissions say
    std::function<void(SupportLogTest&)> breakIt;
  } cases[] = {
      {"a file in place of the directory", false,
       [](SupportLogTest& t) {
         ASSERT_TRUE(QDir().mkpath(t._tmp->path() + QStringLiteral("/logs")));
         QFile blocker(t.logDir());
         ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
       }},
      {"an unreadable log file", true,
       [](SupportLogTest& t) {
         t.createFile(QStringLiteral("support_20261213_09.log"), "x");
         t.createFile(QStringLiteral("support_20261213_10.log"), "y");
         // The 09 file stays readable on purpose: one unreadable file must make the whole read
         // throw, not return a list that silently lacks it.
         QFile::setPermissions(t.logPath(QStringLiteral("support_20261213_10.log")), QFile::Permissions());
       }},
      {"an unlistable directory", true,
       [](SupportLogTest& t) {
         t.createFile(QStringLiteral("support_20261213_10.log"), "y");
         // Files could still be opened by name, but the directory cannot be listed. That must not
         // be mistaken for an empty log.
         QFile::setPermissions(t.logDir(), QFile::WriteOwner | QFile::ExeOwner);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsUnprivilegedUser && runningAsRoot()) continue;
    useFreshDirectory();
    c.breakIt(*this);
    EXPECT_THROW(readSupportLogFiles(), SupportLogReadException);
    // Listing rights are needed again before the temporary directory can be cleaned up, which
    // happens on the next case or at the end of the test.
    QFile::setPermissions(logDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}

}  // namespace
