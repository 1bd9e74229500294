#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

// The hourly support log files: "support_YYYYMMDD_HH.log" (local time) in "logs/support" under the
// application support directory (under the current directory when there is none). Files whose hour
// began 24 hours or more ago are deleted as new entries arrive, and all of them together hold at most
// supportLogMaxBytes: past it, the oldest entries are dropped (whole files first, then the start of the
// file being written) until three quarters of it is left, and an entry of the log says so.

// Every answer is logged: an inbox poll of a thousand long notifications adds a quarter of a megabyte,
// gigabytes over a day. The bound keeps about the last hour of such a flood.
inline constexpr qint64 supportLogMaxBytes = 64 * 1024 * 1024;
// Test seam: another bound, or supportLogMaxBytes again with 0.
void setSupportLogMaxBytesForTesting(qint64 bytes);

// One support log file as read for the support-log archive.
struct SupportLogFile {
  QByteArray bytes;
  QString name;  // base name, "support_20261213_09.log"
};

// One support log file as listed, to be read a piece at a time.
struct SupportLogFileRef {
  QString path;
  QString name;  // base name
  qint64 size = 0;
};

// Reading the support log files failed; the archive must not pretend that there were none.
class SupportLogReadException : public std::runtime_error {
 public:
  explicit SupportLogReadException(const QString& message);
};

// Appends one entry's text, followed by an empty line, to the file of the hour of `loggedAt`.
// Returns at once: the entry is handed to the log's writer thread a turn of the event loop later (at
// once without an event loop) and written after every entry appended before it; the trim past the
// bound runs there too. A failed write drops this entry only. The future finishes when the write was
// attempted. Called on the interface thread.
QFuture<void> appendSupportLogLine(const QString& entryText, const QDateTime& loggedAt);
// The same, logged now.
QFuture<void> appendSupportLogLine(const QString& entryText);

// Deletes the support log files whose hour started 86400 seconds or more before `moment`. Other file
// names are left alone; a failure ends the pruning silently.
void pruneSupportLogFiles(const QDateTime& moment);
// The same in the support log directory `directory`.
void pruneSupportLogFilesIn(const QString& directory, const QDateTime& moment);

// Prunes, then lists every file named "support_*.log", in ascending order of name (chronological).
// An absent directory gives an empty list; any failure throws SupportLogReadException.
QList<SupportLogFileRef> listSupportLogFiles();
// The same in the support log directory `directory`, pruned at `moment`.
QList<SupportLogFileRef> listSupportLogFilesIn(const QString& directory, const QDateTime& moment);

// Writes every entry appended so far and ends the log's writer thread, as the event loop has ended and
// the application object still exists: a thread still ending must not race the process's own end. An
// entry appended later starts it again.
void endSupportLogWork();

// Finishes once every entry appended before the call is written (or its write has failed): what is
// read of the files then holds them whole.
QFuture<void> whenSupportLogWritten();

// Runs `read` on the log's writer thread between two of its writes: every entry appended before the
// call is written, none appended after it is, and no trim runs while it reads, so that what it reads is
// the log as it stood then. `read` is given the support log directory of the moment of the call and
// must touch nothing of the interface thread's. The future holds what it gives, or what it threw.
QFuture<QByteArray> readSupportLogBetweenWrites(std::function<QByteArray(const QString& directory)> read);

// The same files read whole.
QList<SupportLogFile> readSupportLogFiles();
