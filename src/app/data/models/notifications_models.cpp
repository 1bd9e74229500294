#include "data/models/notifications_models.h"

#include "api/pb/notifications.pb.h"
#include "data/models/model_rules.h"

namespace {

// map: the repeated key/value entries in order, a later entry with the same key replacing the value.
template <typename Repeated>
LocaleTexts localeTexts(const Repeated& entries) {
  // For entries ru=A, en=B, ru=C the result holds two texts, ru=C and en=B. With no entries the
  // result is empty.
  LocaleTexts texts;
  for (const auto& entry : entries) texts.insert(textOf(entry.key()), textOf(entry.value()));
  return texts;
}

// Called for each device of a report recipient. The designated initialisers must stay in the order
// in which the struct declares its fields, or the code does not compile.
BroadcastReportDevice reportDeviceFromProto(const zenmor::BroadcastReportDevice& message) {
  return BroadcastReportDevice{
      .platform = textOf(message.platform()),
      .appVersion = textOf(message.app_version()),
      .language = textOf(message.language()),
      .updatedAt = tsToDate(message.updated_at()),
      .pushEligible = message.push_eligible(),
  };
}

// Fills the recipient's own fields first and its nested devices afterwards. It converts a row even
// when the user id is empty; BroadcastReportPageDto::fromProto makes that check on the result.
BroadcastReportRecipient reportRecipientFromProto(const zenmor::BroadcastReportUser& message) {
  BroadcastReportRecipient recipient{
      .userId = textOf(message.user_id()),
      .email = textOf(message.email()),
      .readAt = tsToDate(message.read_at()),
      .pushStatus = textOf(message.push_status()),
      .devices = {},
  };
  // The number of devices is known up front, so the list is sized once instead of growing while
  // the loop appends.
  recipient.devices.reserve(message.devices_size());
  for (const auto& device : message.devices()) recipient.devices.append(reportDeviceFromProto(device));
  return recipient;
}

}  // namespace

// Ids, type, audience and language are read with textOf because code may compare them or send them
// on. The title, the body and the three emails go through shownText, each with the kind that sets
// its rule, so they must not be used as exact values.
NotificationModel NotificationModel::fromProto(const zenmor::Notification& message) {
  return NotificationModel{
      .id = textOf(message.id()),
      .type = textOf(message.type()),
      .audience = textOf(message.audience()),
      .workspaceId = textOf(message.workspace_id()),
      .entityType = textOf(message.entity_type()),
      .entityId = textOf(message.entity_id()),
      .actorUserId = textOf(message.actor_user_id()),
      .actorEmail = shownText(message.actor_email(), ShownKind::name),
      .title = shownText(message.title(), ShownKind::title),
      .body = shownText(message.body(), ShownKind::body),
      .isActive = message.is_active(),
      .resolvedBy = textOf(message.resolved_by()),
      .resolvedEmail = shownText(message.resolved_email(), ShownKind::name),
      .resolvedAt = tsToDate(message.resolved_at()),
      .createdAt = tsToDate(message.created_at()),
      .readAt = tsToDate(message.read_at()),
      .language = textOf(message.language()),
      .recipientUserId = textOf(message.recipient_user_id()),
      .recipientEmail = shownText(message.recipient_email(), ShownKind::name),
  };
}

// Copies every field of the model. A field added to the model has to be added here too, since one
// left out would just keep its default in the entity without a compile error.
AppNotification NotificationModel::toDomain() const {
  return AppNotification{
      .id = id,
      .type = type,
      .audience = audience,
      .workspaceId = workspaceId,
      .entityType = entityType,
      .entityId = entityId,
      .actorUserId = actorUserId,
      .actorEmail = actorEmail,
      .title = title,
      .body = body,
      .isActive = isActive,
      .resolvedBy = resolvedBy,
      .resolvedEmail = resolvedEmail,
      .resolvedAt = resolvedAt,
      .createdAt = createdAt,
      .readAt = readAt,
      .language = language,
      .recipientUserId = recipientUserId,
      .recipientEmail = recipientEmail,
  };
}

// The rows are passed next to the reply because each reply names its list differently, here
// notifications().
NotificationsListDto NotificationsListDto::fromProto(const zenmor::NotificationsListResponse& reply) {
  return readPage<NotificationsListDto>(reply, reply.notifications());
}

PaginatedNotifications NotificationsListDto::toDomain() const {
  return PaginatedNotifications{
      .items = toDomainList(items), .total = total, .page = page, .totalPages = totalPages};
}

BroadcastModel BroadcastModel::fromProto(const zenmor::Broadcast& message) {
  return BroadcastModel{
      .id = textOf(message.id()),
      .templateId = textOf(message.template_id()),
      .title = localeTexts(message.title()),
      .body = localeTexts(message.body()),
      .bodyFormat = textOf(message.body_format()),
      .target = textOf(message.target()),
      .userIds = textList(message.user_ids()),
      .sendAt = tsToDate(message.send_at()),
      .sentAt = tsToDate(message.sent_at()),
      // Shown only: the service's own status words are short, and the author is never sent back.
      .status = shownText(message.status(), ShownKind::name),
      .createdBy = textOf(message.created_by()),
      .createdByEmail = shownText(message.created_by_email(), ShownKind::name),
      .notificationId = textOf(message.notification_id()),
      .recipientCount = message.recipient_count(),
      .createdAt = tsToDate(message.created_at()),
      .updatedAt = tsToDate(message.updated_at()),
      .platforms = sanitizeBroadcastPlatforms(textList(message.platforms())),
      .version = textOf(message.version()),
  };
}

// The entity is narrower than the model: templateId, sentAt, createdBy, notificationId, createdAt
// and updatedAt stop here. Code that needs one of them has to take it from the model or extend the
// entity.
NotificationBroadcast BroadcastModel::toDomain() const {
  return NotificationBroadcast{
      .id = id,
      .title = title,
      .body = body,
      .bodyFormat = bodyFormat,
      .target = target,
      .userIds = userIds,
      .sendAt = sendAt,
      .status = status,
      .createdByEmail = createdByEmail,
      .recipientCount = recipientCount,
      .platforms = platforms,
      .version = version,
  };
}

BroadcastsListDto BroadcastsListDto::fromProto(const zenmor::BroadcastsListResponse& reply) {
  return readPage<BroadcastsListDto>(reply, reply.broadcasts());
}

PaginatedBroadcasts BroadcastsListDto::toDomain() const {
  return PaginatedBroadcasts{
      .items = toDomainList(items), .total = total, .page = page, .totalPages = totalPages};
}

// Follows the rules of BroadcastModel::fromProto for the locale texts and the platforms, so both
// models hold them in the same form.
BroadcastTemplateModel BroadcastTemplateModel::fromProto(const zenmor::BroadcastTemplate& message) {
  return BroadcastTemplateModel{
      .id = textOf(message.id()),
      .name = textOf(message.name()),
      .title = localeTexts(message.title()),
      .body = localeTexts(message.body()),
      .bodyFormat = textOf(message.body_format()),
      .target = textOf(message.target()),
      .createdBy = textOf(message.created_by()),
      .createdAt = tsToDate(message.created_at()),
      .updatedAt = tsToDate(message.updated_at()),
      .platforms = sanitizeBroadcastPlatforms(textList(message.platforms())),
      .version = textOf(message.version()),
  };
}

// Leaves out bodyFormat, createdBy and createdAt; of the two dates only updatedAt reaches the
// entity.
BroadcastTemplate BroadcastTemplateModel::toDomain() const {
  return BroadcastTemplate{
      .id = id,
      .name = name,
      .title = title,
      .body = body,
      .target = target,
      .updatedAt = updatedAt,
      .platforms = platforms,
      .version = version,
  };
}

BroadcastTemplatesListDto BroadcastTemplatesListDto::fromProto(
    const zenmor::BroadcastTemplatesListResponse& reply) {
  return readPage<BroadcastTemplatesListDto>(reply, reply.templates());
}

PaginatedBroadcastTemplates BroadcastTemplatesListDto::toDomain() const {
  return PaginatedBroadcastTemplates{
      .items = toDomainList(items), .total = total, .page = page, .totalPages = totalPages};
}

// Built by hand instead of with readPage, because rows may be skipped. With 20 users sent, one of
// them without an id, and a total of 45, users holds 19 rows and total stays 45, so the row count
// must not be used to work out the paging.
BroadcastRecipientsListDto BroadcastRecipientsListDto::fromProto(
    const zenmor::BroadcastRecipientsListResponse& reply) {
  BroadcastRecipientsListDto dto;
  for (const auto& user : reply.users()) {
    // Tested on the raw message, before any text of the row is converted.
    if (user.user_id().empty()) continue;
    dto.users.append(BroadcastInboxRecipient{
        .userId = textOf(user.user_id()),
        .email = textOf(user.email()),
        .name = textOf(user.name()),
    });
  }
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.totalPages = reply.total_pages();
  return dto;
}

// Passes on the rows, the total and the page count; page and limit stay in the dto.
PaginatedBroadcastRecipients BroadcastRecipientsListDto::toDomain() const {
  return PaginatedBroadcastRecipients{.items = users, .total = total, .totalPages = totalPages};
}

// Keeps the service's page count even when rows are dropped, so a page may come out short or empty
// while further pages follow.
BroadcastReportPageDto BroadcastReportPageDto::fromProto(const zenmor::BroadcastReportResponse& reply) {
  BroadcastReportPageDto dto;
  for (const auto& user : reply.users()) {
    BroadcastReportRecipient recipient = reportRecipientFromProto(user);
    // The id is checked before the move, as a moved-from recipient could no longer be relied on to
    // hold it. The move hands over the device list without copying it.
    if (!recipient.userId.isEmpty()) dto.recipients.append(std::move(recipient));
  }
  dto.totalPages = reply.total_pages();
  return dto;
}
