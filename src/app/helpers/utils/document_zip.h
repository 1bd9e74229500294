#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

// One file to pack: its content and its name.
struct ArchiveInputPair {
  QByteArray bytes;
  QString name;
};

// One ZIP archive of the files, in order: Deflate, names in UTF-8 (flagged as such), mode 0644, the
// current time. Entry names come from uniqueArchiveEntryName.
QByteArray zipNamedFiles(const QList<ArchiveInputPair>& files);

// A plain file name not in `used`: the name cleaned by the rule of every name we propose or write
// (plainSaveFileName: no hidden characters such as NUL, controls, bidirectional overrides or zero-width
// characters, the part after the last "/" or "\", no leading dots, at most 255 bytes; "file" when nothing
// is left), numbered "name (2).ext", "name (3).ext" ... when taken.
QString uniqueArchiveEntryName(const QString& name, const QSet<QString>& used);

// Packs the files and offers the archive in the save dialog (saveBytesWithDialog). Packing is part of
// the task: a failure to pack fails the task like a failure to write, never its caller.
QCoro::Task<bool> saveZipWithDialog(QWidget* parent, QString suggestedName, QList<ArchiveInputPair> files);
