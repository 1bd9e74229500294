#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

// A CSV file rewritten for the service: UTF-8 without byte order mark, LF line ends, "," as delimiter
// and the canonical header row.
struct CsvImportResult {
  QByteArray bytes;
};

// CSV files as spreadsheet programs write them, and as the service's import methods take them.
class CsvIo {
 public:
  CsvIo() = delete;

  // Inputs above these are refused ("csv_too_large", "csv_too_many_fields"); real files stay far below.
  static constexpr qsizetype kMaxImportBytes = qsizetype(128) * 1024 * 1024;
  static constexpr qsizetype kMaxFieldsPerLine = 1000;

  // Rewrites a user's file into the service's form. The header cells, mapped through `aliases` (keys
  // trimmed and lower-cased), must equal `canonicalHeaders` in order and number.
  // Throws FormatException "empty_csv", "invalid_csv_header", "csv_too_large" or "csv_too_many_fields".
  static CsvImportResult normalizeImport(const QStringList& canonicalHeaders,
                                         const QHash<QString, QString>& aliases, const QByteArray& bytes);

  // Maps the trimmed, lower-cased canonical and other names to the canonical name; empty when the two
  // lists differ in length.
  static QHash<QString, QString> buildHeaderAliases(const QStringList& canonicalHeaders,
                                                    const QStringList& otherNames);

  // Whether the bytes are strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF and no
  // sequence cut at the end.
  static bool isStrictUtf8(QByteArrayView bytes);

  // An export file: CRLF line ends, UTF-8 with a byte order mark.
  static QByteArray encodeForDownload(const QString& text);
};
