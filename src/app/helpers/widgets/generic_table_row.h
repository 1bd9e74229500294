#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One row of a GenericTable: cells by field name, a checked flag and an optional value key (callers
// give the entity id). Rows are values with shared cell data, so copying a list of 100,000 rows copies
// pointers; a checked copy shares the cells of its original.
class GenericTableRow {
 public:
  using Cell = std::pair<QString, QVariant>;

  GenericTableRow();
  explicit GenericTableRow(std::vector<Cell> cells, std::optional<QString> valueKey = std::nullopt,
                           bool checked = false);

  const std::vector<Cell>& cells() const;
  // The cell of a field, nullptr when the row has none. `hint` is where the field is expected; a right
  // guess answers without a search.
  const QVariant* find(QStringView field, qsizetype hint = -1) const;
  // The value of a field; an invalid variant when the row has none.
  QVariant value(QStringView field) const;

  const std::optional<QString>& valueKey() const;
  bool checked() const { return _checked; }
  GenericTableRow withChecked(bool checked) const;

  // The identity of the row across rebuilds, pages and searches:
  //  1. "value_key:" and the value key, when the row has one;
  //  2. else the first of the cells "id", "inn", "uuid", "guid" with a value: field, ":", the value;
  //  3. else "cells:" and "field=value;" for every cell in code-unit order of fields (null when absent).
  // Computed once per row data.
  const QString& key() const;

  // Same cells (shared, or equal in number, fields and values); the checked flag is not compared.
  bool sameCells(const GenericTableRow& other) const;
  // Same key, checked flag and cells.
  bool sameRow(const GenericTableRow& other) const;

 private:
  struct Data;
  static const std::shared_ptr<const Data>& emptyData();

  std::shared_ptr<const Data> _d;
  bool _checked = false;
};

// The text form of a cell value in keys; absent values are "null".
QString genericTableValueText(const QVariant& value);
