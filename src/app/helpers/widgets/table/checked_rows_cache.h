#pragma once

#include <QHash>
#include <QString>

#include <list>
#include <vector>

#include "helpers/widgets/table/generic_table_row.h"

// What a table believes is checked: a checked copy of every checked row by row key, in the order in
// which the rows were first checked. Rows stay here while they are on other pages or filtered away.
class CheckedRowsCache {
 public:
  bool empty() const { return _rows.empty(); }
  size_t size() const { return _rows.size(); }
  bool contains(const QString& key) const { return _index.contains(key); }

  // Stores a checked copy under the row's key, in the place of an older copy.
  void put(const GenericTableRow& row);
  void remove(const QString& key);
  void clear();

  // The caller's checked flag decides for every given row: checked rows are stored, unchecked ones
  // removed. Rows that are not given keep their entries.
  void updateFrom(const GenericTableRows& rows);

  // The cached rows in cache order.
  std::vector<GenericTableRow> rows() const;

  // Every cached row first, then the given rows whose keys are not cached, in the given order.
  std::vector<GenericTableRow> pinnedOrder(const GenericTableRows& rows) const;

 private:
  std::list<GenericTableRow> _rows;
  QHash<QString, std::list<GenericTableRow>::iterator> _index;
};
