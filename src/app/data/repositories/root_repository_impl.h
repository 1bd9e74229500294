/*
 * Implements the RootRepository interface over two shared objects, the API client and the avatar
 * cache. Operations that return Task<> report success simply by finishing, and failure by an
 * exception.
 */
#pragma once

#include <memory>

#include "domain/repositories/root_repository.h"

class AvatarCache;
class RootApiClient;

// The administration of user accounts through the authorised client, which sends the user's token.
class RootRepositoryImpl : public RootRepository {
 public:
  RootRepositoryImpl(std::shared_ptr<RootApiClient> client, std::shared_ptr<AvatarCache> avatars);

  QCoro::Task<PaginatedUsers> listUsers(qint64 limit, qint64 page, std::optional<QString> search) override;
  QCoro::Task<QStringList> listUserIds(std::optional<QString> search) override;
  QCoro::Task<User> getUser(QString id) override;
  QCoro::Task<QString> createUser(qint64 acl, QString email, QString language, QString name) override;
  // The id comes before the name here, but the client expects them the other way round; the
  // implementation reorders them.
  QCoro::Task<QString> updateUser(qint64 acl, QString email, QString id, QString name) override;
  QCoro::Task<> changePasswordAdmin(QString id, QString newPassword) override;
  QCoro::Task<> deleteUser(QString id) override;
  QCoro::Task<> toggleBlock(bool block, QString id) override;
  QCoro::Task<> blockUsersArray(QStringList ids) override;
  QCoro::Task<> unblockUsersArray(QStringList ids) override;
  QCoro::Task<> deleteUsersArray(QStringList ids) override;
  QCoro::Task<UserAvatar> uploadUserAvatar(QByteArray bytes, QString filename, QString id) override;
  QCoro::Task<> deleteUserAvatar(QString id) override;

 private:
  std::shared_ptr<RootApiClient> _client;
  // Used by uploadUserAvatar after its first await, so the repository must still exist when the
  // upload's reply arrives.
  std::shared_ptr<AvatarCache> _avatars;
};
