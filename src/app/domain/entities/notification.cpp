/*
 * Derives from an item's type, entity and audience whether it opens an issue card, in which mode,
 * and whether it calls for an administrator. The issue rules all rest on linksToUserIssue, which
 * rules out broadcasts first.
 */
#include "domain/entities/notification.h"

namespace {

// The notification types of a user writing to support, which the support side has to answer.
bool isIssueRequestType(const QString& type) {
  return type == u"user_issue" || type == u"user_issue_reply" || type == u"user_issue_reopened";
}

}  // namespace

bool AppNotification::isAdminBroadcast() const {
  return type == u"admin_broadcast" || entityType == u"notification_broadcast";
}

bool AppNotification::linksToUserIssue() const {
  return !isAdminBroadcast() && entityType == u"user_issue" && !entityId.trimmed().isEmpty();
}

std::optional<bool> AppNotification::issueCardAdminMode() const {
  if (!linksToUserIssue()) return std::nullopt;
  // Request types open in administrator mode for whatever audience; other issue items do so only
  // for global_admins.
  return isIssueRequestType(type) || audience == u"global_admins";
}

bool AppNotification::signalsIssueAttentionForAdmin() const {
  return !readAt && isActive && linksToUserIssue() && isIssueRequestType(type);
}

QString AppNotification::recipientRowKey() const {
  const QString recipient = recipientUserId.trimmed();
  // Item "n1" for recipient "u1" gives "n1|u1"; a blank recipient leaves the id alone.
  return recipient.isEmpty() ? id : id + u'|' + recipient;
}

AppNotification AppNotification::copyWith(std::optional<MicroDateTime> newReadAt) const {
  AppNotification copy = *this;
  // Assigned even when absent, which makes the copy unread.
  copy.readAt = newReadAt;
  return copy;
}
