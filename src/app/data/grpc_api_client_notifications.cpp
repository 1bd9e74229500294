// GrpcApiClient: NotificationsService. None of its calls carries file contents: all keep the 20 s
// deadline.
#include "data/grpc_api_client_notifications.h"
#include "api/pb/notifications.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/notifications_models.h"
#include "domain/entities/notification.h"

using namespace grpc_api_detail;

namespace {

// Shared by the user's own list and the admin list: both calls answer with the same reply type, so
// a change here reaches both.
NotificationsListDto inboxOf(const zenmor::NotificationsListResponse& reply) {
  return NotificationsListDto::fromProto(reply);
}

// The accessor ends in an underscore because "template" is a C++ keyword. The get, create and
// update calls all convert their replies here, so each returns the template as the server sent it
// back, not the caller's input.
BroadcastTemplateModel templateOf(const zenmor::BroadcastTemplateResponse& reply) {
  return BroadcastTemplateModel::fromProto(reply.template_());
}

// Used by createBroadcast and cancelBroadcast, which both hand back the broadcast as the reply
// describes it.
BroadcastModel broadcastOf(const zenmor::BroadcastResponse& reply) {
  return BroadcastModel::fromProto(reply.broadcast());
}

// The count goes in apart from the reply because its accessor differs between batch replies:
// deleted() here, marked() and canceled() in the converters of the other batch calls. Five delete
// and purge calls share this converter.
BroadcastBatchDeletedResult deletedOf(const zenmor::BroadcastBatchDeletedResponse& reply) {
  return checkedBatchOf<BroadcastBatchDeletedResult>(reply.deleted(), reply);
}

// The texts of a language map as the request's key/value entries, in the map's order.
template <typename Entries>
void addLocaleTexts(const LocaleTexts& texts, Entries* entries) {
  // Add() appends, so this is meant to run once for each field of a fresh request; a second run
  // would send each language twice. Two languages give two entries, and a language with an empty
  // text still gets its own entry.
  for (const auto& [language, text] : texts) {
    auto* entry = entries->Add();
    entry->set_key(utf8(language));
    entry->set_value(utf8(text));
  }
}

// The fields of a template request; the body format is always "markdown".
template <typename Request>
void fillTemplate(Request& request, const BroadcastTemplateInput& input) {
  // Only fields that both the create and the update request have can be set here: the template is
  // instantiated for both, and a setter missing from one of them stops the build. The id belongs
  // to updates alone, so updateBroadcastTemplate sets it itself.
  request.set_name(utf8(input.name));
  addLocaleTexts(input.title, request.mutable_title());
  addLocaleTexts(input.body, request.mutable_body());
  // BroadcastTemplateInput is not asked for a format, unlike CreateBroadcastInput, whose
  // bodyFormat createBroadcast passes on.
  request.set_body_format("markdown");
  request.set_target(utf8(input.target));
  grpc_api_detail::addTexts(input.platforms, request.mutable_platforms());
  request.set_version(utf8(input.version));
}

}  // namespace

// The parameters are taken by value, as in the other calls: the coroutine keeps its own copies in
// its frame, so the caller's strings may go away while the call is waiting. Limit comes before
// page here, although the request is filled the other way round; both are qint64, so a swap would
// compile.
QCoro::Task<NotificationsListDto> GrpcNotificationsApi::listNotifications(QString token, QString language,
                                                                          qint64 limit, bool onlyUnread,
                                                                          qint64 page,
                                                                          std::optional<QString> platform,
                                                                          std::optional<QString> version) {
  // The options live in the coroutine frame until the awaited call has finished, so they outlast
  // each suspension.
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListNotificationsRequest request;
  // The request's paging fields are 32-bit while the interface uses qint64, so page and limit must
  // stay within 2147483647.
  request.set_page(static_cast<qint32>(page));
  request.set_limit(static_cast<qint32>(limit));
  request.set_only_unread(onlyUnread);
  request.set_language(utf8(language));
  // The request has no separate mark for "not given": std::nullopt and a default QString produce
  // the same field.
  request.set_platform(utf8(platform.value_or(QString())));
  request.set_version(utf8(version.value_or(QString())));
  // The name is plain text beside the method pointer and the compiler does not compare the two, so
  // they have to be changed together.
  co_return co_await _grpc().call(QStringLiteral("NotificationsService.ListNotifications"),
                                  std::move(request), &zenmor::NotificationsServiceClient::listNotifications,
                                  options, inboxOf);
}

// Sends the same language, platform and version fields as listNotifications but no paging, so a
// caller who shows the count beside the list should pass both calls the same three values.
QCoro::Task<qint64> GrpcNotificationsApi::getNotificationsUnreadCount(QString token, QString language,
                                                                      std::optional<QString> platform,
                                                                      std::optional<QString> version) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::GetUnreadCountRequest request;
  request.set_language(utf8(language));
  request.set_platform(utf8(platform.value_or(QString())));
  request.set_version(utf8(version.value_or(QString())));
  // Braces allow only a widening conversion: should the reply's count become a type that qint64
  // cannot hold in full, this line stops compiling instead of cutting the value.
  auto convert = [](const zenmor::UnreadCountResponse& reply) { return qint64{reply.count()}; };
  auto call = _grpc().call(QStringLiteral("NotificationsService.GetUnreadCount"), std::move(request),
                           &zenmor::NotificationsServiceClient::getUnreadCount, options, convert);
  co_return co_await std::move(call);
}

// Nothing is returned on success; a caller that needs the new unread number has to ask
// getNotificationsUnreadCount.
QCoro::Task<> GrpcNotificationsApi::markNotificationRead(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // Drop() stands in for a converter where the reply's contents are of no use to the caller.
  co_await _grpc().call(QStringLiteral("NotificationsService.MarkNotificationRead"),
                        idRequest<zenmor::MarkNotificationReadRequest>(id),
                        &zenmor::NotificationsServiceClient::markNotificationRead, options, Drop());
}

// Marks many notifications in one call, and unlike the single and the mark-all versions gives the
// caller a result to inspect.
QCoro::Task<MarkNotificationsReadBatchResult> GrpcNotificationsApi::markNotificationsReadBatch(
    QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::MarkNotificationsReadBatchResponse& reply) {
    // This reply counts its rows in marked(), so deletedOf cannot serve here.
    return checkedBatchOf<MarkNotificationsReadBatchResult>(reply.marked(), reply);
  };
  // The list is not tested for being empty first, so an empty one still costs a round trip.
  auto call = _grpc().call(QStringLiteral("NotificationsService.MarkNotificationsReadBatch"),
                           idsRequest<zenmor::MarkNotificationsReadBatchRequest>(ids),
                           &zenmor::NotificationsServiceClient::markNotificationsReadBatch, options, convert);
  co_return co_await std::move(call);
}

// The request has no fields at all: the token in the options is the only thing passed that can
// tell the server whose notifications are meant.
QCoro::Task<> GrpcNotificationsApi::markAllNotificationsRead(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("NotificationsService.MarkAllNotificationsRead"),
                        zenmor::MarkAllNotificationsReadRequest(),
                        &zenmor::NotificationsServiceClient::markAllNotificationsRead, options, Drop());
}

// All eight parameters are QString, so arguments in the wrong order compile without a warning. The
// second, fifth and seventh are unnamed and take no part in the request.
QCoro::Task<> GrpcNotificationsApi::registerPushDevice(QString token, QString, QString endpoint,
                                                       QString language, QString, QString platform, QString,
                                                       QString version) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // A desktop endpoint has no web-push keys and always names itself "mac".
  zenmor::RegisterPushDeviceRequest request;
  // The platform comes from the caller, unlike the user agent below, which is the same for each
  // registration.
  request.set_platform(utf8(platform));
  request.set_endpoint(utf8(endpoint));
  request.set_p256dh("");
  request.set_auth("");
  request.set_user_agent("mac");
  request.set_version(utf8(version));
  request.set_language(utf8(language));
  co_await _grpc().call(QStringLiteral("NotificationsService.RegisterPushDevice"), std::move(request),
                        &zenmor::NotificationsServiceClient::registerPushDevice, options, Drop());
}

// Only the endpoint names the device, so it must be the same text that was given to
// registerPushDevice.
QCoro::Task<> GrpcNotificationsApi::unregisterPushDevice(QString token, QString endpoint) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UnregisterPushDeviceRequest request;
  request.set_endpoint(utf8(endpoint));
  co_await _grpc().call(QStringLiteral("NotificationsService.UnregisterPushDevice"), std::move(request),
                        &zenmor::NotificationsServiceClient::unregisterPushDevice, options, Drop());
}

// The four unnamed parameters do not reach the request: a caller who asks for 50 rows still sends
// a limit of 20. Of the filters, only userId and onlyUnread are passed on.
QCoro::Task<NotificationsListDto> GrpcNotificationsApi::adminListNotifications(
    QString token, std::optional<QString>, std::optional<QString>, QString language, qint64, bool onlyUnread,
    qint64 page, std::optional<QString>, std::optional<QString> userId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // Always 20 per page, without a filter by type or entity.
  zenmor::AdminListNotificationsRequest request;
  // Without a user id the field is sent as a default text, the same as for a caller who passes an
  // empty one.
  request.set_user_id(utf8(userId.value_or(QString())));
  request.set_type("");
  request.set_entity_type("");
  request.set_entity_id("");
  request.set_only_unread(onlyUnread);
  // The page number counts pages of the fixed size below, so callers must not derive it from the
  // limit they passed in.
  request.set_page(static_cast<qint32>(page));
  request.set_limit(20);
  request.set_language(utf8(language));
  co_return co_await _grpc().call(
      QStringLiteral("NotificationsService.AdminListNotifications"), std::move(request),
      &zenmor::NotificationsServiceClient::adminListNotifications, options, inboxOf);
}

// Each item names one notification for one user, so an arbitrary set of pairs fits in one request.
// The two purge calls below take plain id lists instead.
QCoro::Task<BroadcastBatchDeletedResult> GrpcNotificationsApi::adminPurgeRecipientsBatch(
    QString token, QList<InboxRecipientPair> pairs) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::AdminPurgeRecipientsBatchRequest request;
  // Pairs go out in list order and duplicates are kept, so a pair listed twice becomes two items.
  for (const InboxRecipientPair& pair : pairs) {
    // add_items() appends an empty item that the request owns; the pointer is only for filling it
    // and must not be deleted.
    zenmor::AdminPurgeRecipientItem* item = request.add_items();
    item->set_notification_id(utf8(pair.notificationId));
    item->set_user_id(utf8(pair.userId));
  }
  co_return co_await _grpc().call(
      QStringLiteral("NotificationsService.AdminPurgeRecipientsBatch"), std::move(request),
      &zenmor::NotificationsServiceClient::adminPurgeRecipientsBatch, options, deletedOf);
}

// The two lists are independent and need not be equally long: 2 issues and 3 users are sent as 2
// and 3 ids, not as 6 pairs. Both are QStringList, so swapping them compiles.
QCoro::Task<BroadcastBatchDeletedResult> GrpcNotificationsApi::purgeIssueInboxBatch(QString token,
                                                                                    QStringList issueIds,
                                                                                    QStringList userIds) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::PurgeIssueInboxBatchRequest request;
  grpc_api_detail::addTexts(issueIds, request.mutable_issue_ids());
  grpc_api_detail::addTexts(userIds, request.mutable_user_ids());
  co_return co_await _grpc().call(
      QStringLiteral("NotificationsService.PurgeIssueInboxBatch"), std::move(request),
      &zenmor::NotificationsServiceClient::purgeIssueInboxBatch, options, deletedOf);
}

// One broadcast id covers the whole user list; recipients of several broadcasts need one call for
// each broadcast.
QCoro::Task<BroadcastBatchDeletedResult> GrpcNotificationsApi::purgeBroadcastRecipientsBatch(
    QString token, QString broadcastId, QStringList userIds) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::PurgeBroadcastRecipientsBatchRequest request;
  request.set_id(utf8(broadcastId));
  grpc_api_detail::addTexts(userIds, request.mutable_user_ids());
  co_return co_await _grpc().call(
      QStringLiteral("NotificationsService.PurgeBroadcastRecipientsBatch"), std::move(request),
      &zenmor::NotificationsServiceClient::purgeBroadcastRecipientsBatch, options, deletedOf);
}

// Honours the caller's limit, unlike listBroadcasts, which has a limit parameter too but sends a
// fixed size.
QCoro::Task<BroadcastTemplatesListDto> GrpcNotificationsApi::listBroadcastTemplates(QString token,
                                                                                    qint64 limit,
                                                                                    qint64 page) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListBroadcastTemplatesRequest request;
  request.set_page(static_cast<qint32>(page));
  request.set_limit(static_cast<qint32>(limit));
  auto convert = [](const zenmor::BroadcastTemplatesListResponse& reply) {
    return BroadcastTemplatesListDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("NotificationsService.ListBroadcastTemplates"), std::move(request),
                           &zenmor::NotificationsServiceClient::listBroadcastTemplates, options, convert);
  co_return co_await std::move(call);
}

// The id travels alone in the request, and templateOf unwraps the template from the reply.
QCoro::Task<BroadcastTemplateModel> GrpcNotificationsApi::getBroadcastTemplate(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("NotificationsService.GetBroadcastTemplate"),
                                  idRequest<zenmor::GetBroadcastTemplateRequest>(id),
                                  &zenmor::NotificationsServiceClient::getBroadcastTemplate, options,
                                  templateOf);
}

// The input has no id; the new one can be read from the returned model if the server includes it
// there.
QCoro::Task<BroadcastTemplateModel> GrpcNotificationsApi::createBroadcastTemplate(
    QString token, BroadcastTemplateInput input) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateBroadcastTemplateRequest request;
  fillTemplate(request, input);
  co_return co_await _grpc().call(
      QStringLiteral("NotificationsService.CreateBroadcastTemplate"), std::move(request),
      &zenmor::NotificationsServiceClient::createBroadcastTemplate, options, templateOf);
}

// Sends the whole template, not a difference. Nothing in the request marks a field as unchanged,
// so the caller has to fill the input completely, starting from the stored template when only one
// text is edited.
QCoro::Task<BroadcastTemplateModel> GrpcNotificationsApi::updateBroadcastTemplate(
    QString token, QString id, BroadcastTemplateInput input) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateBroadcastTemplateRequest request;
  // The id is the one field that fillTemplate leaves alone, so the order of these two steps does
  // not matter.
  request.set_id(utf8(id));
  fillTemplate(request, input);
  co_return co_await _grpc().call(
      QStringLiteral("NotificationsService.UpdateBroadcastTemplate"), std::move(request),
      &zenmor::NotificationsServiceClient::updateBroadcastTemplate, options, templateOf);
}

// Takes template ids, although its request type is the one that the two broadcast batch calls use
// for broadcast ids. Only the method pointer tells the server which kind is meant, so a wrong
// pointer would still compile.
QCoro::Task<BroadcastBatchDeletedResult> GrpcNotificationsApi::deleteBroadcastTemplatesBatch(
    QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("NotificationsService.DeleteBroadcastTemplatesBatch"),
                                  idsRequest<zenmor::BroadcastBatchIDsRequest>(ids),
                                  &zenmor::NotificationsServiceClient::deleteBroadcastTemplatesBatch, options,
                                  deletedOf);
}

// The unnamed parameter is the caller's limit, which has no effect on the request.
QCoro::Task<BroadcastsListDto> GrpcNotificationsApi::listBroadcasts(QString token, qint64, qint64 page,
                                                                    std::optional<QString> status) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // Always 20 per page.
  zenmor::ListBroadcastsRequest request;
  request.set_page(static_cast<qint32>(page));
  request.set_limit(20);
  // An absent status and an empty one are sent alike.
  request.set_status(utf8(status.value_or(QString())));
  auto convert = [](const zenmor::BroadcastsListResponse& reply) {
    return BroadcastsListDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("NotificationsService.ListBroadcasts"), std::move(request),
                           &zenmor::NotificationsServiceClient::listBroadcasts, options, convert);
  co_return co_await std::move(call);
}

// Template id, title and body are all sent as given: no choice is made here between the template's
// texts and the input's own. The same holds for target and userIds, so the caller must keep them
// consistent.
QCoro::Task<BroadcastModel> GrpcNotificationsApi::createBroadcast(QString token, CreateBroadcastInput input) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateBroadcastRequest request;
  request.set_template_id(utf8(input.templateId));
  addLocaleTexts(input.title, request.mutable_title());
  addLocaleTexts(input.body, request.mutable_body());
  request.set_body_format(utf8(input.bodyFormat));
  request.set_target(utf8(input.target));
  grpc_api_detail::addTexts(input.userIds, request.mutable_user_ids());
  // mutable_send_at() would create the field just by being called, so it is reached only when
  // there is a time to send. Without one the field stays unset, which the server can tell apart
  // from a zero time.
  if (auto sendAt = GrpcApiCalls::dateToTimestamp(input.sendAt))
    *request.mutable_send_at() = std::move(*sendAt);
  grpc_api_detail::addTexts(input.platforms, request.mutable_platforms());
  request.set_version(utf8(input.version));
  co_return co_await _grpc().call(QStringLiteral("NotificationsService.CreateBroadcast"), std::move(request),
                                  &zenmor::NotificationsServiceClient::createBroadcast, options, broadcastOf);
}

// Returns the broadcast from the reply, so the caller can show its state after the cancel without
// a second request.
QCoro::Task<BroadcastModel> GrpcNotificationsApi::cancelBroadcast(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // The request type is named for getting a broadcast; it only carries the id, and the method
  // pointer makes the call a cancel.
  co_return co_await _grpc().call(QStringLiteral("NotificationsService.CancelBroadcast"),
                                  idRequest<zenmor::GetBroadcastRequest>(id),
                                  &zenmor::NotificationsServiceClient::cancelBroadcast, options, broadcastOf);
}

// Differs from deleteBroadcastsBatch in the method and the result type, while the request type is
// the same.
QCoro::Task<BroadcastBatchCanceledResult> GrpcNotificationsApi::cancelBroadcastsBatch(QString token,
                                                                                      QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::BroadcastBatchCanceledResponse& reply) {
    return checkedBatchOf<BroadcastBatchCanceledResult>(reply.canceled(), reply);
  };
  auto call = _grpc().call(QStringLiteral("NotificationsService.CancelBroadcastsBatch"),
                           idsRequest<zenmor::BroadcastBatchIDsRequest>(ids),
                           &zenmor::NotificationsServiceClient::cancelBroadcastsBatch, options, convert);
  co_return co_await std::move(call);
}

// Same request and same converter as deleteBroadcastTemplatesBatch, but the ids are those of
// broadcasts.
QCoro::Task<BroadcastBatchDeletedResult> GrpcNotificationsApi::deleteBroadcastsBatch(QString token,
                                                                                     QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("NotificationsService.DeleteBroadcastsBatch"),
                                  idsRequest<zenmor::BroadcastBatchIDsRequest>(ids),
                                  &zenmor::NotificationsServiceClient::deleteBroadcastsBatch, options,
                                  deletedOf);
}

// One page of a single broadcast's recipients. The caller's limit is used here, whereas
// getBroadcastReport fixes its page size.
QCoro::Task<BroadcastRecipientsListDto> GrpcNotificationsApi::listBroadcastRecipients(
    QString token, QString broadcastId, qint64 limit, qint64 page, std::optional<QString> search) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListBroadcastRecipientsRequest request;
  request.set_id(utf8(broadcastId));
  request.set_page(static_cast<qint32>(page));
  request.set_limit(static_cast<qint32>(limit));
  request.set_search(utf8(search.value_or(QString())));
  auto convert = [](const zenmor::BroadcastRecipientsListResponse& reply) {
    return BroadcastRecipientsListDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("NotificationsService.ListBroadcastRecipients"), std::move(request),
                           &zenmor::NotificationsServiceClient::listBroadcastRecipients, options, convert);
  co_return co_await std::move(call);
}

// The unnamed qint64 is not sent, so callers must count pages by the fixed size: 250 recipients
// need 3 pages of 100, whatever limit was passed.
QCoro::Task<BroadcastReportPageDto> GrpcNotificationsApi::getBroadcastReport(QString token,
                                                                             QString broadcastId, qint64,
                                                                             qint64 page) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // Always 100 recipients per page.
  zenmor::GetBroadcastReportRequest request;
  request.set_id(utf8(broadcastId));
  request.set_page(static_cast<qint32>(page));
  request.set_limit(100);
  // This converter takes a second argument, which describes the rows the reply carried. Inside it
  // "page" is the result being built and not the page number; the lambda captures nothing, so the
  // two cannot mix.
  auto convert = [](const zenmor::BroadcastReportResponse& reply, const asked_rows::Carried& carried) {
    BroadcastReportPageDto page = BroadcastReportPageDto::fromProto(reply);
    // Set after fromProto because that call sees only the message and not the carried rows. The
    // generated constant picks the users field, so the lookup follows the schema if the field is
    // renumbered.
    page.carried = carried.rowsOf(zenmor::BroadcastReportResponse::kUsersFieldNumber);
    return page;
  };
  auto call = _grpc().call(QStringLiteral("NotificationsService.GetBroadcastReport"), std::move(request),
                           &zenmor::NotificationsServiceClient::getBroadcastReport, options, convert);
  co_return co_await std::move(call);
}
