#include "helpers/utils/support_log_archive.h"

#include <QFile>
#include <QFuture>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <stdexcept>

#include "core/clock.h"
#include "core/config.h"
#include "core/support_log_writer.h"
#include "helpers/utils/document_zip.h"
#include "helpers/utils/zenmor_log_format.h"

namespace {

// The client type the service knows this desktop build by.
const QString kClientType = QStringLiteral("mac");

QString orUnknown(const QString& value) {
  const QString trimmed = value.trimmed();
  return trimmed.isEmpty() ? QStringLiteral("unknown") : trimmed;
}

// Files are packed this much at a time: the log is never held whole.
constexpr qint64 kPackedPieceBytes = 1024 * 1024;

QString logReadFailureText(const std::exception& error) {
  const QString failure = QString::fromStdString(error.what()).trimmed();
  return failure.isEmpty() ? QStringLiteral("unknown error") : failure;
}

// Packs one log file a piece at a time, with the marker line in front unless it starts with one. The
// entry holds the bytes the file had when it was listed: this runs on the log's writer thread between
// two of its writes, so nothing is appended or trimmed meanwhile.
void packLog(ZipBuilder& zip, const SupportLogFileRef& log) {
  QFile file(log.path);
  const auto fail = [&file] {
    return SupportLogReadException(
        QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
  };
  if (!file.open(QIODevice::ReadOnly)) throw fail();
  // The marker is the first line: its start tells.
  const QByteArray start = file.peek(4096);
  const QByteArray marker = prefixZenmorLogEntries({{start, log.name}}).front().bytes.chopped(start.size());
  zip.beginFile(log.name, marker.size() + log.size);
  zip.append(marker.constData(), marker.size());
  for (qint64 left = log.size; left > 0;) {
    const QByteArray piece = file.read(std::min(left, kPackedPieceBytes));
    if (piece.isEmpty()) throw fail();
    zip.append(piece.constData(), piece.size());
    left -= piece.size();
  }
}

QByteArray readmeText(const QString& failure) {
  if (failure.isEmpty())
    return QByteArrayLiteral("No application logs were recorded in the last 24 hours.\n");
  return (QStringLiteral("The application logs of the last 24 hours could not be read: ") + failure +
          QStringLiteral("\n"))
      .toUtf8();
}

// "client-info.txt", then the logs or "README.txt". An unreadable log must not keep the user from
// reporting an issue: the archive goes out without logs, and its README says why, so that support does
// not read it as a quiet day.
QByteArray packDailyLogs(const QByteArray& clientInfo, const QString& directory, const QDateTime& now) {
  QString failure;
  try {
    const QList<SupportLogFileRef> logs = listSupportLogFilesIn(directory, now);
    if (!logs.isEmpty()) {
      ZipBuilder zip(now);
      zip.addFile(clientInfo, QStringLiteral("client-info.txt"));
      for (const SupportLogFileRef& log : logs) packLog(zip, log);
      return zip.finish();
    }
  } catch (const SupportLogReadException& error) {
    failure = logReadFailureText(error);
  }
  ZipBuilder zip(now);
  zip.addFile(clientInfo, QStringLiteral("client-info.txt"));
  zip.addFile(readmeText(failure), QStringLiteral("README.txt"));
  return zip.finish();
}

}  // namespace

QString buildClientInfoText(const QString& serverVersion) {
  return QStringLiteral("app_version: %1\napp_type: %2\nserver_version: %3\n")
      .arg(orUnknown(config::appVersion()), orUnknown(kClientType), orUnknown(serverVersion));
}

QCoro::Task<SupportLogArchive> buildDailySupportLogZip(QString serverVersion) {
  // 1-3. One "now"; the files of the last 24 hours, in name order.
  const QDateTime now = Clock::now();
  const QString fileName = QStringLiteral("zenmor-logs-") + now.date().toString(QStringLiteral("yyyyMMdd")) +
                           QStringLiteral(".zip");

  // 4-7. "client-info.txt", then the logs or "README.txt", in one archive, packed off the interface
  // thread (up to the log's 64 MiB deflated) between two writes of the log.
  const QByteArray clientInfo = buildClientInfoText(serverVersion).toUtf8();
  QFuture<QByteArray> packed = readSupportLogBetweenWrites(
      [clientInfo, now](const QString& directory) { return packDailyLogs(clientInfo, directory, now); });
  QByteArray bytes = co_await packed;
  co_return SupportLogArchive{fileName, std::move(bytes)};
}
