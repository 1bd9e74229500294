// Whatever bytes arrive as a document, decoding them as an archive must end, must not crash and must
// not grow past the read limits: every failure is a DocumentArchiveException, also when the entries'
// bytes are read. The seeds are small archives of every kind the preview lists, encrypted ones with
// the password "pw".
#include "helpers/utils/document_archive.h"

#include <cstddef>
#include <cstdint>

namespace {

void decodeAndRead(const QByteArray& bytes, const QString& name, const std::optional<QString>& password,
                   const ZipReadLimits& limits) {
  try {
    const QList<DocumentArchiveEntry> entries =
        decodeDocumentArchive(bytes, QString(), name, password, limits);
    if (entries.isEmpty()) __builtin_trap();
    for (const DocumentArchiveEntry& entry : entries) {
      if (!sanitizeArchiveEntryPath(entry.path) || *sanitizeArchiveEntryPath(entry.path) != entry.path) {
        __builtin_trap();
      }
      try {
        entry.loadBytes();
      } catch (const DocumentArchiveException&) {
      }
    }
  } catch (const DocumentArchiveException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ZipReadLimits limits;
  limits.maxTotalUnpackedBytes = 8 * 1024 * 1024;
  limits.maxEntryCount = 2000;
  decodeAndRead(bytes, QStringLiteral("doc.tar.gz"), std::nullopt, limits);
  decodeAndRead(bytes, QStringLiteral("doc.zip"), QStringLiteral("pw"), limits);
  zipArchiveRequiresPassword(bytes);
  return 0;
}
