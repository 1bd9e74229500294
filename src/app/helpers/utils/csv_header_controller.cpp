/*
 * Translates one list of column keys into header names and uses them to recognise and rewrite an
 * imported CSV. Each list keeps the order of the keys, so equal positions mean the same column.
 * The alias table pairs names by position, and the import then compares the mapped header with the
 * canonical one in order.
 */
#include "helpers/utils/csv_header_controller.h"

#include "helpers/services/localizations/translator.h"

namespace {

template <typename Text>
QStringList headersOf(std::span<const char* const> keys, Text text) {
  QStringList headers;
  headers.reserve(qsizetype(keys.size()));
  for (const char* key : keys) headers.append(text(QString::fromLatin1(key)));
  return headers;
}

QStringList variantHeaders(std::span<const char* const> keys, const QString& variant) {
  return headersOf(keys,
                   [&variant](const QString& key) { return Translator::translateVariant(key, variant); });
}

}  // namespace

QStringList CsvHeaderController::canonicalHeaders() const {
  return variantHeaders(headerKeys, QStringLiteral("csv"));
}

QStringList CsvHeaderController::englishHeaders() const {
  return variantHeaders(headerKeys, QStringLiteral("en"));
}

QStringList CsvHeaderController::russianHeaders() const {
  return variantHeaders(headerKeys, QStringLiteral("ru"));
}

QStringList CsvHeaderController::localizedHeaders() const {
  return headersOf(headerKeys, [](const QString& key) { return Translator::translate(key); });
}

QHash<QString, QString> CsvHeaderController::allAliases() const {
  const QStringList canonical = canonicalHeaders();
  QHash<QString, QString> aliases;
  for (const QStringList& names : {localizedHeaders(), englishHeaders(), russianHeaders()}) {
    // Inserting a table replaces the value of a key already there, so where one name stands for
    // two columns the Russian table, inserted last, decides.
    aliases.insert(CsvIo::buildHeaderAliases(canonical, names));
  }
  return aliases;
}

CsvImportResult CsvHeaderController::normalizeImportForUpload(const QByteArray& bytes) const {
  return CsvIo::normalizeImport(canonicalHeaders(), allAliases(), bytes);
}
