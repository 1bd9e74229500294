#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "domain/entities/micro_date_time.h"
#include "utils/acl.h"

// A user account.
struct User {
  // What copyWith changes: a field given replaces the current one, a field left out keeps it. Only
  // the clear flags can make avatarId or blockedAt absent; a clear flag wins over a value given for
  // the same field.
  struct Changes {
    std::optional<qint64> acl{};
    std::optional<QString> avatarId{};
    std::optional<bool> blocked{};
    std::optional<MicroDateTime> blockedAt{};
    bool clearAvatarId = false;
    bool clearBlockedAt = false;
    std::optional<QString> email{};
    std::optional<QString> name{};
  };

  QString id{};
  QString email{};
  QString name{};
  // The system ACL mask as the service sends it, signed: bit 63 set makes it negative.
  qint64 acl = 0;
  bool blocked = false;
  // The e-mail address is verified.
  bool vemail = false;
  std::optional<MicroDateTime> vemailAt{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};
  std::optional<MicroDateTime> blockedAt{};
  std::optional<MicroDateTime> lastLoginAt{};
  std::optional<QString> avatarId{};
  bool hasPassword = false;

  // id, vemail, vemailAt, createdAt, updatedAt, lastLoginAt and hasPassword are always copied.
  User copyWith(const Changes& changes) const;

  // The ACL mask read as an unsigned bit set.
  Acl permissions() const { return Acl::fromInt64(acl); }
  // Whether the ACL mask holds the bit: false for a bit outside 0 to 63.
  bool hasPermission(int bit) const { return permissions().has(bit); }
  bool hasAvatar() const { return avatarId.has_value() && !avatarId->isEmpty(); }
};

struct PaginatedUsers {
  QList<User> items{};
  qint64 page = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
};

// A newly uploaded avatar: its content id.
struct UserAvatar {
  QString id{};
};

// The signed-in session.
struct AuthSession {
  User user{};
};
