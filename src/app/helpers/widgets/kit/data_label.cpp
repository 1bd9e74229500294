#include "helpers/widgets/kit/data_label.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "helpers/theme/app_style.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/plain_tooltip.h"

MeasuredLabel::MeasuredLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

MeasuredLabel::MeasuredLabel(ShownTextKind kind, const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setShownText(this, text, kind);
}

MeasuredLabel::~MeasuredLabel() = default;

bool MeasuredLabel::measuresItself() const {
  return wordWrap() && textFormat() == Qt::PlainText && !buddy();
}

void MeasuredLabel::keepMeasuresOfNow() const {
  const QString shown = text();
  const QMargins margins = contentsMargins() + QMargins(margin() + indent(), margin(), margin(), margin());
  const bool selectable = textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  if (shown != _measuredText || font() != _measuredFont || margins != _measuredMargins ||
      selectable != _measuredSelectable) {
    _measured.fill({});
    _document.reset();
    _pieces.clear();
    _measuredText = shown;
    _measuredFont = font();
    _measuredMargins = margins;
    _measuredSelectable = selectable;
  }
}

QTextDocument& MeasuredLabel::document() const {
  // As the label's own document: the label's font, its alignment, wrapped at words, no margin.
  if (!_document) {
    _document = std::make_unique<QTextDocument>();
    _document->setUndoRedoEnabled(false);
    _document->setDefaultFont(font());
    QTextOption option = _document->defaultTextOption();
    option.setAlignment(alignment());
    option.setWrapMode(QTextOption::WordWrap);
    _document->setDefaultTextOption(option);
    _document->setPlainText(text());
    QTextFrameFormat frame = _document->rootFrame()->frameFormat();
    frame.setMargin(0);
    _document->rootFrame()->setFrameFormat(frame);
    _documentLines = {1, 0};
  }
  return *_document;
}

int MeasuredLabel::heightForWidth(int width) const {
  if (!wordWrap() || width < 0) return QLabel::heightForWidth(width);
  keepMeasuresOfNow();
  for (const MeasuredHeight& m : _measured) {
    if (m.width == width) return m.height;
  }
  // A window lays itself out before it is shown at widths it is not shown at (its children's hints, then
  // without the scroll bars it may need), and its layouts' own hints ask for the height at the label's
  // hint: until the label is shown, and at its hint's width while it is shown at another, a long text's
  // heights are estimated, and measured once it shows at the width it is laid out at.
  if (estimatesHints() && parentWidget() &&
      (!isVisible() || (width == hintWidth() && width != this->width()))) {
    _estimatedWidth = isVisible() ? width : kEstimatedUnshown;
    return estimatedHeight(width);
  }
  if (measuresItself() && _measuredSelectable) {
    const int textWidth = textWidthFor(width);
    for (const MeasuredHeight& m : _measured) {
      if (m.width >= 0 && textWidth >= m.sameFrom && textWidth <= m.sameTo) return m.height;
    }
  }
  MeasuredHeight measured{width, 0};
  if (measuresItself()) {
    measured = measuredHeight(width);
  } else {
    measured.height = QLabel::heightForWidth(width);
  }
  _measured[_nextMeasured] = measured;
  _nextMeasured = (_nextMeasured + 1) % _measured.size();
  return measured.height;
}

namespace {

// Whether a line of the text is measured by its characters' own advances, within what shaping changes of
// them: left-to-right letters of the scripts shaped a character a glyph (Latin, Cyrillic, Greek and the
// common signs) without tabs, whose stops depend on where a piece starts.
bool measuredByAdvances(const QString& text) {
  for (const QChar c : text) {
    if (c == u'\t' || c.isSurrogate()) return false;
    switch (c.direction()) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
      case QChar::DirFSI:
        return false;
      default:
        break;
    }
    switch (c.script()) {
      case QChar::Script_Common:
      case QChar::Script_Inherited:
      case QChar::Script_Latin:
      case QChar::Script_Cyrillic:
      case QChar::Script_Greek:
        break;
      default:
        return false;
    }
  }
  return true;
}

// The least a run of characters can take shaped: their advances, a mark or a format character none, less
// what kerning may take from each (a tenth of the font's size, past the most a pair of the program's
// fonts is kerned).
qreal leastAdvance(QStringView run, const QFontMetricsF& metrics, qreal perCharacterSlack) {
  qreal advance = 0;
  for (const QChar c : run) {
    const QChar::Category category = c.category();
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
        category == QChar::Other_Format) {
      continue;
    }
    advance += std::max<qreal>(0, metrics.horizontalAdvance(c) - perCharacterSlack);
  }
  return advance;
}

// The text widths at which a document laid out at `textWidth` (wrapped at words, one font) breaks every
// line where it broke it: each line still fits (its widest, with the font's largest overhang at the right),
// and none takes the first piece of the next (up to the next place a line may break), as the line
// breaking of the layout asks of both. Empty (from above to) where a line ran past the width, or where the
// text is not one its characters' advances measure.
std::pair<int, int> sameLinesRange(const QTextDocument& document, const QFontMetricsF& metrics,
                                   int textWidth) {
  constexpr std::pair<int, int> none{1, 0};
  const qreal slack = QFontInfo(document.defaultFont()).pixelSize() / 10.0;
  qreal widest = 0;
  qreal narrowestToJoin = std::numeric_limits<qreal>::max();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    const QString text = block.text();
    if (!layout || !measuredByAdvances(text)) return none;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    const int lines = layout->lineCount();
    for (int i = 0; i < lines; ++i) {
      const QTextLine line = layout->lineAt(i);
      const qreal natural = line.naturalTextWidth();
      if (natural > textWidth) return none;
      widest = std::max(widest, natural);
      if (i + 1 == lines) break;
      const int end = line.textStart() + line.textLength();
      // A line ended by a line separator ends there at every width.
      if (end > 0 && text.at(end - 1) == QChar::LineSeparator) continue;
      const int start = layout->lineAt(i + 1).textStart();
      breaks.setPosition(start);
      qsizetype pieceEnd = breaks.toNextBoundary();
      if (pieceEnd < 0) pieceEnd = text.size();
      while (pieceEnd > start && text.at(pieceEnd - 1).isSpace()) --pieceEnd;
      qsizetype spacesFrom = end;
      while (spacesFrom > line.textStart() && text.at(spacesFrom - 1).isSpace()) --spacesFrom;
      const QStringView view(text);
      const qreal joined = leastAdvance(view.sliced(spacesFrom, end - spacesFrom), metrics, slack) +
                           leastAdvance(view.sliced(start, pieceEnd - start), metrics, slack);
      narrowestToJoin = std::min(narrowestToJoin, natural + joined);
    }
  }
  const int from = qCeil(widest + std::max<qreal>(0, -metrics.minRightBearing())) + 1;
  const int to = narrowestToJoin >= std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max()
                                                                        : qFloor(narrowestToJoin) - 1;
  if (from > textWidth || to < textWidth) return none;
  return {from, to};
}

}  // namespace

namespace {

// The label's alignment as its text's direction lays it out, and the indent QLabel measures its text
// with (its own, or half an x's width inside a frame).
int visualAlignment(const QLabel& label) {
  return QStyle::visualAlignment(label.text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight,
                                 label.alignment());
}

int measuredIndent(const QLabel& label) {
  int m = label.indent();
  if (m < 0 && label.frameWidth()) m = label.fontMetrics().horizontalAdvance(u'x') - label.margin() * 2;
  return m;
}

}  // namespace

int MeasuredLabel::textWidthFor(int width) const {
  if (minimumWidth() > 0) width = std::max(width, minimumWidth());
  const QMargins contents = contentsMargins();
  int hextra = 2 * margin();
  const int align = visualAlignment(*this);
  const int m = measuredIndent(*this);
  if (m > 0 && ((align & Qt::AlignLeft) || (align & Qt::AlignRight))) hextra += m;
  return width - hextra - contents.left() - contents.right();
}

// The height QLabel gives the width, measured as it measures it (its size for a width), without laying
// out again the text the label shows.
MeasuredLabel::MeasuredHeight MeasuredLabel::measuredHeight(int width) const {
  MeasuredHeight measured{width, 0};
  const int textWidth = textWidthFor(width);
  const QMargins contents = contentsMargins();
  int vextra = 2 * margin();
  const int align = visualAlignment(*this);
  const int m = measuredIndent(*this);
  if (m > 0 && ((align & Qt::AlignTop) || (align & Qt::AlignBottom))) vextra += m;
  int textHeight = 0;
  if (_measuredSelectable) {
    QTextDocument& laidOut = document();
    laidOut.setTextWidth(std::max(textWidth, 0));
    textHeight = qCeil(laidOut.size().height());
    if (textWidth > 0) {
      std::tie(measured.sameFrom, measured.sameTo) =
          sameLinesRange(laidOut, QFontMetricsF(font()), textWidth);
    }
    _documentLines = {measured.sameFrom, measured.sameTo};
  } else {
    const int flags = (align & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextWordWrap;
    textHeight = fontMetrics().boundingRect(0, 0, textWidth, 2000, flags, text()).height();
  }
  measured.height = std::max(textHeight + vextra + contents.top() + contents.bottom(), minimumHeight());
  return measured;
}

bool MeasuredLabel::estimatesHints() const {
  return measuresItself() && text().size() > kEstimatedHintsLength;
}

QSize MeasuredLabel::sizeHint() const {
  if (!estimatesHints()) return QLabel::sizeHint();
  const int width = hintWidth();
  return {width, heightForWidth(width)};
}

int MeasuredLabel::hintWidth() const {
  // As QLabel tries a wrapped text first: eighty average characters wide, or its widest allowed.
  const QMargins m = contentsMargins();
  const int extra = m.left() + m.right() + 2 * margin() + std::max(0, indent());
  return std::min(fontMetrics().averageCharWidth() * 80 + extra, maximumWidth());
}

// The height of the lines the text takes at the width, each piece between two places a line may break
// measured by its characters' advances: within a line or so of its layout, for a fiftieth of its cost (a
// layout shapes the text).
const std::vector<MeasuredLabel::EstimatedPiece>& MeasuredLabel::estimatedPieces() const {
  if (!_pieces.empty() || text().isEmpty()) return _pieces;
  const QFontMetricsF metrics(font());
  const QString shown = text();
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, shown);
  qsizetype from = 0;
  while (from < shown.size()) {
    breaks.setPosition(from);
    qsizetype to = breaks.toNextBoundary();
    if (to <= from || to > shown.size()) to = shown.size();
    qsizetype letters = to;
    while (letters > from && shown.at(letters - 1).isSpace()) --letters;
    EstimatedPiece piece;
    piece.forced = letters < to && (shown.at(to - 1) == u'\n' || shown.at(to - 1) == QChar::LineSeparator ||
                                    shown.at(to - 1) == QChar::ParagraphSeparator);
    for (qsizetype i = from; i < letters; ++i) {
      const QChar c = shown.at(i);
      if (c.category() != QChar::Other_Format && c.category() != QChar::Mark_NonSpacing) {
        piece.letters += metrics.horizontalAdvance(c);
      }
    }
    for (qsizetype i = letters; i < to; ++i) piece.spaces += metrics.horizontalAdvance(shown.at(i));
    _pieces.push_back(piece);
    from = to;
  }
  return _pieces;
}

int MeasuredLabel::estimatedHeight(int width) const {
  const qreal textWidth = std::max(textWidthFor(width), 1);
  int lines = 1;
  qreal x = 0;       // the line's width so far, up to its last piece's spaces
  qreal spaces = 0;  // the spaces after it, which count once another piece follows
  for (const EstimatedPiece& piece : estimatedPieces()) {
    if (x > 0 && x + spaces + piece.letters > textWidth) {
      ++lines;
      x = piece.letters;
    } else {
      x += (x > 0 ? spaces : 0) + piece.letters;
    }
    spaces = piece.spaces;
    if (piece.forced) {
      ++lines;
      x = 0;
      spaces = 0;
    }
  }
  const QString shown = text();
  if (x == 0 && lines > 1 && !shown.isEmpty() && shown.back() != u'\n') --lines;
  const QMargins contents = contentsMargins();
  const int height =
      qCeil(lines * QFontMetricsF(font()).height()) + 2 * margin() + contents.top() + contents.bottom();
  return std::max(height, minimumHeight());
}

QSize MeasuredLabel::minimumSizeHint() const {
  if (!estimatesHints()) return QLabel::minimumSizeHint();
  // One line, as wide as a piece of an unbroken run (see boundedLabelText).
  const QMargins m = contentsMargins();
  const int width = fontMetrics().averageCharWidth() * int(kUnbrokenRunPiece) + m.left() + m.right() +
                    2 * margin() + std::max(0, indent());
  const int height = fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin();
  return {width, std::min(height, sizeHint().height())};
}

bool MeasuredLabel::drawsItsDocument() const {
  return estimatesHints() && textInteractionFlags() == Qt::TextSelectableByMouse &&
         !(alignment() & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
}

// A long text selectable by the mouse is drawn from the document it is measured in, as QLabel draws its
// own: QLabel lays its document out twice at every paint after a resize (its frame's margin set again, then
// its width), and its document is laid out only once the mouse needs it.
void MeasuredLabel::paintEvent(QPaintEvent* event) {
  if (!drawsItsDocument()) {
    QLabel::paintEvent(event);
    return;
  }
  keepMeasuresOfNow();
  QPainter painter(this);
  drawFrame(&painter);
  QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  int m = indent();
  if (m < 0 && frameWidth()) m = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
  if (m > 0) {
    area.setLeft(area.left() + m);
    if (alignment() & Qt::AlignTop) area.setTop(area.top() + m);
    if (alignment() & Qt::AlignBottom) area.setBottom(area.bottom() - m);
  }
  QTextDocument& laidOut = document();
  // Laid out at another width whose lines are these, it draws as it would at this one (it is aligned left).
  if (laidOut.textWidth() != area.width() &&
      !(area.width() >= _documentLines.first && area.width() <= _documentLines.second)) {
    laidOut.setTextWidth(area.width());
    _documentLines = {1, 0};
  }
  const qreal height = laidOut.size().height();
  qreal top = 0;
  if (alignment() & Qt::AlignVCenter) {
    top = std::max((area.height() - height) / 2, qreal(0));
  } else if (alignment() & Qt::AlignBottom) {
    top = std::max(area.height() - height, qreal(0));
  }
  QStyleOption option;
  option.initFrom(this);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = option.palette;
  if (foregroundRole() != QPalette::Text && isEnabled()) {
    context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
  }
  if (hasSelectedText()) {
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = QTextCursor(&laidOut);
    selection.cursor.setPosition(selectionStart());
    selection.cursor.setPosition(selectionStart() + int(selectedText().size()), QTextCursor::KeepAnchor);
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    selection.format.setBackground(context.palette.brush(group, QPalette::Highlight));
    selection.format.setForeground(context.palette.brush(group, QPalette::HighlightedText));
    context.selections.append(selection);
  }
  painter.translate(area.x(), area.y() + top);
  context.clip = QRectF(0, -top, area.width(), area.height());
  painter.setClipRect(context.clip);
  laidOut.documentLayout()->draw(&painter, context);
}

bool MeasuredLabel::event(QEvent* event) {
  // Shown, or given the width only a height estimated: laid out again, with the height measured.
  if ((event->type() == QEvent::Show && _estimatedWidth == kEstimatedUnshown) ||
      (event->type() == QEvent::Resize && _estimatedWidth == width())) {
    _estimatedWidth = -1;
    updateGeometry();
  }
  // QLabel lays a selectable text out again after every resize; one that keeps the width needs none.
  if (event->type() == QEvent::Resize && measuresItself()) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    if (resize->oldSize().width() == resize->size().width()) return QFrame::event(event);
  }
  return QLabel::event(event);
}

DataLabel::DataLabel(const QString& text, MyTextType type, const MyTextOptions& options, QWidget* parent)
    : MeasuredLabel(boundedLabelText(text, options.maxLines, shownBoundOf(options.kind)), parent),
      _type(type),
      _options(options),
      _bounded(this->text()) {
  markShownKind(this, options.kind);
  setTextFormat(Qt::PlainText);
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &DataLabel::restyle);
  restyle();
}

namespace {
// The first `maxLines` lines of the text as a label `width` wide wraps it, the last ending with an
// ellipsis where the text goes on past them; the text itself when it fits. Each line fits the width,
// so that the label breaks them nowhere else.
QString linesWithEllipsis(const QString& text, const QFont& font, int width, int maxLines) {
  QString laidOut = text;
  laidOut.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(laidOut, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QList<QTextLine> lines;
  layout.beginLayout();
  while (lines.size() <= maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    lines.append(line);
  }
  layout.endLayout();
  if (lines.size() <= maxLines) return text;
  QString shown;
  for (int i = 0; i + 1 < maxLines; ++i) {
    QString line = text.mid(lines[i].textStart(), lines[i].textLength());
    while (!line.isEmpty() && (line.back() == u'\n' || line.back().isSpace())) line.chop(1);
    shown += line + u'\n';
  }
  QString rest = text.mid(lines[maxLines - 1].textStart());
  rest.replace(u'\n', u' ');
  return shown + elidedToWidth(QFontMetrics(font), rest, width);
}

}  // namespace

QSize DataLabel::sizeHint() const {
  const QSize size = MeasuredLabel::sizeHint();
  return estimatesHints() ? size : QSize(size.width(), limitedHeight(size.height()));
}

QSize DataLabel::minimumSizeHint() const {
  const QSize size = MeasuredLabel::minimumSizeHint();
  return estimatesHints() ? size : QSize(size.width(), limitedHeight(size.height()));
}

int DataLabel::heightForWidth(int width) const {
  return limitedHeight(MeasuredLabel::heightForWidth(width));
}

int DataLabel::limitedHeight(int height) const {
  if (!_options.maxLines || height < 0) return height;
  const QMargins margins = contentsMargins();
  const int lines = std::max(*_options.maxLines, 1) * fontMetrics().lineSpacing();
  return std::min(height, lines + margins.top() + margins.bottom() + 2 * margin());
}

void DataLabel::restyle() {
  const TextStyle style = MyText::styleFor(_type, _options);
  setFont(style.font);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, style.color);
  setPalette(colours);
  fitLines();
}

void DataLabel::resizeEvent(QResizeEvent* event) {
  MeasuredLabel::resizeEvent(event);
  fitLines();
}

void DataLabel::fitLines() {
  if (!_options.maxLines || _options.overflow != TextOverflow::ellipsis || !wordWrap()) return;
  const int width = contentsRect().width() - 2 * margin() - std::max(0, indent());
  if (width <= 0) return;
  const QString shown = linesWithEllipsis(_bounded, font(), width, std::max(*_options.maxLines, 1));
  if (shown != text()) setText(shown);
}

ElidedDataLabel::ElidedDataLabel(const QString& text, MyTextType type, const MyTextOptions& options,
                                 QWidget* parent)
    : DataLabel(QString(), type, options, parent) {
  markShownKind(this, ShownTextKind::value);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setFullText(text);
}

void ElidedDataLabel::setFullText(const QString& text) {
  _full = text;
  _line = shownOneLine(text);
  setPlainToolTip(this, text);
  elide();
}

void ElidedDataLabel::resizeEvent(QResizeEvent* event) {
  DataLabel::resizeEvent(event);
  elide();
}

void ElidedDataLabel::elide() {
  setText(elidedToWidth(fontMetrics(), _line, std::max(0, width())));
}
