#pragma once

// Transport models of workspaces, their members, invitations and activity journal.

#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "data/models/billing_models.h"
#include "data/models/page_dtos.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/workspace.h"

namespace zenmor {
class WorkspaceDetail;
class WorkspaceMember;
class WorkspaceInvite;
class WorkspaceActivityEvent;
class ListWorkspacesDetailResponse;
class ListMembersResponse;
class ListInvitesResponse;
}  // namespace zenmor

// A workspace with its list details. The first nine fields come from the nested workspace, read
// without presence: a reply without one gives empty texts, false flags and absent times.
struct WorkspaceDetailModel {
  QString id{};                                            // copy
  QString ownerId{};                                       // copy
  QString name{};                                          // copy
  QString description{};                                   // copy
  bool isActive = false;                                   // copy
  bool isDelete = false;                                   // copy
  bool billingBlocked = false;                             // copy
  std::optional<MicroDateTime> createdAt{};                // time
  std::optional<MicroDateTime> updatedAt{};                // time
  QString ownerEmail{};                                    // copy
  qint64 membersTotal = 0;                                 // int64
  std::optional<BillingPlanModel> plan{};                  // present
  std::optional<BillingSubscriptionModel> subscription{};  // present
  std::optional<WorkspaceBalanceModel> balance{};          // present
  qint64 callerAcl = 0;                                    // int64

  static WorkspaceDetailModel fromProto(const zenmor::WorkspaceDetail& detail);
  nlohmann::ordered_json toJson() const;
  WorkspaceDetail toDomain() const;
};

struct WorkspaceMemberModel {
  QString userId{};                         // copy
  QString email{};                          // copy
  QString name{};                           // copy
  qint64 acl = 0;                           // int64
  std::optional<MicroDateTime> joinedAt{};  // time
  bool online = false;                      // copy
  std::optional<QString> avatarId{};        // non-empty

  static WorkspaceMemberModel fromProto(const zenmor::WorkspaceMember& member);
  nlohmann::ordered_json toJson() const;
  WorkspaceMember toDomain() const;
};

struct WorkspaceInviteModel {
  QString id{};                              // copy
  QString workspaceId{};                     // copy
  QString createdBy{};                       // copy
  QString token{};                           // copy
  qint64 acl = 0;                            // int64
  std::optional<qint64> maxUses{};           // present
  std::optional<qint64> usedCount{};         // present
  bool isActive = false;                     // copy
  std::optional<MicroDateTime> expiresAt{};  // time
  std::optional<MicroDateTime> createdAt{};  // time

  static WorkspaceInviteModel fromProto(const zenmor::WorkspaceInvite& invite);
  nlohmann::ordered_json toJson() const;
  // The entity keeps neither workspaceId nor createdBy.
  WorkspaceInvite toDomain() const;
};

struct WorkspaceActivityEventModel {
  QString id{};                              // copy
  QString workspaceId{};                     // copy
  std::optional<QString> userId{};           // present
  QString action{};                          // copy
  std::optional<QString> reason{};           // non-empty
  std::optional<MicroDateTime> createdAt{};  // time
  std::optional<QString> userEmail{};        // present
  std::optional<QString> userName{};         // present

  static WorkspaceActivityEventModel fromProto(const zenmor::WorkspaceActivityEvent& event);
  nlohmann::ordered_json toJson() const;
  WorkspaceAuditEvent toDomain() const { return {action, reason, createdAt, userEmail, userName}; }
};

struct ListWorkspacesDetailResponseDto : ListResponseDto<WorkspaceDetailModel> {
  static ListWorkspacesDetailResponseDto fromProto(const zenmor::ListWorkspacesDetailResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct ListMembersResponseDto : ListResponseDto<WorkspaceMemberModel> {
  static ListMembersResponseDto fromProto(const zenmor::ListMembersResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct ListInvitesResponseDto : ListResponseDto<WorkspaceInviteModel> {
  static ListInvitesResponseDto fromProto(const zenmor::ListInvitesResponse& reply);
  nlohmann::ordered_json toJson() const;
};
