#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// One file to pack: its content and its name.
struct ArchiveInputPair {
  QByteArray bytes;
  QString name;
};

// One ZIP archive of the files, in order: Deflate, names in UTF-8 (flagged as such), mode 0644, the
// current time. Entry names come from uniqueArchiveEntryName.
QByteArray zipNamedFiles(const QList<ArchiveInputPair>& files);

// A plain file name not in `used`: the part after the last "/" or "\" ("file" for a blank name, "." or
// ".."), numbered "name (2).ext", "name (3).ext" ... when taken.
QString uniqueArchiveEntryName(const QString& name, const QSet<QString>& used);
