// Whatever bytes arrive as a ZIP archive, the decrypting reader must end, must not crash and must not
// grow past its limits: damaged, truncated, looping or lying structures give no result or a limit
// error. The seeds are small archives of every kind the reader opens, all with the password "pw".
#include "helpers/utils/zip_crypto.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray archive(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ZipReadLimits limits;
  limits.maxTotalUnpackedBytes = 8 * 1024 * 1024;
  try {
    const bool aes = zipArchiveUsesAes(archive, limits);
    const auto entries = aes ? decodeWinZipAesArchive(archive, QStringLiteral("pw"), limits)
                             : decodeZipCryptoArchive(archive, QStringLiteral("pw"), limits);
    if (entries) {
      qint64 total = 0;
      for (const ZipCryptoEntry& entry : *entries) total += entry.bytes.size();
      if (total > limits.maxTotalUnpackedBytes) __builtin_trap();
    }
  } catch (const ZipArchiveLimitException&) {
  } catch (const ZipArchiveFormatException&) {
  }
  return 0;
}
