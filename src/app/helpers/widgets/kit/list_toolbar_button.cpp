/*
 * Builds a tool button with the shared look and returns it without a parent, so the caller has to
 * put it in a layout or give it an owner.
 */
#include "helpers/widgets/kit/list_toolbar_button.h"

#include <QToolButton>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/kit/follow_language.h"

QToolButton* listToolbarButton(const QString& objectName, const QString& tooltipKey) {
  auto* button = new QToolButton;
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setIconSize(QSize(20, 20));
  button->setFixedSize(36, 36);
  button->setCursor(Qt::PointingHandCursor);
  setTranslatedToolTip(button, tooltipKey);
  return button;
}
