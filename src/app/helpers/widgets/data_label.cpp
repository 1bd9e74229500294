/*
 * A label that takes its font and colour from a text type and options, and works them out again
 * each time the application style changes.
 */
#include "helpers/widgets/data_label.h"

#include "helpers/theme/app_style.h"
#include "helpers/theme/style_notifier.h"

DataLabel::DataLabel(const QString& text, MyTextType type, const MyTextOptions& options, QWidget* parent)
    : QLabel(text, parent), _type(type), _options(options) {
  // Keeps Qt from reading markup in the data as rich text.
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
