#include "helpers/widgets/kit/my_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/follow_language.h"

namespace {
constexpr qreal kUnbounded = 1e6;
}

MyText::MyText(const QString& text, MyTextType textType, const MyTextOptions& options, QWidget* parent)
    : QWidget(parent), _text(text), _type(textType), _options(options) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(_options.softWrap && _options.maxLines.value_or(2) != 1);
  setSizePolicy(policy);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &MyText::restyle);
  restyle();
}

TextStyle MyText::styleFor(MyTextType type, const MyTextOptions& options) {
  TextStyleOptions o;
  o.color = options.color;
  o.fontSize = options.fontSize.value_or(MyTextStyle::defaultTextSize(type));
  o.fontWeight = options.fontWeight
                     ? options.fontWeight
                     : std::optional<int>(MyTextStyle::defaultTextFontWeight(type).value_or(500));
  o.letterSpacing = MyTextStyle::defaultLetterSpacing(type).value_or(0.15);
  o.height = options.height;
  o.wordSpacing = 0;
  o.muted = options.muted;
  o.xMuted = options.xMuted;
  return MyTextStyle::getStyle(o);
}

void MyText::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  restyle();
}

void MyText::setColor(const std::optional<QColor>& color) {
  _options.color = color;
  restyle();
}

void MyText::restyle() {
  // Compared by what they are made of: measuring a long text twice more would cost a layout each.
  const QString shownBefore = _display;
  const QFont fontBefore = font();
  _style = styleFor(_type, _options);
  // What is shown may be a name or a message from outside: it is bounded as a label's is.
  _display =
      shownOutsideText(_options.literal ? _text : Translator::translate(_text), shownBoundOf(_options.kind));
  markShownKind(this, _options.kind);
  _laidOut.fill({});
  setFont(_style.font);
  updateGeometry();
  // A layout last run while its widget was hidden stays idle and passes no change up: a table's
  // counter that grew from "0 / 0" to "10 / 46" then kept its old width, wrapped and was cut. The
  // parent and its own parent lay out again at once when the text needs another size.
  if ((_display != shownBefore || font() != fontBefore) && !isWindow()) {
    QWidget* parent = parentWidget();
    for (int level = 0; level < 2 && parent && !parent->isWindow() && parent->layout(); ++level) {
      parent->layout()->invalidate();
      parent->layout()->activate();
      parent = parent->parentWidget();
    }
  }
  update();
}

void MyText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) restyle();
  QWidget::changeEvent(event);
}

qreal MyText::lineHeight() const {
  if (_style.height) return *_style.height * _style.font.pixelSize();
  return QFontMetricsF(_style.font).lineSpacing();
}

MyText::Layout MyText::layoutFor(qreal width) const {
  for (const LaidOut& kept : _laidOut) {
    if (kept.width == width) return kept.layout;
  }
  Layout out = layOut(width);
  _laidOut[_nextLaidOut] = {width, out};
  _nextLaidOut = (_nextLaidOut + 1) % _laidOut.size();
  return out;
}

MyText::Layout MyText::layOut(qreal width) const {
  Layout out;
  const QFontMetricsF metrics(_style.font);
  const bool wrap = _options.softWrap;
  const int maxLines = _options.maxLines.value_or(INT_MAX);
  const QString display = _options.maxLines ? lineLimitedText(_display, maxLines, width) : _display;
  QList<int> starts;  // offset of each shown line in the whole text
  bool truncated = false;
  int paragraphStart = 0;
  for (const QString& paragraph : display.split(u'\n')) {
    if (out.lines.size() == maxLines) {
      truncated = true;
      break;
    }
    QTextLayout layout(paragraph, _style.font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(wrap ? width : kUnbounded);
      if (out.lines.size() == maxLines) {
        truncated = true;
        break;
      }
      QString text = paragraph.mid(line.textStart(), line.textLength());
      if (wrap) {
        while (text.endsWith(u' ')) text.chop(1);
      }
      // The width the layout itself needs for the line: the font's advance of the text may be short of
      // it by a pixel (letter spacing), and a label given that advance as its width broke its one word
      // ("Document" / "s").
      out.lines.append({text, qMax(metrics.horizontalAdvance(text), line.naturalTextWidth())});
      starts.append(paragraphStart + line.textStart());
    }
    layout.endLayout();
    paragraphStart += paragraph.size() + 1;
  }
  if (_options.overflow == TextOverflow::ellipsis && !out.lines.isEmpty() &&
      (truncated || out.lines.last().naturalWidth > width + 0.5)) {
    // The last shown line carries the rest of the text, cut with an ellipsis at the available width.
    Line& last = out.lines.last();
    QString rest = display.mid(starts.last());
    rest.replace(u'\n', u' ');
    last.text = elidedToWidth(metrics, rest, width);
    last.naturalWidth = metrics.horizontalAdvance(last.text);
  }
  for (const Line& line : out.lines) out.width = qMax(out.width, line.naturalWidth);
  out.height = out.lines.size() * lineHeight();
  return out;
}

QStringList MyText::visibleLines() const {
  QStringList lines;
  for (const Line& line : layoutFor(width()).lines) lines << line.text;
  return lines;
}

QSize MyText::sizeHint() const {
  const Layout natural = layoutFor(kUnbounded);
  return {int(std::ceil(natural.width)), int(std::ceil(qMax(natural.height, lineHeight())))};
}

QSize MyText::minimumSizeHint() const {
  const qreal oneLine = lineHeight();
  if (_options.overflow == TextOverflow::ellipsis) {
    return {int(std::ceil(QFontMetricsF(_style.font).horizontalAdvance(u'…'))), int(std::ceil(oneLine))};
  }
  if (!_options.softWrap) return sizeHint();
  // The longest word is the narrowest a wrapping text can be drawn without clipping, measured as the
  // layout measures it: laid out at no width, each line holds one word.
  qreal longest = 0;
  QString display = _options.maxLines ? lineLimitedText(_display, *_options.maxLines) : _display;
  display.replace(u'\n', u' ');
  QTextLayout layout(display, _style.font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(0);
    longest = qMax(longest, line.naturalTextWidth());
  }
  layout.endLayout();
  return {int(std::ceil(longest)), int(std::ceil(oneLine))};
}

bool MyText::hasHeightForWidth() const {
  return sizePolicy().hasHeightForWidth();
}

int MyText::heightForWidth(int width) const {
  return int(std::ceil(qMax(layoutFor(width).height, lineHeight())));
}

void MyText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(_style.font);
  painter.setPen(_style.color);
  const Layout laid = layoutFor(width());
  const qreal step = lineHeight();
  const QFontMetricsF metrics(_style.font);
  // A line taller than the font keeps the glyphs centred in it.
  const qreal baselineOffset = (step - metrics.height()) / 2 + metrics.ascent();
  qreal top = 0;
  if (_options.textAlign & Qt::AlignVCenter) top = (height() - laid.height) / 2;
  if (_options.textAlign & Qt::AlignBottom) top = height() - laid.height;
  for (const Line& line : laid.lines) {
    qreal x = 0;
    if (_options.textAlign & Qt::AlignHCenter) x = (width() - line.naturalWidth) / 2;
    if (_options.textAlign & Qt::AlignRight) x = width() - line.naturalWidth;
    painter.drawText(QPointF(x, top + baselineOffset), line.text);
    top += step;
  }
}

MyText* buttonLabel(const QString& text, std::optional<QColor> color, int weight) {
  MyTextOptions o;
  o.fontWeight = weight;
  o.color = std::move(color);
  o.maxLines = 1;
  o.overflow = TextOverflow::ellipsis;
  o.softWrap = false;
  return new MyText(text, MyTextType::bodyMedium, o);
}

MyText* listedFirstNote(const QString& key, qsizetype listed, qsizetype total) {
  MyTextOptions o;
  o.muted = true;
  o.textAlign = Qt::AlignHCenter;
  auto* note = new MyText(QString(), MyTextType::bodySmall, o);
  followLanguage(note, [note, key, listed, total] { note->setText(tr_(key).arg(listed).arg(total)); });
  return note;
}
