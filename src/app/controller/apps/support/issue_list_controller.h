#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "controller/my_controller.h"
#include "core/observable_int.h"
#include "core/paging_progress.h"
#include "domain/entities/issue.h"

class IssuesUseCases;

// The support issues of one view: the user's own ("/app/issues/mine") or the administrators' list of
// every issue ("/app/admin/issues"). Pages come from the service 20 at a time; the status filter (kept
// in the preference store) and the search text apply on the client, except that a filter of exactly one
// status is asked of the service. Issues with an unread inbox item for this side are marked for
// attention. The administrators' view keeps a check-box selection and runs the bulk actions on it.
//
// The list follows other issue views (IssuesListSync) and the inbox's revision with silent reloads, one
// at a time: a reload asked for while a load runs runs once after it, and an answer of a load that a
// newer one superseded is dropped.
class IssueListController : public MyController {
  Q_OBJECT
 public:
  static inline const QString adminTag = QStringLiteral("admin_issue_list");
  static inline const QString mineTag = QStringLiteral("my_issue_list");
  static inline const QString tableId = QStringLiteral("issue_list_table");
  static inline const QString toolbarId = QStringLiteral("issue_list_toolbar");
  static constexpr qint64 kPageSize = 20;
  // Every status, in the order of the filter.
  static const QStringList kStatuses;

  explicit IssueListController(bool isAdmin, QObject* parent = nullptr);
  ~IssueListController() override;

  // Deletes both cached lists from the navigator, if registered (logout and session expiry).
  static void disposeCachedInstances();
  // Installs disposeCachedInstances as the session's cached issue lists.
  static void installSessionHook();

  const bool isAdmin;

  // Reads the stored filter, starts following the other issue views and the inbox, and loads.
  void onInit();
  void onThemeChanged() override;

  // ----- State.
  QList<UserIssue> items;
  QSet<QString> attentionIds;
  QSet<QString> selectedIds;
  // The user's open and in-progress issues (mine view).
  ObservableInt activeCount;
  bool loading = false;
  bool loadingMore = false;
  bool busy = false;
  QSet<QString> statuses;
  QString searchQuery;
  qint64 page = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
  int selectionVersion = 0;
  bool reloadInFlight = false;
  bool syncListening = false;
  bool inboxListening = false;
  bool reloadPending = false;
  bool mutating = false;
  quint64 loadGeneration = 0;
  // Raised whenever the rows change outside the table's paging; the table takes it once.
  bool rowsDirty = false;

  // ----- Loading and filtering.
  QCoro::Task<> loadFirst(bool silent = false);
  QCoro::Task<> loadMore();
  // Adds or removes the status, stores the filter and loads again.
  QCoro::Task<> toggleStatus(QString status);
  void setSearchQuery(const QString& text);
  // The loaded rows in the status filter (unless all four are chosen) and matching the search text.
  QList<UserIssue> filteredItems() const;
  std::optional<UserIssue> findById(const QString& id) const;
  bool hasAttention(const QString& id) const;
  bool isIdle() const { return !loading && !loadingMore && !busy; }
  // Pages after the last answer that the list will still ask for.
  bool hasMorePages() const { return page < totalPages && !_paging.stalled(); }

  // ----- Selection (administrators' view).
  void setSelected(const QString& id, bool checked);
  void selectAllFiltered();
  void deselectAllFiltered();
  bool isSelected(const QString& id) const { return selectedIds.contains(id); }
  QList<UserIssue> selectedActive() const;
  QList<UserIssue> selectedResolved() const;

  // ----- Rights.
  bool isRoot() const;
  bool canBulkResolve() const;
  bool canBulkReopen() const;
  bool canBulkPurgeInbox() const;
  bool canBulkDelete() const;

  // ----- Bulk actions: true on full success; false when they did not run, failed or reported errors.
  QCoro::Task<bool> resolveSelected(QList<IssueAttachment> files, std::optional<QString> note);
  QCoro::Task<bool> commentSelected(QString text, QList<IssueAttachment> files);
  QCoro::Task<bool> unresolveSelected();
  QCoro::Task<bool> purgeInboxSelected(QStringList userIds);
  QCoro::Task<bool> deleteSelected();

 private:
  struct BatchAnswer {
    QStringList errors;
  };
  // What a bulk action does after the service answered, in order.
  enum class FollowUp { clearSelection, refreshInbox, reloadSilently, notifyChanged };

  QString filterKey() const;
  bool mayFetchAdminList() const;
  bool allStatusesSelected() const { return statuses.size() == kStatuses.size(); }
  QCoro::Task<PaginatedIssues> fetch(qint64 pageNumber);
  QList<UserIssue> visibleItems(const QList<UserIssue>& answer) const;
  QCoro::Task<QSet<QString>> fetchAttention();
  QCoro::Task<> refreshActiveCount();
  QCoro::Task<qint64> totalFor(QString status);
  void onIssuesChanged();
  void applyLocalRemovals();
  void dropUnlistedSelection();
  void clearSelection();
  void startPendingReload();
  void onClose();
  // Runs one bulk action under `busy` (and `mutating` unless it is the purge).
  QCoro::Task<bool> runBulk(bool holdMutating, std::function<QCoro::Task<BatchAnswer>()> call,
                            QString doneKey, QString failedKey, QList<FollowUp> followUps);

  std::shared_ptr<IssuesUseCases> useCases();

  std::shared_ptr<IssuesUseCases> _useCases;
  bool _watching = false;
  QMetaObject::Connection _syncConnection;
  QMetaObject::Connection _inboxConnection;
  PagingProgress _paging;
};
