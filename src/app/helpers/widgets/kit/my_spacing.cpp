/*
 * Makes fixed-size spacer items, a new one per call, that a layout neither stretches nor shrinks;
 * the unused axis is 0.
 */
#include "helpers/widgets/kit/my_spacing.h"

#include <QSpacerItem>

QSpacerItem* MySpacing::width(int w) {
  return new QSpacerItem(w, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
}
QSpacerItem* MySpacing::height(int h) {
  return new QSpacerItem(0, h, QSizePolicy::Fixed, QSizePolicy::Fixed);
}
QSpacerItem* MySpacing::empty() {
  return new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
}
int MySpacing::safeAreaTop(const QWidget*) {
  return 0;
}
