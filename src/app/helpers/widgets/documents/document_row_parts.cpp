/*
 * Builds the small widgets that file rows and buttons are assembled from. Both functions return a
 * widget without a parent, so the caller has to put it in a layout or give it a parent that will
 * delete it.
 */
#include "helpers/widgets/documents/document_row_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/kit/my_text.h"

namespace document_row {

QWidget* iconLabel(const QByteArray& glyph, const QString& text, const QColor& color) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* icon = new QLabel;
  icon->setPixmap(strokeIcon(glyph, color, 18).pixmap(18, 18));
  // Equal stretches on both sides keep the icon and text together in the middle when the button is
  // wider than they are.
  row->addStretch(1);
  row->addWidget(icon);
  row->addWidget(buttonLabel(text, color));
  row->addStretch(1);
  return box;
}

QToolButton* rowButton(const QByteArray& glyph, const char* tooltipKey, const char* objectName,
                       const QColor& color) {
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(objectName));
  button->setIcon(strokeIcon(glyph, color, 18));
  button->setIconSize(QSize(18, 18));
  // The tooltip is translated once, here, so a later language change needs a new button.
  button->setToolTip(tr_(QString::fromLatin1(tooltipKey)));
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace document_row
