/*
 * Covers what signed-in users do with their own account: read it, rename it, change the password,
 * block it or manage the avatar. These calls carry no account id, except downloadAvatar with its
 * optional userId, so picking the right token is what picks the account.
 */
#pragma once

#include "data/api_client_user.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's UserService operations, one line each in refreshing_api_client_user.cpp.
class RefreshingUserApi : public virtual UserApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = UserApiClient;

 public:
  QCoro::Task<UserModel> getCurrentUser(QString token) override;
  QCoro::Task<> updateName(QString token, QString name) override;
  QCoro::Task<> changePassword(QString token, QString confirmPassword, QString newPassword,
                               QString oldPassword) override;
  QCoro::Task<> blockSelf(QString token) override;
  QCoro::Task<AvatarModel> uploadAvatar(QString token, QByteArray data, QString filename) override;
  QCoro::Task<> deleteAvatar(QString token) override;
  QCoro::Task<AvatarContentDto> downloadAvatar(QString token, std::optional<QString> userId) override;
};
