/*
 * Turns the controller's filtered notifications into the rows and callbacks of one GenericTable.
 * Each rebuild makes a full set of properties from the controller's current state and hands it to
 * the same table widget. User actions travel the other way: the callbacks pass search text, paging
 * and check marks to the controller, and a click on a row to the function given at construction.
 */
#include "view/apps/support/notifications_table_box.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "controller/apps/support/notifications_list_controller.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/utils/notification_plain_text.h"
#include "helpers/widgets/inbox/notification_status_badge.h"
#include "helpers/widgets/table/generic_table.h"

namespace {

// Builds one column and translates its title at the time of the call, so each rebuild picks up the
// current language. A null titleKey gives an empty heading, and the field name "check" is what
// turns a column into the check box column.
GenericTableColumn column(const char* field, const char* titleKey, double width, double minWidth) {
  GenericTableColumn result;
  result.field = QString::fromLatin1(field);
  result.title = titleKey ? tr_(QString::fromLatin1(titleKey)) : QString();
  result.titleKey = titleKey ? QString::fromLatin1(titleKey) : QString();
  result.width = width;
  result.minWidth = minWidth;
  result.isCheckColumn = result.field == u"check";
  return result;
}

// The "unread" cell has no column of its own; it travels with the row for the tint callback in
// rebuild. The notification's id becomes the row key, by which the callbacks find the item again.
GenericTableRow rowOf(const AppNotification& item, bool checked) {
  const bool unread = !item.readAt;
  return GenericTableRow(
      {
          {QStringLiteral("name"), notificationTitleLine(item.title)},
          {QStringLiteral("status"), notificationStatusLabel(item)},
          {QStringLiteral("date"),
           formatIssueDate(item.createdAt ? std::optional(item.createdAt->toQDateTime()) : std::nullopt)},
          {QStringLiteral("unread"), unread},
      },
      item.id, checked);
}

}  // namespace

NotificationsTableBox::NotificationsTableBox(NotificationsListController* controller, double fallbackHeight,
                                             std::function<void(const AppNotification&)> onOpen,
                                             QWidget* parent)
    : QWidget(parent), _controller(controller), _fallbackHeight(fallbackHeight), _onOpen(std::move(onOpen)) {
  setObjectName(QStringLiteral("notificationsTableBox"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  GenericTableProps props;
  props.tableId = tableKey;
  // An empty table comes first because rebuild only updates an existing one.
  _table = new GenericTable(std::move(props));
  column->addWidget(_table);
  rebuild();
}

void NotificationsTableBox::rebuild() {
  if (!_controller) return;
  NotificationsListController& list = *_controller;
  // The callbacks stay with the table and may run after the controller is gone, so they capture
  // this guarded pointer and not the reference above.
  const QPointer<NotificationsListController> guarded = _controller;

  GenericTableProps props;
  props.tableId = tableKey;
  GenericTableColumn name = column("name", "notifications_col_name", 360, 180);
  name.renderer = notificationTitleCellRenderer();
  GenericTableColumn status = column("status", "status", 180, 120);
  status.renderer = notificationStatusCellRenderer();
  props.columns = {column("check", nullptr, 80, 80), std::move(name), std::move(status),
                   column("date", "issue_col_date", 160, 120)};
  const QList<AppNotification> shown = list.filteredItems();
  std::vector<GenericTableRow> rows;
  rows.reserve(shown.size());
  for (const AppNotification& item : shown) rows.push_back(rowOf(item, list.isSelected(item.id)));
  props.rows = GenericTableRows(std::move(rows));
  props.fallbackHeight = _fallbackHeight;
  props.isLoading = list.isLoading;
  props.isBusy = list.isBusy();
  props.isLoadingMore = list.isLoadingMore;
  props.searchHint = tr_(QStringLiteral("filter"));
  props.emptyText = tr_(QStringLiteral("no_notifications"));
  props.filterText = list.searchQuery;
  props.onFilterChanged = [guarded](const QString& text) {
    if (guarded) guarded->setSearchQuery(text);
  };
  props.hasMore = list.hasMore();
  props.onLoadMore = [guarded] {
    if (guarded) guarded->launch(guarded->loadMore());
  };
  // The capture is read only before the await: a coroutine lambda's captures live in the closure,
  // not in the coroutine's frame.
  props.onRefresh = [guarded]() -> QCoro::Task<> {
    if (!guarded) co_return;
    auto loading = guarded->loadFirst();
    co_await std::move(loading);
  };
  props.showRefresh = false;
  props.showToolbar = true;
  props.rowHeight = 48;
  props.pinCheckedRowsOnTop = false;
  props.selectionResetToken = list.selectionVersion;
  // One counter for the table's life: one made for each rebuild was drawn beside the one before it until
  // that one's deferred deletion ran.
  if (!_counter) {
    // The QPointer turns null if the label is deleted along with its table, and the next rebuild
    // then makes a new one.
    _counter = new QLabel;
    _counter->setObjectName(QStringLiteral("notificationsCounter"));
    _counter->setTextFormat(Qt::PlainText);
    _counter->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600;"));
  }
  // Rows that pass the filter against the controller's total: 12 shown of 40 reads "12 / 40".
  _counter->setText(QString::number(shown.size()) + QStringLiteral(" / ") + QString::number(list.total));
  props.toolbarTrailing = _counter;
  props.rowColorCallback = [](const GenericTableRow& row, int) {
    return notificationRowTint(row.value(u"unread").toBool());
  };
  props.onRowChecked = [guarded](const GenericTableRowCheckedEvent& event) {
    if (!guarded) return;
    // The heading's check box acts on the filtered items and carries no single row to look up, so
    // it is handled before the key checks.
    if (event.isAll) {
      if (event.isChecked) {
        guarded->selectAllFiltered();
      } else {
        guarded->deselectAllFiltered();
      }
      return;
    }
    if (!event.row || !event.row->valueKey()) return;
    // The key may belong to a row drawn before the list changed; an id the controller no longer
    // knows is not selected.
    if (!guarded->itemOf(*event.row->valueKey())) return;
    guarded->setSelected(*event.row->valueKey(), event.isChecked);
  };
  // A click in the check column only selects. For the others the item is fetched again by key, so
  // the opener gets its present read state and not the one last drawn.
  props.onActiveCellChanged = [this, guarded](const GenericTableCellEvent& event) {
    if (!guarded || event.field == u"check" || !event.row.valueKey()) return;
    const std::optional<AppNotification> item = guarded->itemOf(*event.row.valueKey());
    if (item && _onOpen) _onOpen(*item);
  };
  _table->rebuild(std::move(props));
}
