/*
 * Turns the inbox controller's state into a table of delivered notifications and sends table
 * events back to the controller. A rebuild reads the filtered items, makes a row for each and
 * passes a complete new set of properties to the one GenericTable, so nothing is patched in place.
 * Rows are tied to notifications by their recipient row key, which selection and opening both use.
 * The table's callbacks hold guarded pointers, because they can run after the controller or this
 * widget is gone.
 */
#include "view/apps/admin/admin_inbox_table_box.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "controller/apps/support/notification_list_filters.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/widgets/inbox/notification_status_badge.h"
#include "helpers/widgets/table/generic_table.h"

AdminInboxTableBox::AdminInboxTableBox(AdminInboxListController* controller,
                                       std::function<void(const AppNotification&)> onOpen, QWidget* parent)
    : QWidget(parent), _controller(controller), _onOpen(std::move(onOpen)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  GenericTableProps props;
  props.tableId = kTableId;
  _table = new GenericTable(props);
  _table->setObjectName(QStringLiteral("adminInboxTable"));
  layout->addWidget(_table);
  // Fills in columns, callbacks and rows at once; until here the table has nothing but its id.
  rebuild();
}

// Builds the cells of one row. A recipient without an email is shown by user id. The unread value
// has no column of its own: the row colour callback reads it.
GenericTableRow AdminInboxTableBox::rowFor(const AppNotification& item, bool selected) {
  const bool unread = !item.readAt.has_value();
  const std::optional<QDateTime> created =
      item.createdAt ? std::optional<QDateTime>(item.createdAt->toQDateTime()) : std::nullopt;
  const QString recipient = item.recipientEmail.isEmpty() ? item.recipientUserId : item.recipientEmail;
  return GenericTableRow({{QStringLiteral("name"), item.title},
                          {QStringLiteral("recipient"), recipient},
                          {QStringLiteral("status"), notificationStatusLabel(item)},
                          {QStringLiteral("date"), formatIssueDate(created)},
                          {QStringLiteral("unread"), unread}},
                         item.recipientRowKey(), selected);
}

// Runs at construction and on the controller's table updates. Without a controller the table keeps
// what it last showed.
void AdminInboxTableBox::rebuild() {
  AdminInboxListController* c = _controller;
  if (!c) return;
  const QList<AppNotification> shown = c->filteredItems();
  std::vector<GenericTableRow> rows;
  rows.reserve(static_cast<std::size_t>(shown.size()));
  for (const AppNotification& item : shown)
    rows.push_back(rowFor(item, c->isSelected(item.recipientRowKey())));

  GenericTableProps props;
  props.tableId = kTableId;
  const auto column = &GenericTableColumn::text;
  // Titled by key: each column is wide enough for its title in every language.
  const auto titled = [](const char* field, const char* titleKey, double width, double minWidth) {
    return titledColumn(QString::fromLatin1(field), QString::fromLatin1(titleKey), width, minWidth);
  };
  // The tick column has no title, and its width equals its minimum of 80.
  GenericTableColumn check = column("check", QString(), 80, 80);
  check.isCheckColumn = true;
  GenericTableColumn name = titled("name", "notifications_col_name", 320, 160);
  name.renderer = notificationTitleCellRenderer();
  GenericTableColumn status = titled("status", "status", 160, 120);
  status.renderer = notificationStatusCellRenderer();
  props.columns = {check, name, titled("recipient", "admin_inbox_recipient", 220, 140), status,
                   titled("date", "issue_col_date", 160, 120)};
  props.rows = GenericTableRows(std::move(rows));
  props.isBusy = c->isBusy();
  props.isLoading = c->isLoading;
  props.isLoadingMore = c->isLoadingMore;
  props.hasMore = c->hasMore();
  props.searchHint = tr_(QStringLiteral("filter"));
  props.emptyText = tr_(QStringLiteral("no_notifications"));
  // The query goes back into the filter field, so the field agrees with the controller after a
  // rebuild.
  props.filterText = c->searchQuery;
  props.rowHeight = 48;
  props.fallbackHeight = 600;
  props.showToolbar = true;
  props.showRefresh = false;
  props.pinCheckedRowsOnTop = false;
  props.selectionResetToken = c->selectionVersion;
  const QPointer<AdminInboxListController> controller(c);
  props.onFilterChanged = [controller](const QString& text) {
    // Text equal to the current query is ignored, so the value that a rebuild put into the field
    // does not start another search.
    if (controller && controller->searchQuery != text) controller->setSearchQuery(text);
  };
  props.onLoadMore = [controller] {
    // hasMore is asked again at call time, as the answer may have changed since the rebuild.
    if (controller && controller->hasMore()) controller->launch(controller->loadMore());
  };
  props.onRefresh = [controller]() -> QCoro::Task<> {
    // The lambda passes on the controller's task instead of being a coroutine, so no capture is
    // needed once it has returned. Without a controller it gives a task that ends at once.
    if (controller) return controller->loadFirst();
    return []() -> QCoro::Task<> { co_return; }();
  };
  props.rowColorCallback = [](const GenericTableRow& row, int) {
    return notificationRowTint(row.value(u"unread").toBool());
  };
  props.onRowChecked = [controller](const GenericTableRowCheckedEvent& event) {
    if (!controller) return;
    // An event for all rows carries over to the filtered items, so rows hidden by the filter are
    // not the target. Otherwise the row and its key may be missing and are tested before use.
    if (event.isAll) {
      event.isChecked ? controller->selectAllFiltered() : controller->deselectAllFiltered();
      return;
    }
    if (event.row && event.row->valueKey()) controller->setSelected(*event.row->valueKey(), event.isChecked);
  };
  const QPointer<AdminInboxTableBox> self(this);
  props.onActiveCellChanged = [self](const GenericTableCellEvent& event) {
    // Activating the tick cell must not open the report, so that column is left out.
    if (!self || !self->_controller || event.field == u"check" || !event.row.valueKey()) return;
    // The item is looked up by key at the time of the event. If it has left the controller's list
    // since the rebuild, nothing opens.
    const std::optional<AppNotification> item = self->_controller->findByKey(*event.row.valueKey());
    if (item && self->_onOpen) self->_onOpen(*item);
  };
  // Made once and reused: later rebuilds change the text and hand the same label to the table
  // again.
  if (!_counter) {
    _counter = new QLabel;
    _counter->setObjectName(QStringLiteral("adminInboxCounter"));
  }
  // Filtered rows against the controller's total: 12 shown out of 40 reads "12 / 40".
  _counter->setText(QString::number(shown.size()) + QStringLiteral(" / ") + QString::number(c->total));
  props.toolbarTrailing = _counter;
  _table->rebuild(std::move(props));
}
