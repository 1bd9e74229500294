#pragma once

// Transport models of the notifications service: inbox items, broadcasts, templates, recipients and
// delivery reports. These models have no JSON form.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "data/models/page_dtos.h"
#include "domain/entities/broadcast.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/notification.h"

namespace zenmor {
class Notification;
class NotificationsListResponse;
class Broadcast;
class BroadcastsListResponse;
class BroadcastTemplate;
class BroadcastTemplatesListResponse;
class BroadcastRecipientsListResponse;
class BroadcastReportResponse;
}  // namespace zenmor

struct NotificationModel {
  QString id;
  QString type;
  QString audience;
  QString workspaceId;
  QString entityType;
  QString entityId;
  QString actorUserId;
  QString actorEmail;
  QString title;
  QString body;
  bool isActive = false;
  QString resolvedBy;
  QString resolvedEmail;
  std::optional<MicroDateTime> resolvedAt;
  std::optional<MicroDateTime> createdAt;
  std::optional<MicroDateTime> readAt;
  QString language;
  QString recipientUserId;
  QString recipientEmail;

  static NotificationModel fromProto(const zenmor::Notification& message);
  AppNotification toDomain() const;
};

// Items are the reply's "notifications".
struct NotificationsListDto : ListResponseDto<NotificationModel> {
  static NotificationsListDto fromProto(const zenmor::NotificationsListResponse& reply);
  PaginatedNotifications toDomain() const;
};

struct BroadcastModel {
  QString id;
  QString templateId;
  LocaleTexts title;
  LocaleTexts body;
  QString bodyFormat;
  QString target;
  QStringList userIds;
  std::optional<MicroDateTime> sendAt;
  std::optional<MicroDateTime> sentAt;
  QString status;
  QString createdBy;
  QString createdByEmail;
  QString notificationId;
  qint64 recipientCount = 0;
  std::optional<MicroDateTime> createdAt;
  std::optional<MicroDateTime> updatedAt;
  QStringList platforms;  // sanitised
  QString version;

  static BroadcastModel fromProto(const zenmor::Broadcast& message);
  NotificationBroadcast toDomain() const;
};

// Items are the reply's "broadcasts".
struct BroadcastsListDto : ListResponseDto<BroadcastModel> {
  static BroadcastsListDto fromProto(const zenmor::BroadcastsListResponse& reply);
  PaginatedBroadcasts toDomain() const;
};

struct BroadcastTemplateModel {
  QString id;
  QString name;
  LocaleTexts title;
  LocaleTexts body;
  QString bodyFormat;
  QString target;
  QString createdBy;
  std::optional<MicroDateTime> createdAt;
  std::optional<MicroDateTime> updatedAt;
  QStringList platforms;  // sanitised
  QString version;

  static BroadcastTemplateModel fromProto(const zenmor::BroadcastTemplate& message);
  BroadcastTemplate toDomain() const;
};

// Items are the reply's "templates".
struct BroadcastTemplatesListDto : ListResponseDto<BroadcastTemplateModel> {
  static BroadcastTemplatesListDto fromProto(const zenmor::BroadcastTemplatesListResponse& reply);
  PaginatedBroadcastTemplates toDomain() const;
};

// The recipients of a broadcast; those the service sends without a user id are dropped, while
// total stays the service's.
struct BroadcastRecipientsListDto {
  QList<BroadcastInboxRecipient> users;
  qint64 total = 0;
  qint64 page = 0;
  qint64 limit = 0;
  qint64 totalPages = 0;

  static BroadcastRecipientsListDto fromProto(const zenmor::BroadcastRecipientsListResponse& reply);
  PaginatedBroadcastRecipients toDomain() const;
};

// One page of a broadcast's delivery report: the recipients with a user id, and the page count.
struct BroadcastReportPageDto {
  QList<BroadcastReportRecipient> recipients;
  qint64 totalPages = 0;
  // The recipients the answer carried, before its list was cut to the rows asked for.
  qint64 carried = 0;

  static BroadcastReportPageDto fromProto(const zenmor::BroadcastReportResponse& reply);
};
