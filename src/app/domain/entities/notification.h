#pragma once

// The notification inbox: one item of a user's inbox, and the rules that decide how an item opens.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "domain/entities/micro_date_time.h"

struct AppNotification {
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
  std::optional<MicroDateTime> readAt;  // absent while unread
  QString language;
  QString recipientUserId;
  QString recipientEmail;

  // An administrators' broadcast, whatever entity it names.
  bool isAdminBroadcast() const;
  // The item opens a support issue's card.
  bool linksToUserIssue() const;
  // Whether the issue card opens in administrator mode; absent when the item opens no issue.
  std::optional<bool> issueCardAdminMode() const;
  // An unread, active item about an issue that waits for the support side.
  bool signalsIssueAttentionForAdmin() const;
  // The row key in the administrators' inbox, which lists a notification once per recipient.
  QString recipientRowKey() const;

  // This item with another read time; marking an item read locally passes the current time.
  AppNotification copyWith(std::optional<MicroDateTime> newReadAt) const;
};

struct PaginatedNotifications {
  QList<AppNotification> items;
  qint64 total = 0;
  qint64 page = 0;
  qint64 totalPages = 0;
};

// One inbox item of one recipient, for purging.
struct InboxRecipientPair {
  QString notificationId;
  QString userId;
};

struct MarkNotificationsReadBatchResult {
  qint64 count = 0;  // items marked read
  QStringList errors;
};
