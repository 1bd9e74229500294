#include "core/support_log_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/dev_log.h"
#include "core/network_debug_log_store.h"
#include "core/owner_only_files.h"

SupportLogReadException::SupportLogReadException(const QString& message)
    : std::runtime_error(message.toStdString()) {}

namespace {

constexpr qint64 retentionSeconds = 86400;

qint64& maxBytesForTesting() {
  static qint64 bytes = 0;
  return bytes;
}

qint64 maxTotalBytes() {
  return maxBytesForTesting() > 0 ? maxBytesForTesting() : supportLogMaxBytes;
}

// Files are copied and searched this much at a time.
constexpr qint64 kCopiedPieceBytes = 1024 * 1024;

QString supportLogBase() {
  QString base = AppPaths::supportDirectory();
  if (base.isEmpty()) base = QDir::currentPath();
  return base;
}

QString supportLogDirectoryIn(const QString& base) {
  return QDir(base).filePath(QStringLiteral("logs/support"));
}

QString supportLogDirectory() {
  return supportLogDirectoryIn(supportLogBase());
}

// "logs" and "logs/support" under `base`, readable by their owner alone. The base is made where the
// entries are handed over: one gone since (a test's directory removed) is not made again.
bool ensureLogDirectory(const QString& base, const QString& dir) {
  if (!QFileInfo(base).isDir()) return false;
  return ensureOwnerOnlyFolder(QDir(base).filePath(QStringLiteral("logs"))) && ensureOwnerOnlyFolder(dir);
}

QString fileNameFor(const QDateTime& time) {
  const QDateTime local = time.toLocalTime();
  return QStringLiteral("support_") + local.toString(QStringLiteral("yyyyMMdd")) + u'_' +
         local.toString(QStringLiteral("HH")) + QStringLiteral(".log");
}

// The local start of the hour a log file belongs to; nothing for names of any other form.
std::optional<QDateTime> hourFromFileName(const QString& name) {
  static const QRegularExpression pattern(
      QStringLiteral("\\Asupport_(\\d{4})(\\d{2})(\\d{2})_(\\d{2})\\.log\\z"));
  const QRegularExpressionMatch m = pattern.match(name);
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime time(m.captured(4).toInt(), 0);
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time);
}

bool isSupportLogName(const QString& name) {
  return name.startsWith(QLatin1String("support_")) && name.endsWith(QLatin1String(".log"));
}

// The support log files of the directory, oldest first.
QFileInfoList supportLogFilesIn(const QString& dir) {
  QFileInfoList files;
  for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
    if (isSupportLogName(info.fileName())) files.append(info);
  }
  return files;
}

// Where the first entry at or after `from` starts: past a blank line that a label line follows ("REQ ",
// "RES ", "ERR ", "MSG "), else past the first blank line, else the end. Searched a piece at a time.
qint64 nextEntryStart(QFile& file, qint64 from) {
  static const QByteArray kBlank("\n\n");
  const qint64 size = file.size();
  std::optional<qint64> firstBlank;
  for (qint64 at = from; at < size; at += kCopiedPieceBytes) {
    if (!file.seek(at)) break;
    // The piece reaches a few bytes into the next one, so that nothing is missed across their border.
    const QByteArray piece = file.read(kCopiedPieceBytes + 6);
    for (qsizetype i = piece.indexOf(kBlank); i >= 0; i = piece.indexOf(kBlank, i + 1)) {
      if (i >= kCopiedPieceBytes) break;
      const QByteArray label = piece.mid(i + 2, 4);
      if (label == "REQ " || label == "RES " || label == "ERR " || label == "MSG ") return at + i + 2;
      if (!firstBlank) firstBlank = at + i + 2;
    }
    if (firstBlank) return *firstBlank;
  }
  return size;
}

// Drops the start of the file up to the first entry that begins `bytes` or more into it: the rest is
// copied a piece at a time into a file that takes its place. Answers the bytes dropped, or nothing when
// the file could not be rewritten.
std::optional<qint64> dropStartOf(const QString& path, qint64 bytes) {
  QFile source(path);
  if (!source.open(QIODevice::ReadOnly)) return std::nullopt;
  const qint64 start = nextEntryStart(source, bytes);
  QSaveFile target(path);
  if (!target.open(QIODevice::WriteOnly)) return std::nullopt;
  if (!source.seek(start)) return std::nullopt;
  while (!source.atEnd()) {
    const QByteArray piece = source.read(kCopiedPieceBytes);
    if (piece.isEmpty() || target.write(piece) != piece.size()) return std::nullopt;
  }
  if (!target.commit()) return std::nullopt;
  QFile::setPermissions(path, kOwnerOnlyFile);
  return start;
}

// Entries are written on a thread of the log's own, in the order they were appended, so that logging
// never waits for the disk: neither for a write nor for the trim past the bound, which copies up to
// three quarters of it. The interface thread hands the entries over a turn of its event loop after they
// were appended (a burst goes as one batch), with the directory, the time and the bound they are
// written against: the writer reads nothing the interface thread may change. A reading of the whole log
// (the archive for support) is handed over the same way and runs between two batches, so that it sees
// every entry appended before it and none after, and no trim meanwhile. Whatever is still to be written
// when the application quits is written then.
class WriteQueue {
 public:
  static WriteQueue& instance() {
    static WriteQueue queue;
    return queue;
  }

  ~WriteQueue() { stopWriter(); }

  // Writes what is left and ends the writer's thread; an entry logged later starts it again.
  void end() {
    handOver();
    stopWriter();
  }

  QFuture<void> enqueue(const QString& text, const QDateTime& loggedAt) {
    Pending entry{text, loggedAt, QPromise<void>()};
    entry.done.start();
    QFuture<void> future = entry.done.future();
    _pending.push_back(std::move(entry));
    schedule();
    return future;
  }

  void runBetweenWrites(std::function<void()> read) {
    handOver();
    Batch batch;
    batch.read = std::move(read);
    submit(std::move(batch));
  }

 private:
  struct Pending {
    QString text;
    QDateTime loggedAt;
    QPromise<void> done;
  };
  // What the interface thread hands the writer: entries with what they are written against, or a read.
  struct Batch {
    QString base;
    QDateTime now;
    qint64 bound = 0;
    std::deque<Pending> entries;
    std::function<void()> read;
  };

  // --- on the interface thread

  void schedule() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
      handOver();
      flush();
      return;
    }
    Q_ASSERT_X(QThread::currentThread() == app->thread(), "appendSupportLogLine", "call on the UI thread");
    if (!_quitHooked) {
      _quitHooked = true;
      QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] {
        handOver();
        flush();
      });
    }
    if (_scheduled) return;
    _scheduled = true;
    QMetaObject::invokeMethod(
        app, [this] { handOver(); }, Qt::QueuedConnection);
  }

  void handOver() {
    _scheduled = false;
    if (_pending.empty()) return;
    Batch batch;
    batch.base = supportLogBase();
    QDir().mkpath(batch.base);
    batch.now = Clock::now();
    batch.bound = maxTotalBytes();
    batch.entries.swap(_pending);
    submit(std::move(batch));
  }

  void submit(Batch batch) {
    {
      const std::lock_guard lock(_mutex);
      _batches.push_back(std::move(batch));
      if (!_thread.joinable()) _thread = std::thread([this] { run(); });
    }
    _wake.notify_one();
  }

  void stopWriter() {
    {
      const std::lock_guard lock(_mutex);
      _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
    const std::lock_guard lock(_mutex);
    _stopping = false;
  }

  // Waits until everything handed over is written (at quit, or without an event loop to hand over on).
  void flush() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _batches.empty() && !_working; });
  }

  // --- on the writer's thread

  void run() {
    pthread_setname_np(pthread_self(), "support log");
    std::unique_lock lock(_mutex);
    for (;;) {
      _wake.wait(lock, [this] { return _stopping || !_batches.empty(); });
      if (_batches.empty()) return;  // stopping, and everything written
      Batch batch = std::move(_batches.front());
      _batches.pop_front();
      _working = true;
      lock.unlock();
      if (batch.read) {
        batch.read();
      } else {
        writeBatch(batch);
      }
      lock.lock();
      _working = false;
      if (_batches.empty()) _idle.notify_all();
    }
  }

  void writeBatch(Batch& batch) {
    const QString dir = supportLogDirectoryIn(batch.base);
    const bool dirReady = ensureLogDirectory(batch.base, dir);
    if (dirReady) {
      pruneSupportLogFilesIn(dir, batch.now);
      _totalBytes = 0;
      for (const QFileInfo& info : supportLogFilesIn(dir)) _totalBytes += info.size();
    }
    for (Pending& entry : batch.entries) {
      if (dirReady) {
        write(dir, entry, batch);
      } else {
        reportFailure(dir, QStringLiteral("cannot create the directory"));
      }
      entry.done.finish();
    }
  }

  void write(const QString& dir, const Pending& entry, const Batch& batch) {
    QFile file(QDir(dir).filePath(fileNameFor(entry.loggedAt)));
    const QByteArray data = (entry.text + QStringLiteral("\n\n")).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnlyFile)) {
      reportFailure(file.fileName(), file.errorString());
      return;
    }
    closeToOthers(file.fileName());
    if (file.write(data) != data.size() || !file.flush()) {
      reportFailure(file.fileName(), file.errorString());
      return;
    }
    file.close();
    _failing = false;
    _totalBytes += data.size();
    if (_totalBytes > batch.bound) keepWithinBound(dir, file.fileName(), batch);
  }

  // Drops the oldest entries until three quarters of the bound is left: whole files, oldest first, then
  // the start of `current`, the file just written to. The entry that says so ends `current`.
  void keepWithinBound(const QString& dir, const QString& current, const Batch& batch) {
    const qint64 bound = batch.bound;
    const qint64 target = bound / 4 * 3;
    const QFileInfoList files = supportLogFilesIn(dir);
    qint64 total = 0;
    for (const QFileInfo& info : files) total += info.size();
    qint64 dropped = 0;
    int droppedFiles = 0;
    for (const QFileInfo& info : files) {
      if (total <= target) break;
      if (info.fileName() == QFileInfo(current).fileName()) continue;
      if (!QFile::remove(info.filePath())) break;
      total -= info.size();
      dropped += info.size();
      ++droppedFiles;
    }
    if (total > target) {
      if (const std::optional<qint64> cut = dropStartOf(current, total - target)) {
        total -= *cut;
        dropped += *cut;
      } else {
        reportFailure(current, QStringLiteral("cannot drop its oldest entries"));
      }
    }
    _totalBytes = total;
    if (dropped == 0) return;
    const QString note = NetworkDebugLogStore::formatEntry(
        {batch.now, NetworkLogType::ui, QStringLiteral("LOG"), QStringLiteral("bound"), QString(),
         QStringLiteral("The oldest entries were dropped to keep the support log within %1 bytes: %2 bytes, "
                        "%3 whole files")
             .arg(bound)
             .arg(dropped)
             .arg(droppedFiles),
         std::nullopt, false});
    const QByteArray data = (note + QStringLiteral("\n\n")).toUtf8();
    QFile file(current);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(data) == data.size()) {
      _totalBytes += data.size();
    }
  }

  // One developer-log line per run of failures: a full disk must not flood the console.
  void reportFailure(const QString& path, const QString& reason) {
    if (_failing) return;
    _failing = true;
    qCWarning(lcApp) << "Support log entry dropped:" << path << reason;
  }

  // The interface thread's.
  std::deque<Pending> _pending;
  bool _scheduled = false;
  bool _quitHooked = false;
  // Shared, under the mutex.
  std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::deque<Batch> _batches;
  bool _working = false;
  bool _stopping = false;
  std::thread _thread;
  // The writer's.
  qint64 _totalBytes = 0;  // of all the support log files
  bool _failing = false;
};

}  // namespace

void setSupportLogMaxBytesForTesting(qint64 bytes) {
  maxBytesForTesting() = bytes;
}

QFuture<void> appendSupportLogLine(const QString& entryText, const QDateTime& loggedAt) {
  return WriteQueue::instance().enqueue(entryText, loggedAt);
}

QFuture<void> appendSupportLogLine(const QString& entryText) {
  return appendSupportLogLine(entryText, Clock::now());
}

void pruneSupportLogFiles(const QDateTime& moment) {
  pruneSupportLogFilesIn(supportLogDirectory(), moment);
}

void pruneSupportLogFilesIn(const QString& directory, const QDateTime& moment) {
  const QDir dir(directory);
  if (!dir.exists()) return;
  const QDateTime cutoff = moment.addSecs(-retentionSeconds);
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
  for (const QFileInfo& info : files) {
    const std::optional<QDateTime> hour = hourFromFileName(info.fileName());
    if (!hour || *hour > cutoff) continue;
    if (!QFile::remove(info.filePath())) return;
  }
}

QList<SupportLogFileRef> listSupportLogFiles() {
  return listSupportLogFilesIn(supportLogDirectory(), Clock::now());
}

QList<SupportLogFileRef> listSupportLogFilesIn(const QString& path, const QDateTime& moment) {
  namespace fs = std::filesystem;
  pruneSupportLogFilesIn(path, moment);

  const QFileInfo info(path);
  if (!info.exists()) return {};
  if (!info.isDir()) throw SupportLogReadException(path + QStringLiteral(" is not a directory"));

  const auto fail = [&path](const std::error_code& ec) {
    return SupportLogReadException(
        QStringLiteral("Cannot list %1: %2").arg(path, QString::fromStdString(ec.message())));
  };
  std::error_code ec;
  fs::directory_iterator it(fs::path(QFile::encodeName(path).toStdString()), ec);
  if (ec) throw fail(ec);
  QStringList names;
  while (it != fs::directory_iterator()) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) {
      const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().native()));
      if (isSupportLogName(name)) names << name;
    }
    it.increment(ec);
    if (ec) throw fail(ec);
  }
  std::sort(names.begin(), names.end());

  QList<SupportLogFileRef> files;
  files.reserve(names.size());
  const QDir dir(path);
  for (const QString& name : names) {
    const QFileInfo file(dir.filePath(name));
    files.push_back(SupportLogFileRef{file.filePath(), name, file.size()});
  }
  return files;
}

void endSupportLogWork() {
  WriteQueue::instance().end();
}

QFuture<void> whenSupportLogWritten() {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  WriteQueue::instance().runBetweenWrites([promise] { promise->finish(); });
  return future;
}

QFuture<QByteArray> readSupportLogBetweenWrites(std::function<QByteArray(const QString& directory)> read) {
  auto promise = std::make_shared<QPromise<QByteArray>>();
  promise->start();
  QFuture<QByteArray> future = promise->future();
  WriteQueue::instance().runBetweenWrites([promise, read = std::move(read), dir = supportLogDirectory()] {
    try {
      promise->addResult(read(dir));
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

QList<SupportLogFile> readSupportLogFiles() {
  QList<SupportLogFile> files;
  for (const SupportLogFileRef& ref : listSupportLogFiles()) {
    QFile file(ref.path);
    if (!file.open(QIODevice::ReadOnly)) {
      throw SupportLogReadException(
          QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      throw SupportLogReadException(
          QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    }
    files.push_back(SupportLogFile{std::move(bytes), ref.name});
  }
  return files;
}
