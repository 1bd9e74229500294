#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

#include "controller/loaded_list_controller.h"
#include "domain/entities/broadcast.h"

class NotificationsUseCases;

// The administrators' broadcasts: the pages loaded so far, the status filter kept across restarts, the
// table's search applied to the loaded broadcasts, the ticked ids, and the screen's operations (create,
// cancel one or the ticked pending ones, delete the ticked ones, purge a sent broadcast from chosen
// inboxes, the templates for the create dialog). Deleting and purging are root's.
class BroadcastListController : public LoadedListController<NotificationBroadcast> {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("admin_broadcast_list");
  static inline const QString tableUpdateId = QStringLiteral("broadcast_list_table");
  static inline const QString toolbarUpdateId = QStringLiteral("broadcast_list_toolbar");
  // Under "list_filter_" in the preference store.
  static inline const QString filterKey = QStringLiteral("admin_broadcasts_statuses");
  static const QStringList& statuses();

  explicit BroadcastListController(QObject* parent = nullptr);
  ~BroadcastListController() override;

  // Reads the stored filter and starts a visible first load.
  void onInit();

  QSet<QString> statusFilter;

  bool isRoot() const;
  // A ticked pending broadcast among the filtered ones, and nothing running.
  bool canCancelSelected() const;
  bool canDeleteSelected() const;

  // A status chip: the status in or out of the filter, the filter stored, the selection cleared, page 1
  // loaded again. Nothing while anything runs.
  QCoro::Task<> toggleStatus(QString status);
  // True when created.
  QCoro::Task<bool> createBroadcast(CreateBroadcastInput input);
  // The ticked pending broadcasts that the filters show, in table order.
  QCoro::Task<> cancelSelected();
  // True when cancelled.
  QCoro::Task<bool> cancelBroadcast(QString id);
  // Every ticked id, also those the filters hide.
  QCoro::Task<> deleteSelected();
  // True when no user was left with the broadcast for another reason than not having it.
  QCoro::Task<bool> purgeRecipients(QString broadcastId, QStringList userIds);
  // Failures reach the caller.
  QCoro::Task<QList<BroadcastTemplate>> loadTemplatesForPicker();
  QCoro::Task<BroadcastTemplate> loadTemplate(QString id);

  // A purge answer's text that means more than "this user had nothing to purge".
  static bool isPurgeFatalError(const QString& text);

 protected:
  QString keyOf(const NotificationBroadcast& item) const override { return item.id; }
  bool passes(const NotificationBroadcast& item) const override;
  bool hasListRequest() const override { return !statusFilter.isEmpty(); }
  QCoro::Task<Page> requestPage(qint64 pageNumber) override;

 private:
  // The one status a request names, when exactly one is chosen.
  std::optional<QString> apiStatus() const;

  std::shared_ptr<NotificationsUseCases> _useCases;
};
