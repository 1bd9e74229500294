#pragma once

// The table of a list whose controller filters the loaded items itself (LoadedListController): a
// GenericTable fed with the filtered items as rows, asking the controller for the next page near the end
// of the rows, handing its search text to the controller as typed, mirroring its check boxes into the
// controller's selection, forgetting its ticks when the controller clears the selection, and opening an
// item on a click outside the check column. The counter reads "filtered / total".
//
// A member gives the table id, the columns and the row of an item, and calls rebuild() whenever the
// controller repaints the table part.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "controller/loaded_list_controller.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table.h"

template <typename Item>
class LoadedListTableBox : public QWidget {
 public:
  using Controller = LoadedListController<Item>;
  static constexpr double kRowHeight = 48;
  static constexpr double kFallbackHeight = 600;

  GenericTable* table() const { return _table; }
  QString counterText() const { return _counter ? _counter->text() : QString(); }

  void rebuild() {
    const ThemeMode mode = ThemeCustomizer::instance().themeMode;
    if (_lastThemeMode && *_lastThemeMode != mode) {
      // The grid takes the new colours on one more build after the frame.
      QTimer::singleShot(0, this, [self = QPointer<QWidget>(this), this] {
        if (self) rebuild();
      });
    }
    _lastThemeMode = mode;
    if (!_controller) return;
    Controller& c = *_controller;
    const QList<Item> shown = c.filteredItems();

    if (!_counter) {
      MyTextOptions options;
      options.fontWeight = 600;
      _counter = new MyText(QString(), MyTextType::bodySmall, options);
      _counter->setObjectName(QStringLiteral("loadedListCounter"));
    }
    _counter->setText(QStringLiteral("%1 / %2").arg(shown.size()).arg(c.total));

    GenericTableProps props;
    props.tableId = tableId();
    props.columns = columns();
    std::vector<GenericTableRow> rows;
    for (const Item& item : shown) rows.push_back(rowOf(item).withChecked(c.isSelected(keyOf(item))));
    props.rows = std::move(rows);
    props.fallbackHeight = kFallbackHeight;
    props.isLoading = c.isLoading;
    props.isBusy = c.anyFlagSet();
    props.isLoadingMore = c.isLoadingMore;
    props.hasMore = c.hasMore();
    props.searchHint = tr_(QStringLiteral("filter"));
    props.emptyText = tr_(QStringLiteral("no_data"));
    props.filterText = c.searchQuery;
    const QPointer<Controller> guarded = _controller;
    props.onFilterChanged = [guarded](const QString& text) {
      if (guarded && text != guarded->searchQuery) guarded->setSearchQuery(text);
    };
    props.onLoadMore = [guarded] {
      if (guarded) guarded->launch(guarded->loadMore());
    };
    props.onRefresh = [guarded]() -> QCoro::Task<> {
      if (!guarded) co_return;
      auto reload = guarded->loadFirst();
      co_await std::move(reload);
    };
    props.showToolbar = true;
    props.showRefresh = false;
    props.rowHeight = kRowHeight;
    props.onLoaded = [this](GenericTable& table) { _loadedTable = &table; };
    props.onRowChecked = [this](const GenericTableRowCheckedEvent& event) { onRowChecked(event); };
    props.onActiveCellChanged = [this](const GenericTableCellEvent& event) { onActiveCellChanged(event); };
    props.toolbarTrailing = _counter;
    props.selectionResetToken = c.selectionVersion;
    props.pinCheckedRowsOnTop = false;
    if (!_table) {
      _table = new GenericTable(std::move(props), this);
      layout()->addWidget(_table);
    } else {
      _table->rebuild(std::move(props));
    }
  }

 protected:
  // `open` receives the item of a clicked row.
  LoadedListTableBox(Controller* controller, std::function<void(const Item&)> open, QWidget* parent)
      : QWidget(parent), _controller(controller), _open(std::move(open)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
  }

  virtual QString tableId() const = 0;
  virtual std::vector<GenericTableColumn> columns() = 0;
  // The row of an item, keyed by its id.
  virtual GenericTableRow rowOf(const Item& item) const = 0;
  virtual QString keyOf(const Item& item) const = 0;

  Controller* controller() const { return _controller; }
  // The item of a grid row: its key looked up among the loaded items.
  std::optional<Item> itemOf(const GenericTableRow& row) const {
    if (!_controller || !row.valueKey() || row.valueKey()->isEmpty()) return std::nullopt;
    return _controller->findById(*row.valueKey());
  }

  // A read-only column titled by a key (none for an empty key).
  static GenericTableColumn column(const QString& field, const QString& titleKey, double width,
                                   double minWidth) {
    return titledColumn(field, titleKey, width, minWidth);
  }
  static GenericTableColumn checkColumn() {
    GenericTableColumn c = column(QStringLiteral("check"), QString(), 80, 80);
    c.isCheckColumn = true;
    return c;
  }

 private:
  void onRowChecked(const GenericTableRowCheckedEvent& event) {
    if (!_controller) return;
    if (event.isAll) {
      if (event.isChecked) {
        _controller->selectAllFiltered();
      } else {
        _controller->deselectAllFiltered();
      }
      return;
    }
    if (!event.row) return;
    if (const std::optional<Item> item = itemOf(*event.row))
      _controller->setSelected(keyOf(*item), event.isChecked);
  }
  void onActiveCellChanged(const GenericTableCellEvent& event) {
    if (!_loadedTable || !_table) return;
    if (event.columnIndex < 0 || event.columnIndex >= int(_table->props().columns.size())) return;
    if (event.field == u"check") return;
    if (event.rowIndex < 0 || event.rowIndex >= int(_table->gridRows().size())) return;
    const std::optional<Item> item = itemOf(event.row);
    if (item && _open) _open(*item);
  }

  QPointer<Controller> _controller;
  std::function<void(const Item&)> _open;
  GenericTable* _table = nullptr;
  GenericTable* _loadedTable = nullptr;
  MyText* _counter = nullptr;
  std::optional<ThemeMode> _lastThemeMode;
};
