#include "helpers/widgets/kit/outside_text_view.h"

#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "helpers/utils/zenmor_log_format.h"

namespace {

using Cuts = OutsideTextView::Cuts;

constexpr qsizetype kMaxLines = OutsideTextView::kMaxLinesPerParagraph;
constexpr qsizetype kMaxChars = OutsideTextView::kMaxParagraphChars;
// How far back from a cut a space is looked for, so that a long line of words breaks between two.
constexpr qsizetype kCutLookBack = 512;

// The characters at which a document ends a paragraph (a lone CR as well as LF): each is one line end
// of the text, written as the view decides.
bool endsLine(char16_t c) {
  return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

// Where a piece of a long line that starts at `from` ends: kMaxChars on, after the last space or tab
// in the stretch before, and never inside a surrogate pair.
qsizetype pieceEnd(const QChar* c, qsizetype from) {
  qsizetype end = from + kMaxChars;
  for (qsizetype i = end - 1; i > end - kCutLookBack; --i) {
    if (c[i] == u' ' || c[i] == u'\t') return i + 1;
  }
  if (c[end - 1].isHighSurrogate()) --end;
  return end;
}

// The text with every CR LF pair as an LF, in one pass: QString::replace moves the rest of the text
// once for each batch of pairs it finds, so that 25 MB of short CR LF lines took 16 s.
QString withoutCrBeforeLf(const QString& text) {
  const qsizetype first = text.indexOf(u"\r\n");
  if (first < 0) return text;
  const qsizetype n = text.size();
  const QChar* c = text.constData();
  QString out(n, Qt::Uninitialized);
  QChar* o = std::copy(c, c + first, out.data());
  for (qsizetype i = first; i < n; ++i) {
    if (c[i] == u'\r' && i + 1 < n && c[i + 1] == u'\n') continue;
    *o++ = c[i];
  }
  out.truncate(o - out.constData());
  return out;
}

// The document's text: every line end a paragraph end (LF) or a line separator, and the paragraph
// ends added inside long lines, whose positions go into `cuts`. Apart from those, character for
// character the text. Written in one pass into a string sized beforehand: a text of 25 MB is
// copied once. `paragraphLines` gets the lines of each paragraph.
QString documentText(const QString& text, std::vector<qsizetype>& cuts, std::vector<int>& paragraphLines) {
  const qsizetype n = text.size();
  const QChar* c = text.constData();
  QString out;
  out.resize(n + n / (kMaxChars - kCutLookBack) + 1);
  QChar* o = out.data();
  const auto copy = [&o, c](qsizetype from, qsizetype to) {
    std::copy(c + from, c + to, o);
    o += to - from;
  };
  qsizetype lines = 0;  // in the current paragraph
  qsizetype chars = 0;
  for (qsizetype start = 0;;) {
    qsizetype end = start;
    while (end < n && !endsLine(c[end].unicode())) ++end;
    qsizetype from = start;
    if (start > 0) {
      const bool paragraphEnd = lines >= kMaxLines || chars + (end - start) > kMaxChars;
      *o++ = paragraphEnd ? QChar(u'\n') : QChar(QChar::LineSeparator);
      if (paragraphEnd) {
        paragraphLines.push_back(int(lines));
        lines = chars = 0;
      }
    }
    while (end - from > kMaxChars) {
      const qsizetype cut = pieceEnd(c, from);
      copy(from, cut);
      cuts.push_back(o - out.constData());
      *o++ = u'\n';
      from = cut;
      paragraphLines.push_back(int(lines) + 1);
      lines = chars = 0;
    }
    copy(from, end);
    ++lines;
    chars += end - from + 1;
    if (end >= n) break;
    start = end + 1;
  }
  paragraphLines.push_back(int(lines));
  out.truncate(o - out.constData());
  return out;
}

// The layout of the view's document. The plain-text layout only lays out the paragraphs on screen and
// counts the others as one line each; this one counts them by their lines, so the scroll bar spans the
// whole text from the start.
//
// For a support log it also paints each paragraph the first time it is laid out: the colours go on
// the paragraph's layout just before its lines are made, so opening a large log costs the paragraphs
// on screen, not the whole text. A paragraph keeps its colours when it is laid out again (a resize or
// another font only clears its lines).
class OutsideTextLayout : public QPlainTextDocumentLayout {
 public:
  OutsideTextLayout(QTextDocument* document, std::shared_ptr<const Cuts> cuts,
                    std::shared_ptr<const ZenmorLogLines> lines, QColor textColor)
      : QPlainTextDocumentLayout(document),
        _cuts(std::move(cuts)),
        _lines(std::move(lines)),
        _textColor(std::move(textColor)) {
    connect(this, &QAbstractTextDocumentLayout::update, this, [this] { countLines(); });
  }

  QRectF blockBoundingRect(const QTextBlock& block) const override {
    if (_lines && block.isValid() && block.length() > 1 && block.layout()->formats().isEmpty()) colour(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
  }

 private:
  // Every paragraph not laid out yet counts as the lines it holds. The count is kept in the paragraph's
  // user state, which nothing else of the view uses (the view sets it from its prepared text).
  void countLines() {
    bool changed = false;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
      if (!block.isVisible() || block.layout()->lineCount() > 0) continue;
      if (block.userState() < 0) block.setUserState(int(block.text().count(QChar::LineSeparator)) + 1);
      if (block.lineCount() != block.userState()) {
        block.setLineCount(block.userState());
        changed = true;
      }
    }
    if (changed) emit documentSizeChanged(documentSize());
  }

  // Sets the formats of the paragraph from the spans of the log lines it shows; this clears the
  // paragraph's lines, so the base class lays it out again with the colours. A paragraph without a
  // span gets the text colour, so that it is painted once only.
  void colour(const QTextBlock& block) const {
    const qsizetype position = block.position();
    const qsizetype from = position - cutsBefore(position);  // no cut inside a paragraph
    const qsizetype to = from + block.length() - 1;
    QList<QTextLayout::FormatRange> ranges;
    for (qsizetype n = _lines->lineAt(from); n < _lines->lineCount() && _lines->lineStart(n) < to; ++n) {
      // Painting reads the whole line: a line longer than a paragraph would be read once per piece.
      if (_lines->lineLength(n) > kMaxChars) continue;
      const qsizetype lineFrom = _lines->lineStart(n);
      for (const ZenmorLogSpan& span : _lines->spans(n)) {
        const qsizetype start = std::max(lineFrom + span.start, from);
        const qsizetype end = std::min(lineFrom + span.start + span.length, to);
        if (start >= end) continue;
        QTextLayout::FormatRange range;
        range.start = int(start - from);
        range.length = int(end - start);
        range.format.setForeground(span.color);
        if (span.weight) range.format.setFontWeight(*span.weight);
        ranges.append(range);
      }
    }
    if (ranges.isEmpty()) {
      QTextLayout::FormatRange range;
      range.start = 0;
      range.length = int(to - from);
      range.format.setForeground(_textColor);
      ranges.append(range);
    }
    block.layout()->setFormats(ranges);
  }

  qsizetype cutsBefore(qsizetype position) const {
    const std::vector<qsizetype>& cuts = _cuts->positions;
    return std::lower_bound(cuts.begin(), cuts.end(), position) - cuts.begin();
  }

  std::shared_ptr<const Cuts> _cuts;
  std::shared_ptr<const ZenmorLogLines> _lines;
  QColor _textColor;
};

}  // namespace

std::shared_ptr<const OutsideTextView::Prepared> OutsideTextView::prepare(const QString& text, bool highlight,
                                                                          const ZenmorLogPalette& palette) {
  // A document ends a paragraph at CR LF as at LF and drops the CR; without the pairs the text and the
  // document count the same characters, so a line has the same place in both.
  auto cuts = std::make_shared<Cuts>();
  cuts->text = withoutCrBeforeLf(text);
  auto prepared = std::make_shared<Prepared>();
  prepared->documentText = documentText(cuts->text, cuts->positions, prepared->paragraphLines);
  if (highlight) prepared->logLines = std::make_shared<const ZenmorLogLines>(cuts->text, palette);
  prepared->cuts = std::move(cuts);
  return prepared;
}

OutsideTextView::OutsideTextView(const QString& text, const Options& options, QWidget* parent)
    : OutsideTextView(prepare(text, options.highlight, ZenmorLogPalette::fromContentTheme()), options,
                      parent) {}

OutsideTextView::OutsideTextView(std::shared_ptr<const Prepared> prepared, const Options& options,
                                 QWidget* parent)
    : QPlainTextEdit(parent), _cuts(prepared->cuts) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  if (options.font) setFont(*options.font);

  auto* document = new QTextDocument(this);
  document->setUndoRedoEnabled(false);
  document->setDefaultFont(font());
  document->setDocumentLayout(
      new OutsideTextLayout(document, _cuts, prepared->logLines, ZenmorLogPalette::fromContentTheme().text));
  // Every paragraph takes the first one's format as the text goes in: no pass over them afterwards.
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  if (options.lineHeightPercent) {
    QTextBlockFormat block;
    block.setLineHeight(*options.lineHeightPercent, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(block);
  }
  cursor.insertText(prepared->documentText);
  // Each paragraph's lines as counted beforehand: the layout need not read the text for them.
  size_t i = 0;
  for (QTextBlock block = document->firstBlock(); block.isValid() && i < prepared->paragraphLines.size();
       block = block.next(), ++i)
    block.setUserState(prepared->paragraphLines[i]);
  cursor.endEditBlock();
  setDocument(document);
  moveCursor(QTextCursor::Start);
}

const QString& OutsideTextView::shownText() const {
  return _cuts->text;
}

qsizetype OutsideTextView::textOffset(int documentPosition) const {
  const std::vector<qsizetype>& cuts = _cuts->positions;
  const qsizetype before =
      std::lower_bound(cuts.begin(), cuts.end(), qsizetype(documentPosition)) - cuts.begin();
  return std::clamp<qsizetype>(documentPosition - before, 0, _cuts->text.size());
}

QMimeData* OutsideTextView::createMimeDataFromSelection() const {
  const QTextCursor selection = textCursor();
  const qsizetype from = textOffset(selection.selectionStart());
  const qsizetype to = textOffset(selection.selectionEnd());
  auto* data = new QMimeData;
  data->setText(_cuts->text.mid(from, to - from));
  return data;
}
