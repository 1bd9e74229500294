#include "helpers/utils/bounded_text.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar kEllipsis(0x2026);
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

template <typename Metrics, typename Width>
QString elideCut(const Metrics& metrics, const QString& text, Width width) {
  const QString shown = lineLimitedText(text, 1, qreal(width));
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

QString cutWithEllipsis(const QString& text, qsizetype maxLength) {
  if (text.size() <= maxLength) return text;
  return cutBefore(text, std::max<qsizetype>(maxLength - 1, 0)) + kEllipsis;
}

QString boundedLabelText(const QString& text, std::optional<int> maxLines) {
  return withBreakOpportunities(maxLines ? lineLimitedText(text, *maxLines)
                                         : cutWithEllipsis(text, kMaxLabelTextLength));
}

QString elidedToWidth(const QFontMetrics& metrics, const QString& text, int width) {
  return elideCut(metrics, text, width);
}

QString elidedToWidth(const QFontMetricsF& metrics, const QString& text, qreal width) {
  return elideCut(metrics, text, width);
}
