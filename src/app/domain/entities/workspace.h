#pragma once

// Workspaces with the details their lists show, their members, invitations and activity journal.

#include <QList>
#include <QString>

#include <optional>

#include "domain/entities/billing.h"
#include "domain/entities/micro_date_time.h"

struct Workspace {
  QString id{};
  QString ownerId{};
  QString name{};
  QString description{};
  bool isActive = false;        // false while the service administration has blocked it
  bool isDelete = false;        // the owner has marked it deleted
  bool billingBlocked = false;  // blocked for want of payment
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};
};

struct WorkspaceDetail {
  Workspace workspace{};
  QString ownerEmail{};
  qint64 membersTotal = 0;
  std::optional<BillingSubscription> subscription{};
  std::optional<BillingPlan> plan{};
  std::optional<WorkspaceBalance> balance{};
  // The calling user's workspace ACL mask in this workspace, signed as the service sends it.
  qint64 callerAcl = 0;
};

struct WorkspaceMember {
  QString userId{};
  QString email{};
  QString name{};
  qint64 acl = 0;  // the member's workspace ACL mask
  std::optional<MicroDateTime> joinedAt{};
  bool online = false;
  std::optional<QString> avatarId{};

  bool hasAvatar() const { return avatarId.has_value() && !avatarId->isEmpty(); }
};

// An invitation into a workspace; token is the code a joining user enters. The limits are absent
// unless the service set them.
struct WorkspaceInvite {
  QString id{};
  QString token{};
  qint64 acl = 0;  // the workspace ACL mask the invitation grants
  std::optional<qint64> maxUses{};
  std::optional<qint64> usedCount{};
  bool isActive = false;
  std::optional<MicroDateTime> expiresAt{};
  std::optional<MicroDateTime> createdAt{};
};

// One event of a workspace's activity journal; action is the service's name of its kind.
struct WorkspaceAuditEvent {
  QString action{};
  std::optional<QString> reason{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<QString> userEmail{};
  std::optional<QString> userName{};
};

struct PaginatedWorkspaceDetails {
  QList<WorkspaceDetail> items{};
  qint64 total = 0;
  qint64 page = 0;
  qint64 totalPages = 0;
};

struct PaginatedMembers {
  QList<WorkspaceMember> items{};
  qint64 total = 0;
  qint64 page = 0;
  qint64 totalPages = 0;
};

struct PaginatedInvites {
  QList<WorkspaceInvite> items{};
};
