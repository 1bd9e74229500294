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

// A plain file name not in `used`: the name as the archive holds it (its UTF-8 form, control characters
// and NUL removed), the part after the last "/" or "\" ("file" for a blank name, "." or ".."), numbered
// "name (2).ext", "name (3).ext" ... when taken.
QString uniqueArchiveEntryName(const QString& name, const QSet<QString>& used);

// Packs the files and offers the archive in the save dialog (saveBytesWithDialog). Packing is part of
// the task: a failure to pack fails the task like a failure to write, never its caller.
QCoro::Task<bool> saveZipWithDialog(QWidget* parent, QString suggestedName, QList<ArchiveInputPair> files);
