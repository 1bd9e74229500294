/*
 * Builds an edited user from a full copy, overwriting only fields whose optional holds a value, so
 * an empty name or a blocked of false still counts as given.
 */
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
