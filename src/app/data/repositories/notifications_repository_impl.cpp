/*
 * Turns notification and broadcast operations into calls of the notifications client; models
 * become domain types and batch results go back as received. The inbox list and unread count add
 * the UI language, platform and version, read afresh at each call. Push registration fills blank
 * values from the same sources. The one longer procedure is findBroadcastRecipient, which walks
 * the delivery report page by page until it meets the user or reaches a bound. Its counters are
 * local to the coroutine, so searches running side by side do not disturb each other.
 */
#include "data/repositories/notifications_repository_impl.h"

#include <QSet>

#include <algorithm>

#include "core/config.h"
#include "core/paging_progress.h"
#include "data/api_client_notifications.h"
#include "data/models/model_rules.h"
#include "data/models/notifications_models.h"

namespace {
// The delivery report is read 100 recipients a page, at most 500 pages and as many recipients as those
// pages hold (a service may answer with longer pages than asked: their recipients count as met).
constexpr qint64 kReportPageSize = 100;
constexpr qint64 kReportPageLimit = 500;
// 100 recipients a page over 500 pages gives a ceiling of 50,000.
constexpr qint64 kReportMostRecipients = kReportPageSize * kReportPageLimit;

// Turns an empty setting into an absent value, so the client is given no value instead of a blank
// one.
std::optional<QString> configured(const QString& value) {
  if (value.isEmpty()) return std::nullopt;
  return value;
}
}  // namespace

// The language is held as a function and not as a value, so a change of UI language shows in the
// next query without rebuilding the repository.
NotificationsRepositoryImpl::NotificationsRepositoryImpl(std::shared_ptr<NotificationsApiClient> client,
                                                         std::function<QString()> uiLanguageCode)
    : _client(std::move(client)), _uiLanguageCode(std::move(uiLanguageCode)) {}

// The function is tested before the call because calling an empty std::function throws; without
// one, an empty code is mapped instead.
QString NotificationsRepositoryImpl::_uiLanguage() const {
  return notificationQueryLanguage(_uiLanguageCode ? _uiLanguageCode() : QString());
}

std::optional<QString> NotificationsRepositoryImpl::_clientPlatform() {
  return configured(config::appNotificationPlatform());
}

std::optional<QString> NotificationsRepositoryImpl::_clientVersion() {
  return configured(config::appNotificationVersion());
}

// The language, platform and version are added here, so callers of the interface do not pass them.
QCoro::Task<PaginatedNotifications> NotificationsRepositoryImpl::list(qint64 limit, qint64 page,
                                                                      bool onlyUnread) {
  const NotificationsListDto list = co_await _client->listNotifications(
      QString(), _uiLanguage(), limit, onlyUnread, page, _clientPlatform(), _clientVersion());
  co_return list.toDomain();
}

// Sends the same language, platform and version as list(), so keep the two in step: otherwise the
// count and the list could be asked for different clients.
QCoro::Task<qint64> NotificationsRepositoryImpl::unreadCount() {
  co_return co_await _client->getNotificationsUnreadCount(QString(), _uiLanguage(), _clientPlatform(),
                                                          _clientVersion());
}

QCoro::Task<> NotificationsRepositoryImpl::markRead(QString id) {
  co_await _client->markNotificationRead(QString(), id);
}

QCoro::Task<MarkNotificationsReadBatchResult> NotificationsRepositoryImpl::markReadBatch(QStringList ids) {
  co_return co_await _client->markNotificationsReadBatch(QString(), ids);
}

QCoro::Task<> NotificationsRepositoryImpl::markAllRead() {
  co_await _client->markAllNotificationsRead(QString());
}

// The unnamed parameters are auth, p256dh and userAgent in the header, and whatever a caller
// passes for them is ignored. The endpoint and platform go on exactly as given, with no trimming
// or default.
QCoro::Task<> NotificationsRepositoryImpl::registerPushDevice(QString, QString endpoint, QString language,
                                                              QString, QString platform, QString,
                                                              QString version) {
  // A desktop endpoint: no web-push keys, user agent "mac"; a blank version or language is this client's.
  const QString sentVersion =
      version.trimmed().isEmpty() ? config::appNotificationVersion() : version.trimmed();
  // A language of two spaces counts as blank and gives the UI language; any other value goes
  // through the same mapping that _uiLanguage() uses, so both routes yield a code of the same
  // kind.
  const QString sentLanguage =
      language.trimmed().isEmpty() ? _uiLanguage() : notificationQueryLanguage(language);
  co_await _client->registerPushDevice(QString(), QString(), endpoint, sentLanguage, QString(), platform,
                                       QStringLiteral("mac"), sentVersion);
}

QCoro::Task<> NotificationsRepositoryImpl::unregisterPushDevice(QString endpoint) {
  co_await _client->unregisterPushDevice(QString(), endpoint);
}

// Adds the UI language as the inbox list does, but not this client's platform and version. Absent
// filters are passed on as absent.
QCoro::Task<PaginatedNotifications> NotificationsRepositoryImpl::adminList(
    std::optional<QString> entityId, std::optional<QString> entityType, qint64 limit, bool onlyUnread,
    qint64 page, std::optional<QString> type, std::optional<QString> userId) {
  const NotificationsListDto list = co_await _client->adminListNotifications(
      QString(), entityId, entityType, _uiLanguage(), limit, onlyUnread, page, type, userId);
  co_return list.toDomain();
}

QCoro::Task<BroadcastBatchDeletedResult> NotificationsRepositoryImpl::adminPurgeRecipients(
    QList<InboxRecipientPair> pairs) {
  co_return co_await _client->adminPurgeRecipientsBatch(QString(), pairs);
}

// Takes two independent lists, issues and users, where adminPurgeRecipients takes ready-made
// pairs.
QCoro::Task<BroadcastBatchDeletedResult> NotificationsRepositoryImpl::purgeIssueInbox(QStringList issueIds,
                                                                                      QStringList userIds) {
  co_return co_await _client->purgeIssueInboxBatch(QString(), issueIds, userIds);
}

QCoro::Task<PaginatedBroadcastTemplates> NotificationsRepositoryImpl::listBroadcastTemplates(qint64 limit,
                                                                                             qint64 page) {
  const BroadcastTemplatesListDto list = co_await _client->listBroadcastTemplates(QString(), limit, page);
  co_return list.toDomain();
}

QCoro::Task<BroadcastTemplate> NotificationsRepositoryImpl::getBroadcastTemplate(QString id) {
  const BroadcastTemplateModel found = co_await _client->getBroadcastTemplate(QString(), id);
  co_return found.toDomain();
}

QCoro::Task<BroadcastTemplate> NotificationsRepositoryImpl::createBroadcastTemplate(
    BroadcastTemplateInput input) {
  const BroadcastTemplateModel created = co_await _client->createBroadcastTemplate(QString(), input);
  co_return created.toDomain();
}

QCoro::Task<BroadcastTemplate> NotificationsRepositoryImpl::updateBroadcastTemplate(
    QString id, BroadcastTemplateInput input) {
  // The whole input goes to the client; nothing is merged with the stored template here.
  const BroadcastTemplateModel updated = co_await _client->updateBroadcastTemplate(QString(), id, input);
  co_return updated.toDomain();
}

QCoro::Task<BroadcastBatchDeletedResult> NotificationsRepositoryImpl::deleteBroadcastTemplatesBatch(
    QStringList ids) {
  co_return co_await _client->deleteBroadcastTemplatesBatch(QString(), ids);
}

QCoro::Task<PaginatedBroadcasts> NotificationsRepositoryImpl::listBroadcasts(qint64 limit, qint64 page,
                                                                             std::optional<QString> status) {
  const BroadcastsListDto list = co_await _client->listBroadcasts(QString(), limit, page, status);
  co_return list.toDomain();
}

QCoro::Task<NotificationBroadcast> NotificationsRepositoryImpl::createBroadcast(CreateBroadcastInput input) {
  const BroadcastModel created = co_await _client->createBroadcast(QString(), input);
  co_return created.toDomain();
}

// Returns the broadcast as it stands in the answer, so a caller can refresh its copy. The batch
// form returns a batch result instead.
QCoro::Task<NotificationBroadcast> NotificationsRepositoryImpl::cancelBroadcast(QString id) {
  const BroadcastModel canceled = co_await _client->cancelBroadcast(QString(), id);
  co_return canceled.toDomain();
}

QCoro::Task<BroadcastBatchCanceledResult> NotificationsRepositoryImpl::cancelBroadcastsBatch(
    QStringList ids) {
  co_return co_await _client->cancelBroadcastsBatch(QString(), ids);
}

QCoro::Task<BroadcastBatchDeletedResult> NotificationsRepositoryImpl::deleteBroadcastsBatch(QStringList ids) {
  co_return co_await _client->deleteBroadcastsBatch(QString(), ids);
}

QCoro::Task<PaginatedBroadcastRecipients> NotificationsRepositoryImpl::listBroadcastRecipients(
    QString broadcastId, qint64 limit, qint64 page, std::optional<QString> search) {
  const BroadcastRecipientsListDto list =
      co_await _client->listBroadcastRecipients(QString(), broadcastId, limit, page, search);
  co_return list.toDomain();
}

QCoro::Task<BroadcastBatchDeletedResult> NotificationsRepositoryImpl::purgeBroadcastRecipients(
    QString broadcastId, QStringList userIds) {
  co_return co_await _client->purgeBroadcastRecipientsBatch(QString(), broadcastId, userIds);
}

// The report is read page by page and compared by user id here, on the client's side. An empty
// result has several meanings: a blank id, a user not found, a bound reached or a stop asked for.
// A caller who needs to tell a stop from a miss must look at its own flag.
QCoro::Task<std::optional<BroadcastReportRecipient>> NotificationsRepositoryImpl::findBroadcastRecipient(
    QString broadcastId, QString userId, std::function<bool()> stopped) {
  const QString wanted = userId.trimmed();
  // Blank ids end the search before any request is made.
  if (wanted.isEmpty() || broadcastId.trimmed().isEmpty()) co_return std::nullopt;
  // An empty `stopped` means the search cannot be interrupted, and testing it first avoids the
  // exception an empty function throws. Capturing by reference is sound because the parameter
  // lives in the coroutine frame for the whole walk.
  const auto isStopped = [&stopped] { return stopped && stopped(); };
  // Every page goes through the authorised client, which checks the user's token before each: a sign-out
  // during the walk fails it. The page count is the service's claim: the walk also ends, as a list's
  // paging does, after a few pages in a row of recipients met already, and once it has met the most
  // recipients its pages hold, counted as the answers carried them: a page of ten thousand is cut to the
  // hundred asked, yet it counts its ten thousand.
  QSet<QString> met;
  qint64 recipientsMet = 0;
  PagingProgress progress;
  // Pages count from 1, and the stop is asked about before each request, so a search stopped in
  // advance sends nothing.
  for (qint64 page = 1; page <= kReportPageLimit && !isStopped(); ++page) {
    QCoro::Task<BroadcastReportPageDto> pending =
        _client->getBroadcastReport(QString(), broadcastId, kReportPageSize, page);
    const BroadcastReportPageDto report = co_await std::move(pending);
    // Asked again because the stop may have come while the page was on its way; the answer is then
    // dropped, even if it holds the wanted user.
    if (isStopped()) break;
    // The growth of the set tells how many recipients are new: a page of 100 with 30 met earlier
    // adds 70.
    const qsizetype before = met.size();
    for (const BroadcastReportRecipient& recipient : report.recipients) {
      // Compared before any bound is applied, so a user on the last permitted page is still found.
      // The match is exact, including letter case.
      if (recipient.userId == wanted) co_return recipient;
      if (met.size() < qsizetype(kReportMostRecipients)) met.insert(recipient.userId);
    }
    // Recipients without a user id are dropped from a page, so a short page ends the walk only when the
    // service gives no page count.
    if (report.recipients.isEmpty()) break;
    // With a page count of 3, pages 1 to 3 are read and the walk ends after the third.
    if (report.totalPages > 0 && page >= report.totalPages) break;
    // Without a page count, 99 recipients end the walk and 100 lead to another request.
    if (report.totalPages <= 0 && report.recipients.size() < kReportPageSize) break;
    // The larger number is taken, so recipients cut or dropped from a page still count. With
    // 10,000 carried per page, the total reaches 50,000 on the fifth page and the walk ends there.
    recipientsMet += std::max<qint64>(report.carried, report.recipients.size());
    // record() stands first so that the recipient test cannot short-circuit it: it is told of each
    // page that gets this far.
    if (!progress.record(met.size() - before) || recipientsMet >= kReportMostRecipients) break;
  }
  co_return std::nullopt;
}
