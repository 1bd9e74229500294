#pragma once

// A list of tiles whose number comes from outside (a workspace's members, its journal, its payments):
// the rows are drawn by a delegate over a flat model, never made into widgets, so that twenty thousand
// of them open, scroll and close as lightly as twenty. A tile is an icon, a bold title (after a
// coloured pill, when it has one) and a muted subtitle of one or more lines, both wrapped to the
// tile's width; a selected tile is tinted and ends with a check mark. Every text is held to the shown
// bound of one value before it is laid out.

#include <QAbstractListModel>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

struct TileRow {
  QString key;  // the item behind the tile: what a click reports and a test finds it by
  QByteArray glyph;
  QColor iconColor;
  QString title;
  QFont::Weight titleWeight = QFont::Bold;
  // A short code in a pill before the title (a payment's type); none when empty.
  QString pill;
  QColor pillColor;
  // May hold line breaks: one line of the subtitle each.
  QString subtitle;
  std::optional<QColor> subtitleColor;
  bool selected = false;
};

class TileListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  // The display role is the tile's texts as shown, the pill and title on the first line.
  enum Role { KeyRole = Qt::UserRole + 1 };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The texts are bounded here, once, not at every paint.
  void setRows(std::vector<TileRow> rows);
  const std::vector<TileRow>& rows() const { return _rows; }
  // The row of the tile with that key, or -1.
  int rowOf(const QString& key) const;

 private:
  std::vector<TileRow> _rows;
  QHash<QString, int> _byKey;
};

class TileListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // Between a tile and the next.
  static constexpr int kGap = 2;

  explicit TileListDelegate(QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The heights measured for rows that are gone.
  void forgetHeights() const { _heights.clear(); }
  // The width a tile's texts are laid out in.
  static int layoutWidth(const QStyleOptionViewItem& option);

 private:
  struct Measured {
    int width;
    int height;
  };
  // Measured once a row and width: the view asks every row's height at each layout.
  mutable QHash<int, Measured> _heights;
};

// The view: hover tints the tile under the pointer; a click on a tile reports its row when the list is
// clickable.
class TileListView : public QListView {
  Q_OBJECT
 public:
  // The rows whose heights are measured in one turn of the event loop.
  static constexpr int kRowsMeasuredAtOnce = 200;

  explicit TileListView(QWidget* parent = nullptr);

  TileListModel* tileModel() const { return _model; }
  void setRows(std::vector<TileRow> rows);
  void setClickable(bool clickable);
  // In viewport coordinates; empty for no such row.
  QRect rowRect(int row) const { return visualRect(_model->index(row)); }
  // How many rows the view has shown down to the bottom of its viewport (at least 1 with rows).
  int lastVisibleRow() const;

 signals:
  void rowClicked(int row);

 private:
  TileListModel* _model;
  TileListDelegate* _delegate;
  bool _clickable = false;
};
