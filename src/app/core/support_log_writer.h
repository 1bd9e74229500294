#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <stdexcept>

// The hourly support log files: "support_YYYYMMDD_HH.log" (local time) in "logs/support" under the
// application support directory (under the current directory when there is none). Files whose hour
// began 24 hours or more ago are deleted as new entries arrive.

// One support log file as read for the support-log archive.
struct SupportLogFile {
  QByteArray bytes;
  QString name;  // base name, "support_20261213_09.log"
};

// Reading the support log files failed; the archive must not pretend that there were none.
class SupportLogReadException : public std::runtime_error {
 public:
  explicit SupportLogReadException(const QString& message);
};

// Appends one entry's text, followed by an empty line, to the file of the hour of `loggedAt`.
// Returns at once: the write runs on the event loop's one write queue, after every entry appended
// before it. A failed write drops this entry only. The future finishes when the write was attempted.
QFuture<void> appendSupportLogLine(const QString& entryText, const QDateTime& loggedAt);
// The same, logged now.
QFuture<void> appendSupportLogLine(const QString& entryText);

// Deletes the support log files whose hour started 86400 seconds or more before `moment`. Other file
// names are left alone; a failure ends the pruning silently.
void pruneSupportLogFiles(const QDateTime& moment);

// Prunes, then reads every file named "support_*.log", in ascending order of name (chronological).
// An absent directory gives an empty list; any failure throws SupportLogReadException.
QList<SupportLogFile> readSupportLogFiles();
