#pragma once

// ZIP archives made at test time with libarchive's writer and Info-ZIP's zip, and read back with
// libarchive's reader.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <ctime>

namespace test {

struct ZipFixtureFile {
  QString name;
  QByteArray bytes;
  // libarchive: "" (no encryption), "zipcrypt", "aes128" or "aes256"; the passphrase as raw bytes.
  QByteArray encryption;
  // When above 0, the content is this many zero bytes, written in pieces (libarchive writer only).
  qint64 zeroFill = 0;
};

// An archive written by libarchive; `compression` is "deflate" or "store".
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

// The general-purpose flags of every central directory header, in order.
QList<quint16> zipCentralFlags(const QByteArray& archive);

}  // namespace test
