#include "helpers/utils/zenmor_log_format.h"

#include "helpers/theme/admin_theme.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QRegularExpression& markerPattern() {
  static const QRegularExpression re(QStringLiteral(R"re(^\{zenmor="([^"]+)"\})re"));
  return re;
}
// The same without "^", anchored at a chosen offset.
const QRegularExpression& markerBodyPattern() {
  static const QRegularExpression re(QStringLiteral(R"re(\{zenmor="([^"]+)"\})re"));
  return re;
}
const QRegularExpression& entryPattern() {
  static const QRegularExpression re(QStringLiteral(R"(^(REQ|RES|ERR|MSG)(\s+)(.*)$)"));
  return re;
}
const QRegularExpression& statusPattern() {
  static const QRegularExpression re(QStringLiteral(R"(^(.*)(\[[^\]]+\])(\s*)$)"));
  return re;
}
const QRegularExpression& jsonValueStartPattern() {
  static const QRegularExpression re(QStringLiteral(R"(^(true|false|null|-?\d))"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}
const QRegularExpression& jsonValueEndPattern() {
  static const QRegularExpression re(QStringLiteral(R"([,\]\}]\s*$)"));
  return re;
}
const QRegularExpression& failCodePattern() {
  static const QRegularExpression re(QStringLiteral(R"(^[45]\d{2}\b)"));
  return re;
}

constexpr int kMaxJsonDepth = 999;

bool isFailStatus(QStringView status) {
  const QString inner = status.sliced(1, status.size() - 2).trimmed().toString();
  if (failCodePattern().match(inner).hasMatch()) return true;
  const QString lower = inner.toLower();
  for (const char* word : {"error", "fail", "unauth", "denied", "invalid"}) {
    if (lower.contains(QLatin1String(word))) return true;
  }
  return false;
}

bool looksLikeJsonLine(const QString& line) {
  qsizetype start = 0;
  while (start < line.size() && line[start].isSpace()) ++start;
  if (start == line.size()) return false;
  const QChar first = line[start];
  if (first == u'{' || first == u'[' || first == u'}' || first == u']' || first == u'"') return true;
  const QString rest = line.mid(start);
  return jsonValueStartPattern().match(rest).hasMatch() && jsonValueEndPattern().match(rest).hasMatch();
}

// The end (exclusive) of the string literal that opens at `open`: after the next unescaped quote, or
// the end of the line.
qsizetype scanJsonString(QStringView line, qsizetype open) {
  qsizetype i = open + 1;
  while (i < line.size()) {
    if (line[i] == u'\\') {
      i += 2;
    } else if (line[i] == u'"') {
      return i + 1;
    } else {
      ++i;
    }
  }
  return line.size();
}

int jsonDepthDelta(QStringView line) {
  int delta = 0;
  qsizetype i = 0;
  while (i < line.size()) {
    const QChar c = line[i];
    if (c == u'"') {
      i = scanJsonString(line, i);
      continue;
    }
    if (c == u'{' || c == u'[') ++delta;
    if (c == u'}' || c == u']') --delta;
    ++i;
  }
  return delta;
}

bool isWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Length of `word` at `pos` when it stands there and no word character follows; else 0.
qsizetype matchWord(QStringView line, qsizetype pos, QStringView word) {
  if (line.size() - pos < word.size() || line.sliced(pos, word.size()) != word) return 0;
  const qsizetype end = pos + word.size();
  return end < line.size() && isWordChar(line[end]) ? 0 : word.size();
}

class Painter {
 public:
  explicit Painter(const ZenmorLogPalette& palette) : _p(palette) {}

  QList<ZenmorLogRun> highlightV1(const QString& text) {
    const QStringList lines = text.split(u'\n');
    bool afterEntry = false;
    int depth = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
      const QString& line = lines[n];
      const qsizetype firstRun = _runs.size();
      const bool last = n + 1 == lines.size();

      const bool entry = entryPattern().match(line).hasMatch();
      const QRegularExpressionMatch marker = markerPattern().match(line);
      if (entry || marker.hasMatch()) depth = 0;
      const bool json = depth > 0 || looksLikeJsonLine(line);

      if (entry) {
        paintEntry(line);
        afterEntry = true;
      } else if (marker.hasMatch()) {
        add(marker.captured(0), _p.marker, 700);
        add(line.mid(marker.capturedLength(0)), _p.marker);
        afterEntry = false;
      } else {
        const bool blank = line.trimmed().isEmpty();
        if (afterEntry && blank) afterEntry = false;
        if (afterEntry && !blank && !json) {
          paintWithStatus(line, true);
          afterEntry = false;
        } else if (json) {
          paintJson(line);
          depth = std::clamp(depth + jsonDepthDelta(line), 0, kMaxJsonDepth);
          afterEntry = false;
          if (!last) add(QStringLiteral("\n"), _p.text);
          continue;
        } else {
          paintWithStatus(line, false);
        }
      }
      if (!last) {
        if (_runs.size() > firstRun) {
          _runs.last().text.append(u'\n');
        } else {
          add(QStringLiteral("\n"), _p.text);
        }
      }
    }
    return std::move(_runs);
  }

 private:
  void add(const QString& text, const QColor& color, std::optional<int> weight = std::nullopt) {
    if (!text.isEmpty()) _runs.append({text, color, weight});
  }

  void paintEntry(const QString& line) {
    const QColor* color = &_p.msg;
    if (line.startsWith(u"REQ")) color = &_p.req;
    if (line.startsWith(u"RES")) color = &_p.res;
    if (line.startsWith(u"ERR")) color = &_p.err;
    add(line, *color, 700);
  }

  // A call line, or an other line, with or without a bracketed status at its end.
  void paintWithStatus(const QString& line, bool call) {
    const QColor& plain = call ? _p.call : _p.text;
    const std::optional<int> plainWeight = call ? std::optional<int>(600) : std::nullopt;
    const QRegularExpressionMatch status = statusPattern().match(line);
    if (!status.hasMatch() || status.captured(1).trimmed().isEmpty()) {
      add(line, plain, plainWeight);
      return;
    }
    add(status.captured(1), plain, plainWeight);
    const QString bracketed = status.captured(2);
    if (isFailStatus(bracketed)) {
      add(bracketed, _p.fail, 700);
    } else if (call) {
      add(bracketed, _p.call, 600);
    } else {
      add(bracketed, _p.muted, 500);
    }
    add(status.captured(3), plain);
  }

  void paintJson(const QString& text) {
    const QStringView line(text);
    qsizetype i = 0;
    while (i < line.size()) {
      const QChar c = line[i];
      qsizetype end = i + 1;
      if (c == u' ' || c == u'\t') {
        while (end < line.size() && (line[end] == u' ' || line[end] == u'\t')) ++end;
        add(text.mid(i, end - i), _p.text);
      } else if (c == u'"') {
        end = scanJsonString(line, i);
        qsizetype next = end;
        while (next < line.size() && (line[next] == u' ' || line[next] == u'\t')) ++next;
        const bool key = next < line.size() && line[next] == u':';
        add(text.mid(i, end - i), key ? _p.jsonKey : _p.jsonString, key ? 600 : 400);
      } else if (c == u'-' || c.isDigit()) {
        while (end < line.size() && (line[end].isDigit() || line[end] == u'.' || line[end] == u'e' ||
                                     line[end] == u'E' || line[end] == u'+')) {
          ++end;
        }
        add(text.mid(i, end - i), _p.jsonNumber);
      } else if (const qsizetype word = std::max({matchWord(line, i, u"true"), matchWord(line, i, u"false"),
                                                  matchWord(line, i, u"null")})) {
        end = i + word;
        add(text.mid(i, end - i), _p.jsonLiteral, 600);
      } else if (c == u'{' || c == u'}' || c == u'[' || c == u']' || c == u',' || c == u':') {
        add(QString(c), _p.jsonPunctuation);
      } else {
        add(QString(c), _p.text);
      }
      i = end;
    }
  }

  const ZenmorLogPalette& _p;
  QList<ZenmorLogRun> _runs;
};

bool isLogFilename(const QString& name) {
  return name.endsWith(QStringLiteral(".log"), Qt::CaseInsensitive);
}

}  // namespace

std::optional<ZenmorLogSyntax> zenmorLogSyntaxFor(const QString& version) {
  if (version == QStringLiteral("1.5.3")) return ZenmorLogSyntax::v1;
  return std::nullopt;
}

std::optional<QString> parseZenmorLogMarker(const QString& text) {
  const QRegularExpressionMatch match =
      markerBodyPattern().match(text, text.startsWith(QChar(0xFEFF)) ? 1 : 0, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

bool isZenmorHighlightableLog(const QString& text) {
  const std::optional<QString> version = parseZenmorLogMarker(text);
  return version && zenmorLogSyntaxFor(*version);
}

ZenmorLogPalette ZenmorLogPalette::withTextColor(const QColor& text) {
  QColor muted = text;
  muted.setAlpha(140);
  return ZenmorLogPalette{
      .text = text,
      .muted = muted,
      .marker = QColor(0x00, 0x00, 0x00),
      .req = QColor(0x1E, 0x88, 0xE5),
      .res = QColor(0x2E, 0x7D, 0x32),
      .err = QColor(0xDC, 0x35, 0x45),
      .msg = QColor(0xFF, 0xB7, 0x4D),
      .fail = QColor(0xDC, 0x35, 0x45),
      .jsonKey = QColor(0x1E, 0x88, 0xE5),
      .jsonString = QColor(0x8B, 0x00, 0x00),
      .jsonNumber = QColor(0xFF, 0xB7, 0x4D),
      .jsonLiteral = QColor(0xFF, 0xB7, 0x4D),
      .jsonPunctuation = QColor(0x2E, 0x7D, 0x32),
      .call = QColor(0x7B, 0x1F, 0xA2),
  };
}

ZenmorLogPalette ZenmorLogPalette::fromContentTheme() {
  return withTextColor(AdminTheme::theme().contentTheme.onBackground);
}

QList<ZenmorLogRun> highlightZenmorLog(const QString& text, const ZenmorLogPalette& palette) {
  const std::optional<QString> version = parseZenmorLogMarker(text);
  if (!version || zenmorLogSyntaxFor(*version) != ZenmorLogSyntax::v1) {
    if (text.isEmpty()) return {};
    return {ZenmorLogRun{text, palette.text, std::nullopt}};
  }
  return Painter(palette).highlightV1(text);
}

QList<ZenmorLogEntry> prefixZenmorLogEntries(const QList<ZenmorLogEntry>& entries) {
  QList<ZenmorLogEntry> result;
  result.reserve(entries.size());
  for (const ZenmorLogEntry& entry : entries) {
    if (isLogFilename(entry.name) && !parseZenmorLogMarker(QString::fromUtf8(entry.bytes))) {
      result.append({QByteArray(kZenmorLogMarkerLine) + entry.bytes, entry.name});
    } else {
      result.append(entry);
    }
  }
  return result;
}
