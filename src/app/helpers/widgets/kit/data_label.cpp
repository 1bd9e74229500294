#include "helpers/widgets/kit/data_label.h"

#include <QResizeEvent>

#include <algorithm>

#include "helpers/theme/app_style.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/utils/plain_tooltip.h"

DataLabel::DataLabel(const QString& text, MyTextType type, const MyTextOptions& options, QWidget* parent)
    : QLabel(options.maxLines ? lineLimitedText(text, *options.maxLines) : text, parent),
      _type(type),
      _options(options) {
  setTextFormat(Qt::PlainText);
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &DataLabel::restyle);
  restyle();
}

void DataLabel::restyle() {
  const TextStyle style = MyText::styleFor(_type, _options);
  setFont(style.font);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, style.color);
  setPalette(colours);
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
  setText(fontMetrics().elidedText(_full, Qt::ElideRight, std::max(0, width())));
}
