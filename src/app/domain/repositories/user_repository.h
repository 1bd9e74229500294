#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/user.h"

// The signed-in user's own account.
class UserRepository {
 public:
  virtual ~UserRepository() = default;

  virtual QCoro::Task<User> getCurrentUser() = 0;
  // Yields the user as read after the change.
  virtual QCoro::Task<User> updateName(QString name) = 0;
  virtual QCoro::Task<> changePassword(QString confirmation, QString newPassword, QString oldPassword) = 0;
  virtual QCoro::Task<> blockSelf() = 0;
  virtual QCoro::Task<UserAvatar> uploadAvatar(QByteArray bytes, QString filename) = 0;
  virtual QCoro::Task<> deleteAvatar() = 0;
  // The image of an avatar id, from the avatar cache or downloaded once.
  virtual QCoro::Task<QByteArray> downloadAvatar(QString avatarId, std::optional<QString> userId) = 0;
};
