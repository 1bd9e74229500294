#pragma once

// The files of one pick that did not go where they were sent: refused here (too large, empty, past a
// count) or by the service. A run of several files tells them in one message after it has ended, each
// reason on a line of its own with the files it refused, so that the user knows which files to look at
// again: "scan.tiff, photo.heic: The file is too large to send." A message of the last refusal alone
// said what went wrong but not with which file.

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

class RefusedFiles {
 public:
  // How many files a line names before it counts the rest.
  static constexpr qsizetype kNamedPerReason = 3;
  // The most of a name a line shows.
  static constexpr qsizetype kShownNameLength = 80;

  // The file and why it was refused: the failure as the message resolver tells it (with `fallbackKey`
  // when it tells nothing of its own), or the text of a message key of this client.
  void add(const QString& fileName, const std::exception_ptr& error, const QString& fallbackKey);
  void addKey(const QString& fileName, const QString& key);

  bool isEmpty() const { return _reasons.isEmpty(); }
  // The files refused, in the order they were met.
  qsizetype count() const { return _count; }

  // The message: one line per reason, in the order first met, each naming its files.
  QString text() const;
  // Shows it as one error message under `key` (nothing when no file was refused).
  void show(const QString& key) const;

 private:
  void addReason(const QString& fileName, const QString& reason);

  struct Reason {
    QString text;
    QStringList files;
  };
  QList<Reason> _reasons;
  qsizetype _count = 0;
};
