/*
 * Feeds the grid from one of two places: its own copies of the caller's rows, or a row source that
 * is asked for every value and check. New rows are compared with those held and reported as the
 * smallest change that fits, since a full reset costs the view its place. The running count of
 * checked rows must be kept in step with every change to the held rows, and the list last given
 * may be remembered only while the held rows still match it.
 */
#include "helpers/widgets/table/generic_table_model.h"

#include <algorithm>

GenericTableModel::GenericTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void GenericTableModel::setColumns(std::vector<Column> columns) {
  // Equal fields in the same order mean that the cells stay valid, so a new title or width does
  // not reset the view.
  const bool sameFields = columns.size() == _columns.size() &&
                          std::equal(columns.begin(), columns.end(), _columns.begin(),
                                     [](const Column& a, const Column& b) { return a.field == b.field; });
  if (!sameFields) {
    beginResetModel();
    _columns = std::move(columns);
    // Done before the reset ends, because views may read cells as soon as it does.
    refreshHints();
    endResetModel();
    return;
  }
  int firstChanged = -1;
  int lastChanged = -1;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].title != _columns[i].title || columns[i].isCheckColumn != _columns[i].isCheckColumn) {
      if (firstChanged < 0) firstChanged = int(i);
      lastChanged = int(i);
    }
  }
  _columns = std::move(columns);
  // Sent after the columns are swapped, so listeners read the new titles. One range covers all
  // changes: titles changed at 1 and 4 are reported as 1 to 4.
  if (firstChanged >= 0) emit headerDataChanged(Qt::Horizontal, firstChanged, lastChanged);
}

int GenericTableModel::columnOf(const QString& field) const {
  for (size_t i = 0; i < _columns.size(); ++i) {
    if (_columns[i].field == field) return int(i);
  }
  return -1;
}

// Notes where each column's field stands in the first row's cells, as a hint for finding it in the
// others. With cells id, name, date and columns name, date the hints are 1 and 2; a field not
// found, or a table without rows, gives -1.
void GenericTableModel::refreshHints() {
  _hints.assign(_columns.size(), -1);
  if (_rows.empty()) return;
  const auto& cells = _rows.front().cells();
  for (size_t c = 0; c < _columns.size(); ++c) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].first == _columns[c].field) {
        _hints[c] = qsizetype(i);
        break;
      }
    }
  }
}

GenericTableModel::Change GenericTableModel::setRowSource(
    std::shared_ptr<const GenericTableRowSource> source) {
  // Compared by pointer: a source altered in place is not noticed, so a change has to come as a
  // new object. A null source passes this test and empties the table below.
  if (source == _rowSource && source) return Change::none;
  if (source && _rowSource && source->size() == _rowSource->size()) {
    // The same number of rows, a check or an order changed: the view repaints, its place and hover stay.
    _rowSource = std::move(source);
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, columnCount() - 1)));
    return Change::updated;
  }
  beginResetModel();
  _rows.clear();
  // The remembered list described the rows just cleared; kept, it would let setRows skip comparing
  // rows that are no longer there.
  _source = {};
  _checkedCount = 0;
  _rowSource = std::move(source);
  refreshHints();
  endResetModel();
  return Change::replaced;
}

// The index must be in range; it is not checked here. A source's row without a key of its own
// takes its index, such as "7", and that key belongs to the place, not to the row.
GenericTableRow GenericTableModel::row(int index) const {
  if (!_rowSource) return _rows[size_t(index)];
  std::vector<GenericTableRow::Cell> cells;
  cells.reserve(_columns.size());
  for (const Column& column : _columns)
    cells.emplace_back(column.field, _rowSource->value(size_t(index), column.field));
  return GenericTableRow(std::move(cells),
                         _rowSource->valueKey(size_t(index)).value_or(QString::number(index)),
                         _rowSource->checked(size_t(index)));
}

bool GenericTableModel::rowChecked(int index) const {
  return _rowSource ? _rowSource->checked(size_t(index)) : _rows[size_t(index)].checked();
}

GenericTableModel::Change GenericTableModel::setRows(const GenericTableRows& rows) {
  if (_rowSource) {
    // The source's rows leave; the given ones then come as to an empty table.
    beginResetModel();
    // The held rows have been empty since the source came, so the result below is appended, or
    // none for an empty list.
    _rowSource.reset();
    endResetModel();
  }
  const size_t common = std::min(rows.size(), _rows.size());
  // Rows shared with the list given last time are taken as equal without a look. When 10,000 known
  // rows return with 50 new ones behind them, comparing starts at the end of the shared part.
  size_t samePrefix = std::min(rows.sharedPrefix(_source), common);
  _source = rows;
  auto given = rows.iteratorAt(samePrefix);
  while (samePrefix < common && _rows[samePrefix].sameRow(*given)) {
    ++samePrefix;
    ++given;
  }

  if (samePrefix == common && rows.size() == _rows.size()) return Change::none;

  if (samePrefix == common && rows.size() > _rows.size()) {
    appendRows(std::vector<GenericTableRow>(rows.iteratorAt(_rows.size()), rows.end()));
    return Change::appended;
  }

  if (samePrefix == common && rows.size() < _rows.size()) {
    // The last index is inclusive: going from 50 rows to 20 removes 20 to 49. The checks are
    // subtracted while those rows still exist.
    beginRemoveRows({}, int(rows.size()), int(_rows.size()) - 1);
    for (size_t i = rows.size(); i < _rows.size(); ++i) _checkedCount -= _rows[i].checked() ? 1 : 0;
    _rows.erase(_rows.begin() + qsizetype(rows.size()), _rows.end());
    endRemoveRows();
    return Change::removedTail;
  }

  if (rows.size() == _rows.size()) {
    // The same keys in the same order mean that only contents changed, so rows are replaced where
    // they stand and no reset is needed.
    bool sameKeys = true;
    auto it = rows.iteratorAt(samePrefix);
    for (size_t i = samePrefix; i < rows.size() && sameKeys; ++i, ++it)
      sameKeys = _rows[i].key() == it->key();
    if (sameKeys) {
      size_t last = samePrefix;
      it = rows.iteratorAt(samePrefix);
      for (size_t i = samePrefix; i < rows.size(); ++i, ++it) {
        if (_rows[i].sameRow(*it)) continue;
        _checkedCount += (it->checked() ? 1 : 0) - (_rows[i].checked() ? 1 : 0);
        _rows[i] = *it;
        last = i;
      }
      if (samePrefix == 0) refreshHints();
      // The row at samePrefix is the first that differs, as the comparison stopped there. With
      // differences at 3 and 7, one signal covers 3 to 7, the equal rows between included.
      emit dataChanged(index(int(samePrefix), 0), index(int(last), std::max(0, columnCount() - 1)));
      return Change::updated;
    }
  }

  // What remains is a new order, other keys, or a length that changed along with the contents.
  beginResetModel();
  _rows = rows.toVector();
  _checkedCount =
      size_t(std::count_if(_rows.begin(), _rows.end(), [](const auto& r) { return r.checked(); }));
  refreshHints();
  endResetModel();
  return Change::replaced;
}

void GenericTableModel::appendRows(std::vector<GenericTableRow> rows) {
  // Qt does not allow an insertion whose last index lies before its first, which an empty list
  // would give.
  if (rows.empty()) return;
  if (_rowSource) {
    // setRows drops the source first and then comes back here, so this branch is not entered
    // twice.
    setRows(GenericTableRows(std::move(rows)));
    return;
  }
  const bool wasEmpty = _rows.empty();
  beginInsertRows({}, int(_rows.size()), int(_rows.size() + rows.size()) - 1);
  // Counted before the rows are moved out of the list.
  for (const auto& row : rows) _checkedCount += row.checked() ? 1 : 0;
  _rows.insert(_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  if (wasEmpty) refreshHints();
  endInsertRows();
}

void GenericTableModel::setRowChecked(int index, bool checked) {
  if (_rowSource) return;  // a source keeps its own checks
  if (index < 0 || size_t(index) >= _rows.size() || _rows[size_t(index)].checked() == checked) return;
  // The held rows now differ from the caller's list, so its shared part may no longer be skipped;
  // the next setRows compares row by row.
  _source = {};
  _rows[size_t(index)] = _rows[size_t(index)].withChecked(checked);
  // The count is unsigned: adding size_t(-1) wraps round to one less, so 5 becomes 4.
  _checkedCount += checked ? 1 : size_t(-1);
  // The whole row is reported, not just its box, because the checked tint covers every cell.
  emit dataChanged(this->index(index, 0), this->index(index, std::max(0, columnCount() - 1)));
}

void GenericTableModel::setAllChecked(bool checked) {
  if (_rowSource || _rows.empty()) return;
  _source = {};
  for (auto& row : _rows) {
    if (row.checked() != checked) row = row.withChecked(checked);
  }
  _checkedCount = checked ? _rows.size() : 0;
  emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, columnCount() - 1)));
}

Qt::CheckState GenericTableModel::allCheckedState() const {
  const size_t checked = _rowSource ? _rowSource->checkedCount() : _checkedCount;
  // Tested first so that an empty table, where 0 checked equals 0 rows, shows an unchecked box.
  if (checked == 0) return Qt::Unchecked;
  return checked == size_t(rowCount()) ? Qt::Checked : Qt::PartiallyChecked;
}

void GenericTableModel::setRowColor(RowColor rowColor) {
  // Only the colours of rows being painted are asked for; the view repaints, the rows stay.
  _rowColor = std::move(rowColor);
}

QVariant GenericTableModel::cellValue(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || size_t(column) >= _columns.size()) return {};
  if (_rowSource) return _rowSource->value(size_t(row), _columns[size_t(column)].field);
  // The hints run parallel to the columns, which is why every change of fields rebuilds them.
  const QVariant* value = _rows[size_t(row)].find(_columns[size_t(column)].field, _hints[size_t(column)]);
  return value ? *value : QVariant();
}

int GenericTableModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so any valid parent has none.
  if (parent.isValid()) return 0;
  return int(_rowSource ? _rowSource->size() : _rows.size());
}

int GenericTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(_columns.size());
}

QVariant GenericTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return _columns[size_t(column)].isCheckColumn ? QVariant() : cellValue(row, column);
    case Qt::CheckStateRole:
      if (!_columns[size_t(column)].isCheckColumn) return {};
      return rowChecked(row) ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
      if (_columns[size_t(column)].toolTip.isEmpty()) return {};
      return _columns[size_t(column)].toolTip;
    case Qt::BackgroundRole:
      if (_rowColor) {
        // The delegate asks for this with each cell it paints, and a source's row is built from
        // all its columns, so the callback should be quick.
        if (auto color = _rowColor(this->row(row), row)) return *color;
      }
      return {};
    default:
      return {};
  }
}

QVariant GenericTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= _columns.size()) return {};
  if (role == Qt::DisplayRole)
    return _columns[size_t(section)].isCheckColumn ? QString() : _columns[size_t(section)].title;
  return {};
}

Qt::ItemFlags GenericTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Neither selectable nor editable: clicks reach the caller through the view's own mouse handling
  // instead.
  Qt::ItemFlags flags = Qt::ItemIsEnabled;
  if (_columns[size_t(index.column())].isCheckColumn) flags |= Qt::ItemIsUserCheckable;
  return flags;
}
