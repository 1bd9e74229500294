#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include "controller/apps/support/notification_list_filters.h"
#include "controller/my_controller.h"
#include "core/paging_progress.h"
#include "domain/entities/notification.h"

class NotificationsInboxService;
class NotificationsUseCases;

// The signed-in user's notifications on "/app/notifications": pages of 20 from the service, filtered
// here by text and read state, the selection, and marking one or the selected ones read. It follows
// the inbox: every new revision first shows as read what was marked read locally, then reloads
// silently (one reload at a time; revisions during a load make one more afterwards, and revisions
// while notifications are being marked read one once the mark has ended).
class NotificationsListController : public MyController {
  Q_OBJECT
 public:
  static inline const QString tableId = QStringLiteral("notifications_list_table");
  static inline const QString toolbarId = QStringLiteral("notifications_list_toolbar");
  static inline const QString filterKey = QStringLiteral("notifications_unread_only");
  static constexpr int pageSize = 20;

  explicit NotificationsListController(QObject* parent = nullptr);
  ~NotificationsListController() override;

  void onThemeChanged() override;

  // Page 1; `silent` hides the busy state and the failure, and waits for a running load.
  QCoro::Task<> loadFirst(bool silent = false);
  // The next page, without the items already listed.
  QCoro::Task<> loadMore();
  void toggleShowUnreadOnly();
  void setSearchQuery(const QString& query);

  QList<AppNotification> filteredItems() const;
  bool isSelected(const QString& id) const { return selectedIds.contains(id); }
  void setSelected(const QString& id, bool selected);
  void selectAllFiltered();
  void deselectAllFiltered();
  int selectedCount() const { return int(selectedIds.size()); }
  QList<AppNotification> selectedUnread() const;
  bool isBusy() const { return isLoading || isLoadingMore || isMarking; }
  // Pages after the last answer that the list will still ask for.
  bool hasMore() const { return page < totalPages && !_paging.stalled(); }
  // A first-page load runs, visible or silent.
  bool isLoadInFlight() const { return _loadInFlight; }
  // Notifications are being marked read, one or the selection: the list may reload once it ends.
  bool isMarkInFlight() const { return isMarking || _inboxMuted; }

  // The selected unread ones in one request; the selection empties and the list reloads.
  QCoro::Task<> markSelectedRead();
  // One item; a failure is shown and passed on (the local read mark stays).
  QCoro::Task<> markRead(QString id);

  std::optional<AppNotification> itemOf(const QString& id) const;

  QList<AppNotification> items;
  QSet<QString> selectedIds;
  bool isLoading = false;
  bool isLoadingMore = false;
  bool isMarking = false;
  bool showUnreadOnly = false;
  QString searchQuery;
  qint64 page = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
  int selectionVersion = 0;

 private:
  NotificationsUseCases& useCases();
  QList<AppNotification> withLocalReads(const QList<AppNotification>& list) const;
  void takeFirstPage(const PaginatedNotifications& answer);
  void takeNextPage(const PaginatedNotifications& answer);
  void replaceItem(const AppNotification& notification);
  void clearSelection();
  void patchLocalReads();
  void onInboxRevision();
  // The reload owed to the revisions that came while a mark ran, once no mark runs.
  void followRevisionsOfTheMark();
  void onClose();
  void updateAll();
  void updateTable();

  std::shared_ptr<NotificationsUseCases> _useCases;
  NotificationsInboxService& _inbox;
  bool _inboxMuted = false;
  bool _loadInFlight = false;
  bool _reloadQueued = false;
  // A revision came while notifications were being marked read: the list has not followed it yet.
  bool _revisedWhileMarking = false;
  // The list's own local read mark is being applied: the revision it makes is no news.
  bool _applyingLocalRead = false;
  bool _listening = false;
  bool _attached = false;
  QMetaObject::Connection _revisionListener;
  // Each first-page load's number: an answer of a load that a newer one replaced is dropped.
  quint64 _generation = 0;
  // The language the rows were asked for in.
  QString _language;
  PagingProgress _paging;
};
