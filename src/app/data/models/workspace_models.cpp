#include "data/models/workspace_models.h"

#include "api/pb/workspaces.pb.h"
#include "data/models/model_json.h"

// The message nests the workspace inside the detail, but the model is flat: the ids, name, flags
// and times come from the inner workspace, and the owner's e-mail, member total, billing parts and
// caller's ACL from the detail around it.
WorkspaceDetailModel WorkspaceDetailModel::fromProto(const zenmor::WorkspaceDetail& detail) {
  // A reference into the detail, valid as long as the detail is. If no workspace was sent,
  // protobuf returns the default message, so the texts come out empty and the flags false instead
  // of the read failing.
  const zenmor::Workspace& workspace = detail.workspace();
  return {
      .id = textOf(workspace.id()),
      .ownerId = textOf(workspace.owner_id()),
      .name = textOf(workspace.name()),
      .description = textOf(workspace.description()),
      .isActive = workspace.is_active(),
      .isDelete = workspace.is_delete(),
      .billingBlocked = workspace.billing_blocked(),
      .createdAt = tsToDate(workspace.created_at()),
      .updatedAt = tsToDate(workspace.updated_at()),
      .ownerEmail = textOf(detail.owner_email()),
      .membersTotal = detail.members_total(),
      .plan = presentModel<BillingPlanModel>(detail.has_plan(), detail.plan()),
      .subscription =
          presentModel<BillingSubscriptionModel>(detail.has_subscription(), detail.subscription()),
      .balance = presentModel<WorkspaceBalanceModel>(detail.has_balance(), detail.balance()),
      .callerAcl = detail.caller_acl(),
  };
}

nlohmann::ordered_json WorkspaceDetailModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("owner_id", ownerId)
      .text("name", name)
      .text("description", description)
      .flag("is_active", isActive)
      .flag("is_delete", isDelete)
      .flag("billing_blocked", billingBlocked)
      .date("created_at", createdAt)
      .date("updated_at", updatedAt)
      .text("owner_email", ownerEmail)
      .integer("members_total", membersTotal)
      .model("plan", plan)
      .model("subscription", subscription)
      .model("balance", balance)
      .integer("caller_acl", callerAcl)
      .take();
}

// Restores the nesting that fromProto flattened. The inner braces are matched by position, and
// three flags stand side by side there, so a swapped pair would compile and change their meaning.
// The subscription comes before the plan, unlike in fromProto, because designated initializers
// follow the declaration order of the type being built.
WorkspaceDetail WorkspaceDetailModel::toDomain() const {
  return {
      .workspace = {id, ownerId, name, description, isActive, isDelete, billingBlocked, createdAt, updatedAt},
      .ownerEmail = ownerEmail,
      .membersTotal = membersTotal,
      .subscription = toDomainOptional(subscription),
      .plan = toDomainOptional(plan),
      .balance = toDomainOptional(balance),
      .callerAcl = callerAcl,
  };
}

WorkspaceMemberModel WorkspaceMemberModel::fromProto(const zenmor::WorkspaceMember& member) {
  return {
      .userId = textOf(member.user_id()),
      .email = textOf(member.email()),
      .name = textOf(member.name()),
      .acl = member.acl(),
      .joinedAt = tsToDate(member.joined_at()),
      .online = member.online(),
      .avatarId = nonEmpty(member.avatar_id()),
  };
}

nlohmann::ordered_json WorkspaceMemberModel::toJson() const {
  return JsonObjectWriter()
      .text("user_id", userId)
      .text("email", email)
      .text("name", name)
      .integer("acl", acl)
      .date("joined_at", joinedAt)
      .flag("online", online)
      .text("avatar_id", avatarId)
      .take();
}

WorkspaceMember WorkspaceMemberModel::toDomain() const {
  // Matched by position, with three texts in a row at the start. The avatar id is checked by
  // nonEmpty again, so a model that was given an empty id by hand still yields a member without an
  // avatar.
  return {userId, email, name, acl, joinedAt, online, nonEmpty(avatarId)};
}

// The use limit and the use count go by their presence flags: a limit sent as 0 is kept as 0,
// while a limit that was not sent stays empty.
WorkspaceInviteModel WorkspaceInviteModel::fromProto(const zenmor::WorkspaceInvite& invite) {
  return {
      .id = textOf(invite.id()),
      .workspaceId = textOf(invite.workspace_id()),
      .createdBy = textOf(invite.created_by()),
      .token = textOf(invite.token()),
      .acl = invite.acl(),
      .maxUses = presentInteger(invite.has_max_uses(), invite.max_uses()),
      .usedCount = presentInteger(invite.has_used_count(), invite.used_count()),
      .isActive = invite.is_active(),
      .expiresAt = tsToDate(invite.expires_at()),
      .createdAt = tsToDate(invite.created_at()),
  };
}

nlohmann::ordered_json WorkspaceInviteModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("workspace_id", workspaceId)
      .text("created_by", createdBy)
      .text("token", token)
      .integer("acl", acl)
      .integer("max_uses", maxUses)
      .integer("used_count", usedCount)
      .flag("is_active", isActive)
      .date("expires_at", expiresAt)
      .date("created_at", createdAt)
      .take();
}

// The workspace id and the creator are left out. The limit and the count share a type, as do the
// two times, so their positions here must match the entity's fields.
WorkspaceInvite WorkspaceInviteModel::toDomain() const {
  return {id, token, acl, maxUses, usedCount, isActive, expiresAt, createdAt};
}

// Two rules of absence meet here: a user id, e-mail or name that was sent as empty text still
// counts as present, while an empty reason counts as none.
WorkspaceActivityEventModel WorkspaceActivityEventModel::fromProto(
    const zenmor::WorkspaceActivityEvent& event) {
  return {
      .id = textOf(event.id()),
      .workspaceId = textOf(event.workspace_id()),
      .userId = presentText(event.has_user_id(), event.user_id()),
      .action = textOf(event.action()),
      .reason = nonEmpty(event.reason()),
      .createdAt = tsToDate(event.created_at()),
      .userEmail = presentText(event.has_user_email(), event.user_email()),
      .userName = presentText(event.has_user_name(), event.user_name()),
  };
}

nlohmann::ordered_json WorkspaceActivityEventModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("workspace_id", workspaceId)
      .text("user_id", userId)
      .text("action", action)
      .text("reason", reason)
      .date("created_at", createdAt)
      .text("user_email", userEmail)
      .text("user_name", userName)
      .take();
}

ListWorkspacesDetailResponseDto ListWorkspacesDetailResponseDto::fromProto(
    const zenmor::ListWorkspacesDetailResponse& reply) {
  // The template argument names the page type to build.
  return readPage<ListWorkspacesDetailResponseDto>(reply, reply.workspaces());
}
nlohmann::ordered_json ListWorkspacesDetailResponseDto::toJson() const {
  return pageToJson(*this, "workspaces");
}

ListMembersResponseDto ListMembersResponseDto::fromProto(const zenmor::ListMembersResponse& reply) {
  return readPage<ListMembersResponseDto>(reply, reply.members());
}
nlohmann::ordered_json ListMembersResponseDto::toJson() const {
  return pageToJson(*this, "members");
}

ListInvitesResponseDto ListInvitesResponseDto::fromProto(const zenmor::ListInvitesResponse& reply) {
  return readPage<ListInvitesResponseDto>(reply, reply.invites());
}
nlohmann::ordered_json ListInvitesResponseDto::toJson() const {
  return pageToJson(*this, "invites");
}
