/*
 * Declares the notifications repository, which serves a user's own inbox and push endpoint as well
 * as the administration of inboxes, templates and broadcasts. Operations are awaited as QCoro
 * tasks, and failures arrive as exceptions at the await. Two things are held: the shared client
 * and the function that reads the UI language. The language is asked for when a call needs it, so
 * that function must stay callable for the repository's whole life.
 */
#pragma once

#include <functional>
#include <memory>

#include "domain/repositories/notifications_repository.h"

// Declared here so that users of this header do not pull in the client's own header.
class NotificationsApiClient;

// The inbox, push endpoints, broadcasts and templates through the authorised client, which sends the
// user's token. The inbox queries carry the UI language and this client's platform and version.
class NotificationsRepositoryImpl : public NotificationsRepository {
 public:
  // `uiLanguageCode` reads the code of the current UI language, which the layers above hold.
  NotificationsRepositoryImpl(std::shared_ptr<NotificationsApiClient> client,
                              std::function<QString()> uiLanguageCode);

  // Language, platform and version are added inside, so the result can change with the UI language
  // even for equal arguments.
  QCoro::Task<PaginatedNotifications> list(qint64 limit, qint64 page, bool onlyUnread) override;
  QCoro::Task<qint64> unreadCount() override;
  QCoro::Task<> markRead(QString id) override;
  QCoro::Task<MarkNotificationsReadBatchResult> markReadBatch(QStringList ids) override;
  QCoro::Task<> markAllRead() override;
  // Auth, p256dh and userAgent belong to the interface but are not used by this implementation. A
  // blank language or version is replaced by this client's own.
  QCoro::Task<> registerPushDevice(QString auth, QString endpoint, QString language, QString p256dh,
                                   QString platform, QString userAgent, QString version) override;
  QCoro::Task<> unregisterPushDevice(QString endpoint) override;

  // The optional filters can be combined freely; none of them is required here.
  QCoro::Task<PaginatedNotifications> adminList(std::optional<QString> entityId,
                                                std::optional<QString> entityType, qint64 limit,
                                                bool onlyUnread, qint64 page, std::optional<QString> type,
                                                std::optional<QString> userId) override;
  QCoro::Task<BroadcastBatchDeletedResult> adminPurgeRecipients(QList<InboxRecipientPair> pairs) override;
  QCoro::Task<BroadcastBatchDeletedResult> purgeIssueInbox(QStringList issueIds,
                                                           QStringList userIds) override;

  QCoro::Task<PaginatedBroadcastTemplates> listBroadcastTemplates(qint64 limit, qint64 page) override;
  QCoro::Task<BroadcastTemplate> getBroadcastTemplate(QString id) override;
  QCoro::Task<BroadcastTemplate> createBroadcastTemplate(BroadcastTemplateInput input) override;
  QCoro::Task<BroadcastTemplate> updateBroadcastTemplate(QString id, BroadcastTemplateInput input) override;
  QCoro::Task<BroadcastBatchDeletedResult> deleteBroadcastTemplatesBatch(QStringList ids) override;

  QCoro::Task<PaginatedBroadcasts> listBroadcasts(qint64 limit, qint64 page,
                                                  std::optional<QString> status) override;
  QCoro::Task<NotificationBroadcast> createBroadcast(CreateBroadcastInput input) override;
  QCoro::Task<NotificationBroadcast> cancelBroadcast(QString id) override;
  QCoro::Task<BroadcastBatchCanceledResult> cancelBroadcastsBatch(QStringList ids) override;
  QCoro::Task<BroadcastBatchDeletedResult> deleteBroadcastsBatch(QStringList ids) override;
  QCoro::Task<PaginatedBroadcastRecipients> listBroadcastRecipients(QString broadcastId, qint64 limit,
                                                                    qint64 page,
                                                                    std::optional<QString> search) override;
  // Removes by user ids within one broadcast, whereas deleteBroadcastsBatch takes the ids of whole
  // broadcasts.
  QCoro::Task<BroadcastBatchDeletedResult> purgeBroadcastRecipients(QString broadcastId,
                                                                    QStringList userIds) override;
  // May send many requests, up to 500 pages, so pass `stopped` when the caller can lose interest.
  // It is asked before and after each page and must stay callable until the task ends. Default
  // arguments follow the static type, so a call through the interface uses the default declared
  // there.
  QCoro::Task<std::optional<BroadcastReportRecipient>> findBroadcastRecipient(
      QString broadcastId, QString userId, std::function<bool()> stopped = {}) override;

 private:
  // "ru" or "en": the language of the current UI language.
  QString _uiLanguage() const;
  // This client's platform and version as the inbox queries send them; none when not configured.
  static std::optional<QString> _clientPlatform();
  // Static because the values come from the configuration and not from this object.
  static std::optional<QString> _clientVersion();

  // Must not be null; the methods use it without a test.
  std::shared_ptr<NotificationsApiClient> _client;
  // May be empty. It runs inside the calls that need a language, so whatever it captures has to
  // outlive this repository.
  std::function<QString()> _uiLanguageCode;
};
