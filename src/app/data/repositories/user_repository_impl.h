#pragma once

#include <memory>

#include "domain/repositories/user_repository.h"

class ApiClient;
class AuthTokenManager;
class AvatarCache;

class UserRepositoryImpl : public UserRepository {
 public:
  UserRepositoryImpl(std::shared_ptr<ApiClient> client, std::shared_ptr<AuthTokenManager> tokens,
                     std::shared_ptr<AvatarCache> avatars);

  QCoro::Task<User> getCurrentUser() override;
  QCoro::Task<User> updateName(QString name) override;
  QCoro::Task<> changePassword(QString confirmation, QString newPassword, QString oldPassword) override;
  QCoro::Task<> blockSelf() override;
  QCoro::Task<UserAvatar> uploadAvatar(QByteArray bytes, QString filename) override;
  QCoro::Task<> deleteAvatar() override;
  QCoro::Task<QByteArray> downloadAvatar(QString avatarId, std::optional<QString> userId) override;

 private:
  QString _token() const;

  std::shared_ptr<ApiClient> _client;
  std::shared_ptr<AuthTokenManager> _tokens;
  std::shared_ptr<AvatarCache> _avatars;
};
