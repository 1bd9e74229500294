#pragma once

#include <functional>
#include <memory>

#include "domain/repositories/notifications_repository.h"

// Forwards to the notifications repository, filling what the callers do not give, and walks the inbox
// page by page for the look-ups that one page cannot answer.
class NotificationsUseCases {
 public:
  explicit NotificationsUseCases(std::shared_ptr<NotificationsRepository> repository)
      : _repository(std::move(repository)) {}

  // --- the inbox
  QCoro::Task<PaginatedNotifications> list(qint64 limit, qint64 page, bool onlyUnread = false) {
    return _repository->list(limit, page, onlyUnread);
  }
  QCoro::Task<qint64> unreadCount() { return _repository->unreadCount(); }
  QCoro::Task<> markRead(QString id) { return _repository->markRead(std::move(id)); }
  QCoro::Task<MarkNotificationsReadBatchResult> markReadBatch(QStringList ids) {
    return _repository->markReadBatch(std::move(ids));
  }
  QCoro::Task<> markAllRead() { return _repository->markAllRead(); }
  // A desktop endpoint: no web-push keys, user agent "mac".
  QCoro::Task<> registerPushDevice(QString endpoint, QString language, QString platform, QString version) {
    return _repository->registerPushDevice(QString(), std::move(endpoint), std::move(language), QString(),
                                           std::move(platform), QStringLiteral("mac"), std::move(version));
  }
  QCoro::Task<> unregisterPushDevice(QString endpoint) {
    return _repository->unregisterPushDevice(std::move(endpoint));
  }

  // The notification with the id, looked for in the inbox 100 at a time, at most 20 pages; none for a
  // blank id (without a call) and when no page holds it.
  QCoro::Task<std::optional<AppNotification>> findById(QString id);
  // Every unread notification of the inbox, 100 at a time, at most 20 pages.
  QCoro::Task<QList<AppNotification>> listAllUnread();

  // --- administration of inboxes: 20 per page, no filter by type or entity
  QCoro::Task<PaginatedNotifications> adminList(bool onlyUnread, qint64 page, std::optional<QString> userId) {
    return _repository->adminList(std::nullopt, std::nullopt, 20, onlyUnread, page, std::nullopt,
                                  std::move(userId));
  }
  QCoro::Task<BroadcastBatchDeletedResult> adminPurgeRecipients(QList<InboxRecipientPair> pairs) {
    return _repository->adminPurgeRecipients(std::move(pairs));
  }
  QCoro::Task<BroadcastBatchDeletedResult> purgeIssueInbox(QStringList issueIds, QStringList userIds) {
    return _repository->purgeIssueInbox(std::move(issueIds), std::move(userIds));
  }

  // --- templates
  QCoro::Task<PaginatedBroadcastTemplates> listBroadcastTemplates(qint64 limit, qint64 page) {
    return _repository->listBroadcastTemplates(limit, page);
  }
  QCoro::Task<BroadcastTemplate> getBroadcastTemplate(QString id) {
    return _repository->getBroadcastTemplate(std::move(id));
  }
  QCoro::Task<BroadcastTemplate> createBroadcastTemplate(BroadcastTemplateInput input) {
    return _repository->createBroadcastTemplate(std::move(input));
  }
  QCoro::Task<BroadcastTemplate> updateBroadcastTemplate(QString id, BroadcastTemplateInput input) {
    return _repository->updateBroadcastTemplate(std::move(id), std::move(input));
  }
  QCoro::Task<BroadcastBatchDeletedResult> deleteBroadcastTemplatesBatch(QStringList ids) {
    return _repository->deleteBroadcastTemplatesBatch(std::move(ids));
  }

  // --- broadcasts
  // 20 per page.
  QCoro::Task<PaginatedBroadcasts> listBroadcasts(qint64 page, std::optional<QString> status) {
    return _repository->listBroadcasts(20, page, std::move(status));
  }
  QCoro::Task<NotificationBroadcast> createBroadcast(CreateBroadcastInput input) {
    return _repository->createBroadcast(std::move(input));
  }
  QCoro::Task<NotificationBroadcast> cancelBroadcast(QString id) {
    return _repository->cancelBroadcast(std::move(id));
  }
  QCoro::Task<BroadcastBatchCanceledResult> cancelBroadcastsBatch(QStringList ids) {
    return _repository->cancelBroadcastsBatch(std::move(ids));
  }
  QCoro::Task<BroadcastBatchDeletedResult> deleteBroadcastsBatch(QStringList ids) {
    return _repository->deleteBroadcastsBatch(std::move(ids));
  }
  QCoro::Task<PaginatedBroadcastRecipients> listBroadcastRecipients(QString broadcastId, qint64 limit,
                                                                    qint64 page,
                                                                    std::optional<QString> search) {
    return _repository->listBroadcastRecipients(std::move(broadcastId), limit, page, std::move(search));
  }
  QCoro::Task<BroadcastBatchDeletedResult> purgeBroadcastRecipients(QString broadcastId,
                                                                    QStringList userIds) {
    return _repository->purgeBroadcastRecipients(std::move(broadcastId), std::move(userIds));
  }
  QCoro::Task<std::optional<BroadcastReportRecipient>> findBroadcastRecipient(
      QString broadcastId, QString userId, std::function<bool()> stopped = {}) {
    return _repository->findBroadcastRecipient(std::move(broadcastId), std::move(userId), std::move(stopped));
  }

 private:
  std::shared_ptr<NotificationsRepository> _repository;
};
