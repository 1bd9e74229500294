/*
 * Paints support log texts line by line and handles the marker that names their syntax. Each line
 * is classified with the state left by the lines before it, then painted according to its kind, so
 * classifying has to run from top to bottom. highlightZenmorLog does both in one walk over the
 * text; ZenmorLogLines only classifies while it is built, storing the state each line starts in,
 * and later replays a single line through the same two functions, which keeps the two outputs
 * alike. Without a v1 marker at the start, the whole text gets the plain text colour.
 */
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
  // The blank after the label is required: "REQ /a" is an entry line, "REQUEST" is not.
  static const QRegularExpression re(QStringLiteral(R"(^(REQ|RES|ERR|MSG)(\s+)(.*)$)"));
  return re;
}
const QRegularExpression& statusPattern() {
  // The greedy first group leaves the last bracket pair to the second: "GET /a[1] [404]" splits
  // into "GET /a[1] " and "[404]". An empty pair "[]" does not match.
  static const QRegularExpression re(QStringLiteral(R"(^(.*)(\[[^\]]+\])(\s*)$)"));
  return re;
}
const QRegularExpression& jsonValueStartPattern() {
  static const QRegularExpression re(QStringLiteral(R"(^(true|false|null|-?\d))"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}
const QRegularExpression& jsonValueEndPattern() {
  // A bare value needs this ending to count as JSON, so "12," does and a sentence such as "3 files
  // sent" does not.
  static const QRegularExpression re(QStringLiteral(R"([,\]\}]\s*$)"));
  return re;
}
const QRegularExpression& failCodePattern() {
  static const QRegularExpression re(QStringLiteral(R"(^[45]\d{2}\b)"));
  return re;
}

// Keeps a depth storable beside the flag in a quint16: 999 << 1 | 1 is 1999.
constexpr int kMaxJsonDepth = 999;

// Expects the status with both brackets, which are cut off unchecked. It fails on a code from 400
// to 599 at the start, as in "[404 Not Found]", or on one of the words anywhere, in any letter
// case; "[4040]" is no code because of the word boundary.
bool isFailStatus(QStringView status) {
  const QString inner = status.sliced(1, status.size() - 2).trimmed().toString();
  if (failCodePattern().match(inner).hasMatch()) return true;
  const QString lower = inner.toLower();
  for (const char* word : {"error", "fail", "unauth", "denied", "invalid"}) {
    if (lower.contains(QLatin1String(word))) return true;
  }
  return false;
}

// Judges a line on its own. classifyLine needs this only at depth 0, since inside an open body a
// line counts as JSON whatever it holds.
bool looksLikeJsonLine(QStringView line) {
  const char16_t* c = line.utf16();
  qsizetype start = 0;
  while (start < line.size() && QChar::isSpace(c[start])) ++start;
  if (start == line.size()) return false;
  const char16_t u = c[start];
  if (u == u'{' || u == u'[' || u == u'}' || u == u']' || u == u'"') return true;
  // Only a line that opens like a value can match; the patterns are not worth running on the others.
  const bool valueStart = (u >= u'0' && u <= u'9') || u == u'-' || u == u't' || u == u'T' || u == u'f' ||
                          u == u'F' || u == u'n' || u == u'N';
  if (!valueStart) return false;
  const QStringView rest = line.sliced(start);
  return jsonValueStartPattern().match(rest).hasMatch() && jsonValueEndPattern().match(rest).hasMatch();
}

bool isEntryLine(QStringView line) {
  // Every entry line starts with one of the four labels; the pattern decides for those that do. Most
  // lines of a log fail on the first character, so the labels are compared by hand.
  if (line.size() < 4) return false;
  const char16_t* c = line.utf16();
  const bool label = (c[0] == u'R' && c[1] == u'E' && (c[2] == u'Q' || c[2] == u'S')) ||
                     (c[0] == u'E' && c[1] == u'R' && c[2] == u'R') ||
                     (c[0] == u'M' && c[1] == u'S' && c[2] == u'G');
  return label && entryPattern().match(line).hasMatch();
}

// The length of the marker that opens the line, or 0.
qsizetype markerLength(QStringView line) {
  if (line.isEmpty() || line.utf16()[0] != u'{' || !line.startsWith(u"{zenmor=\"")) return 0;
  const QRegularExpressionMatch marker = markerPattern().match(line);
  return marker.hasMatch() ? marker.capturedLength(0) : 0;
}

// The end (exclusive) of the string literal that opens at `open`: after the next unescaped quote, or
// the end of the line. This and the depth change read every character of a log's JSON bodies, most of
// the text, so they read the characters directly.
qsizetype scanJsonString(QStringView line, qsizetype open) {
  const char16_t* c = line.utf16();
  const qsizetype size = line.size();
  qsizetype i = open + 1;
  while (i < size) {
    if (c[i] == u'\\') {
      // The escaped character is skipped with its backslash, so \" does not close the literal.
      i += 2;
    } else if (c[i] == u'"') {
      return i + 1;
    } else {
      ++i;
    }
  }
  // A backslash at the very end takes i to size + 1, hence the size and not i.
  return size;
}

// Opened minus closed brackets, leaving out those inside string literals: the line "a": {"b": "}"
// gives 1, and the line ], gives -1.
int jsonDepthDelta(QStringView line) {
  const char16_t* c = line.utf16();
  const qsizetype size = line.size();
  int delta = 0;
  qsizetype i = 0;
  while (i < size) {
    const char16_t u = c[i];
    if (u == u'"') {
      i = scanJsonString(line, i);
      continue;
    }
    if (u == u'{' || u == u'[') ++delta;
    if (u == u'}' || u == u']') --delta;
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

// What runs from one line to the next: whether the line before was an entry line still waiting for its
// call line, and how deep the JSON body is.
struct LineState {
  // Between lines this is set only at depth 0: an entry line clears the depth, and a JSON line
  // clears the flag.
  bool afterEntry = false;
  int depth = 0;
};

enum class LineKind { entry, marker, call, json, other };

// The kind of a line read in `state`; `state` moves on to the state of the next line.
LineKind classifyLine(QStringView line, LineState& state) {
  const bool entry = isEntryLine(line);
  const bool marker = !entry && markerLength(line) > 0;
  // An entry or marker line ends an unclosed body; otherwise a cut-off JSON text would colour the
  // rest of the log. This has to come before json is worked out from the depth.
  if (entry || marker) state.depth = 0;
  const bool json = state.depth > 0 || looksLikeJsonLine(line);
  if (entry) {
    state.afterEntry = true;
    return LineKind::entry;
  }
  if (marker) {
    state.afterEntry = false;
    return LineKind::marker;
  }
  const bool blank = line.trimmed().isEmpty();
  // A blank line ends the wait, so the line after it is no call line.
  if (state.afterEntry && blank) state.afterEntry = false;
  if (state.afterEntry && !json) {
    state.afterEntry = false;
    return LineKind::call;
  }
  if (json) {
    state.depth = std::clamp(state.depth + jsonDepthDelta(line), 0, kMaxJsonDepth);
    state.afterEntry = false;
    return LineKind::json;
  }
  return LineKind::other;
}

// Paints one line (without its LF) of the given kind: `out(start, length, color, weight)` for each
// stretch, left to right, covering the whole line.
template <typename Emit>
void paintLine(QStringView line, LineKind kind, const ZenmorLogPalette& p, Emit&& out) {
  // Drops empty stretches, so an empty line emits nothing; highlightV1 relies on that when it
  // places the LF.
  const auto add = [&](qsizetype start, qsizetype length, const QColor& color,
                       std::optional<int> weight = std::nullopt) {
    if (length > 0) out(start, length, color, weight);
  };
  switch (kind) {
    case LineKind::entry: {
      const QColor* color = &p.msg;
      if (line.startsWith(u"REQ")) color = &p.req;
      if (line.startsWith(u"RES")) color = &p.res;
      if (line.startsWith(u"ERR")) color = &p.err;
      add(0, line.size(), *color, 700);
      return;
    }
    case LineKind::marker: {
      const qsizetype marker = markerLength(line);
      add(0, marker, p.marker, 700);
      add(marker, line.size() - marker, p.marker);
      return;
    }
    case LineKind::call:
    case LineKind::other: {
      // A call line, or an other line, with or without a bracketed status at its end.
      const bool call = kind == LineKind::call;
      const QColor& plain = call ? p.call : p.text;
      const std::optional<int> plainWeight = call ? std::optional<int>(600) : std::nullopt;
      const QRegularExpressionMatch status = statusPattern().match(line);
      // A bracketed text with only blanks before it is not taken as a status, so such a line stays
      // in one colour.
      if (!status.hasMatch() || status.capturedView(1).trimmed().isEmpty()) {
        add(0, line.size(), plain, plainWeight);
        return;
      }
      add(0, status.capturedLength(1), plain, plainWeight);
      const qsizetype at = status.capturedStart(2);
      const qsizetype length = status.capturedLength(2);
      if (isFailStatus(status.capturedView(2))) {
        add(at, length, p.fail, 700);
      } else if (call) {
        add(at, length, p.call, 600);
      } else {
        add(at, length, p.muted, 500);
      }
      add(status.capturedStart(3), status.capturedLength(3), plain);
      return;
    }
    case LineKind::json:
      break;
  }
  // JSON is split into tokens without being parsed, so cut-off text is still painted. Each branch
  // leaves end beyond i, which keeps the loop moving.
  qsizetype i = 0;
  while (i < line.size()) {
    const QChar c = line[i];
    qsizetype end = i + 1;
    if (c == u' ' || c == u'\t') {
      while (end < line.size() && (line[end] == u' ' || line[end] == u'\t')) ++end;
      add(i, end - i, p.text);
    } else if (c == u'"') {
      end = scanJsonString(line, i);
      qsizetype next = end;
      while (next < line.size() && (line[next] == u' ' || line[next] == u'\t')) ++next;
      const bool key = next < line.size() && line[next] == u':';
      add(i, end - i, key ? p.jsonKey : p.jsonString, key ? 600 : 400);
    } else if (c == u'-' || c.isDigit()) {
      // A minus sign is taken only at the start, so 1e-5 comes out as two number stretches, 1e and
      // -5.
      while (end < line.size() && (line[end].isDigit() || line[end] == u'.' || line[end] == u'e' ||
                                   line[end] == u'E' || line[end] == u'+')) {
        ++end;
      }
      add(i, end - i, p.jsonNumber);
    } else if (const qsizetype word = std::max({matchWord(line, i, u"true"), matchWord(line, i, u"false"),
                                                matchWord(line, i, u"null")})) {
      end = i + word;
      add(i, end - i, p.jsonLiteral, 600);
    } else if (c == u'{' || c == u'}' || c == u'[' || c == u']' || c == u',' || c == u':') {
      add(i, 1, p.jsonPunctuation);
    } else {
      add(i, 1, p.text);
    }
    i = end;
  }
}

// Calls `visit(lineNumber, start, length)` for each LF-separated line of the text, the last one too.
template <typename Visit>
void forEachLine(QStringView text, Visit&& visit) {
  qsizetype start = 0;
  for (qsizetype n = 0;; ++n) {
    // A text ending in LF has an empty last line, and an empty text has one empty line: "a\n"
    // visits (0, 0, 1) and (1, 2, 0).
    const qsizetype lf = text.indexOf(u'\n', start);
    if (lf < 0) {
      visit(n, start, text.size() - start);
      return;
    }
    visit(n, start, lf - start);
    start = lf + 1;
  }
}

bool highlightsAsV1(const QString& text) {
  const std::optional<QString> version = parseZenmorLogMarker(text);
  return version && zenmorLogSyntaxFor(*version) == ZenmorLogSyntax::v1;
}

QList<ZenmorLogRun> highlightV1(const QString& text, const ZenmorLogPalette& palette) {
  QList<ZenmorLogRun> runs;
  LineState state;
  forEachLine(text, [&](qsizetype, qsizetype start, qsizetype length) {
    const QStringView line = QStringView(text).sliced(start, length);
    const qsizetype firstRun = runs.size();
    const LineKind kind = classifyLine(line, state);
    paintLine(line, kind, palette,
              [&](qsizetype at, qsizetype n, const QColor& color, std::optional<int> weight) {
                runs.append({text.mid(start + at, n), color, weight});
              });
    if (start + length == text.size()) return;  // the last line has no LF
    // The LF joins the last run of its line, except after a JSON line or an empty one, where it
    // becomes a run of its own in the text colour. The comparison with firstRun keeps an empty
    // line's LF from being added to the line before.
    if (kind != LineKind::json && runs.size() > firstRun) {
      runs.last().text.append(u'\n');
    } else {
      runs.append({QStringLiteral("\n"), palette.text, std::nullopt});
    }
  });
  return runs;
}

bool isLogFilename(const QString& name) {
  return name.endsWith(QStringLiteral(".log"), Qt::CaseInsensitive);
}

}  // namespace

std::optional<ZenmorLogSyntax> zenmorLogSyntaxFor(const QString& version) {
  if (version == QStringLiteral("1.5.3")) return ZenmorLogSyntax::v1;
  return std::nullopt;
}

std::optional<QString> parseZenmorLogMarker(const QString& text) {
  // Matching starts at offset 1 when U+FEFF leads, and is anchored there, so a marker further on
  // in the text does not count.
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
  // Replaces the alpha with 140 of 255, whatever the text colour had.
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
  if (!highlightsAsV1(text)) {
    if (text.isEmpty()) return {};
    return {ZenmorLogRun{text, palette.text, std::nullopt}};
  }
  return highlightV1(text, palette);
}

// highlightsAsV1 has to read _text, since the parameter has been moved from; this relies on _text
// being declared before _v1.
ZenmorLogLines::ZenmorLogLines(QString text, ZenmorLogPalette palette)
    : _text(std::move(text)), _palette(std::move(palette)), _v1(highlightsAsV1(_text)) {
  // Sized in advance and filled through pointers: a log of 10 MB has some 300,000 lines.
  const qsizetype count = QStringView(_text).count(u'\n') + 1;
  _starts.resize(size_t(count) + 1);
  _states.resize(size_t(count));
  qsizetype* starts = _starts.data();
  quint16* states = _states.data();
  LineState state;
  forEachLine(_text, [&](qsizetype n, qsizetype start, qsizetype length) {
    starts[n] = start;
    // Stored before the line is classified, as spans needs the state the line starts in: depth 2
    // gives 4, and a line right after an entry line gives 1.
    states[n] = quint16(state.depth << 1 | int(state.afterEntry));
    if (_v1) classifyLine(QStringView(_text).sliced(start, length), state);
  });
  // Acts as if an LF followed the text, so lineLength holds for the last line too: "ab\ncd" has
  // starts 0, 3 and 6, and both lengths are 2.
  starts[count] = _text.size() + 1;
}

qsizetype ZenmorLogLines::lineAt(qsizetype offset) const {
  const auto after = std::upper_bound(_starts.begin(), _starts.end() - 1, offset);
  return std::max<qsizetype>(0, after - _starts.begin() - 1);
}

QList<ZenmorLogSpan> ZenmorLogLines::spans(qsizetype n) const {
  QList<ZenmorLogSpan> spans;
  const QStringView line = QStringView(_text).sliced(lineStart(n), lineLength(n));
  if (!_v1) {
    if (!line.isEmpty()) spans.append({0, line.size(), _palette.text, std::nullopt});
    return spans;
  }
  // A local copy unpacked from the stored value, so lines can be asked for in any order and more
  // than once.
  LineState state{.afterEntry = (_states[n] & 1) != 0, .depth = _states[n] >> 1};
  const LineKind kind = classifyLine(line, state);
  paintLine(line, kind, _palette,
            [&](qsizetype at, qsizetype length, const QColor& color, std::optional<int> weight) {
              spans.append({at, length, color, weight});
            });
  return spans;
}

QList<ZenmorLogEntry> prefixZenmorLogEntries(const QList<ZenmorLogEntry>& entries) {
  QList<ZenmorLogEntry> result;
  result.reserve(entries.size());
  for (const ZenmorLogEntry& entry : entries) {
    // The name is tested first, so other files are not decoded. A marker of an unknown version
    // counts too, so a file that opens with one does not get another, and running this twice adds
    // nothing more.
    if (isLogFilename(entry.name) && !parseZenmorLogMarker(QString::fromUtf8(entry.bytes))) {
      result.append({QByteArray(kZenmorLogMarkerLine) + entry.bytes, entry.name});
    } else {
      result.append(entry);
    }
  }
  return result;
}
