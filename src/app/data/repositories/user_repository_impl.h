#pragma once

#include <memory>

#include "domain/repositories/user_repository.h"

class AvatarCache;
class UserApiClient;

// The signed-in user's own account through the authorised client, which checks the user token before
// any call ("Необходима авторизация").
class UserRepositoryImpl : public UserRepository {
 public:
  UserRepositoryImpl(std::shared_ptr<UserApiClient> client, std::shared_ptr<AvatarCache> avatars);

  QCoro::Task<User> getCurrentUser() override;
  QCoro::Task<User> updateName(QString name) override;
  QCoro::Task<> changePassword(QString confirmation, QString newPassword, QString oldPassword) override;
  QCoro::Task<> blockSelf() override;
  QCoro::Task<UserAvatar> uploadAvatar(QByteArray bytes, QString filename) override;
  QCoro::Task<> deleteAvatar() override;
  QCoro::Task<QByteArray> downloadAvatar(QString avatarId, std::optional<QString> userId) override;

 private:
  std::shared_ptr<UserApiClient> _client;
  std::shared_ptr<AvatarCache> _avatars;
};
