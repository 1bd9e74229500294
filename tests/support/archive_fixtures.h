#pragma once

// Archives and compressed streams of every kind the document preview reads, written at test time with
// libarchive's writer.

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace test {

struct ArchiveFixtureFile {
  ArchiveFixtureFile(QString name, QByteArray bytes = {}, bool directory = false, QString symlink = {})
      : name(std::move(name)), bytes(std::move(bytes)), directory(directory), symlink(std::move(symlink)) {}

  QString name;
  QByteArray bytes;
  bool directory = false;
  QString symlink;  // a symbolic link to this target when not empty
};

// An archive of the files: `format` is a libarchive format name ("ustar", "7zip", "zip"), `filter` a
// filter name ("gzip", "bzip2", "xz") or empty.
QByteArray writeArchive(const QByteArray& format, const QList<ArchiveFixtureFile>& files,
                        const QByteArray& filter = {});

// One compressed stream of the data ("gzip", "bzip2", "xz").
QByteArray compressStream(const QByteArray& filter, const QByteArray& data);

// A gzip stream of that many zero bytes, written in pieces.
QByteArray gzipOfZeros(qint64 count);

}  // namespace test
