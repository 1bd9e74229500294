#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class QWidget;

// One file to pack: its content and its name.
struct ArchiveInputPair {
  QByteArray bytes;
  QString name;
};

// One ZIP archive of the files, in order: Deflate, names in UTF-8 (flagged as such), mode 0644, the
// current time. Entry names come from uniqueArchiveEntryName.
QByteArray zipNamedFiles(const QList<ArchiveInputPair>& files);

// The same archive written entry by entry, an entry's content in pieces of any size: a large file is
// packed without being held whole. Failures throw std::runtime_error.
class ZipBuilder {
 public:
  // Its entries modified now.
  ZipBuilder();
  // Its entries modified at `modified`: for a builder off the interface thread, which reads no clock.
  explicit ZipBuilder(const QDateTime& modified);
  ~ZipBuilder();
  ZipBuilder(const ZipBuilder&) = delete;
  ZipBuilder& operator=(const ZipBuilder&) = delete;

  // Starts the next entry, whose content is `size` bytes handed over by append.
  void beginFile(const QString& name, qint64 size);
  void append(const char* data, qint64 length);
  void addFile(const QByteArray& bytes, const QString& name);
  // Ends the archive and gives it; nothing can be added after.
  QByteArray finish();

 private:
  struct Writer;
  std::unique_ptr<Writer> _writer;
};

// A plain file name not in `used`: the name cleaned by the rule of every name we propose or write
// (plainSaveFileName: no hidden characters such as NUL, controls, bidirectional overrides or zero-width
// characters, the part after the last "/" or "\", no leading dots, at most 255 bytes; "file" when nothing
// is left), numbered "name (2).ext", "name (3).ext" ... when taken.
QString uniqueArchiveEntryName(const QString& name, const QSet<QString>& used);

// Packs the files and offers the archive in the save dialog (saveBytesWithDialog). Packing is part of
// the task: a failure to pack fails the task like a failure to write, never its caller.
QCoro::Task<bool> saveZipWithDialog(QWidget* parent, QString suggestedName, QList<ArchiveInputPair> files);
