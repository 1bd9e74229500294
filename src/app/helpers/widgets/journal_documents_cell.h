#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

// The documents of a journal entry in a table cell: a document icon and, when there are documents,
// their count; blue with documents, slate grey without. A click calls onTap, also with no documents,
// so that the first one can be attached.
class JournalDocumentsCell : public QWidget {
  Q_OBJECT
 public:
  JournalDocumentsCell(int documentCount, std::function<void()> onTap, QWidget* parent = nullptr);

  int documentCount() const { return _count; }

  static QColor colorFor(int documentCount);
  // Paints the cell's content at the left of `rect`; `hovered` adds the click highlight. Returns the
  // box the content takes (where a click counts).
  static QRect paint(QPainter* painter, const QRect& rect, int documentCount, bool hovered = false);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int _count;
  std::function<void()> _onTap;
  bool _hovered = false;
};
