#include "helpers/widgets/kit/outside_text_view.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <iterator>
#include <optional>

#include "helpers/utils/bounded_text.h"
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
// in the stretch before, and always where one character as the user sees it ends and the next begins.
// Only a single cluster longer than a piece (a chain of conjoining jamo or of joined pictographs) is cut
// inside, between two code points.
qsizetype pieceEnd(QStringView line, qsizetype from) {
  qsizetype end = from + kMaxChars;
  // The boundary before a character depends on the one after it: the window reaches a little beyond.
  const QStringView window = line.mid(from, std::min(line.size() - from, kMaxChars + 64));
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, window.data(), window.size());
  const auto boundary = [&clusters, from](qsizetype at) {
    clusters.setPosition(at - from);
    return clusters.isAtBoundary();
  };
  for (qsizetype i = end - 1; i > end - kCutLookBack; --i) {
    if ((line[i] == u' ' || line[i] == u'\t') && boundary(i + 1)) return i + 1;
  }
  if (boundary(end)) return end;
  const qsizetype before = clusters.toPreviousBoundary();
  if (before > 0) return from + before;
  if (line[end - 1].isHighSurrogate()) --end;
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

// A line as the document holds it: the text's own line, or, when it holds runs of marks past the
// bound, a copy in which each such run's cut-off marks are one ellipsis.
class BoundedLine {
 public:
  BoundedLine(const QString& text, qsizetype start, qsizetype end) : _start(start) {
    const QStringView line = QStringView(text).mid(start, end - start);
    std::optional<ShownMarkRunCut> cut = nextMarkRunCut(line);
    if (!cut) {
      _line = line;
      return;
    }
    qsizetype copied = 0;
    for (; cut; cut = nextMarkRunCut(line, cut->to)) {
      _copy.append(line.mid(copied, cut->from - copied));
      _ellipses.push_back({_copy.size(), start + cut->from, cut->to - cut->from});
      _copy.append(kShownCutMark);
      copied = cut->to;
    }
    _copy.append(line.mid(copied));
    _line = _copy;
  }

  QStringView chars() const { return _line; }
  // The ellipses in order: `position` in chars(), `textStart` and `length` in the text.
  const std::vector<OutsideTextView::Cut>& ellipses() const { return _ellipses; }
  // The offset in the text of a place in chars() that is not inside an ellipsis.
  qsizetype textOffset(qsizetype at) const {
    const auto after =
        std::lower_bound(_ellipses.cbegin(), _ellipses.cend(), at,
                         [](const OutsideTextView::Cut& e, qsizetype place) { return e.position < place; });
    if (after == _ellipses.cbegin()) return _start + at;
    const OutsideTextView::Cut& last = *std::prev(after);
    return last.textStart + last.length + (at - last.position - 1);
  }

 private:
  qsizetype _start;
  QString _copy;
  QStringView _line;
  std::vector<OutsideTextView::Cut> _ellipses;
};

// The document's text: every line end a paragraph end (LF) or a line separator, the paragraph ends
// added inside long lines and the ellipses of cut runs of marks, both of which go into `cuts`. Apart
// from those, character for character the text. Written in one pass into a string sized beforehand: a
// text of 25 MB is copied once. `paragraphLines` gets the lines of each paragraph.
QString documentText(const QString& text, std::vector<OutsideTextView::Cut>& cuts,
                     std::vector<int>& paragraphLines) {
  const qsizetype n = text.size();
  const QChar* c = text.constData();
  QString out;
  // Room for the paragraph ends the view adds: two pieces of a line in a row hold more than a paragraph
  // less the look-back (a piece that ends early at a character's end leaves the next one no earlier end
  // than its own stretch), and a long line may end with one piece more. An ellipsis stands for at least
  // as many marks as it takes places.
  out.resize(n + 4 * (n / (kMaxChars - kCutLookBack)) + 2);
  QChar* o = out.data();
  const auto position = [&o, &out] { return qsizetype(o - out.constData()); };
  qsizetype lines = 0;  // in the current paragraph
  qsizetype chars = 0;
  for (qsizetype start = 0;;) {
    qsizetype end = start;
    while (end < n && !endsLine(c[end].unicode())) ++end;
    const BoundedLine bounded(text, start, end);
    const QStringView line = bounded.chars();
    const qsizetype length = line.size();
    if (start > 0) {
      const bool paragraphEnd = lines >= kMaxLines || chars + length > kMaxChars;
      *o++ = paragraphEnd ? QChar(u'\n') : QChar(QChar::LineSeparator);
      if (paragraphEnd) {
        paragraphLines.push_back(int(lines));
        lines = chars = 0;
      }
    }
    auto ellipsis = bounded.ellipses().cbegin();
    const auto copy = [&](qsizetype from, qsizetype to) {
      const qsizetype at = position();
      for (; ellipsis != bounded.ellipses().cend() && ellipsis->position < to; ++ellipsis)
        cuts.push_back({at + ellipsis->position - from, ellipsis->textStart, ellipsis->length});
      o = std::copy(line.begin() + from, line.begin() + to, o);
    };
    qsizetype from = 0;
    while (length - from > kMaxChars) {
      const qsizetype cut = pieceEnd(line, from);
      copy(from, cut);
      cuts.push_back({position(), bounded.textOffset(cut), 0});
      *o++ = u'\n';
      from = cut;
      paragraphLines.push_back(int(lines) + 1);
      lines = chars = 0;
    }
    copy(from, length);
    ++lines;
    chars += length - from + 1;
    if (end >= n) break;
    start = end + 1;
  }
  paragraphLines.push_back(int(lines));
  out.truncate(position());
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
    const qsizetype from = _cuts->textOffset(position);
    const qsizetype to = _cuts->textOffset(position + block.length() - 1);
    QList<QTextLayout::FormatRange> ranges;
    for (qsizetype n = _lines->lineAt(from); n < _lines->lineCount() && _lines->lineStart(n) < to; ++n) {
      // Painting reads the whole line: a line longer than a paragraph would be read once per piece.
      if (_lines->lineLength(n) > kMaxChars) continue;
      const qsizetype lineFrom = _lines->lineStart(n);
      for (const ZenmorLogSpan& span : _lines->spans(n)) {
        const qsizetype start = std::max(lineFrom + span.start, from);
        const qsizetype end = std::min(lineFrom + span.start + span.length, to);
        if (start >= end) continue;
        // In the paragraph's own places, which its ellipses make differ from the text's.
        const int length = block.length() - 1;
        QTextLayout::FormatRange range;
        range.start = int(std::min<qsizetype>(_cuts->documentPosition(start) - position, length));
        range.length =
            int(std::min<qsizetype>(_cuts->documentPosition(end) - position, length)) - range.start;
        range.format.setForeground(span.color);
        if (span.weight) range.format.setFontWeight(*span.weight);
        ranges.append(range);
      }
    }
    if (ranges.isEmpty()) {
      QTextLayout::FormatRange range;
      range.start = 0;
      range.length = block.length() - 1;
      range.format.setForeground(_textColor);
      ranges.append(range);
    }
    block.layout()->setFormats(ranges);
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
  prepared->documentText = documentText(cuts->text, cuts->cuts, prepared->paragraphLines);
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
  // A text of its own, shown whole within the bounds of its paragraphs.
  markShownKind(this, ShownTextKind::text);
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

qsizetype OutsideTextView::Cuts::textOffset(qsizetype documentPosition) const {
  // The last change before the position: beyond it, the document and the text go on together.
  const auto after = std::lower_bound(cuts.cbegin(), cuts.cend(), documentPosition,
                                      [](const Cut& cut, qsizetype at) { return cut.position < at; });
  qsizetype offset = documentPosition;
  if (after != cuts.cbegin()) {
    const Cut& last = *std::prev(after);
    offset = last.textStart + last.length + (documentPosition - last.position - 1);
  }
  return std::clamp<qsizetype>(offset, 0, text.size());
}

qsizetype OutsideTextView::Cuts::documentPosition(qsizetype textOffset) const {
  // The changes whose text lies wholly before the offset; a paragraph end at the offset stands before
  // the character there.
  const auto after =
      std::upper_bound(cuts.cbegin(), cuts.cend(), textOffset,
                       [](qsizetype at, const Cut& cut) { return at < cut.textStart + cut.length; });
  qsizetype position = textOffset;
  if (after != cuts.cbegin()) {
    const Cut& last = *std::prev(after);
    position = last.position + 1 + (textOffset - last.textStart - last.length);
  }
  // Inside the marks an ellipsis stands for: after the ellipsis.
  if (after != cuts.cend() && after->textStart < textOffset) position = after->position + 1;
  return position;
}

qsizetype OutsideTextView::textOffset(int documentPosition) const {
  return _cuts->textOffset(documentPosition);
}

QMimeData* OutsideTextView::createMimeDataFromSelection() const {
  const QTextCursor selection = textCursor();
  const qsizetype from = textOffset(selection.selectionStart());
  const qsizetype to = textOffset(selection.selectionEnd());
  auto* data = new QMimeData;
  data->setText(_cuts->text.mid(from, to - from));
  return data;
}

void OutsideTextView::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool ends = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
  if (ends && !(modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier))) {
    moveCursor(event->key() == Qt::Key_Home ? QTextCursor::Start : QTextCursor::End,
               modifiers & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}
