#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "controller/my_controller.h"
#include "core/paging_progress.h"
#include "domain/entities/broadcast.h"
#include "domain/entities/notification.h"

class NotificationsUseCases;

// One page of every picked user's rows merged: each row key once (the first wins), newest first with
// undated rows last; the totals summed, the page count the largest (at least 1), the page number asked.
PaginatedNotifications mergeAdminInboxPages(const QList<PaginatedNotifications>& pages, qint64 page);

// The administrators' inbox: notifications as delivered to users, one row per notification and
// recipient (known by its row key), loaded 20 a page for all users or for the picked ones, filtered here
// by text and read state, and purged from the recipients' inboxes. Loads carry a generation: the answer
// of a load that a newer first-page load has overtaken is dropped.
class AdminInboxListController : public MyController {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("admin_inbox_list");
  static inline const QString tableId = QStringLiteral("admin_inbox_list_table");
  static inline const QString toolbarId = QStringLiteral("admin_inbox_list_toolbar");
  static inline const QString unreadOnlyKey = QStringLiteral("admin_inbox_unread_only");

  explicit AdminInboxListController(QObject* parent = nullptr);
  ~AdminInboxListController() override;

  QList<AppNotification> items;
  QSet<QString> selectedKeys;
  bool isLoading = false;
  bool isLoadingMore = false;
  bool isPurging = false;
  bool showUnreadOnly = false;
  QString searchQuery;
  QList<BroadcastPickedUser> filterUsers;
  qint64 page = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
  int selectionVersion = 0;
  // Pages after the last answer that the list will still ask for.
  bool hasMore() const { return page < totalPages && !_paging.stalled(); }

  // Reads the unread-only filter and loads the first page.
  void onInit();
  // A switch of language also asks for the first page again: the rows' texts come in the language
  // asked for. The rows shown stay until the answer.
  void onThemeChanged() override;
  bool isBusy() const { return isLoading || isLoadingMore || isPurging; }

  QCoro::Task<> loadFirst(bool silent = false);
  QCoro::Task<> loadMore();
  void setSearchQuery(QString query);
  void toggleShowUnreadOnly();
  QCoro::Task<> setFilterUsers(QList<BroadcastPickedUser> users);

  QList<AppNotification> filteredItems() const;
  bool isSelected(const QString& key) const { return selectedKeys.contains(key); }
  void setSelected(const QString& key, bool selected);
  void selectAllFiltered();
  void deselectAllFiltered();
  qsizetype selectedCount() const { return selectedKeys.size(); }
  // The ticked rows that name a recipient, in list order.
  QList<InboxRecipientPair> selectedPairs() const;
  bool canPurgeSelected() const { return !isBusy() && !selectedPairs().isEmpty(); }
  std::optional<AppNotification> findByKey(const QString& key) const;
  QCoro::Task<> purgeSelected();

  // The user-filter label: all users, the one user's label, or how many are picked.
  QString filterLabel() const;

 private:
  QCoro::Task<PaginatedNotifications> fetch(qint64 pageNumber, QList<BroadcastPickedUser> users,
                                            bool onlyUnread);
  void clearSelection();
  void updateAll();
  void updateTable();
  NotificationsUseCases& useCases();

  std::shared_ptr<NotificationsUseCases> _useCases;
  int _generation = 0;              // of the newest first-page load
  bool _firstPageOnItsWay = false;  // the newest first-page load has not answered yet
  PagingProgress _paging;
  // The language the rows were asked for in.
  QString _language;
};
