#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

#include "helpers/utils/zip_crypto.h"

// Reading archives held in memory for the document preview: ZIP (plain or encrypted), TAR, and GZip,
// BZip2 or XZ streams holding a TAR archive or one file. 7z is recognised and refused. Nothing is
// written to disk, and entry paths are made safe before anyone sees them.
//
// Reading has the limits of the ZIP decrypter (ZipReadLimits): the bytes produced by one archive, the
// number of entries, and the ratio of produced to packed bytes. They are checked while data is
// produced, so an archive built to fill memory stops at its limit, with the key
// "ws_document_preview_archive_too_large".

enum class DocumentArchiveKind { zip, tar, gzip, bzip2, xz, sevenZ };

// One file of a decoded archive.
struct DocumentArchiveEntry {
  QString path;  // relative, "/" between segments, never empty, never holding ".."
  qint64 size = 0;
  // The file's content. Files of archives read without a password are decompressed on the first call
  // and kept; the call throws when that fails (DocumentArchiveException for a passed limit).
  std::function<QByteArray()> loadBytes;

  // The part of the path after its last "/".
  QString name() const;
};

// The one failure of decodeDocumentArchive: the translation key the preview shows.
class DocumentArchiveException : public std::runtime_error {
 public:
  explicit DocumentArchiveException(const QString& messageKey);
  QString messageKey() const { return _messageKey; }

 private:
  QString _messageKey;
};

inline constexpr char kArchiveEmptyKey[] = "ws_document_preview_archive_empty";
inline constexpr char kArchiveFailedKey[] = "ws_document_preview_archive_failed";
inline constexpr char kArchiveUnsupportedKey[] = "ws_document_preview_archive_unsupported_format";
inline constexpr char kArchivePasswordRequiredKey[] = "ws_document_preview_archive_password_required";
inline constexpr char kArchivePasswordWrongKey[] = "ws_document_preview_archive_password_wrong";
inline constexpr char kArchiveTooLargeKey[] = "ws_document_preview_archive_too_large";

// The files of the archive, sorted by their lower-cased path; never empty. Throws
// DocumentArchiveException and nothing else.
QList<DocumentArchiveEntry> decodeDocumentArchive(const QByteArray& bytes, const QString& contentType,
                                                  const QString& name,
                                                  const std::optional<QString>& password = std::nullopt,
                                                  const ZipReadLimits& limits = {});

// decodeDocumentArchive on the thread pool; the awaiting coroutine resumes on its own thread.
QCoro::Task<QList<DocumentArchiveEntry>> decodeDocumentArchiveInBackground(
    QByteArray bytes, QString contentType, QString name, std::optional<QString> password = std::nullopt);

// The kind by the magic bytes first, then by the name's extension, then by the content type.
std::optional<DocumentArchiveKind> documentArchiveKind(const QString& contentType, const QString& name,
                                                       const QByteArray& bytes = {});

// The archive extension of a name, lower-case, without the leading dot ("tar.gz", "zip"); "" without.
QString documentArchiveExtension(const QString& name);

// The safe form of a stored path, or nothing when the entry must be dropped.
std::optional<QString> sanitizeArchiveEntryPath(const QString& path);

// True when the central directory, or failing that a local header, marks a file as encrypted.
bool zipArchiveRequiresPassword(const QByteArray& bytes);
