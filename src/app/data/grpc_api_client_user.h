/*
 * Declares the user-account operations of the gRPC client as coroutines that take the caller's
 * token on each call; the interface is a virtual base, so a class reaching it by several paths
 * holds one copy.
 */
#pragma once

#include "data/api_client_user.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's UserService operations, one block each in grpc_api_client_user.cpp.
class GrpcUserApi : public virtual UserApiClient, protected GrpcArea {
 public:
  QCoro::Task<UserModel> getCurrentUser(QString token) override;
  QCoro::Task<> updateName(QString token, QString name) override;
  // Three neighbouring QStrings in the order confirmation, new, old: a swap still compiles.
  QCoro::Task<> changePassword(QString token, QString confirmPassword, QString newPassword,
                               QString oldPassword) override;
  QCoro::Task<> blockSelf(QString token) override;
  QCoro::Task<AvatarModel> uploadAvatar(QString token, QByteArray data, QString filename) override;
  QCoro::Task<> deleteAvatar(QString token) override;
  QCoro::Task<AvatarContentDto> downloadAvatar(QString token, std::optional<QString> userId) override;
};
