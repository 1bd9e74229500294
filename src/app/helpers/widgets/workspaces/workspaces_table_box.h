#pragma once

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

#include "domain/entities/workspace.h"
#include "helpers/widgets/table/paged_table_box.h"

class WorkspaceListController;

// The user's list (enter, edit, block, unblock, delete of own workspaces) or the administrators' list
// (edit, billing block and activation, block, unblock and delete of any workspace).
enum class WorkspaceTableMode { user, admin };

// What the row actions call, each with the row's workspace; the table never waits for them.
struct WorkspacesTableCallbacks {
  std::function<void(const Workspace&)> onConnect;  // the user's list only; no enter button without it
  std::function<void(const Workspace&)> onEdit;
  std::function<void(const Workspace&)> onBlock;
  std::function<void(const Workspace&)> onUnblock;
  std::function<void(const Workspace&)> onDelete;
  std::function<void(const Workspace&)> onBillingBlock;     // the administrators' list
  std::function<void(const Workspace&)> onBillingActivate;  // the administrators' list
};

// The one table of workspaces, in the user or the administrator mode: a row per workspace with its
// status chips, tariff, balance and members, the mode's row actions, check boxes mirrored into the
// controller and lazy paging. Rows, paging, search, busy and checked ids all live in the
// WorkspaceListController; the screen rebuilds the table whenever the controller repaints
// "workspace_list_table".
class WorkspacesTableBox : public PagedTableBox {
  Q_OBJECT
 public:
  static inline const QString kTableId = QStringLiteral("workspace_list_table_v1");

  WorkspacesTableBox(WorkspaceListController* controller, WorkspaceTableMode mode,
                     WorkspacesTableCallbacks callbacks, QWidget* parent = nullptr);

  WorkspaceTableMode mode() const { return _mode; }

  // The row of one workspace: its cells keyed by column field, its id as key, checked as selected.
  GenericTableRow buildRow(const WorkspaceDetail& detail) const;

  // "adm_block", "deleted", "fin_block" in that order, "active" when none of them holds, then
  // "low_balance" when the balance will not pay the next period.
  static QStringList statusCodes(const WorkspaceDetail& detail, const QDateTime& now);
  // An expiry within less than 8 whole days (or past), a plan price above 0 and a balance below it;
  // never for an unlimited subscription. Prices and balances compare as exact decimals.
  static bool isLowBalance(const WorkspaceDetail& detail, const QDateTime& now);
  // The subscription's end in the UTC year 9999 or later.
  static bool isUnlimited(const MicroDateTime& expiresAt);
  // The text of the key of a status code, and its colour.
  static QString statusLabel(const QString& code);
  // The width of the status column: two lines of chips hold every chip of a row, in any language.
  static int statusColumnWidth();
  static QColor statusColor(const QString& code);
  // Local time as "2025-03-07 09:05" (the year unpadded); "-" when absent.
  static QString formatMinutes(const std::optional<MicroDateTime>& value);

 protected:
  QString tableId() const override { return kTableId; }
  std::vector<GenericTableColumn> buildColumns() override;
  QCoro::Task<GenericTablePage> fetchRows(bool reset) override;
  QString pageFailureKey() const override { return QStringLiteral("root.workspace_list.failed"); }
  void resetSearch(const QString& trimmedText) override;
  void selectAllShown() override;
  void deselectAllShown() override;
  void setRowSelected(const GenericTableRow& row, bool checked) override;
  void activateRow(const QString& key) override;
  GenericTableRows shownRows() override;
  qint64 totalCount() const override;
  bool hasMorePages() const override;
  bool takeReloadRequest() override;
  bool takeRowSyncRequest() override;
  bool isToolbarBusy() const override;
  PagedTableActionCell actionCell(const QString& key) override;

 private:
  // The loaded detail of that workspace, if any.
  std::optional<WorkspaceDetail> _find(const QString& id) const;
  std::vector<PagedTableAction> _actions(const WorkspaceDetail& detail) const;

  QPointer<WorkspaceListController> _controller;
  WorkspaceTableMode _mode;
  WorkspacesTableCallbacks _callbacks;
};
