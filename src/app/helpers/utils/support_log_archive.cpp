#include "helpers/utils/support_log_archive.h"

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

struct ReadLogs {
  QList<SupportLogFile> files;
  QString failure;  // why the files could not be read; empty when they were
};

// An unreadable log directory must not keep the user from reporting an issue: the archive goes out
// without logs, and its README says why, so that support does not read it as a quiet day.
ReadLogs readLogsForArchive() {
  ReadLogs read;
  try {
    read.files = readSupportLogFiles();
  } catch (const SupportLogReadException& error) {
    read.failure = QString::fromStdString(error.what()).trimmed();
    if (read.failure.isEmpty()) read.failure = QStringLiteral("unknown error");
  }
  return read;
}

QByteArray readmeText(const QString& failure) {
  if (failure.isEmpty())
    return QByteArrayLiteral("No application logs were recorded in the last 24 hours.\n");
  return (QStringLiteral("The application logs of the last 24 hours could not be read: ") + failure +
          QStringLiteral("\n"))
      .toUtf8();
}

}  // namespace

QString buildClientInfoText(const QString& serverVersion) {
  return QStringLiteral("app_version: %1\napp_type: %2\nserver_version: %3\n")
      .arg(orUnknown(config::appVersion()), orUnknown(kClientType), orUnknown(serverVersion));
}

QCoro::Task<SupportLogArchive> buildDailySupportLogZip(QString serverVersion) {
  // 1-3. One "now"; the files of the last 24 hours, in name order.
  const QDateTime now = Clock::now();
  pruneSupportLogFiles(now);
  const ReadLogs read = readLogsForArchive();
  const QList<SupportLogFile>& logs = read.files;

  // 4-6. The name, "client-info.txt", then the logs or "README.txt".
  const QString fileName = QStringLiteral("zenmor-logs-") + now.date().toString(QStringLiteral("yyyyMMdd")) +
                           QStringLiteral(".zip");
  QList<ArchiveInputPair> entries{
      {buildClientInfoText(serverVersion).toUtf8(), QStringLiteral("client-info.txt")}};
  if (logs.isEmpty()) {
    entries.append({readmeText(read.failure), QStringLiteral("README.txt")});
  } else {
    QList<ZenmorLogEntry> files;
    for (const SupportLogFile& log : logs) files.append({log.bytes, log.name});
    for (const ZenmorLogEntry& file : prefixZenmorLogEntries(files)) entries.append({file.bytes, file.name});
  }
  // 7. One archive.
  co_return SupportLogArchive{fileName, zipNamedFiles(entries)};
}
