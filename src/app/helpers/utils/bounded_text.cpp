#include "helpers/utils/bounded_text.h"

#include <QLabel>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <QVariant>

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
bool isLineBreak(QStringView text, qsizetype at) {
  const QChar c = text[at];
  if (c == u'\r') return at + 1 >= text.size() || text[at + 1] != u'\n';
  return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\v' ||
         c == u'\f';
}

// A character the counts pass over, none of a mark, a bidi control, a line break or a zero-width
// space: Latin and Cyrillic letters, digits and punctuation, most of any text.
constexpr bool isPassedOver(char16_t c) {
  return (c >= 0x20 && c < 0x300) || (c >= 0x400 && c < 0x483) || (c >= 0x48A && c < 0x530);
}

// What the bounds count of a text, taken a character at a time (a surrogate pair is one character).
class ShownCount {
 public:
  // Passes over characters that count for nothing but their length (isPassedOver).
  void passOver() { _markRun = 0; }

  // Counts the character at `at`; answers where the next one starts.
  qsizetype take(QStringView text, qsizetype at) {
    char32_t c = text[at].unicode();
    qsizetype next = at + 1;
    if (QChar::isHighSurrogate(c) && next < text.size() && text[next].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[at], text[next]);
      ++next;
    }
    if (QChar::isMark(c)) {
      _longestMarkRun = std::max(_longestMarkRun, ++_markRun);
      return next;
    }
    _markRun = 0;
    if (isBidiControl(c)) {
      ++_bidiControls;
    } else if (isLineBreak(text, at)) {
      ++_lines;
    } else if (c == kZeroWidthSpace.unicode()) {
      ++_zeroWidthSpaces;
    }
    return next;
  }

  // The marks on the last character taken, when it is one.
  qsizetype markRun() const { return _markRun; }
  qsizetype longestMarkRun() const { return _longestMarkRun; }
  qsizetype bidiControls() const { return _bidiControls; }
  qsizetype lines() const { return _lines; }
  qsizetype zeroWidthSpaces() const { return _zeroWidthSpaces; }

 private:
  qsizetype _markRun = 0;
  qsizetype _longestMarkRun = 0;
  qsizetype _bidiControls = 0;
  qsizetype _lines = 1;
  qsizetype _zeroWidthSpaces = 0;
};

// Where the text reaches a bound (the start of the character that would exceed it), or its size when
// it stays within all of them. `length` counts the ellipsis that follows a cut.
qsizetype boundEnd(QStringView text, ShownBound bound) {
  const qsizetype size = text.size();
  const qsizetype lastWhole = bound.length >= size ? size : std::max<qsizetype>(bound.length - 1, 0);
  ShownCount count;
  const QChar* characters = text.data();
  for (qsizetype at = 0; at < size;) {
    // A run of characters passed over reaches the length's bound only.
    if (isPassedOver(characters[at].unicode())) {
      qsizetype runEnd = at + 1;
      while (runEnd < size && isPassedOver(characters[runEnd].unicode())) ++runEnd;
      count.passOver();
      if (size > bound.length && runEnd > lastWhole) return std::max(at, lastWhole);
      at = runEnd;
      continue;
    }
    const qsizetype next = count.take(text, at);
    if (count.markRun() > kMaxShownMarkRun || count.bidiControls() > kMaxShownBidiControls ||
        count.lines() > bound.lines)
      return at;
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

void markShownKind(QObject* widget, ShownTextKind kind) {
  widget->setProperty(kShownKindProperty, int(kind));
}

void clearShownKind(QObject* widget) {
  widget->setProperty(kShownKindProperty, QVariant());
}

std::optional<ShownTextKind> markedShownKind(const QObject* widget) {
  bool marked = false;
  const int kind = widget->property(kShownKindProperty).toInt(&marked);
  if (!marked || kind < int(ShownTextKind::text) || kind > int(ShownTextKind::message)) return std::nullopt;
  return ShownTextKind(kind);
}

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

ShownTextMeasure measureShownText(QStringView text) {
  ShownCount count;
  for (qsizetype at = 0; at < text.size();) at = count.take(text, at);
  const qsizetype own = text.size() - count.zeroWidthSpaces();
  const qsizetype placesToBreak = std::min(count.zeroWidthSpaces(), own / kUnbrokenRunPiece + 1);
  return {text.size() - placesToBreak, count.lines(), count.bidiControls(), count.longestMarkRun()};
}

std::optional<ShownMarkRunCut> nextMarkRunCut(QStringView text, qsizetype from) {
  const qsizetype size = text.size();
  ShownCount count;
  for (qsizetype at = std::max<qsizetype>(from, 0); at < size;) {
    const qsizetype next = count.take(text, at);
    if (count.markRun() > kMaxShownMarkRun) {
      qsizetype end = next;
      while (end < size) {
        const qsizetype after = count.take(text, end);
        if (count.markRun() == 0) break;
        end = after;
      }
      return ShownMarkRunCut{at, end};
    }
    at = next;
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

void setShownText(QLabel* label, const QString& text, ShownTextKind kind) {
  markShownKind(label, kind);
  label->setText(boundedLabelText(text, std::nullopt, shownBoundOf(kind)));
}

void setShownLine(QLabel* label, const QString& text, int width) {
  markShownKind(label, ShownTextKind::value);
  label->setText(elidedToWidth(label->fontMetrics(), shownOneLine(text), width));
}

QString elidedToWidth(const QFontMetrics& metrics, const QString& text, int width) {
  return elideCut(metrics, text, width);
}

QString elidedToWidth(const QFontMetricsF& metrics, const QString& text, qreal width) {
  return elideCut(metrics, text, width);
}
