#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstddef>
#include <initializer_list>
#include <iterator>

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

// The rows a caller gives a GenericTable: a list of immutable pages shared between copies. Copying the
// list copies one pointer, and a list that grew by a page shares every earlier page with the list it
// grew from, so a caller that holds 100,000 rows hands the next page to the table at the cost of a
// page. Built from a std::vector it holds that vector as its one page.
class GenericTableRows {
 public:
  using Page = std::vector<GenericTableRow>;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = GenericTableRow;
    using difference_type = std::ptrdiff_t;
    using pointer = const GenericTableRow*;
    using reference = const GenericTableRow&;

    const_iterator() = default;
    reference operator*() const { return (*_pages)[_page]->at(_row); }
    pointer operator->() const { return &**this; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return _page == other._page && _row == other._row; }

   private:
    friend class GenericTableRows;
    const_iterator(const std::vector<std::shared_ptr<Page>>* pages, size_t page, size_t row);

    const std::vector<std::shared_ptr<Page>>* _pages = nullptr;
    size_t _page = 0;
    size_t _row = 0;
  };

  GenericTableRows() = default;
  GenericTableRows(Page rows);  // NOLINT: a vector of rows is a list of rows
  GenericTableRows(std::initializer_list<GenericTableRow> rows);

  size_t size() const { return _d ? _d->size : 0; }
  // How many of the rows are checked.
  size_t checkedCount() const { return _d ? _d->checked : 0; }
  bool empty() const { return size() == 0; }
  // The row at `index` (< size()).
  const GenericTableRow& operator[](size_t index) const;
  const GenericTableRow& front() const { return (*this)[0]; }
  const GenericTableRow& back() const { return (*this)[size() - 1]; }
  const_iterator begin() const;
  const_iterator end() const;
  // The iterator at `index` (<= size()).
  const_iterator iteratorAt(size_t index) const;

  // Adds the rows at the end as a page of their own; earlier pages stay shared.
  void append(Page rows);
  void push_back(GenericTableRow row);

  // Calls `visit` with every row in order, page by page.
  template <typename Visit>
  void forEach(Visit&& visit) const {
    if (!_d) return;
    for (const auto& page : _d->pages) {
      for (const GenericTableRow& row : *page) visit(row);
    }
  }

  Page toVector() const;
  // The number of leading rows that lie in pages this list shares with `other`: those rows are the
  // very same in both.
  size_t sharedPrefix(const GenericTableRows& other) const;

 private:
  // Pages and the page list change only while nothing else holds them.
  struct Data {
    std::vector<std::shared_ptr<Page>> pages;  // none empty
    std::vector<size_t> ends;                  // per page: the index after its last row
    size_t size = 0;
    size_t checked = 0;
  };
  std::shared_ptr<Data> _d;
};

// Rows a caller keeps in a form of its own, read a cell at a time as the grid paints them, so that a table
// of 200,000 rows holds them once: a caller-fed table takes them instead of rows. The source gives its rows
// in the order they are shown.
//
// With check boxes the source keeps the checks too, by its rows' value keys: the table paints the checks
// it reads and tells the caller of the user's clicks through onRowChecked, and the caller rebuilds the
// table with a source that holds the change (its checked rows first, where they are pinned on top).
class GenericTableRowSource {
 public:
  virtual ~GenericTableRowSource() = default;
  virtual size_t size() const = 0;
  // The value of the field in the row (< size()); an invalid variant when the row has none.
  virtual QVariant value(size_t row, const QString& field) const = 0;
  // The row's value key (the caller's entity id); without one the row's place stands for it.
  virtual std::optional<QString> valueKey(size_t) const { return std::nullopt; }
  // Whether the row is checked, and how many of the rows are.
  virtual bool checked(size_t) const { return false; }
  virtual size_t checkedCount() const { return 0; }
};

// The text form of a cell value in keys; absent values are "null".
QString genericTableValueText(const QVariant& value);
