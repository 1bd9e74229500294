#include "core/support_log_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/dev_log.h"

SupportLogReadException::SupportLogReadException(const QString& message)
    : std::runtime_error(message.toStdString()) {}

namespace {

constexpr qint64 retentionSeconds = 86400;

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
    if (dirReady) pruneSupportLogFiles(Clock::now());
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
    _failing = false;
  }

  // One developer-log line per run of failures: a full disk must not flood the console.
  void reportFailure(const QString& path, const QString& reason) {
    if (_failing) return;
    _failing = true;
    qCWarning(lcApp) << "Support log entry dropped:" << path << reason;
  }

  std::deque<Pending> _pending;
  bool _scheduled = false;
  bool _quitHooked = false;
  bool _failing = false;
};

}  // namespace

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

QList<SupportLogFile> readSupportLogFiles() {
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

  QList<SupportLogFile> files;
  files.reserve(names.size());
  const QDir dir(path);
  for (const QString& name : names) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
      throw SupportLogReadException(
          QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      throw SupportLogReadException(
          QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    }
    files.push_back(SupportLogFile{std::move(bytes), name});
  }
  return files;
}
