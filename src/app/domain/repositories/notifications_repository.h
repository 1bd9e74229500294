#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/broadcast.h"
#include "domain/entities/notification.h"

// The user's inbox and push endpoint, the administrators' view of inboxes, broadcasts and their
// templates. The inbox queries carry the UI language and this client's platform and version.
class NotificationsRepository {
 public:
  virtual ~NotificationsRepository() = default;

  // --- the inbox
  virtual QCoro::Task<PaginatedNotifications> list(qint64 limit, qint64 page, bool onlyUnread) = 0;
  virtual QCoro::Task<qint64> unreadCount() = 0;
  virtual QCoro::Task<> markRead(QString id) = 0;
  virtual QCoro::Task<MarkNotificationsReadBatchResult> markReadBatch(QStringList ids) = 0;
  virtual QCoro::Task<> markAllRead() = 0;
  // A blank version or language is this client's own.
  virtual QCoro::Task<> registerPushDevice(QString auth, QString endpoint, QString language, QString p256dh,
                                           QString platform, QString userAgent, QString version) = 0;
  virtual QCoro::Task<> unregisterPushDevice(QString endpoint) = 0;

  // --- administration of inboxes
  virtual QCoro::Task<PaginatedNotifications> adminList(std::optional<QString> entityId,
                                                        std::optional<QString> entityType, qint64 limit,
                                                        bool onlyUnread, qint64 page,
                                                        std::optional<QString> type,
                                                        std::optional<QString> userId) = 0;
  virtual QCoro::Task<BroadcastBatchDeletedResult> adminPurgeRecipients(QList<InboxRecipientPair> pairs) = 0;
  virtual QCoro::Task<BroadcastBatchDeletedResult> purgeIssueInbox(QStringList issueIds,
                                                                   QStringList userIds) = 0;

  // --- templates
  virtual QCoro::Task<PaginatedBroadcastTemplates> listBroadcastTemplates(qint64 limit, qint64 page) = 0;
  virtual QCoro::Task<BroadcastTemplate> getBroadcastTemplate(QString id) = 0;
  virtual QCoro::Task<BroadcastTemplate> createBroadcastTemplate(BroadcastTemplateInput input) = 0;
  virtual QCoro::Task<BroadcastTemplate> updateBroadcastTemplate(QString id,
                                                                 BroadcastTemplateInput input) = 0;
  virtual QCoro::Task<BroadcastBatchDeletedResult> deleteBroadcastTemplatesBatch(QStringList ids) = 0;

  // --- broadcasts
  virtual QCoro::Task<PaginatedBroadcasts> listBroadcasts(qint64 limit, qint64 page,
                                                          std::optional<QString> status) = 0;
  virtual QCoro::Task<NotificationBroadcast> createBroadcast(CreateBroadcastInput input) = 0;
  virtual QCoro::Task<NotificationBroadcast> cancelBroadcast(QString id) = 0;
  virtual QCoro::Task<BroadcastBatchCanceledResult> cancelBroadcastsBatch(QStringList ids) = 0;
  virtual QCoro::Task<BroadcastBatchDeletedResult> deleteBroadcastsBatch(QStringList ids) = 0;
  virtual QCoro::Task<PaginatedBroadcastRecipients> listBroadcastRecipients(
      QString broadcastId, qint64 limit, qint64 page, std::optional<QString> search) = 0;
  virtual QCoro::Task<BroadcastBatchDeletedResult> purgeBroadcastRecipients(QString broadcastId,
                                                                            QStringList userIds) = 0;
  // The user's row of the broadcast's delivery report, looked for page by page; none without a user id
  // or a broadcast id, and when no page holds the user. No page is asked for once `stopped` answers true
  // (whoever asked is gone); nothing is found then.
  virtual QCoro::Task<std::optional<BroadcastReportRecipient>> findBroadcastRecipient(
      QString broadcastId, QString userId, std::function<bool()> stopped = {}) = 0;
};
