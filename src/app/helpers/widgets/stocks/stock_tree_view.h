#pragma once

// The list of a stock tree: the visible rows of the tree drawn by a delegate over a flat model (never
// one widget per row). A row, indented by its level, holds the expander (a spinner while its children
// load), an optional check box, the stock's icon, its name, the INN of a stock without a path and a
// provider badge. The view only reports clicks: on the expander, on the check box, or on the rest of
// the row.

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTimer>

#include <optional>

#include "domain/entities/stock_tree.h"

struct StockTreeRow {
  StockTreeNodePtr node;
  bool highlighted = false;  // selected or checked: a light blue background, the name bold
  bool checked = false;
  bool checkBox = true;  // false: the row shows no check box where the view has them (a root row)
};

struct StockTreeViewOptions {
  bool expanders = true;  // without them the rows have no expander column
  bool checkBoxes = false;
  bool providerBadge = true;
  // A blocked stock in red with " (заблокирован)" after its name. Pickers leave it off: they do not
  // judge blocked stocks, their callers filter them.
  bool blockedMark = false;
};

// What a row's name and icon look like.
struct StockTreeRowLook {
  QString name;
  QColor nameColor;
  QColor iconColor;
  bool bold = false;
};

class StockTreeModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  // The display role is the stock's name.
  QVariant data(const QModelIndex& index, int role) const override;

  void setRows(QList<StockTreeRow> rows);
  const QList<StockTreeRow>& rows() const { return _rows; }
  bool anyLoading() const;

 private:
  QList<StockTreeRow> _rows;
};

class StockTreeDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 44;
  static constexpr int kControl = 28;

  StockTreeDelegate(StockTreeViewOptions options, QObject* parent = nullptr)
      : QStyledItemDelegate(parent), _options(options) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Where the parts of a row of that level lie inside the row's rectangle.
  static int indent(int level) { return 8 + 24 * level; }
  QRect expanderRect(const QRect& row, int level) const;
  QRect checkBoxRect(const QRect& row, int level) const;
  StockTreeRowLook look(const StockTreeRow& row) const;
  // The width a row needs to show each of its parts whole, its name as wide as it is drawn bold.
  int wholeRowWidth(const StockTreeRow& row, const QFont& font) const;
  void setSpinnerAngle(int angle) { _angle = angle; }

 private:
  // Where the name begins inside a row of that level; the provider badge's width, none without one.
  int nameLeft(int level) const;
  int badgeWidth(const StockTreeNode& node, const QFont& font) const;
  // The metrics rows are measured with, kept for the font last asked about: a picker measures each row
  // it loads, thousands of them at once.
  struct Measures {
    QFont base;
    QFontMetrics name;
    QFontMetrics small;
    QFontMetrics badge;
  };
  const Measures& measuresFor(const QFont& font) const;
  mutable std::optional<Measures> _measures;

  StockTreeViewOptions _options;
  int _angle = 0;
};

class StockTreeView : public QListView {
  Q_OBJECT
 public:
  explicit StockTreeView(StockTreeViewOptions options, QWidget* parent = nullptr);

  StockTreeModel* treeModel() const { return _model; }
  // In viewport coordinates.
  QRect rowRect(int row) const { return visualRect(_model->index(row)); }
  QRect expanderRect(int row) const;
  QRect checkBoxRect(int row) const;
  StockTreeRowLook rowLook(int row) const;
  // The width the row needs to show each of its parts whole (StockTreeDelegate::wholeRowWidth).
  int wholeRowWidth(const StockTreeRow& row) const;

 signals:
  // The expander of a row that has children (and is not loading) was clicked.
  void expanderClicked(int row);
  void checkBoxClicked(int row);
  // Anywhere else on the row.
  void rowClicked(int row);
  // A double click anywhere on the row but its expander and check box.
  void rowDoubleClicked(int row);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The row a left-button event is on; -1 for another button or beside the rows.
  int leftButtonRow(const QMouseEvent* event) const;

  StockTreeViewOptions _options;
  StockTreeModel* _model;
  StockTreeDelegate* _delegate;
  QTimer _spin;
  int _angle = 0;
};
