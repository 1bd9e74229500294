/*
 * Edits and splits markdown as plain strings, without a full parser. The two wrap functions order
 * and clamp the selection, look for a span or fence that can be replaced, and build a whole new
 * text together with a new selection. Fence search and segment splitting both work line by line
 * with the same tests for opening and closing lines. Colours and font sizes pass the same checks
 * when a style is read and when it is written, so a span made here can be read back and re-styled.
 */
#include "helpers/utils/markdown_edit.h"

#include <QRegularExpression>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Re-styling recognises only a span that begins with exactly this text; one with another attribute
// first is wrapped in a second span.
const QString kSpanOpen = QStringLiteral("<span style=\"");
const QString kSpanClose = QStringLiteral("</span>");

// Half-open: end is the index just past the last character, and equal values mean an empty range.
struct Range {
  int start = 0;
  int end = 0;
};

// Positions outside the text are pulled to its ends and a backward selection is turned round: in a
// text of length 5, (9, 2) becomes (2, 5).
Range orderedRange(const QString& text, int a, int b) {
  const int n = int(text.size());
  a = std::clamp(a, 0, n);
  b = std::clamp(b, 0, n);
  if (a > b) std::swap(a, b);
  return {a, b};
}

// A line without its newline; the next line starts at end + 1.
struct Line {
  int start = 0;
  int end = 0;
  QStringView text;
};

// Gives at least one line, even for an empty text, and "a\n" gives "a" and an empty line. The
// views point into the text, which must outlive the result and stay unchanged.
std::vector<Line> splitLines(const QString& text) {
  std::vector<Line> lines;
  int start = 0;
  for (;;) {
    const int nl = int(text.indexOf(u'\n', start));
    const int end = nl < 0 ? int(text.size()) : nl;
    lines.push_back({start, end, QStringView(text).mid(start, end - start)});
    if (nl < 0) break;
    start = nl + 1;
  }
  return lines;
}

bool isBlank(QChar c) {
  return c == u' ' || c == u'\t';
}

// ":::" + "left" | "center" | "right", then only spaces and tabs. Gives the word.
std::optional<QString> openingFenceWord(QStringView line) {
  if (!line.startsWith(u":::")) return std::nullopt;
  static const QString words[] = {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")};
  for (const QString& word : words) {
    const QStringView rest = line.mid(3);
    if (!rest.startsWith(word)) continue;
    // None of the three words begins another, so a stray character after a match, as in
    // ":::lefty", settles that the line is no fence.
    for (QChar c : rest.mid(word.size()))
      if (!isBlank(c)) return std::nullopt;
    return word;
  }
  return std::nullopt;
}

// ":::" then only spaces and tabs.
bool isClosingFence(QStringView line) {
  if (!line.startsWith(u":::")) return false;
  for (QChar c : line.mid(3))
    if (!isBlank(c)) return false;
  return true;
}

bool isTrimmable(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The bounds of text[from, to) without surrounding spaces, tabs and line ends.
Range trimmedBounds(const QString& text, int from, int to) {
  while (from < to && isTrimmable(text[from])) ++from;
  while (to > from && isTrimmable(text[to - 1])) --to;
  return {from, to};
}

double roundHalfAwayFromZero(double v) {
  return std::round(v);
}

std::optional<int> validFontSize(double size) {
  if (std::isnan(size)) return std::nullopt;
  // Rounding comes before the range check: 9.5 is accepted as 10 and 48.4 as 48, while 48.5
  // becomes 49 and is refused.
  const double rounded = roundHalfAwayFromZero(size);
  // The check also keeps infinite values away from the conversion to int.
  if (!(rounded >= 10 && rounded <= 48)) return std::nullopt;
  return int(rounded);
}

// The range a fence operation replaces and the content that goes inside the new fence.
struct AlignBlock {
  int start = 0;
  int end = 0;
  QString content;
};

// Searches upward from the first selected line for an opening fence and downward from the last one
// for a closing fence. Gives nothing when either is missing or the two do not belong together; the
// caller then fences the selected lines themselves.
std::optional<AlignBlock> enclosingAlignFence(const QString& text, int from, int to) {
  const std::vector<Line> lines = splitLines(text);
  // A line's newline position counts as part of that line, so each position within the text
  // belongs to exactly one line.
  auto lineOf = [&](int p) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].start <= p && p <= lines[i].end) return int(i);
    return int(lines.size()) - 1;
  };
  const int first = lineOf(from);
  // The end is exclusive, so the last selected character is at to - 1; an empty selection has none
  // and stays on its first line.
  const int last = from < to ? lineOf(to - 1) : first;

  int open = -1;
  for (int i = first; i >= 0; --i) {
    if (openingFenceWord(lines[size_t(i)].text)) {
      open = i;
      break;
    }
  }
  if (open < 0) return std::nullopt;
  int close = -1;
  // The closing line may itself be selected, so the search begins on the last selected line, but
  // never at or above the opening.
  for (int i = std::max(last, open + 1); i < int(lines.size()); ++i) {
    if (isClosingFence(lines[size_t(i)].text)) {
      close = i;
      break;
    }
  }
  if (close < 0) return std::nullopt;
  // A selection between two fenced blocks finds the upper block's opening and the lower block's
  // closing. The lower opening in between reveals the mismatch.
  for (int i = open + 1; i < close; ++i)
    if (openingFenceWord(lines[size_t(i)].text)) return std::nullopt;

  QStringList inner;
  for (int i = open + 1; i < close; ++i) inner.append(lines[size_t(i)].text.toString());
  return AlignBlock{lines[size_t(open)].start, lines[size_t(close)].end, inner.join(u'\n')};
}

// Covers a selection with blank lines around a whole fence, where the upward search starts above
// the opening and misses it. The old fence is then stripped so that it is not nested. Trimming
// serves the match only: without one the content keeps its blank lines.
AlignBlock alignBlockFromSelection(const QString& text, int from, int to) {
  QString content = text.mid(from, to - from);
  static const QRegularExpression wholeFence(
      QStringLiteral("\\A:::(left|center|right)[ \\t]*\\n([\\s\\S]*?)\\n:::[ \\t]*\\z"));
  const QRegularExpressionMatch m = wholeFence.match(content.trimmed());
  if (m.hasMatch()) content = m.captured(2);
  return {from, to, content};
}

}  // namespace

QString normalizeMarkdownLineEnds(const QString& text) {
  QString out = text;
  // The pair has to go first; otherwise "\r\n" would turn into two line ends.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(u'\r', u'\n');
  return out;
}

std::optional<QString> normalizeMarkdownColorHex(const std::optional<QString>& value) {
  // An absent value becomes an empty text, which the length check refuses.
  QString v = value.value_or(QString()).trimmed();
  if (v.startsWith(u'#')) v.remove(0, 1);
  if (v.size() != 3 && v.size() != 6) return std::nullopt;
  for (QChar c : v) {
    const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    if (!hex) return std::nullopt;
  }
  v = v.toUpper();
  // The short form doubles each digit: "#a1f" gives "#AA11FF".
  if (v.size() == 3) v = QString(v[0]) + v[0] + v[1] + v[1] + v[2] + v[2];
  return u'#' + v;
}

std::optional<quint32> markdownColorValue(const std::optional<QString>& value) {
  const std::optional<QString> hex = normalizeMarkdownColorHex(value);
  if (!hex) return std::nullopt;
  // The leading FF is full opacity: "#AABBCC" gives 0xFFAABBCC.
  return (QStringLiteral("FF") + hex->mid(1)).toUInt(nullptr, 16);
}

QString markdownInlineStyleAttribute(const std::optional<QString>& colorHex,
                                     const std::optional<double>& fontSize) {
  QStringList parts;
  if (const std::optional<QString> color = normalizeMarkdownColorHex(colorHex))
    parts.append(QStringLiteral("color:") + *color);
  if (fontSize) {
    if (const std::optional<int> size = validFontSize(*fontSize))
      parts.append(QStringLiteral("font-size:%1px").arg(*size));
  }
  return parts.join(u';');
}

MarkdownInlineStyle parseMarkdownInlineStyle(const QString& value) {
  MarkdownInlineStyle style;
  for (const QString& piece : value.split(u';')) {
    const QStringList parts = piece.split(u':');
    // A piece without exactly one colon, such as the empty one after a final semicolon, is skipped
    // and leaves earlier values alone, unlike a bad value.
    if (parts.size() != 2) continue;
    const QString property = parts[0].trimmed().toLower();
    QString v = parts[1].trimmed();
    if (property == u"color") {
      style.color = normalizeMarkdownColorHex(v);
    } else if (property == u"font-size") {
      // The unit is optional: "14px" and "14" both give 14, while "1em" does not parse and clears
      // the size.
      if (v.endsWith(u"px")) v.chop(2);
      bool ok = false;
      const double number = v.toDouble(&ok);
      style.fontSize = ok ? validFontSize(number) : std::nullopt;
    }
  }
  return style;
}

MarkdownEditResult wrapMarkdownStyleSpan(const QString& text, int selectionStart, int selectionEnd,
                                         const std::optional<QString>& colorHex,
                                         const std::optional<double>& fontSize) {
  const auto [s, e] = orderedRange(text, selectionStart, selectionEnd);
  QString inner = text.mid(s, e - s);
  std::optional<QString> color = colorHex;
  std::optional<double> size = fontSize;

  // 1. An exactly selected span is re-styled: what was not given keeps the span's own value.
  if (inner.startsWith(kSpanOpen) && inner.endsWith(kSpanClose)) {
    const qsizetype quote = inner.indexOf(u'"', kSpanOpen.size());
    const qsizetype tagEnd = quote + 1;
    // The style must not be empty, ">" must directly follow its closing quote, and the closing tag
    // must not overlap the opening one. Otherwise the selection is wrapped like any other text.
    if (quote > kSpanOpen.size() && tagEnd < inner.size() && inner[tagEnd] == u'>' &&
        tagEnd + 1 <= inner.size() - kSpanClose.size()) {
      const MarkdownInlineStyle existing =
          parseMarkdownInlineStyle(inner.mid(kSpanOpen.size(), quote - kSpanOpen.size()));
      // Giving only size 14 to a selected span with "color:#FF0000" yields
      // "color:#FF0000;font-size:14px".
      if (!color) color = existing.color;
      if (!size && existing.fontSize) size = double(*existing.fontSize);
      inner = inner.mid(tagEnd + 1, inner.size() - kSpanClose.size() - (tagEnd + 1));
    }
  }

  // 2. The new span around the inner text, the selection on the inner text.
  const QString declarations = markdownInlineStyleAttribute(color, size);
  if (declarations.isEmpty()) return {text, selectionStart, selectionEnd};
  const QString open = kSpanOpen + declarations + QStringLiteral("\">");
  const QString result = text.left(s) + open + inner + kSpanClose + text.mid(e);
  // Colouring the "b" of "abc" with "#f00" puts a 28-character tag in front of it, so the new
  // selection is 29 to 30.
  const int start = s + int(open.size());
  return {result, start, start + int(inner.size())};
}

MarkdownEditResult wrapMarkdownAlign(const QString& text, int selectionStart, int selectionEnd,
                                     const QString& align) {
  const QString word = align.trimmed().toLower();
  if (word != u"left" && word != u"center" && word != u"right") return {text, selectionStart, selectionEnd};
  // A start of 0 is handled apart below, because lastIndexOf reads a position of -1 as the end of
  // the text.
  const auto [s, e] = orderedRange(text, selectionStart, selectionEnd);

  // Whole lines: back to just after the previous newline, forward to the next one (kept outside).
  const int blockStart = s == 0 ? 0 : int(text.lastIndexOf(u'\n', s - 1)) + 1;
  // An end at the start of a line takes in that line too: in "a\nb\nc" the selection 0 to 2 fences
  // both "a" and "b".
  const int nl = int(text.indexOf(u'\n', e));
  const int blockEnd = nl < 0 ? int(text.size()) : nl;

  const AlignBlock block = enclosingAlignFence(text, blockStart, blockEnd)
                               .value_or(alignBlockFromSelection(text, blockStart, blockEnd));
  const QString fence = QStringLiteral(":::") + word + u'\n' + block.content + QStringLiteral("\n:::");
  const QString result = text.left(block.start) + fence + text.mid(block.end);
  // The new selection spans the whole fence, so a second call with another word finds this fence
  // and replaces it.
  return {result, block.start, block.start + int(fence.size())};
}

QList<MarkdownAlignSegment> splitMarkdownAlignBlocks(const QString& input) {
  // The offsets below count in the normalised text, not in the input.
  const QString text = normalizeMarkdownLineEnds(input);
  const std::vector<Line> lines = splitLines(text);
  const int count = int(lines.size());

  // The first closing line at or after each line, so that every fence is found in one pass.
  std::vector<int> nextClosing(size_t(count) + 1, -1);
  // Filled from the bottom up; the extra slot at the end stays -1, so the last line needs no
  // special case.
  for (int i = count - 1; i >= 0; --i)
    nextClosing[size_t(i)] = isClosingFence(lines[size_t(i)].text) ? i : nextClosing[size_t(i) + 1];

  QList<MarkdownAlignSegment> segments;
  auto add = [&](const QString& align, int from, int to) {
    const Range r = trimmedBounds(text, from, to);
    if (r.start < r.end) segments.append({align, text.mid(r.start, r.end - r.start)});
  };

  int previousEnd = 0;
  for (int i = 0; i < count; ++i) {
    const std::optional<QString> word = openingFenceWord(lines[size_t(i)].text);
    // The opening line needs a newline after it; its content runs to the first closing line
    // after the first content line (the content's closing newline cannot be the opening's own).
    if (!word || i + 1 >= count) continue;
    // The line right after the opening is content even if it reads ":::". In the lines
    // ":::center", ":::", "x", ":::" the fence closes at the fourth and holds ":::" and "x".
    const int close = i + 2 < count ? nextClosing[size_t(i) + 2] : -1;
    if (close < 0) break;  // no later opening line can find a closing one either
    add(QStringLiteral("left"), previousEnd, lines[size_t(i)].start);
    const int contentStart = lines[size_t(i) + 1].start;
    // One less than the closing line's start leaves out the newline before it.
    add(*word, contentStart, lines[size_t(close)].start - 1);
    previousEnd = lines[size_t(close)].end;
    // Continues after the closing line, so opening lines inside the fence stay part of its
    // content.
    i = close;
  }
  // Takes what follows the last closed fence, including an opening line that was never closed;
  // with no closed fence that is the whole text.
  add(QStringLiteral("left"), previousEnd, int(text.size()));

  // A text made only of empty fences is given back as one left segment with its fence lines; a
  // blank text still gives an empty list.
  if (segments.isEmpty()) add(QStringLiteral("left"), 0, int(text.size()));
  return segments;
}
