#pragma once

#include <QString>

class QToolButton;

// The icon buttons of the list screens' header and selection rows: 36 px square, flat, a 20 px icon
// that the screen sets, and the translation of `tooltipKey` as the tooltip.
QToolButton* listToolbarButton(const QString& objectName, const QString& tooltipKey);
