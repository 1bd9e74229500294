#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include "controller/my_controller.h"
#include "core/paging_progress.h"
#include "core/task_attempt.h"
#include "domain/entities/acl_role.h"
#include "domain/entities/billing.h"
#include "domain/entities/workspace.h"

class BillingUseCases;
class InfoUseCases;
class OrgsUseCases;
class UserUseCases;
class WorkspaceUseCases;
class WsOrgsUseCases;

// The state and the operations of both workspace lists: the user's own ("/app/workspace/list") and
// the administrators' ("/app/admin/workspace_list", registered under adminTag). It keeps the loaded
// rows with their paging and search, the ids of workspaces with an operation running (busy ids, with
// two markers for a create and a join that have no row yet) and the checked ids. It runs every
// workspace operation of the lists and of the edit dialog's sub-dialogs, shows their success and failure
// messages, and repaints the screen's parts by the update ids below. It never opens a dialog.
//
// Operations await their steps through guard(): when the route closes meanwhile they end with
// ControllerClosed, which the caller's root task (launch, a dialog's submit) swallows.
class WorkspaceListController : public MyController {
  Q_OBJECT
 public:
  static inline const QString adminTag = QStringLiteral("admin_ws_list");
  static inline const QString tableUpdateId = QStringLiteral("workspace_list_table");
  static inline const QString toolbarUpdateId = QStringLiteral("workspace_list_toolbar");
  static inline const QString dialogsUpdateId = QStringLiteral("workspace_list_dialogs");
  static inline const QString createMarker = QStringLiteral("__create_workspace__");
  static inline const QString joinMarker = QStringLiteral("__join_workspace__");

  // The administrators' instance lists every workspace (ListPaginatedRoot), hides none and selects
  // the loaded rows on select-all; the user's lists its own, hides the blocked ones it does not own,
  // and selects all of its ids.
  explicit WorkspaceListController(bool isAdminMode = false, QObject* parent = nullptr);
  ~WorkspaceListController() override;

  // Resolves the use cases and starts reading the signed-in user's id. Fetches no rows: the table's
  // paging asks for the first page.
  void onInit();

  bool isAdminMode() const { return _isAdminMode; }
  const QString& currentUserId() const { return _currentUserId; }
  const QList<WorkspaceDetail>& workspaces() const { return _workspaces; }
  const QList<WorkspaceDetail>& visibleWorkspaces() const { return _visibleWorkspaces; }
  bool isLoading() const { return _isLoading; }
  const QSet<QString>& busyWorkspaceIds() const { return _busyWorkspaceIds; }
  const QSet<QString>& selectedWorkspaceIds() const { return _selectedWorkspaceIds; }
  qint64 currentPage() const { return _currentPage; }
  // Pages after the last answer that the list will still ask for.
  bool hasMorePages() const { return _currentPage < _totalPages && !_paging.stalled(); }
  qint64 totalWorkspaces() const { return _totalWorkspaces; }
  qint64 totalPages() const { return _totalPages; }
  const QString& searchQuery() const { return _searchQuery; }
  bool isSelectingAll() const { return _isSelectingAll; }

  // One-shot signals to the table: rows to sync after a reload or a local change, and a fetch from the
  // first page after a create. The table takes them (reading clears them).
  bool rowsChanged() const { return _rowsChanged; }
  bool takeRowsChanged() { return std::exchange(_rowsChanged, false); }
  bool refetchRequested() const { return _refetchRequested; }
  bool takeRefetchRequested() { return std::exchange(_refetchRequested, false); }

  qsizetype selectedWorkspacesCount() const { return _selectedWorkspaceIds.size(); }
  bool hasSelectedWorkspaces() const { return !_selectedWorkspaceIds.isEmpty(); }
  // The markers count.
  bool hasBusyWorkspaces() const { return !_busyWorkspaceIds.isEmpty(); }
  bool isCreateWorkspaceSubmitting() const { return _busyWorkspaceIds.contains(createMarker); }
  bool isJoinWorkspaceSubmitting() const { return _busyWorkspaceIds.contains(joinMarker); }
  bool isWorkspaceBusy(const QString& id) const { return _busyWorkspaceIds.contains(id); }
  bool isSelected(const QString& id) const { return _selectedWorkspaceIds.contains(id); }

  // The signed-in user owns it (never while the user's id is not known yet).
  bool isOwner(const Workspace& workspace) const;
  // The owner, or a member holding the workspace role "owner" in the row's caller ACL.
  bool canEdit(const WorkspaceDetail& detail) const;

  // --- row operations; a busy workspace is left alone and answers the empty result -----------------
  // Enters the workspace: connects (the previous workspace session is revoked), loads the member's
  // rights, marks the session connected and replaces the whole stack with "/app/ws/warehouses".
  QCoro::Task<> connectWorkspace(Workspace workspace);
  QCoro::Task<bool> blockWorkspace(Workspace workspace);
  QCoro::Task<bool> unblockWorkspace(Workspace workspace, QString reason);
  QCoro::Task<bool> hardDeleteWorkspace(Workspace workspace);
  // The name is required; name and description are sent and kept trimmed.
  QCoro::Task<bool> editWorkspace(Workspace workspace, QString name, QString description);
  QCoro::Task<bool> activateBillingWorkspace(Workspace workspace, QString reason);
  QCoro::Task<bool> deactivateBillingWorkspace(Workspace workspace, QString reason);
  QCoro::Task<bool> setWorkspacePlan(Workspace workspace, QString planId);
  // The amount must be a decimal number above 0 and is sent as typed. Answers the balance read back;
  // when that read fails the change still counts as done and the balance the row showed before is
  // answered (an empty text when it showed none), so the dialog neither waits nor sends it again.
  QCoro::Task<std::optional<QString>> setWorkspaceBalance(Workspace workspace, QString amount);
  QCoro::Task<std::optional<QString>> deductWorkspaceBalance(Workspace workspace, QString amount);
  // The service's text when it refused the amount of the last balance change (shown at the dialog's
  // field); none after a change that went through or failed for another reason.
  std::optional<QString> amountRefusal() const { return _amountRefusal; }
  // The payer's type, name and INN are sent only when not empty.
  QCoro::Task<std::optional<YooKassaPaymentSession>> createYooKassaPayment(
      Workspace workspace, QString amount, QString payerDisplayName, QString payerInn, QString payerType);

  // --- operations with a marker ---------------------------------------------------------------------
  // Creates the workspace and keeps its token pair, leaving the session disconnected and the user on
  // the list, which the table fetches again from the first page. The screen refuses a second create
  // while one runs (isCreateWorkspaceSubmitting).
  QCoro::Task<bool> createWorkspace(QString name, QString description);
  // Joins by an invitation link or code and enters the workspace the invitation added, identified by
  // comparing the user's workspace ids before and after. When no single new workspace shows (already a
  // member, a listing failed) the user stays on the reloaded list, disconnected, and is told so.
  QCoro::Task<bool> joinWorkspaceByInvite(QString inviteText);
  // The invitation code of a pasted text: the last non-empty path segment of an "http://" or
  // "https://" link, else the trimmed text.
  static QString extractInviteToken(const QString& text);

  // --- operations without a guard --------------------------------------------------------------------
  QCoro::Task<bool> setAutoRenew(bool enabled, QString workspaceId);
  // Silent; a credited payment replaces the row's balance.
  QCoro::Task<std::optional<YooKassaCheckResult>> checkYooKassaPayment(Workspace workspace,
                                                                       QString paymentId);
  // Silent: the registry's short name, else its full name; the workspace's organisations when the
  // registry fails.
  QCoro::Task<std::optional<QString>> lookupOrgShortNameByInn(QString inn);
  QCoro::Task<QList<BillingPlan>> fetchAllPlans(std::optional<QString> workspaceId = std::nullopt);
  QCoro::Task<QList<BalanceTransaction>> fetchWorkspaceTransactions(QString workspaceId);
  // The first kListedSubscriptions and how many the answer carried; none when the call fails.
  QCoro::Task<SubscriptionsList> fetchWorkspaceSubscriptions(QString workspaceId);
  QCoro::Task<QList<WorkspaceAuditEvent>> fetchWorkspaceEvents(QString workspaceId);
  QCoro::Task<QList<AclRole>> fetchWsAclRoles();
  QCoro::Task<QList<WorkspaceMember>> fetchWorkspaceMembers(QString workspaceId, QString search);
  QCoro::Task<bool> addMemberToWorkspace(qint64 acl, QString email, QString workspaceId);
  QCoro::Task<bool> updateMemberAclForWorkspace(QString memberId, qint64 acl, QString workspaceId);
  QCoro::Task<bool> removeMemberFromWorkspace(QString memberId, QString workspaceId);
  QCoro::Task<QList<WorkspaceInvite>> fetchWorkspaceInvites(QString workspaceId, QString search);
  QCoro::Task<bool> createWorkspaceInvite(qint64 acl, std::optional<QString> expiresAt,
                                          std::optional<qint64> maxUses, QString workspaceId);
  QCoro::Task<bool> deactivateWorkspaceInvite(QString inviteId, QString workspaceId);
  QCoro::Task<bool> transferOwnershipForWorkspace(QString newOwnerEmail, QString workspaceId);

  // --- list, paging and selection --------------------------------------------------------------------
  // Reloads the first page; the selection and the busy ids stay.
  QCoro::Task<> loadWorkspaces();
  struct ScrollPage {
    QList<WorkspaceDetail> items;  // the page's rows that the list shows
    bool isLastPage = true;
  };
  // The table's paging: the next page (the first after a reset). Failures reach the caller. The answer
  // of a request overtaken by a reset, a search or a reload changes no list.
  QCoro::Task<ScrollPage> fetchPageForScroll(bool reset);
  // Keeps the search text and forgets every loaded row; the table then asks for the first page.
  void resetSearchState(QString searchQuery);
  void setWorkspaceSelected(const QString& id, bool selected);
  void deselectAllFiltered();
  QCoro::Task<> selectAllFiltered();

 private:
  class BusyMark;

  // Awaits a step through guard() and keeps its failure; a closed controller still ends the work.
  template <typename T>
  QCoro::Task<Attempt<T>> _attempt(QCoro::Task<T> step) {
    Attempt<T> outcome;
    try {
      if constexpr (std::is_void_v<T>) {
        co_await guard(std::move(step));
        outcome.value.emplace();
      } else {
        outcome.value.emplace(co_await guard(std::move(step)));
      }
    } catch (const ControllerClosed&) {
      throw;
    } catch (...) {
      outcome.error = std::current_exception();
    }
    co_return outcome;
  }

  // The rows the list shows of `rows`.
  QList<WorkspaceDetail> _visibleOf(const QList<WorkspaceDetail>& rows) const;
  QCoro::Task<PaginatedWorkspaceDetails> _fetchPage(qint64 page);
  void _forgetRows();
  QCoro::Task<> _loadCurrentUserId();
  void _updateTable();
  void _updateTableAndToolbar();
  void _showInfo(const QString& key);

  // Replaces the workspace of the row with that id in the loaded rows and shows them again.
  void _changeWorkspace(const QString& id, const std::function<void(Workspace&)>& change);
  // Changes the row with that id in the loaded and in the shown rows, each found on its own.
  void _changeDetail(const QString& id, const std::function<void(WorkspaceDetail&)>& change);

  QCoro::Task<bool> _workspaceCommand(Workspace workspace, std::function<QCoro::Task<QString>()> call,
                                      std::function<void(Workspace&)> change, QString successKey,
                                      QString fallbackKey);
  QCoro::Task<std::optional<QString>> _changeBalance(Workspace workspace, QString amount, bool deduct);
  QCoro::Task<bool> _memberCommand(std::function<QCoro::Task<QString>()> call, QString successKey,
                                   QString fallbackKey);
  // The detail of the workspace with that id: the loaded rows, then the listing's further pages.
  QCoro::Task<std::optional<WorkspaceDetail>> _findJoined(QString id);

  const bool _isAdminMode;
  std::shared_ptr<WorkspaceUseCases> _workspaceUseCases;
  std::shared_ptr<UserUseCases> _userUseCases;
  std::shared_ptr<BillingUseCases> _billingUseCases;
  std::shared_ptr<InfoUseCases> _infoUseCases;
  std::shared_ptr<OrgsUseCases> _orgsUseCases;
  std::shared_ptr<WsOrgsUseCases> _wsOrgsUseCases;

  QString _currentUserId;
  std::optional<QString> _amountRefusal;
  QList<WorkspaceDetail> _workspaces;
  QList<WorkspaceDetail> _visibleWorkspaces;
  bool _isLoading = false;
  QSet<QString> _busyWorkspaceIds;
  QSet<QString> _selectedWorkspaceIds;
  qint64 _currentPage = 0;
  PagingProgress _paging;
  qint64 _totalWorkspaces = 0;
  qint64 _totalPages = 0;
  QString _searchQuery;
  bool _rowsChanged = false;
  bool _refetchRequested = false;
  bool _isSelectingAll = false;
  // Counts the resets of the rows (reload, search, reset fetch): a page answered for an older count
  // changes no list.
  quint64 _listGeneration = 0;
  quint64 _reloadSerial = 0;
};
