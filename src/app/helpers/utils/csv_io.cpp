#include "helpers/utils/csv_io.h"

#include "helpers/utils/format_exception.h"
#include "helpers/utils/large_buffer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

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

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence at the end.
bool isValidUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const uchar*>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  const auto continuation = [&](qsizetype at, uchar low = 0x80, uchar high = 0xBF) {
    return at < n && p[at] >= low && p[at] <= high;
  };
  while (i < n) {
    // Runs of ASCII, eight bytes at a time.
    while (i + 8 <= n) {
      quint64 word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    const uchar b = p[i];
    if (b < 0x80) {
      ++i;
    } else if (b >= 0xC2 && b <= 0xDF) {
      if (!continuation(i + 1)) return false;
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      const uchar low = b == 0xE0 ? 0xA0 : 0x80;
      const uchar high = b == 0xED ? 0x9F : 0xBF;
      if (!continuation(i + 1, low, high) || !continuation(i + 2)) return false;
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      const uchar low = b == 0xF0 ? 0x90 : 0x80;
      const uchar high = b == 0xF4 ? 0x8F : 0xBF;
      if (!continuation(i + 1, low, high) || !continuation(i + 2) || !continuation(i + 3)) return false;
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

// Bytes of Windows-1251, what Russian spreadsheet programs write, as UTF-8.
QByteArray cp1251ToUtf8(QByteArrayView bytes) {
  QByteArray out;
  out.reserve(bytes.size() * 2);
  adviseLargeBuffer(out.data(), out.capacity());
  for (const char c : bytes) {
    const uchar b = uchar(c);
    if (b < 0x80) {
      out.append(c);
      continue;
    }
    const char16_t u = kCp1251High[b - 0x80];
    if (u < 0x800) {
      out.append(char(0xC0 | (u >> 6))).append(char(0x80 | (u & 0x3F)));
    } else {
      out.append(char(0xE0 | (u >> 12)))
          .append(char(0x80 | ((u >> 6) & 0x3F)))
          .append(char(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

// Walks a text line by line: LF, CR LF and a lone CR each end a line; a text ending with a line end
// has a last, empty line.
class Lines {
 public:
  explicit Lines(QByteArrayView text) : _text(text) {}
  bool next(QByteArrayView& line) {
    if (_done) return false;
    const char* data = _text.data();
    const qsizetype n = _text.size();
    // The next LF, then an earlier CR if there is one. An empty rest is not searched: the view of an
    // empty text may have no data at all, which memchr must not be given even for no bytes.
    const void* lf = _pos < n ? std::memchr(data + _pos, '\n', size_t(n - _pos)) : nullptr;
    qsizetype end = lf ? static_cast<const char*>(lf) - data : n;
    if (const void* cr = end > _pos ? std::memchr(data + _pos, '\r', size_t(end - _pos)) : nullptr)
      end = static_cast<const char*>(cr) - data;
    line = _text.sliced(_pos, end - _pos);
    if (end == n) {
      _done = true;
    } else {
      _pos = end + ((data[end] == '\r' && end + 1 < n && data[end + 1] == '\n') ? 2 : 1);
    }
    return true;
  }

 private:
  QByteArrayView _text;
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

// The normalised file, written through a raw cursor: a line never grows to more than three times its
// length (two quotes around a field of one byte, each delimiter one comma).
class Output {
 public:
  explicit Output(qsizetype expected) {
    _out.resize(std::max<qsizetype>(expected, 256));
    adviseLargeBuffer(_out.data(), _out.size());
  }

  void reserveFor(qsizetype length) {
    const qsizetype needed = _used + 3 * length + 4;
    if (needed <= _out.size()) return;
    const qsizetype old = _out.size();
    _out.resize(std::max(needed, old * 2));
    adviseLargeBuffer(_out.data() + old, _out.size() - old);
  }
  void put(char c) { _out.data()[_used++] = c; }
  void put(const char* data, qsizetype length) {
    std::memcpy(_out.data() + _used, data, size_t(length));
    _used += length;
  }

  // A field escaped for ",": between quotes with every quote doubled when it holds ",", a quote, CR or
  // LF; else as it is.
  void putField(const char* data, qsizetype length) {
    bool quote = false;
    for (qsizetype i = 0; i < length && !quote; ++i) {
      const char c = data[i];
      quote = c == ',' || c == '"' || c == '\r' || c == '\n';
    }
    if (!quote) {
      put(data, length);
      return;
    }
    char* w = _out.data() + _used;
    *w++ = '"';
    for (qsizetype i = 0; i < length; ++i) {
      if (data[i] == '"') *w++ = '"';
      *w++ = data[i];
    }
    *w++ = '"';
    _used = w - _out.data();
  }

  QByteArray take() {
    _out.truncate(_used);
    return std::move(_out);
  }

 private:
  QByteArray _out;
  qsizetype _used = 0;
};

// Appends one line rewritten with "," as delimiter: split by the detected delimiter, each field escaped
// for ",". An empty line stays empty. The delimiter and quotes are ASCII, so UTF-8 text splits as is.
void appendConverted(Output& out, QByteArrayView line, char delimiter, std::vector<char>& field) {
  if (line.isEmpty()) return;
  out.reserveFor(line.size());
  const char* data = line.data();
  const qsizetype n = line.size();
  qsizetype fields = 0;
  if (!std::memchr(data, '"', size_t(n))) {
    // No quotes: the fields are the plain pieces between delimiters, and only a "," in a piece of a ";"
    // file needs quoting. A "," file without quotes stays as it is.
    if (delimiter == ',') {
      checkFieldCount(std::count(data, data + n, ',') + 1);
      out.put(data, n);
      return;
    }
    qsizetype start = 0;
    for (;;) {
      const void* hit = std::memchr(data + start, delimiter, size_t(n - start));
      const qsizetype end = hit ? static_cast<const char*>(hit) - data : n;
      checkFieldCount(++fields);
      if (fields > 1) out.put(',');
      if (std::memchr(data + start, ',', size_t(end - start))) {
        out.putField(data + start, end - start);
      } else {
        out.put(data + start, end - start);
      }
      if (!hit) return;
      start = end + 1;
    }
  }
  if (qsizetype(field.size()) < n) field.resize(size_t(n));
  char* f = field.data();
  qsizetype length = 0;
  bool inQuotes = false;
  const auto flush = [&] {
    checkFieldCount(++fields);
    if (fields > 1) out.put(',');
    out.putField(f, length);
    length = 0;
  };
  for (qsizetype i = 0; i < n; ++i) {
    const char c = data[i];
    if (c == '"') {
      if (inQuotes && i + 1 < n && data[i + 1] == '"') {
        f[length++] = '"';
        ++i;
      } else {
        inQuotes = !inQuotes;
      }
    } else if (c == delimiter && !inQuotes) {
      flush();
    } else {
      f[length++] = c;
    }
  }
  flush();
}

}  // namespace

CsvImportResult CsvIo::normalizeImport(const QStringList& canonicalHeaders,
                                       const QHash<QString, QString>& aliases, const QByteArray& bytes) {
  if (bytes.size() > kMaxImportBytes) throw FormatException(QStringLiteral("csv_too_large"));

  // 1-3. Byte order mark; strict UTF-8, else Windows-1251 (converted to UTF-8 once); one U+FEFF left at
  // the start of the text. The work below runs on UTF-8 bytes: every character it looks for is ASCII.
  const QByteArrayView bom("\xEF\xBB\xBF");
  QByteArrayView input(bytes);
  if (input.startsWith(bom)) input = input.sliced(3);
  QByteArray converted;
  if (!isValidUtf8(input)) {
    converted = cp1251ToUtf8(input);
    input = converted;
  }
  if (input.startsWith(bom)) input = input.sliced(3);

  // 4-6. Lines, the optional "sep=" line, the header line (the first non-blank one).
  Lines lines(input);
  QByteArrayView line;
  std::optional<char16_t> declared;
  bool first = true;
  QString headerLine;
  while (lines.next(line)) {
    const QString trimmed = QString::fromUtf8(line).trimmed();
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
  if (headerLine.isEmpty()) throw FormatException(QStringLiteral("empty_csv"));

  // 7-9. Delimiter, header cells mapped to canonical names, exact match.
  const char16_t delimiter = detectDelimiter(headerLine, declared);
  QStringList mapped;
  for (const QString& cell : splitRow(headerLine, delimiter)) {
    const QString trimmed = cell.trimmed();
    mapped.append(aliases.value(trimmed.toLower(), trimmed));
  }
  if (mapped != canonicalHeaders) throw FormatException(QStringLiteral("invalid_csv_header"));

  // 10-11. The canonical header (cell by cell: a canonical name is never split again at the delimiter)
  // and every later line rewritten with ",", joined by LF, as UTF-8 without byte order mark.
  Output out(input.size() + input.size() / 16 + 256);
  for (qsizetype i = 0; i < canonicalHeaders.size(); ++i) {
    const QByteArray name = canonicalHeaders[i].toUtf8();
    out.reserveFor(name.size() + 1);
    if (i > 0) out.put(',');
    out.putField(name.constData(), name.size());
  }
  std::vector<char> field;
  while (lines.next(line)) {
    out.reserveFor(1);
    out.put('\n');
    appendConverted(out, line, char(delimiter), field);
  }
  return CsvImportResult{out.take()};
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

bool CsvIo::isStrictUtf8(QByteArrayView bytes) {
  return isValidUtf8(bytes);
}

QByteArray CsvIo::encodeForDownload(const QString& text) {
  QString normalized = text;
  normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normalized.replace(u'\r', u'\n');
  normalized.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return QByteArray("\xEF\xBB\xBF") + normalized.toUtf8();
}
