#include "helpers/utils/csv_io.h"

#include "helpers/utils/format_exception.h"

#include <QStringDecoder>

#include <string>

namespace {

// Windows-1251, bytes 0x80 to 0xFF (0x98, unassigned, keeps its code).
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

QByteArray stripBom(const QByteArray& bytes) {
  if (bytes.size() >= 3 && bytes.startsWith("\xEF\xBB\xBF")) return bytes.mid(3);
  return bytes;
}

// Strict UTF-8; any malformed or cut-off sequence makes the whole file Windows-1251, what Russian
// spreadsheet programs write.
QString decodeBytes(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  text = QString(bytes.size(), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
  for (qsizetype i = 0; i < bytes.size(); ++i)
    out[i] = in[i] < 0x80 ? char16_t(in[i]) : kCp1251High[in[i] - 0x80];
  return text;
}

// Walks a text line by line: LF, CR LF and a lone CR each end a line; a text ending with a line end
// has a last, empty line.
class Lines {
 public:
  explicit Lines(QStringView text) : _text(text) {}
  bool next(QStringView& line) {
    if (_done) return false;
    const char16_t* data = _text.utf16();
    const qsizetype n = _text.size();
    qsizetype i = _pos;
    while (i < n && data[i] != u'\n' && data[i] != u'\r') ++i;
    line = _text.sliced(_pos, i - _pos);
    if (i == n) {
      _done = true;
    } else {
      _pos = i + ((data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n') ? 2 : 1);
    }
    return true;
  }

 private:
  QStringView _text;
  qsizetype _pos = 0;
  bool _done = false;
};

void checkFieldCount(qsizetype fields) {
  if (fields > CsvIo::kMaxFieldsPerLine) throw FormatException(QStringLiteral("csv_too_many_fields"));
}

// The fields of one line: a doubled quote inside quotes is one quote, any other quote flips the
// in-quotes flag, the delimiter outside quotes ends a field. An open quote runs to the end of the line.
QStringList splitRow(QStringView line, char16_t delimiter) {
  QStringList fields;
  QString field;
  bool inQuotes = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char16_t c = line[i].unicode();
    if (c == u'"') {
      if (inQuotes && i + 1 < line.size() && line[i + 1] == u'"') {
        field.append(u'"');
        ++i;
      } else {
        inQuotes = !inQuotes;
      }
    } else if (c == delimiter && !inQuotes) {
      fields.append(field);
      checkFieldCount(fields.size());
      field.clear();
    } else {
      field.append(QChar(c));
    }
  }
  fields.append(field);
  checkFieldCount(fields.size());
  return fields;
}

qsizetype countCharOutsideQuotes(QStringView line, char16_t wanted) {
  qsizetype count = 0;
  bool inQuotes = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char16_t c = line[i].unicode();
    if (c == u'"') {
      if (inQuotes && i + 1 < line.size() && line[i + 1] == u'"') {
        ++i;
      } else {
        inQuotes = !inQuotes;
      }
    } else if (c == wanted && !inQuotes) {
      ++count;
    }
  }
  return count;
}

char16_t detectDelimiter(QStringView headerLine, std::optional<char16_t> declared) {
  if (declared == u';' || declared == u',') return *declared;
  return countCharOutsideQuotes(headerLine, u';') > countCharOutsideQuotes(headerLine, u',') ? u';' : u',';
}

bool needsQuotes(QStringView field) {
  for (const QChar ch : field) {
    const char16_t c = ch.unicode();
    if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') return true;
  }
  return false;
}

void appendEscaped(QString& out, QStringView field) {
  if (!needsQuotes(field)) {
    out.append(field);
    return;
  }
  out.append(u'"');
  for (const QChar c : field) {
    if (c == u'"') out.append(u'"');
    out.append(c);
  }
  out.append(u'"');
}

// Appends one line rewritten with "," as delimiter: split by the detected delimiter, each field escaped
// for ",". An empty line stays empty.
void appendConverted(QString& out, QStringView line, char16_t delimiter, std::u16string& field) {
  if (line.isEmpty()) return;
  if (!line.contains(u'"')) {
    // No quotes: the fields are the plain pieces between delimiters.
    qsizetype fields = 0;
    qsizetype start = 0;
    for (;;) {
      const qsizetype end = line.indexOf(QChar(delimiter), start);
      checkFieldCount(++fields);
      if (fields > 1) out.append(u',');
      appendEscaped(out, line.sliced(start, (end < 0 ? line.size() : end) - start));
      if (end < 0) return;
      start = end + 1;
    }
  }
  qsizetype fields = 0;
  bool inQuotes = false;
  field.clear();
  const auto flush = [&] {
    checkFieldCount(++fields);
    if (fields > 1) out.append(u',');
    appendEscaped(out, QStringView(field.data(), qsizetype(field.size())));
    field.clear();
  };
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char16_t c = line[i].unicode();
    if (c == u'"') {
      if (inQuotes && i + 1 < line.size() && line[i + 1] == u'"') {
        field.push_back(u'"');
        ++i;
      } else {
        inQuotes = !inQuotes;
      }
    } else if (c == delimiter && !inQuotes) {
      flush();
    } else {
      field.push_back(c);
    }
  }
  flush();
}

}  // namespace

CsvImportResult CsvIo::normalizeImport(const QStringList& canonicalHeaders,
                                       const QHash<QString, QString>& aliases, const QByteArray& bytes) {
  if (bytes.size() > kMaxImportBytes) throw FormatException(QStringLiteral("csv_too_large"));

  // 1-3. Byte order mark, decoding, a byte order mark left in the text.
  QString text = decodeBytes(stripBom(bytes));
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

  // 4-6. Lines, the optional "sep=" line, the header line (the first non-blank one).
  Lines lines(text);
  QStringView line;
  std::optional<char16_t> declared;
  bool first = true;
  std::optional<QStringView> headerLine;
  while (lines.next(line)) {
    const QStringView trimmed = line.trimmed();
    if (first) {
      first = false;
      if (trimmed.size() >= 5 && trimmed.first(4).compare(u"sep=", Qt::CaseInsensitive) == 0) {
        declared = trimmed[4].unicode();
        continue;
      }
    }
    if (!trimmed.isEmpty()) {
      headerLine = trimmed;
      break;
    }
  }
  if (!headerLine) throw FormatException(QStringLiteral("empty_csv"));

  // 7-9. Delimiter, header cells mapped to canonical names, exact match.
  const char16_t delimiter = detectDelimiter(*headerLine, declared);
  QStringList mapped;
  for (const QString& cell : splitRow(*headerLine, delimiter)) {
    const QString trimmed = cell.trimmed();
    mapped.append(aliases.value(trimmed.toLower(), trimmed));
  }
  if (mapped != canonicalHeaders) throw FormatException(QStringLiteral("invalid_csv_header"));

  // 10. The canonical header and every later line, rewritten with "," and joined by LF.
  QString out;
  out.reserve(text.size() + text.size() / 16 + 256);
  std::u16string field;
  // The header is written cell by cell: a canonical name is never split again at the delimiter.
  for (qsizetype i = 0; i < canonicalHeaders.size(); ++i) {
    if (i > 0) out.append(u',');
    appendEscaped(out, canonicalHeaders[i]);
  }
  while (lines.next(line)) {
    out.append(u'\n');
    appendConverted(out, line, delimiter, field);
  }
  // 11. UTF-8 without byte order mark.
  return CsvImportResult{out.toUtf8()};
}

QHash<QString, QString> CsvIo::buildHeaderAliases(const QStringList& canonicalHeaders,
                                                  const QStringList& otherNames) {
  QHash<QString, QString> aliases;
  if (canonicalHeaders.size() != otherNames.size()) return aliases;
  for (qsizetype i = 0; i < canonicalHeaders.size(); ++i) {
    aliases.insert(canonicalHeaders[i].trimmed().toLower(), canonicalHeaders[i]);
    aliases.insert(otherNames[i].trimmed().toLower(), canonicalHeaders[i]);
  }
  return aliases;
}

QByteArray CsvIo::encodeForDownload(const QString& text) {
  QString normalized = text;
  normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normalized.replace(u'\r', u'\n');
  normalized.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return QByteArray("\xEF\xBB\xBF") + normalized.toUtf8();
}
