#include "helpers/utils/bounded_text.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr QChar kEllipsis = kShownCutMark;
constexpr QChar kZeroWidthSpace(0x200B);

// The first `length` code units of the text, one less when that would split a surrogate pair.
QString cutBefore(const QString& text, qsizetype length) {
  if (length >= text.size()) return text;
  if (length > 0 && text.at(length - 1).isHighSurrogate()) --length;
  return text.left(length);
}

// The text with a zero-width space after every kUnbrokenRunPiece code units of each run longer than
// kMaxUnbrokenRun in which Qt finds no line break opportunity, placed between whole characters (never
// inside a pair, nor before a mark that belongs to the character in front of it).
QString withBreakOpportunities(const QString& text) {
  if (text.size() <= kMaxUnbrokenRun) return text;
  QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  QString out;
  qsizetype copied = 0;
  qsizetype runStart = 0;
  for (qsizetype next = lines.toNextBoundary(); next != -1; next = lines.toNextBoundary()) {
    if (next - runStart <= kMaxUnbrokenRun) {
      runStart = next;
      continue;
    }
    // Up to the white space that ends the run, where the line may break already.
    for (qsizetype at = runStart + kUnbrokenRunPiece; at < next && !text.at(at).isSpace();
         at += kUnbrokenRunPiece) {
      characters.setPosition(at);
      if (!characters.isAtBoundary()) {
        at = characters.toNextBoundary();
        if (at < 0 || at >= next) break;
      }
      if (out.isEmpty()) out.reserve(text.size() + text.size() / kUnbrokenRunPiece + 1);
      out.append(QStringView(text).mid(copied, at - copied));
      out.append(kZeroWidthSpace);
      copied = at;
    }
    runStart = next;
  }
  if (copied == 0) return text;
  out.append(QStringView(text).mid(copied));
  return out;
}

bool isBidiControl(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
         c == 0x061C;
}

// A line break of a plain text label: a carriage return and line feed count as one.
bool isLineBreak(const QString& text, qsizetype at) {
  const QChar c = text.at(at);
  if (c == u'\r') return at + 1 >= text.size() || text.at(at + 1) != u'\n';
  return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\v' ||
         c == u'\f';
}

// Where the text reaches a bound (the start of the character that would exceed it), or its size when
// it stays within all of them. `length` counts the ellipsis that follows a cut.
qsizetype boundEnd(const QString& text, ShownBound bound) {
  const qsizetype size = text.size();
  const qsizetype lastWhole = bound.length >= size ? size : std::max<qsizetype>(bound.length - 1, 0);
  int breaks = 0;
  int controls = 0;
  int markRun = 0;
  qsizetype at = 0;
  while (at < size) {
    char32_t c = text.at(at).unicode();
    qsizetype next = at + 1;
    if (QChar::isHighSurrogate(c) && next < size && text.at(next).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(at), text.at(next));
      ++next;
    }
    if (QChar::isMark(c)) {
      if (++markRun > kMaxShownMarkRun) return at;
    } else {
      markRun = 0;
      if (isBidiControl(c)) {
        if (++controls > kMaxShownBidiControls) return at;
      } else if (isLineBreak(text, at)) {
        if (++breaks >= bound.lines) return at;
      }
    }
    if (next > lastWhole && size > bound.length) return at;
    at = next;
  }
  return size;
}

template <typename Metrics, typename Width>
QString elideCut(const Metrics& metrics, const QString& text, Width width) {
  QString shown = lineLimitedText(text, 1, qreal(width));
  const qsizetype end = boundEnd(shown, {shown.size(), std::numeric_limits<int>::max()});
  if (end < shown.size()) shown = shown.left(end);
  if (shown.size() == text.size()) return metrics.elidedText(text, Qt::ElideRight, width);
  // The ellipsis stays even where the start happens to fit: the text goes on.
  return metrics.elidedText(shown + kEllipsis, Qt::ElideRight, width);
}

}  // namespace

QString lineLimitedText(const QString& text, int maxLines, qreal lineWidth) {
  const qsizetype perLine = qsizetype(std::ceil(std::clamp(lineWidth, 1.0, kMaxShownLineWidth))) + 2;
  const qsizetype bound = qsizetype(std::max(maxLines, 1)) * perLine;
  return cutBefore(text, bound);
}

QString shownOutsideText(const QString& text, ShownBound bound) {
  qsizetype end = boundEnd(text, bound);
  if (end == text.size()) return text;
  // A carriage return and line feed are one break: a cut between them would leave a lone carriage
  // return, a break of its own, before the ellipsis.
  if (end > 0 && text.at(end - 1) == u'\r' && text.at(end) == u'\n') --end;
  return text.left(end) + kEllipsis;
}

std::optional<ShownMarkRunCut> nextMarkRunCut(QStringView text, qsizetype from) {
  const qsizetype size = text.size();
  // The code point at `at`, and where the next one starts.
  const auto codePoint = [&text, size](qsizetype at, qsizetype& next) {
    char32_t c = text[at].unicode();
    next = at + 1;
    if (QChar::isHighSurrogate(c) && next < size && text[next].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[at], text[next]);
      ++next;
    }
    return c;
  };
  int markRun = 0;
  qsizetype next = 0;
  for (qsizetype at = std::max<qsizetype>(from, 0); at < size; at = next) {
    if (!QChar::isMark(codePoint(at, next))) {
      markRun = 0;
    } else if (++markRun > kMaxShownMarkRun) {
      qsizetype end = next;
      for (qsizetype after = 0; end < size && QChar::isMark(codePoint(end, after));) end = after;
      return ShownMarkRunCut{at, end};
    }
  }
  return std::nullopt;
}

QString shownOneLine(const QString& text, qsizetype maxLength) {
  QString shown =
      shownOutsideText(text, {std::min(maxLength, kShownValueBound.length), std::numeric_limits<int>::max()});
  for (qsizetype at = 0; at < shown.size(); ++at) {
    if (shown.at(at) == u'\r' || isLineBreak(shown, at)) shown[at] = u' ';
  }
  return shown;
}

QString boundedLabelText(const QString& text, std::optional<int> maxLines, ShownBound bound) {
  if (!maxLines) return withBreakOpportunities(shownOutsideText(text, bound));
  const QString start = lineLimitedText(text, *maxLines);
  return withBreakOpportunities(
      shownOutsideText(start, {start.size(), std::max(std::min(*maxLines, bound.lines), 1)}));
}

QString elidedToWidth(const QFontMetrics& metrics, const QString& text, int width) {
  return elideCut(metrics, text, width);
}

QString elidedToWidth(const QFontMetricsF& metrics, const QString& text, qreal width) {
  return elideCut(metrics, text, width);
}
