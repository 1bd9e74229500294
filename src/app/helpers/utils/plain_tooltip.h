#pragma once

#include <QString>
#include <QWidget>

#include "helpers/utils/bounded_text.h"

// Texts written by the service or by other users, shown as tooltips. Qt takes a tooltip that looks like
// markup for rich text, and rich text loads the images it names ("<img src='file:///dev/zero'>" on
// hover ran the client out of memory): such a text is shown escaped, as a paragraph of its own, so that
// it reads exactly as written and nothing in it is followed. Its length is bounded as a label's is.

// The tooltip for the text; empty for an empty text.
inline QString plainToolTip(const QString& text) {
  if (text.isEmpty()) return {};
  QString escaped = boundedLabelText(text).toHtmlEscaped();
  escaped.replace(u'\n', QStringLiteral("<br>"));
  return QStringLiteral("<p>%1</p>").arg(escaped);
}

inline void setPlainToolTip(QWidget* widget, const QString& text) {
  widget->setToolTip(plainToolTip(text));
}
