/*
 * Exposes user administration through RootApiClient: listing, creating, editing, blocking and
 * deleting accounts, plus passwords and avatars. The definitions discard the token argument and
 * route the rest through user(), so a caller can't choose the credentials by passing another
 * token. The account acted on is always named explicitly, by id, userId or a list of ids.
 */
#pragma once

#include "data/api_client_root.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's RootService operations: every one with the user's token.
class RefreshingRootApi : public virtual RootApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = RootApiClient;

 public:
  QCoro::Task<UsersListPaginatedDto> listUsers(QString token, qint64 limit, qint64 page,
                                               std::optional<QString> search, std::optional<QString> sortBy,
                                               std::optional<QString> sortOrder) override;
  QCoro::Task<QStringList> listUserIds(QString token, std::optional<QString> search) override;
  QCoro::Task<UserModel> getUser(QString token, QString id) override;
  QCoro::Task<QString> createUser(QString token, qint64 acl, QString email, QString language,
                                  QString name) override;
  QCoro::Task<QString> updateUser(QString token, qint64 acl, QString email, QString name,
                                  QString userId) override;
  // Finishes without a value, so a caller that needs the account's new state has to ask for it,
  // for instance with getUser.
  QCoro::Task<> blockUser(QString token, QString id) override;
  QCoro::Task<> unblockUser(QString token, QString id) override;
  QCoro::Task<> deleteUser(QString token, QString id) override;
  QCoro::Task<> blockUsersArray(QString token, QStringList ids) override;
  QCoro::Task<> unblockUsersArray(QString token, QStringList ids) override;
  QCoro::Task<> deleteUsersArray(QString token, QStringList ids) override;
  QCoro::Task<> changePasswordAdmin(QString token, QString newPassword, QString userId) override;
  // Returns an avatar model, whereas deleteUserAvatar takes just the id and yields nothing.
  QCoro::Task<AvatarModel> uploadUserAvatar(QString token, QByteArray data, QString filename,
                                            QString id) override;
  QCoro::Task<> deleteUserAvatar(QString token, QString id) override;
};
