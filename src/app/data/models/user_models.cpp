/*
 * Turns user, avatar and role replies into models, and the models into JSON or domain values. A
 * single user and a page of users both go through fromProtoUser, so an account is read in one way
 * wherever it comes from. Values that may be missing become optionals: times through tsToDate, the
 * avatar's id, content type and file name through nonEmpty, and its size through the presence
 * flag.
 */
#include "data/models/user_models.h"

#include "api/pb/common.pb.h"
#include "api/pb/info.pb.h"
#include "api/pb/root.pb.h"
#include "api/pb/user.pb.h"
#include "data/models/model_json.h"

UserModel UserModel::fromProto(const zenmor::UserResponse& reply) {
  return fromProtoUser(reply.user());
}

UserModel UserModel::fromProtoUser(const zenmor::User& user) {
  return {
      .id = textOf(user.id()),
      .email = textOf(user.email()),
      .name = textOf(user.name()),
      .acl = user.acl(),
      .blocked = user.blocked(),
      .vemail = user.vemail(),
      .vemailAt = tsToDate(user.vemail_at()),
      .createdAt = tsToDate(user.created_at()),
      .updatedAt = tsToDate(user.updated_at()),
      .blockedAt = tsToDate(user.blocked_at()),
      .lastLoginAt = tsToDate(user.last_login_at()),
      .avatarId = nonEmpty(user.avatar_id()),
      .hasPassword = user.has_password(),
  };
}

nlohmann::ordered_json UserModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("email", email)
      .text("name", name)
      .integer("acl", acl)
      .flag("blocked", blocked)
      .flag("vemail", vemail)
      .date("vemail_at", vemailAt)
      .date("created_at", createdAt)
      .date("updated_at", updatedAt)
      .date("blocked_at", blockedAt)
      .date("last_login_at", lastLoginAt)
      .text("avatar_id", avatarId)
      .flag("has_password", hasPassword)
      .take();
}

// The avatar id passes through nonEmpty a second time, so a model filled by other means than
// fromProtoUser, with an empty text as the id, still gives a user without an avatar.
User UserModel::toDomain() const {
  return {
      .id = id,
      .email = email,
      .name = name,
      .acl = acl,
      .blocked = blocked,
      .vemail = vemail,
      .vemailAt = vemailAt,
      .createdAt = createdAt,
      .updatedAt = updatedAt,
      .blockedAt = blockedAt,
      .lastLoginAt = lastLoginAt,
      .avatarId = nonEmpty(avatarId),
      .hasPassword = hasPassword,
  };
}

UsersListPaginatedDto UsersListPaginatedDto::fromProto(const zenmor::UsersListResponse& reply) {
  // The items are users, not user replies: each goes through fromProtoUser.
  UsersListPaginatedDto dto;
  // The number of users is known, so room for them is made once instead of growing the list in the
  // loop.
  dto.items.reserve(reply.users_size());
  for (const zenmor::User& user : reply.users()) dto.items.append(UserModel::fromProtoUser(user));
  dto.page = reply.page();
  dto.limit = reply.limit();
  // Taken from the reply and not counted from the items, which are just one page.
  dto.total = reply.total();
  dto.totalPages = reply.total_pages();
  return dto;
}

nlohmann::ordered_json UsersListPaginatedDto::toJson() const {
  return pageToJson(*this, "users");
}

// The size goes by its presence flag, so a sent 0 stays apart from a size that was not sent.
AvatarModel AvatarModel::fromProto(const zenmor::AvatarResponse& reply) {
  return {
      .id = textOf(reply.id()),
      .contentType = nonEmpty(reply.content_type()),
      .size = presentInteger(reply.has_size(), reply.size()),
      .filename = nonEmpty(reply.filename()),
  };
}

nlohmann::ordered_json AvatarModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("content_type", contentType)
      .integer("size", size)
      .text("filename", filename)
      .take();
}

// Only the id reaches the domain.
UserAvatar AvatarModel::toDomain() const {
  return {id};
}

AvatarContentDto AvatarContentDto::fromProto(const zenmor::AvatarContentResponse& reply) {
  // Copies the whole string by its length, so zero bytes within the image are kept.
  return {QByteArray::fromStdString(reply.data())};
}

AclRoleModel AclRoleModel::fromProto(const zenmor::AclRoleInfo& role) {
  // This is a bit's number, not a mask: bit 3 stands for the mask value 1 << 3 = 8.
  return {textOf(role.name()), role.bit()};
}

AclRole AclRoleModel::toDomain() const {
  return {name, bit};
}
