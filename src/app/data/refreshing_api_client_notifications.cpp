// RefreshingApiClient: NotificationsService. Inboxes and broadcasts belong to users: every operation runs
// with the user's token, whatever workspace is held.
#include "data/refreshing_api_client_notifications.h"
#include "data/models/notifications_models.h"
#include "data/refreshing_api_client_modes.h"
#include "domain/entities/notification.h"

// The arguments are converted to the operation's own types when stored, so the compiler would
// accept limit and onlyUnread swapped: a limit of 20 would become true, and an onlyUnread of false
// a limit of 0.
QCoro::Task<NotificationsListDto> RefreshingNotificationsApi::listNotifications(
    QString, QString language, qint64 limit, bool onlyUnread, qint64 page, std::optional<QString> platform,
    std::optional<QString> version) {
  return user(&Api::listNotifications, std::move(language), std::move(limit), std::move(onlyUnread),
              std::move(page), std::move(platform), std::move(version));
}

// Nothing is cached here: each call asks the delegate again. Platform and version share a type, so
// keep their order.
QCoro::Task<qint64> RefreshingNotificationsApi::getNotificationsUnreadCount(QString, QString language,
                                                                            std::optional<QString> platform,
                                                                            std::optional<QString> version) {
  return user(&Api::getNotificationsUnreadCount, std::move(language), std::move(platform),
              std::move(version));
}

// The task carries no value, so success shows only as the absence of an exception when it is
// awaited.
QCoro::Task<> RefreshingNotificationsApi::markNotificationRead(QString, QString id) {
  return user(&Api::markNotificationRead, std::move(id));
}

// The list is stored whole, and a repeat after a renewal marks the same ids again.
QCoro::Task<MarkNotificationsReadBatchResult> RefreshingNotificationsApi::markNotificationsReadBatch(
    QString, QStringList ids) {
  return user(&Api::markNotificationsReadBatch, std::move(ids));
}

// Nothing follows the token, so the stored argument tuple is empty and a repeat differs only in
// its token.
QCoro::Task<> RefreshingNotificationsApi::markAllNotificationsRead(QString) {
  return user(&Api::markAllNotificationsRead);
}

// Seven adjacent QStrings, kept in alphabetical order by name. A swap such as auth with p256dh
// would compile and register the device with wrong keys.
QCoro::Task<> RefreshingNotificationsApi::registerPushDevice(QString, QString auth, QString endpoint,
                                                             QString language, QString p256dh,
                                                             QString platform, QString userAgent,
                                                             QString version) {
  return user(&Api::registerPushDevice, std::move(auth), std::move(endpoint), std::move(language),
              std::move(p256dh), std::move(platform), std::move(userAgent), std::move(version));
}

// Must run while the user's token is still held: after a sign-out the token check fails and
// nothing is sent. The endpoint is all that identifies the device.
QCoro::Task<> RefreshingNotificationsApi::unregisterPushDevice(QString, QString endpoint) {
  return user(&Api::unregisterPushDevice, std::move(endpoint));
}

// The userId is a filter argument, not a change of identity: the call still runs with the
// signed-in user's token.
QCoro::Task<NotificationsListDto> RefreshingNotificationsApi::adminListNotifications(
    QString, std::optional<QString> entityId, std::optional<QString> entityType, QString language,
    qint64 limit, bool onlyUnread, qint64 page, std::optional<QString> type, std::optional<QString> userId) {
  return user(&Api::adminListNotifications, std::move(entityId), std::move(entityType), std::move(language),
              std::move(limit), std::move(onlyUnread), std::move(page), std::move(type), std::move(userId));
}

// Each entry is a ready pair, so which recipient goes with which entry is fixed by the caller.
QCoro::Task<BroadcastBatchDeletedResult> RefreshingNotificationsApi::adminPurgeRecipientsBatch(
    QString, QList<InboxRecipientPair> pairs) {
  return user(&Api::adminPurgeRecipientsBatch, std::move(pairs));
}

// Takes two separate lists instead of pairs, and nothing here requires equal lengths. They share a
// type, so the issues must stay first.
QCoro::Task<BroadcastBatchDeletedResult> RefreshingNotificationsApi::purgeIssueInboxBatch(
    QString, QStringList issueIds, QStringList userIds) {
  return user(&Api::purgeIssueInboxBatch, std::move(issueIds), std::move(userIds));
}

// One broadcast for the whole list of users; the single id precedes the list.
QCoro::Task<BroadcastBatchDeletedResult> RefreshingNotificationsApi::purgeBroadcastRecipientsBatch(
    QString, QString broadcastId, QStringList userIds) {
  return user(&Api::purgeBroadcastRecipientsBatch, std::move(broadcastId), std::move(userIds));
}

// Limit precedes page, both qint64: 50 and 2 mean page 2 with a limit of 50, while swapped they
// would ask for page 50 with a limit of 2.
QCoro::Task<BroadcastTemplatesListDto> RefreshingNotificationsApi::listBroadcastTemplates(QString,
                                                                                          qint64 limit,
                                                                                          qint64 page) {
  return user(&Api::listBroadcastTemplates, std::move(limit), std::move(page));
}

QCoro::Task<BroadcastTemplateModel> RefreshingNotificationsApi::getBroadcastTemplate(QString, QString id) {
  return user(&Api::getBroadcastTemplate, std::move(id));
}

// The input is copied for each try, so a repeat after a refused token sends the same contents.
QCoro::Task<BroadcastTemplateModel> RefreshingNotificationsApi::createBroadcastTemplate(
    QString, BroadcastTemplateInput input) {
  return user(&Api::createBroadcastTemplate, std::move(input));
}

// The id travels beside the input, not in it, and names the template to change.
QCoro::Task<BroadcastTemplateModel> RefreshingNotificationsApi::updateBroadcastTemplate(
    QString, QString id, BroadcastTemplateInput input) {
  return user(&Api::updateBroadcastTemplate, std::move(id), std::move(input));
}

QCoro::Task<BroadcastBatchDeletedResult> RefreshingNotificationsApi::deleteBroadcastTemplatesBatch(
    QString, QStringList ids) {
  return user(&Api::deleteBroadcastTemplatesBatch, std::move(ids));
}

// An absent status is forwarded as nullopt, so the delegate can tell it from an empty string.
QCoro::Task<BroadcastsListDto> RefreshingNotificationsApi::listBroadcasts(QString, qint64 limit, qint64 page,
                                                                          std::optional<QString> status) {
  return user(&Api::listBroadcasts, std::move(limit), std::move(page), std::move(status));
}

QCoro::Task<BroadcastModel> RefreshingNotificationsApi::createBroadcast(QString, CreateBroadcastInput input) {
  return user(&Api::createBroadcast, std::move(input));
}

QCoro::Task<BroadcastModel> RefreshingNotificationsApi::cancelBroadcast(QString, QString id) {
  return user(&Api::cancelBroadcast, std::move(id));
}

// Its result type differs from that of deleteBroadcastsBatch, so confusing the two operations
// would not compile.
QCoro::Task<BroadcastBatchCanceledResult> RefreshingNotificationsApi::cancelBroadcastsBatch(QString,
                                                                                            QStringList ids) {
  return user(&Api::cancelBroadcastsBatch, std::move(ids));
}

// Matches deleteBroadcastTemplatesBatch in argument and result types, so the operation's name is
// all that separates deleting broadcasts from deleting templates.
QCoro::Task<BroadcastBatchDeletedResult> RefreshingNotificationsApi::deleteBroadcastsBatch(QString,
                                                                                           QStringList ids) {
  return user(&Api::deleteBroadcastsBatch, std::move(ids));
}

// The broadcast's id comes first and the optional search last; an absent search stays nullopt.
QCoro::Task<BroadcastRecipientsListDto> RefreshingNotificationsApi::listBroadcastRecipients(
    QString, QString broadcastId, qint64 limit, qint64 page, std::optional<QString> search) {
  return user(&Api::listBroadcastRecipients, std::move(broadcastId), std::move(limit), std::move(page),
              std::move(search));
}

// Fetches one page. Each further page is a call of its own with a fresh token check, so a renewal
// may fall between two pages of one report.
QCoro::Task<BroadcastReportPageDto> RefreshingNotificationsApi::getBroadcastReport(QString,
                                                                                   QString broadcastId,
                                                                                   qint64 limit,
                                                                                   qint64 page) {
  return user(&Api::getBroadcastReport, std::move(broadcastId), std::move(limit), std::move(page));
}
