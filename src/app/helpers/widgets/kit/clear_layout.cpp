/*
 * Takes items off the front until none is left, recursing into nested layouts.
 */
#include "helpers/widgets/kit/clear_layout.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout* layout) {
  while (QLayoutItem* child = layout->takeAt(0)) {
    if (QWidget* widget = child->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    if (QLayout* inner = child->layout()) clearLayout(inner);
    // takeAt handed over ownership of the item.
    delete child;
  }
}
