#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

// Our own reader of password-protected ZIP archives held in memory: traditional PKWARE encryption and
// WinZip AES (AE-1, AE-2; 128-, 192- and 256-bit keys), stored, Deflate and BZip2 entries, ZIP64. One
// password encoding opens every file of the archive or nothing: a damaged or wrongly decrypted file
// never leaves a partial list.

// One opened file of an archive.
struct ZipCryptoEntry {
  QString name;      // the stored name
  QByteArray bytes;  // the decrypted, decompressed content
};

// How far one call may go before it gives up on an archive. The standard limits lie far above any
// document attached to an entry (one upload holds at most 25 MiB); they stop archives built to
// exhaust memory.
struct ZipReadLimits {
  static constexpr qint64 kMaxTotalUnpackedBytes = qint64(512) * 1024 * 1024;
  static constexpr qint64 kMaxEntryCount = 50000;
  // Deflate cannot pass about 1032:1; only crafted BZip2 streams go beyond this.
  static constexpr qint64 kMaxUnpackedRatio = 2000;
  // Below this output an entry is never refused for its ratio: tiny files compress oddly.
  static constexpr qint64 kRatioFreeBytes = qint64(1) * 1024 * 1024;

  qint64 maxTotalUnpackedBytes = kMaxTotalUnpackedBytes;  // over all files of one pass
  qint64 maxEntryCount = kMaxEntryCount;                  // central directory headers
  qint64 maxUnpackedRatio = kMaxUnpackedRatio;            // unpacked to packed bytes of one file
  qint64 ratioFreeBytes = kRatioFreeBytes;
};

// The archive passed one of the read limits. Not a wrong password: the caller reports it as an
// archive too large to open.
class ZipArchiveLimitException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A structure pointed outside the archive's bytes in a way the reader did not expect.
class ZipArchiveFormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when any file header uses WinZip AES; false when there is no central directory.
// Throws ZipArchiveLimitException when the archive holds too many headers.
bool zipArchiveUsesAes(const QByteArray& archive, const ZipReadLimits& limits = {});

// Every file of an archive that holds at least one WinZip AES file, in central directory order
// (directories left out); nothing when there is none or no encoding of the password opens every file.
// Throws ZipArchiveLimitException as soon as a limit is passed.
std::optional<QList<ZipCryptoEntry>> decodeWinZipAesArchive(const QByteArray& archive,
                                                            const QString& password,
                                                            const ZipReadLimits& limits = {});

// The same for archives without WinZip AES files; nothing when any file uses it.
std::optional<QList<ZipCryptoEntry>> decodeZipCryptoArchive(const QByteArray& archive,
                                                            const QString& password,
                                                            const ZipReadLimits& limits = {});

// The byte encodings of a password to try, in order, without empty ones and without repeats: UTF-8,
// CP866, CP1251, Windows-1252, the low bytes of the UTF-16 code units.
QList<QByteArray> zipCryptoPasswordKeys(const QString& password);
