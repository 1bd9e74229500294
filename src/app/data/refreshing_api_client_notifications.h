/*
 * Presents notifications work behind the plain NotificationsApiClient interface, so callers can
 * hold that interface without knowing a wrapper stands behind it. The operations span a user's
 * inbox, push device registration, inbox purges, and broadcasts with their templates and reports.
 * The interface is inherited virtually, so a class joining several wrappers can share one copy of
 * it, while RefreshingArea is a protected base whose helpers stay out of callers' reach. After the
 * token, parameters run alphabetically by name, which is the order to check when several strings
 * stand side by side.
 */
#pragma once

#include "data/api_client_notifications.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's NotificationsService operations: every one with the user's token.
class RefreshingNotificationsApi : public virtual NotificationsApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = NotificationsApiClient;

 public:
  // The bool sits between two integers that convert to and from it silently. Passing 20, 3, false
  // for limit, onlyUnread, page compiles, but gives onlyUnread true and page 0.
  QCoro::Task<NotificationsListDto> listNotifications(QString token, QString language, qint64 limit,
                                                      bool onlyUnread, qint64 page,
                                                      std::optional<QString> platform,
                                                      std::optional<QString> version) override;
  QCoro::Task<qint64> getNotificationsUnreadCount(QString token, QString language,
                                                  std::optional<QString> platform,
                                                  std::optional<QString> version) override;
  QCoro::Task<> markNotificationRead(QString token, QString id) override;
  // The single form finishes without a value, while this one yields a result object that describes
  // the batch.
  QCoro::Task<MarkNotificationsReadBatchResult> markNotificationsReadBatch(QString token,
                                                                           QStringList ids) override;
  QCoro::Task<> markAllNotificationsRead(QString token) override;
  // Seven strings follow the token, so the compiler can't catch a swapped pair. In Web Push terms,
  // endpoint, p256dh and auth belong to one browser subscription and must come from the same one.
  QCoro::Task<> registerPushDevice(QString token, QString auth, QString endpoint, QString language,
                                   QString p256dh, QString platform, QString userAgent,
                                   QString version) override;
  // Only the endpoint names the device here, so a caller needs the same string it registered with.
  QCoro::Task<> unregisterPushDevice(QString token, QString endpoint) override;
  // A filter is left out with std::nullopt. An empty QString converts to a set optional and so
  // counts as a given value.
  QCoro::Task<NotificationsListDto> adminListNotifications(QString token, std::optional<QString> entityId,
                                                           std::optional<QString> entityType,
                                                           QString language, qint64 limit, bool onlyUnread,
                                                           qint64 page, std::optional<QString> type,
                                                           std::optional<QString> userId) override;
  QCoro::Task<BroadcastBatchDeletedResult> adminPurgeRecipientsBatch(
      QString token, QList<InboxRecipientPair> pairs) override;
  // Both lists have the same type, so swapping issueIds and userIds compiles without a warning.
  QCoro::Task<BroadcastBatchDeletedResult> purgeIssueInboxBatch(QString token, QStringList issueIds,
                                                                QStringList userIds) override;
  QCoro::Task<BroadcastBatchDeletedResult> purgeBroadcastRecipientsBatch(QString token, QString broadcastId,
                                                                         QStringList userIds) override;
  QCoro::Task<BroadcastTemplatesListDto> listBroadcastTemplates(QString token, qint64 limit,
                                                                qint64 page) override;
  QCoro::Task<BroadcastTemplateModel> getBroadcastTemplate(QString token, QString id) override;
  QCoro::Task<BroadcastTemplateModel> createBroadcastTemplate(QString token,
                                                              BroadcastTemplateInput input) override;
  // The input type is the one used for creating, so the template to change is named by the
  // separate id.
  QCoro::Task<BroadcastTemplateModel> updateBroadcastTemplate(QString token, QString id,
                                                              BroadcastTemplateInput input) override;
  QCoro::Task<BroadcastBatchDeletedResult> deleteBroadcastTemplatesBatch(QString token,
                                                                         QStringList ids) override;
  QCoro::Task<BroadcastsListDto> listBroadcasts(QString token, qint64 limit, qint64 page,
                                                std::optional<QString> status) override;
  QCoro::Task<BroadcastModel> createBroadcast(QString token, CreateBroadcastInput input) override;
  QCoro::Task<BroadcastModel> cancelBroadcast(QString token, QString id) override;
  QCoro::Task<BroadcastBatchCanceledResult> cancelBroadcastsBatch(QString token, QStringList ids) override;
  QCoro::Task<BroadcastBatchDeletedResult> deleteBroadcastsBatch(QString token, QStringList ids) override;
  QCoro::Task<BroadcastRecipientsListDto> listBroadcastRecipients(QString token, QString broadcastId,
                                                                  qint64 limit, qint64 page,
                                                                  std::optional<QString> search) override;
  QCoro::Task<BroadcastReportPageDto> getBroadcastReport(QString token, QString broadcastId, qint64 limit,
                                                         qint64 page) override;
};
