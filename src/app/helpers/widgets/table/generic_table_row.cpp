/*
 * Holds table rows as handles to shared, unchanging cell data, and lists of rows as shared pages.
 * A row's identity text is derived from its value key or its cells on first request and kept with
 * the shared data, so copies of the row reuse it. Comparing rows tries pointer equality before
 * looking at cells. A list finds a row through the running end index of each page, and adding rows
 * copies the page list first when another list holds it, so growth never shows in copies.
 */
#include "helpers/widgets/table/generic_table_row.h"

#include <algorithm>

struct GenericTableRow::Data {
  std::vector<Cell> cells;
  std::optional<QString> valueKey;
  mutable std::optional<QString> key;  // filled on first use; rows live on the UI thread
};

// Default rows share this one empty object, so their accessors can dereference the data without a
// null check.
const std::shared_ptr<const GenericTableRow::Data>& GenericTableRow::emptyData() {
  static const auto data = std::make_shared<const Data>();
  return data;
}

namespace {
bool isAbsent(const QVariant& value) {
  return !value.isValid() || value.isNull();
}

QString computeKey(const std::vector<GenericTableRow::Cell>& cells, const std::optional<QString>& valueKey) {
  if (valueKey) return QStringLiteral("value_key:") + *valueKey;
  // The order of the fields decides, not the order of the cells: cells inn=7, id=5 give "id:5". An
  // absent id falls through to inn.
  for (const QLatin1String field :
       {QLatin1String("id"), QLatin1String("inn"), QLatin1String("uuid"), QLatin1String("guid")}) {
    for (const auto& [name, value] : cells) {
      if (name == field && !isAbsent(value)) return name + u':' + genericTableValueText(value);
    }
  }
  // Sorting pointers leaves the cells in place and makes the key independent of their order: b=2,
  // a=1 gives "cells:a=1;b=2;".
  std::vector<const GenericTableRow::Cell*> sorted;
  sorted.reserve(cells.size());
  for (const auto& cell : cells) sorted.push_back(&cell);
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  QString key = QStringLiteral("cells:");
  for (const auto* cell : sorted) key += cell->first + u'=' + genericTableValueText(cell->second) + u';';
  return key;
}
}  // namespace

QString genericTableValueText(const QVariant& value) {
  return isAbsent(value) ? QStringLiteral("null") : value.toString();
}

GenericTableRow::GenericTableRow() : _d(emptyData()) {}

GenericTableRow::GenericTableRow(std::vector<Cell> cells, std::optional<QString> valueKey, bool checked)
    : _d(std::make_shared<const Data>(Data{std::move(cells), std::move(valueKey), std::nullopt})),
      _checked(checked) {}

const std::vector<GenericTableRow::Cell>& GenericTableRow::cells() const {
  return _d->cells;
}

const QVariant* GenericTableRow::find(QStringView field, qsizetype hint) const {
  const auto& cells = _d->cells;
  // The name is checked even at the hinted place, so a wrong or out-of-range hint costs a search
  // but never gives another field's cell.
  if (hint >= 0 && hint < qsizetype(cells.size()) && cells[size_t(hint)].first == field) {
    return &cells[size_t(hint)].second;
  }
  for (const auto& [name, value] : cells) {
    if (name == field) return &value;
  }
  return nullptr;
}

QVariant GenericTableRow::value(QStringView field) const {
  const QVariant* found = find(field);
  return found ? *found : QVariant();
}

const std::optional<QString>& GenericTableRow::valueKey() const {
  return _d->valueKey;
}

GenericTableRow GenericTableRow::withChecked(bool checked) const {
  GenericTableRow copy = *this;
  copy._checked = checked;
  return copy;
}

const QString& GenericTableRow::key() const {
  // The cells and value key do not change after construction, so the stored key cannot go stale.
  if (!_d->key) _d->key = computeKey(_d->cells, _d->valueKey);
  return *_d->key;
}

bool GenericTableRow::sameCells(const GenericTableRow& other) const {
  if (_d == other._d) return true;
  const auto& mine = _d->cells;
  const auto& theirs = other._d->cells;
  // With distinct field names, equal counts make it enough to look up this row's fields in the
  // other.
  if (mine.size() != theirs.size()) return false;
  for (size_t i = 0; i < mine.size(); ++i) {
    // Rows of one list are usually built alike: compare in place first, then by field.
    const QVariant* value = other.find(mine[i].first, qsizetype(i));
    if (!value || *value != mine[i].second) return false;
  }
  return true;
}

bool GenericTableRow::sameRow(const GenericTableRow& other) const {
  if (_checked != other._checked) return false;
  if (_d == other._d) return true;
  return key() == other.key() && sameCells(other);
}

// The iterator borrows the page list without keeping it alive.
GenericTableRows::const_iterator::const_iterator(const std::vector<std::shared_ptr<Page>>* pages, size_t page,
                                                 size_t row)
    : _pages(pages), _page(page), _row(row) {}

GenericTableRows::const_iterator& GenericTableRows::const_iterator::operator++() {
  // Stepping off the last page lands on page count and row 0, exactly what end() returns. This
  // relies on no page being empty.
  if (++_row == (*_pages)[_page]->size()) {
    ++_page;
    _row = 0;
  }
  return *this;
}

GenericTableRows::GenericTableRows(Page rows) {
  append(std::move(rows));
}

GenericTableRows::GenericTableRows(std::initializer_list<GenericTableRow> rows)
    : GenericTableRows(Page(rows)) {}

const GenericTableRow& GenericTableRows::operator[](size_t index) const {
  return *iteratorAt(index);
}

GenericTableRows::const_iterator GenericTableRows::iteratorAt(size_t index) const {
  if (index >= size()) return end();
  const auto& ends = _d->ends;
  // The first end above the index marks its page: with ends 3 and 5, index 3 gives page 1, row 0,
  // and index 2 gives page 0, row 2.
  const size_t page = size_t(std::upper_bound(ends.begin(), ends.end(), index) - ends.begin());
  return const_iterator(&_d->pages, page, index - (page == 0 ? 0 : ends[page - 1]));
}

GenericTableRows::const_iterator GenericTableRows::begin() const {
  return _d ? const_iterator(&_d->pages, 0, 0) : const_iterator();
}

GenericTableRows::const_iterator GenericTableRows::end() const {
  return _d ? const_iterator(&_d->pages, _d->pages.size(), 0) : const_iterator();
}

void GenericTableRows::append(Page rows) {
  // Dropping an empty page keeps iteration and back() of the page list valid.
  if (rows.empty()) return;
  // A list that others hold gets a page list of its own (pointers to the shared pages), so that theirs
  // stays as it was.
  if (!_d || _d.use_count() > 1) _d = std::make_shared<Data>(_d ? *_d : Data{});
  _d->size += rows.size();
  _d->checked +=
      size_t(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.checked(); }));
  _d->ends.push_back(_d->size);
  _d->pages.push_back(std::make_shared<Page>(std::move(rows)));
}

void GenericTableRows::push_back(GenericTableRow row) {
  // Both counts matter: a list that has its own page list may still share the last page with the
  // list it was copied from.
  if (_d && _d.use_count() == 1 && _d->pages.back().use_count() == 1) {
    // Nothing else holds the last page: it grows in place instead of adding a page per row.
    _d->checked += row.checked() ? 1 : 0;
    _d->pages.back()->push_back(std::move(row));
    ++_d->size;
    // The last end must stay equal to the size, or lookups would miss the new row.
    ++_d->ends.back();
    return;
  }
  append(Page{std::move(row)});
}

GenericTableRows::Page GenericTableRows::toVector() const {
  return Page(begin(), end());
}

size_t GenericTableRows::sharedPrefix(const GenericTableRows& other) const {
  if (!_d || !other._d) return 0;
  if (_d == other._d) return size();
  size_t pages = 0;
  const size_t common = std::min(_d->pages.size(), other._d->pages.size());
  while (pages < common && _d->pages[pages] == other._d->pages[pages]) ++pages;
  // Pages are compared by pointer, so equal rows in separate pages do not count. If only the first
  // page is shared and ends at 3, the result is 3.
  return pages == 0 ? 0 : _d->ends[pages - 1];
}
