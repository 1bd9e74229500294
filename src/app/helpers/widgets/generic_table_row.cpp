/*
 * Keeps a row's cells and value key in one shared, constant block, while the checked flag belongs
 * to each row object. Copies and checked variants point at the same block, so a key computed
 * through one of them serves them all. Lookups scan the cells by field name, with a position hint
 * as a shortcut, and comparisons test the block pointer before they look at keys and cells.
 */
#include "helpers/widgets/generic_table_row.h"

#include <algorithm>

struct GenericTableRow::Data {
  std::vector<Cell> cells;
  std::optional<QString> valueKey;
  // Mutable because rows hold the block as const; key() fills it without a lock.
  mutable std::optional<QString> key;  // filled on first use; rows live on the UI thread
};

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
  for (const QLatin1String field :
       {QLatin1String("id"), QLatin1String("inn"), QLatin1String("uuid"), QLatin1String("guid")}) {
    // The field loop is the outer one, so priority beats cell order: cells inn=77, id=5 give
    // "id:5". A null id is passed over and gives "inn:77".
    for (const auto& [name, value] : cells) {
      if (name == field && !isAbsent(value)) return name + u':' + genericTableValueText(value);
    }
  }
  std::vector<const GenericTableRow::Cell*> sorted;
  sorted.reserve(cells.size());
  for (const auto& cell : cells) sorted.push_back(&cell);
  // Sorting pointers leaves the cells in place and makes the key independent of their order: b=2,
  // a=1 gives "cells:a=1;b=2;".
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
  // The default hint of -1 fails the first test, and a wrong guess falls through to the scan.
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
  if (!_d->key) _d->key = computeKey(_d->cells, _d->valueKey);
  return *_d->key;
}

bool GenericTableRow::sameCells(const GenericTableRow& other) const {
  if (_d == other._d) return true;
  const auto& mine = _d->cells;
  const auto& theirs = other._d->cells;
  if (mine.size() != theirs.size()) return false;
  // The counts are equal here, and find() makes field order irrelevant.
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
  // Equal cells are not enough: two rows may differ only in their value key.
  return key() == other.key() && sameCells(other);
}
