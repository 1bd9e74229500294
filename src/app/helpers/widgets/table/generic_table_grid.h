#pragma once

// The grid parts of GenericTable: the colours and fonts of the grid, the table view, its header, the
// cell painter and the card shown while a next page loads. Only the table's own files include this.

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>

class GenericTable;

// Colours and fonts of the grid in the current theme setting: dark only when the user chose dark.
struct GenericTableGridStyle {
  bool dark = false;
  QColor background;
  QColor text;
  QColor line;
  QColor title;
  QColor checkedTint;
  QColor checkBorder;
  QFont cellFont;
  QFont titleFont;

  static GenericTableGridStyle current();
};

namespace generic_table_parts {

constexpr double kSpinnerStroke = 2.2;

QColor accentBlue();
QColor spinnerColor();
// Fields whose cells hold their own controls: no hand cursor over them.
bool isControlField(const QString& field);
// The floating card with a spinner shown over the grid while a next page loads.
QWidget* makeLoadingMoreCard(QWidget* parent);

}  // namespace generic_table_parts

// The grid: a table view with fixed row heights, drawn rows and a header that paints its own titles.
class GenericTableView : public QTableView {
 public:
  explicit GenericTableView(GenericTable* table);

  GenericTableGridStyle style;

  void layoutNow() { executeDelayedItemsLayout(); }
  GenericTable* table() const { return _table; }

 protected:
  void showEvent(QShowEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  GenericTable* _table;
  QPersistentModelIndex _pressIndex;
};

// The column titles, painted by the table; the check column's title is the box that checks every row.
class GenericTableHeader : public QHeaderView {
 public:
  GenericTableHeader(GenericTableView* view, GenericTable* table);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  GenericTableView* _view;
  GenericTable* _table;
};

// Paints the cells: rows are drawn, never made into widgets.
class GenericTableDelegate : public QStyledItemDelegate {
 public:
  GenericTableDelegate(GenericTableView* view, GenericTable* table);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  GenericTableView* _view;
  GenericTable* _table;
};
