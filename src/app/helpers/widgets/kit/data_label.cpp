#include "helpers/widgets/kit/data_label.h"

#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>

#include "helpers/theme/app_style.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/plain_tooltip.h"

int MeasuredLabel::heightForWidth(int width) const {
  if (!wordWrap()) return QLabel::heightForWidth(width);
  const QString shown = text();
  const QMargins margins = contentsMargins() + QMargins(margin() + indent(), margin(), margin(), margin());
  if (shown != _measuredText || font() != _measuredFont || margins != _measuredMargins) {
    _measured.fill({});
    _measuredText = shown;
    _measuredFont = font();
    _measuredMargins = margins;
  }
  for (const MeasuredHeight& m : _measured) {
    if (m.width == width) return m.height;
  }
  const int height = QLabel::heightForWidth(width);
  _measured[_nextMeasured] = {width, height};
  _nextMeasured = (_nextMeasured + 1) % _measured.size();
  return height;
}

DataLabel::DataLabel(const QString& text, MyTextType type, const MyTextOptions& options, QWidget* parent)
    : MeasuredLabel(boundedLabelText(text, options.maxLines), parent),
      _type(type),
      _options(options),
      _bounded(this->text()) {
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

// Past this length a wrapped label's hints come from its font and its height for one width: QLabel lays
// the whole text out three times for them, once at no width at all, where it breaks the text at every
// character (0.1 s a label of ten thousand characters in the optimised build, and the issue card has
// fifty comments).
constexpr qsizetype kEstimatedHintsLength = 2000;
}  // namespace

bool DataLabel::estimatesHints() const {
  return wordWrap() && textFormat() == Qt::PlainText && text().size() > kEstimatedHintsLength;
}

QSize DataLabel::sizeHint() const {
  if (estimatesHints()) {
    // As QLabel tries a wrapped text first: eighty average characters wide, or its widest allowed.
    const QMargins m = contentsMargins();
    const int extra = m.left() + m.right() + 2 * margin() + std::max(0, indent());
    const int width = std::min(fontMetrics().averageCharWidth() * 80 + extra, maximumWidth());
    return {width, heightForWidth(width)};
  }
  const QSize size = QLabel::sizeHint();
  return {size.width(), limitedHeight(size.height())};
}

QSize DataLabel::minimumSizeHint() const {
  if (estimatesHints()) {
    // One line, as wide as a piece of an unbroken run (see boundedLabelText).
    const QMargins m = contentsMargins();
    const int width = fontMetrics().averageCharWidth() * int(kUnbrokenRunPiece) + m.left() + m.right() +
                      2 * margin() + std::max(0, indent());
    const int height = fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin();
    return {width, std::min(height, sizeHint().height())};
  }
  const QSize size = QLabel::minimumSizeHint();
  return {size.width(), limitedHeight(size.height())};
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
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setFullText(text);
}

void ElidedDataLabel::setFullText(const QString& text) {
  _full = text;
  setPlainToolTip(this, text);
  elide();
}

void ElidedDataLabel::resizeEvent(QResizeEvent* event) {
  DataLabel::resizeEvent(event);
  elide();
}

void ElidedDataLabel::elide() {
  setText(elidedToWidth(fontMetrics(), _full, std::max(0, width())));
}
