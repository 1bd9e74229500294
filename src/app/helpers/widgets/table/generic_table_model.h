#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "helpers/widgets/table/generic_table_row.h"

// The rows a GenericTable shows, as one flat list in display order. A cell is found by the column's
// field; the field's place in the first row serves as a hint, so rows built alike answer without a search.
//
// New rows are put in place with the least change the view can take: equal rows change nothing (scroll
// position, focus and hover stay), a longer list with the same start inserts its tail, the same keys in
// the same order update cells in place, and anything else replaces the rows.
class GenericTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Column {
    QString field;
    QString title;
    bool isCheckColumn = false;
    QString toolTip{};
  };
  enum class Change { none, appended, removedTail, updated, replaced };
  using RowColor = std::function<std::optional<QColor>(const GenericTableRow& row, int rowIndex)>;

  explicit GenericTableModel(QObject* parent = nullptr);

  // New fields (in number or order) reset the view; changed titles only repaint the header.
  void setColumns(std::vector<Column> columns);
  const std::vector<Column>& columns() const { return _columns; }
  int columnOf(const QString& field) const;

  // Copies only what differs: the new tail, the changed rows, or everything when rows were replaced.
  // Rows in pages that `rows` shares with the list put in last are not compared again, so a list that
  // grew by a page costs a page.
  Change setRows(const GenericTableRows& rows);
  // Reads the rows from the source instead (the same source changes nothing; another of as many rows
  // in place of a source repaints them); setRows ends that.
  Change setRowSource(std::shared_ptr<const GenericTableRowSource> source);
  // Adds rows at the end.
  void appendRows(std::vector<GenericTableRow> rows);
  // The rows put in; none while they are read from a source.
  const std::vector<GenericTableRow>& rows() const { return _rows; }
  // The row at the index; one read from a source is made of the columns' cells when asked.
  GenericTableRow row(int index) const;
  bool rowChecked(int index) const;

  void setRowChecked(int index, bool checked);
  void setAllChecked(bool checked);
  // Qt::Checked when every row is checked, Qt::PartiallyChecked when some are, else Qt::Unchecked.
  Qt::CheckState allCheckedState() const;

  void setRowColor(RowColor rowColor);

  // The value of a cell by row and column, an invalid variant when the row has no such cell.
  QVariant cellValue(int row, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void refreshHints();

  std::vector<Column> _columns;
  std::vector<qsizetype> _hints;  // per column: the field's place in the first row
  std::vector<GenericTableRow> _rows;
  GenericTableRows _source;  // the list put in last, while the rows are still those of that list
  std::shared_ptr<const GenericTableRowSource> _rowSource;  // the rows, when read from a source
  size_t _checkedCount = 0;
  RowColor _rowColor;
};
