#include "helpers/widgets/kit/data_label.h"

#include <QResizeEvent>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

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

int MeasuredLabel::heightForWidth(int width) const {
  if (!wordWrap() || width < 0) return QLabel::heightForWidth(width);
  const QString shown = text();
  const QMargins margins = contentsMargins() + QMargins(margin() + indent(), margin(), margin(), margin());
  const bool selectable = textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  if (shown != _measuredText || font() != _measuredFont || margins != _measuredMargins ||
      selectable != _measuredSelectable) {
    _measured.fill({});
    _document.reset();
    _measuredText = shown;
    _measuredFont = font();
    _measuredMargins = margins;
    _measuredSelectable = selectable;
  }
  for (const MeasuredHeight& m : _measured) {
    if (m.width == width) return m.height;
  }
  const int height = measuresItself() ? measuredHeight(width) : QLabel::heightForWidth(width);
  _measured[_nextMeasured] = {width, height};
  _nextMeasured = (_nextMeasured + 1) % _measured.size();
  return height;
}

// The height QLabel gives the width, measured as it measures it (its size for a width), without laying
// out again the text the label shows.
int MeasuredLabel::measuredHeight(int width) const {
  if (minimumWidth() > 0) width = std::max(width, minimumWidth());
  const QMargins contents = contentsMargins();
  int hextra = 2 * margin();
  int vextra = hextra;
  const int align =
      QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
  int m = indent();
  if (m < 0 && frameWidth()) m = fontMetrics().horizontalAdvance(u'x') - margin() * 2;
  if (m > 0) {
    if ((align & Qt::AlignLeft) || (align & Qt::AlignRight)) hextra += m;
    if ((align & Qt::AlignTop) || (align & Qt::AlignBottom)) vextra += m;
  }
  int textHeight = 0;
  if (_measuredSelectable) {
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
    }
    _document->setTextWidth(std::max(width - hextra - contents.left() - contents.right(), 0));
    textHeight = qCeil(_document->size().height());
  } else {
    const int flags = (align & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextWordWrap;
    textHeight =
        fontMetrics()
            .boundingRect(0, 0, width - hextra - contents.left() - contents.right(), 2000, flags, text())
            .height();
  }
  return std::max(textHeight + vextra + contents.top() + contents.bottom(), minimumHeight());
}

bool MeasuredLabel::estimatesHints() const {
  return measuresItself() && text().size() > kEstimatedHintsLength;
}

QSize MeasuredLabel::sizeHint() const {
  if (!estimatesHints()) return QLabel::sizeHint();
  // As QLabel tries a wrapped text first: eighty average characters wide, or its widest allowed.
  const QMargins m = contentsMargins();
  const int extra = m.left() + m.right() + 2 * margin() + std::max(0, indent());
  const int width = std::min(fontMetrics().averageCharWidth() * 80 + extra, maximumWidth());
  return {width, heightForWidth(width)};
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

bool MeasuredLabel::event(QEvent* event) {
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
