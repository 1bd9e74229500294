#pragma once

#include "helpers/utils/csv_io.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <span>

// The columns of one CSV file format, as translation keys in column order. Each key has a "csv"
// variant (the service's column name), "en" and "ru" variants and a text in every UI language.
// Nothing is cached: a change of the UI language shows at once.
class CsvHeaderController {
 public:
  constexpr explicit CsvHeaderController(std::span<const char* const> keys) : headerKeys(keys) {}

  std::span<const char* const> headerKeys;

  QStringList canonicalHeaders() const;
  QStringList englishHeaders() const;
  QStringList russianHeaders() const;
  QStringList localizedHeaders() const;
  // The current-language, English and Russian names (and the canonical ones), later ones winning.
  QHash<QString, QString> allAliases() const;

  // CsvIo::normalizeImport with this format's headers; throws FormatException.
  CsvImportResult normalizeImportForUpload(const QByteArray& bytes) const;
};

namespace csv_headers {
inline constexpr const char* kProductKeys[] = {
    "csv_header_name",        "csv_header_full_name",        "csv_header_model", "csv_header_article",
    "csv_header_description", "csv_header_inn_manufacturer", "csv_header_unit"};
inline constexpr const char* kStockAndPlanKeys[] = {
    "csv_header_name",    "csv_header_full_name",   "csv_header_model",
    "csv_header_article", "csv_header_description", "csv_header_inn_manufacturer",
    "csv_header_unit",    "csv_header_planned_qty", "csv_header_note"};
}  // namespace csv_headers

// The product import (7 columns).
inline constexpr CsvHeaderController kProductCsvHeaders{csv_headers::kProductKeys};
// Stock products, supply plans and the product export (9 columns).
inline constexpr CsvHeaderController kStockAndPlanCsvHeaders{csv_headers::kStockAndPlanKeys};
