#include "helpers/widgets/table/checked_rows_cache.h"

void CheckedRowsCache::put(const GenericTableRow& row) {
  const GenericTableRow copy = row.withChecked(true);
  auto it = _index.find(copy.key());
  if (it != _index.end()) {
    *it.value() = copy;
    return;
  }
  _rows.push_back(copy);
  _index.insert(copy.key(), std::prev(_rows.end()));
}

void CheckedRowsCache::remove(const QString& key) {
  auto it = _index.find(key);
  if (it == _index.end()) return;
  _rows.erase(it.value());
  _index.erase(it);
}

void CheckedRowsCache::clear() {
  _rows.clear();
  _index.clear();
}

void CheckedRowsCache::updateFrom(const GenericTableRows& rows) {
  // Nothing checked and nothing cached, the common case: nothing changes, at no cost per row.
  if (_index.isEmpty() && rows.checkedCount() == 0) return;
  rows.forEach([this](const GenericTableRow& row) {
    if (row.checked()) {
      put(row);
    } else if (!_index.isEmpty()) {  // the common case of nothing checked costs one flag test per row
      remove(row.key());
    }
  });
}

std::vector<GenericTableRow> CheckedRowsCache::rows() const {
  return {_rows.begin(), _rows.end()};
}

std::vector<GenericTableRow> CheckedRowsCache::pinnedOrder(const GenericTableRows& rows) const {
  std::vector<GenericTableRow> ordered(_rows.begin(), _rows.end());
  ordered.reserve(_rows.size() + rows.size());
  for (const GenericTableRow& row : rows) {
    if (!_index.contains(row.key())) ordered.push_back(row);
  }
  return ordered;
}
