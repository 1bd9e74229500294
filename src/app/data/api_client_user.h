/*
 * Declares the asynchronous calls on the account that the token stands for; only downloadAvatar
 * accepts a user id, so elsewhere the token alone decides whose account is read or changed.
 */
#pragma once

// UserService: the signed-in user's own account.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct AvatarContentDto;
struct AvatarModel;
struct UserModel;

class UserApiClient {
 public:
  virtual ~UserApiClient() = default;
  virtual QCoro::Task<UserModel> getCurrentUser(QString token) = 0;
  virtual QCoro::Task<> updateName(QString token, QString name) = 0;
  // The confirmation comes first, then the new password, then the old one; all three are QString,
  // so a wrong order still compiles.
  virtual QCoro::Task<> changePassword(QString token, QString confirmPassword, QString newPassword,
                                       QString oldPassword) = 0;
  virtual QCoro::Task<> blockSelf(QString token) = 0;
  virtual QCoro::Task<AvatarModel> uploadAvatar(QString token, QByteArray data, QString filename) = 0;
  virtual QCoro::Task<> deleteAvatar(QString token) = 0;
  // The avatar of the user (the caller's own without an id).
  virtual QCoro::Task<AvatarContentDto> downloadAvatar(QString token, std::optional<QString> userId) = 0;
};
