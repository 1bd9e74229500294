#pragma once

// Archives and compressed streams made at test time: every kind the document preview reads and ZIP
// archives with their encryptions, all written by one libarchive writer; ZIP archives of Info-ZIP's zip;
// and ZIP archives read back with libarchive's reader.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <ctime>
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

// An archive of `count` empty files in folders of a hundred, of several kinds (a 49,999-entry tar.gz is
// some 235 KB).
QByteArray manyEmptyFilesArchive(int count, const QByteArray& format = "ustar",
                                 const QByteArray& filter = "gzip");

// One compressed stream of the data ("gzip", "bzip2", "xz").
QByteArray compressStream(const QByteArray& filter, const QByteArray& data);

// A gzip stream of that many zero bytes, written in pieces.
QByteArray gzipOfZeros(qint64 count);

struct ZipFixtureFile {
  QString name;  // a name ending in "/" is a directory
  QByteArray bytes;
  // libarchive: "" (no encryption), "zipcrypt", "aes128" or "aes256"; the passphrase as raw bytes.
  QByteArray encryption;
  // When above 0, the content is this many zero bytes, written in pieces (libarchive writer only).
  qint64 zeroFill = 0;
};

// A ZIP archive written by libarchive; `compression` is "deflate" or "store".
QByteArray writeLibarchiveZip(const QList<ZipFixtureFile>& files, const QByteArray& passphrase,
                              const QByteArray& compression = "deflate");

// An archive written by Info-ZIP's zip from files in a temporary directory, with the extra arguments
// (such as "-fz" or "-Z", "bzip2"); the password as raw bytes (empty: none). With `toStdout` zip writes
// the archive to its output, which it cannot seek: sizes go into data descriptors.
QByteArray writeInfoZip(const QList<ZipFixtureFile>& files, const QByteArray& password,
                        const QStringList& extraArgs = {}, bool toStdout = false);

struct ZipReadBack {
  QString name;
  QByteArray bytes;
  int perm = 0;
  std::time_t mtime = 0;
};

// Every entry of a plain archive, read with libarchive; an error adds an entry named "<error>".
QList<ZipReadBack> readZipWithLibarchive(const QByteArray& archive);

// Where the parts of a ZIP archive stand, found as a reader finds them: the end record from the end of
// the data (the last position whose record and comment end there), the central directory at the offset
// it gives (through the ZIP64 end record when its fields are all ones), each central header after the
// one before, each local header at the offset its central header gives. Never by a search for a
// signature: compressed and encrypted data holds any four bytes now and then. Throws std::runtime_error
// for data that is no such archive.
struct ZipLayout {
  qsizetype endRecord = -1;
  QList<qsizetype> centralHeaders;  // in directory order
  QList<qsizetype> localHeaders;    // of the central headers, in the same order
};
ZipLayout zipLayout(const QByteArray& archive);

// The general-purpose flags of every central directory header, in order.
QList<quint16> zipCentralFlags(const QByteArray& archive);

}  // namespace test
