#include "core/support_log_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/dev_log.h"
#include "core/network_debug_log_store.h"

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

QString supportLogDirectory() {
  return QDir(supportLogBase()).filePath(QStringLiteral("logs/support"));
}

// The log holds what the user did and saw: only its owner may read it. Folders and files made before
// are closed as well.
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;

// Takes group and others off; what the owner may do stays as it is.
void closeToOthers(const QString& path) {
  const QFileDevice::Permissions permissions = QFile::permissions(path);
  if (permissions & kGroupOrOthers) QFile::setPermissions(path, permissions & ~kGroupOrOthers);
}

// "logs" and "logs/support" under the support directory, readable by their owner alone.
bool ensureLogDirectory() {
  const QString base = supportLogBase();
  if (!QDir().mkpath(base)) return false;
  for (const QString& path : {QDir(base).filePath(QStringLiteral("logs")), supportLogDirectory()}) {
    if (QFileInfo(path).isDir()) {
      closeToOthers(path);
    } else if (!QDir().mkdir(path, kOwnerFolder)) {
      return false;
    }
  }
  return true;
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
  QFile::setPermissions(path, kOwnerFile);
  return start;
}

// Entries are written on the event loop, in the order they were appended, so that logging never
// waits for the disk. Whatever is still queued when the application quits is written then.
class WriteQueue {
 public:
  static WriteQueue& instance() {
    static WriteQueue queue;
    return queue;
  }

  QFuture<void> enqueue(const QString& text, const QDateTime& loggedAt) {
    Pending entry{text, loggedAt, QPromise<void>()};
    entry.done.start();
    QFuture<void> future = entry.done.future();
    _pending.push_back(std::move(entry));
    schedule();
    return future;
  }

 private:
  struct Pending {
    QString text;
    QDateTime loggedAt;
    QPromise<void> done;
  };

  void schedule() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
      drain();
      return;
    }
    Q_ASSERT_X(QThread::currentThread() == app->thread(), "appendSupportLogLine", "call on the UI thread");
    if (!_quitHooked) {
      _quitHooked = true;
      QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { drain(); });
    }
    if (_scheduled) return;
    _scheduled = true;
    QMetaObject::invokeMethod(
        app, [this] { drain(); }, Qt::QueuedConnection);
  }

  void drain() {
    _scheduled = false;
    std::deque<Pending> batch;
    batch.swap(_pending);
    if (batch.empty()) return;

    const QString dir = supportLogDirectory();
    const bool dirReady = ensureLogDirectory();
    if (dirReady) {
      pruneSupportLogFiles(Clock::now());
      _totalBytes = 0;
      for (const QFileInfo& info : supportLogFilesIn(dir)) _totalBytes += info.size();
    }
    for (Pending& entry : batch) {
      if (dirReady) {
        write(dir, entry);
      } else {
        reportFailure(dir, QStringLiteral("cannot create the directory"));
      }
      entry.done.finish();
    }
  }

  void write(const QString& dir, const Pending& entry) {
    QFile file(QDir(dir).filePath(fileNameFor(entry.loggedAt)));
    const QByteArray data = (entry.text + QStringLiteral("\n\n")).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerFile)) {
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
    if (_totalBytes > maxTotalBytes()) keepWithinBound(dir, file.fileName());
  }

  // Drops the oldest entries until three quarters of the bound is left: whole files, oldest first, then
  // the start of `current`, the file just written to. The entry that says so ends `current`.
  void keepWithinBound(const QString& dir, const QString& current) {
    const qint64 bound = maxTotalBytes();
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
        {Clock::now(), NetworkLogType::ui, QStringLiteral("LOG"), QStringLiteral("bound"), QString(),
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

  std::deque<Pending> _pending;
  qint64 _totalBytes = 0;  // of all the support log files
  bool _scheduled = false;
  bool _quitHooked = false;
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
  const QDir dir(supportLogDirectory());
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
  namespace fs = std::filesystem;
  pruneSupportLogFiles(Clock::now());

  const QString path = supportLogDirectory();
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
