// Whatever bytes a user picks as a CSV file, normalising them must end and must not crash: the result
// is either a file of the service's form or a format error. The seeds are small files of each shape
// the import accepts.
#include "helpers/utils/csv_io.h"
#include "helpers/utils/format_exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QStringList canonical{QStringLiteral("name"), QStringLiteral("model"), QStringLiteral("qty")};
  static const QHash<QString, QString> aliases = CsvIo::buildHeaderAliases(
      canonical,
      {QString::fromUtf8("Наименование"), QString::fromUtf8("Модель"), QStringLiteral("Quantity")});
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    const CsvImportResult result = CsvIo::normalizeImport(canonical, aliases, bytes);
    // The output is the service's form: it starts with the canonical header and holds no CR.
    if (!result.bytes.startsWith("name,model,qty") || result.bytes.contains('\r')) __builtin_trap();
  } catch (const FormatException&) {
  }
  CsvIo::encodeForDownload(QString::fromUtf8(bytes));
  return 0;
}
