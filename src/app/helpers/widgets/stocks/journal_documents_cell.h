#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// The documents of a journal entry in a table cell: a document icon and, when there are documents,
// their count; blue with documents, slate grey without. The tables paint it into the cell and make no
// widget, so the column carries the tooltip and the table's cell click stands for the tap (also with no
// documents, so that the first one can be attached).
struct JournalDocumentsCell {
  static QColor colorFor(int documentCount);
  static QString toolTip();
  // The size of the painted content: the icon, and the count after it when there are documents.
  static QSize contentSize(int documentCount);
  // Paints the cell's content at the left of `rect`; `hovered` adds the click highlight. Returns the
  // box the content takes (where a click counts).
  static QRect paint(QPainter* painter, const QRect& rect, int documentCount, bool hovered = false);
};
