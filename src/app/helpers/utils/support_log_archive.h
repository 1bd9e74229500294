#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

// The day's support logs as one ZIP archive, attached to a new support issue.
struct SupportLogArchive {
  QString fileName;  // "zenmor-logs-YYYYMMDD.zip"
  QByteArray bytes;
};

// The text of "client-info.txt": the client version and type and the given server version, one
// "key: value" line each; an empty value reads "unknown".
QString buildClientInfoText(const QString& serverVersion);

// Prunes the support log files older than 24 hours and packs the rest: "client-info.txt" first, then
// the hourly log files (each starting with the marker line), or "README.txt" when there are none or
// they cannot be read (the README then names the read failure).
QCoro::Task<SupportLogArchive> buildDailySupportLogZip(QString serverVersion);
