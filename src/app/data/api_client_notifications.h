#pragma once

// NotificationsService: the user's inbox and desktop push endpoint, the administrators' view of any
// inbox, broadcasts and their templates, and the recipients and delivery reports of broadcasts. Every
// operation runs with the user's token. Texts absent ("none") go out as empty texts.

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

struct BroadcastBatchCanceledResult;
struct BroadcastBatchDeletedResult;
struct BroadcastModel;
struct BroadcastRecipientsListDto;
struct BroadcastReportPageDto;
struct BroadcastTemplateInput;
struct BroadcastTemplateModel;
struct BroadcastTemplatesListDto;
struct BroadcastsListDto;
struct CreateBroadcastInput;
struct InboxRecipientPair;
struct MarkNotificationsReadBatchResult;
struct NotificationsListDto;

class NotificationsApiClient {
 public:
  virtual ~NotificationsApiClient() = default;
  // --- the inbox
  virtual QCoro::Task<NotificationsListDto> listNotifications(QString token, QString language, qint64 limit,
                                                              bool onlyUnread, qint64 page,
                                                              std::optional<QString> platform,
                                                              std::optional<QString> version) = 0;
  virtual QCoro::Task<qint64> getNotificationsUnreadCount(QString token, QString language,
                                                          std::optional<QString> platform,
                                                          std::optional<QString> version) = 0;
  virtual QCoro::Task<> markNotificationRead(QString token, QString id) = 0;
  // The batches yield the number of items handled and one error text per item that failed.
  virtual QCoro::Task<MarkNotificationsReadBatchResult> markNotificationsReadBatch(QString token,
                                                                                   QStringList ids) = 0;
  virtual QCoro::Task<> markAllNotificationsRead(QString token) = 0;
  // A desktop endpoint has no web-push keys: the keys always go out empty and the user agent as "mac".
  virtual QCoro::Task<> registerPushDevice(QString token, QString auth, QString endpoint, QString language,
                                           QString p256dh, QString platform, QString userAgent,
                                           QString version) = 0;
  virtual QCoro::Task<> unregisterPushDevice(QString token, QString endpoint) = 0;

  // --- administration of inboxes
  // Always 20 per page and no filter by type or entity, whatever is passed.
  virtual QCoro::Task<NotificationsListDto> adminListNotifications(
      QString token, std::optional<QString> entityId, std::optional<QString> entityType, QString language,
      qint64 limit, bool onlyUnread, qint64 page, std::optional<QString> type,
      std::optional<QString> userId) = 0;
  virtual QCoro::Task<BroadcastBatchDeletedResult> adminPurgeRecipientsBatch(
      QString token, QList<InboxRecipientPair> pairs) = 0;
  // The inbox entries of the issues, for the users.
  virtual QCoro::Task<BroadcastBatchDeletedResult> purgeIssueInboxBatch(QString token, QStringList issueIds,
                                                                        QStringList userIds) = 0;
  virtual QCoro::Task<BroadcastBatchDeletedResult> purgeBroadcastRecipientsBatch(QString token,
                                                                                 QString broadcastId,
                                                                                 QStringList userIds) = 0;

  // --- templates; their body format always goes out as "markdown"
  virtual QCoro::Task<BroadcastTemplatesListDto> listBroadcastTemplates(QString token, qint64 limit,
                                                                        qint64 page) = 0;
  virtual QCoro::Task<BroadcastTemplateModel> getBroadcastTemplate(QString token, QString id) = 0;
  virtual QCoro::Task<BroadcastTemplateModel> createBroadcastTemplate(QString token,
                                                                      BroadcastTemplateInput input) = 0;
  virtual QCoro::Task<BroadcastTemplateModel> updateBroadcastTemplate(QString token, QString id,
                                                                      BroadcastTemplateInput input) = 0;
  virtual QCoro::Task<BroadcastBatchDeletedResult> deleteBroadcastTemplatesBatch(QString token,
                                                                                 QStringList ids) = 0;

  // --- broadcasts
  // Always 20 per page, whatever is passed.
  virtual QCoro::Task<BroadcastsListDto> listBroadcasts(QString token, qint64 limit, qint64 page,
                                                        std::optional<QString> status) = 0;
  // The send time goes out only when the input has one.
  virtual QCoro::Task<BroadcastModel> createBroadcast(QString token, CreateBroadcastInput input) = 0;
  virtual QCoro::Task<BroadcastModel> cancelBroadcast(QString token, QString id) = 0;
  virtual QCoro::Task<BroadcastBatchCanceledResult> cancelBroadcastsBatch(QString token, QStringList ids) = 0;
  virtual QCoro::Task<BroadcastBatchDeletedResult> deleteBroadcastsBatch(QString token, QStringList ids) = 0;
  virtual QCoro::Task<BroadcastRecipientsListDto> listBroadcastRecipients(QString token, QString broadcastId,
                                                                          qint64 limit, qint64 page,
                                                                          std::optional<QString> search) = 0;
  // One page of the delivery report; always 100 recipients per page, whatever is passed.
  virtual QCoro::Task<BroadcastReportPageDto> getBroadcastReport(QString token, QString broadcastId,
                                                                 qint64 limit, qint64 page) = 0;
};
