#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "data/models/page_dtos.h"
#include "domain/entities/acl_role.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/user.h"

namespace zenmor {
class User;
class UserResponse;
class UsersListResponse;
class AvatarResponse;
class AvatarContentResponse;
class AclRoleInfo;
}  // namespace zenmor

// A user account as the service sends it.
struct UserModel {
  QString id{};                                // copy
  QString email{};                             // copy
  QString name{};                              // copy
  qint64 acl = 0;                              // int64
  bool blocked = false;                        // copy
  bool vemail = false;                         // copy
  std::optional<MicroDateTime> vemailAt{};     // time
  std::optional<MicroDateTime> createdAt{};    // time
  std::optional<MicroDateTime> updatedAt{};    // time
  std::optional<MicroDateTime> blockedAt{};    // time
  std::optional<MicroDateTime> lastLoginAt{};  // time
  std::optional<QString> avatarId{};           // non-empty
  bool hasPassword = false;                    // copy

  // The reply's user; a reply without one gives the model of an empty user.
  static UserModel fromProto(const zenmor::UserResponse& reply);
  static UserModel fromProtoUser(const zenmor::User& user);
  nlohmann::ordered_json toJson() const;
  User toDomain() const;
};

struct UsersListPaginatedDto : PagedDto<UserModel> {
  static UsersListPaginatedDto fromProto(const zenmor::UsersListResponse& reply);
  nlohmann::ordered_json toJson() const;
};

// The stored avatar after an upload, without its bytes.
struct AvatarModel {
  QString id{};                          // copy
  std::optional<QString> contentType{};  // non-empty
  std::optional<qint64> size{};          // present, int64
  std::optional<QString> filename{};     // non-empty

  static AvatarModel fromProto(const zenmor::AvatarResponse& reply);
  nlohmann::ordered_json toJson() const;
  UserAvatar toDomain() const;
};

// A downloaded avatar's bytes; the reply's content type and file name are not kept.
struct AvatarContentDto {
  QByteArray data{};

  static AvatarContentDto fromProto(const zenmor::AvatarContentResponse& reply);
};

struct AclRoleModel {
  QString name{};  // copy
  qint64 bit = 0;  // int64: the role's bit number in ACL masks

  static AclRoleModel fromProto(const zenmor::AclRoleInfo& role);
  AclRole toDomain() const;
};
