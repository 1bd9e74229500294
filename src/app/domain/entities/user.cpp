#include "domain/entities/user.h"

User User::copyWith(const Changes& changes) const {
  User copy = *this;
  if (changes.email) copy.email = *changes.email;
  if (changes.name) copy.name = *changes.name;
  if (changes.acl) copy.acl = *changes.acl;
  if (changes.blocked) copy.blocked = *changes.blocked;
  if (changes.clearBlockedAt) {
    copy.blockedAt.reset();
  } else if (changes.blockedAt) {
    copy.blockedAt = changes.blockedAt;
  }
  if (changes.clearAvatarId) {
    copy.avatarId.reset();
  } else if (changes.avatarId) {
    copy.avatarId = changes.avatarId;
  }
  return copy;
}

bool User::hasPermission(int bit) const {
  // The signed mask read as 64 unsigned bits, as the Acl bit set reads it.
  if (bit < 0 || bit > 63) return false;
  return (quint64(acl) >> bit) & 1U;
}
