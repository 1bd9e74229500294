#pragma once

// RootService: the administration of all user accounts, named by their id.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

struct AvatarModel;
struct UserModel;
struct UsersListPaginatedDto;

// The access mask travels bit for bit as a 64-bit integer. Blocking, unblocking, deletion, the password
// and the avatar removal yield nothing.
class RootApiClient {
 public:
  virtual ~RootApiClient() = default;
  virtual QCoro::Task<UsersListPaginatedDto> listUsers(QString token, qint64 limit, qint64 page,
                                                       std::optional<QString> search,
                                                       std::optional<QString> sortBy,
                                                       std::optional<QString> sortOrder) = 0;
  virtual QCoro::Task<QStringList> listUserIds(QString token, std::optional<QString> search) = 0;
  virtual QCoro::Task<UserModel> getUser(QString token, QString id) = 0;
  // Yields the new account's id; the language goes out as "en" or "ru".
  virtual QCoro::Task<QString> createUser(QString token, qint64 acl, QString email, QString language,
                                          QString name) = 0;
  virtual QCoro::Task<QString> updateUser(QString token, qint64 acl, QString email, QString name,
                                          QString userId) = 0;
  virtual QCoro::Task<> blockUser(QString token, QString id) = 0;
  virtual QCoro::Task<> unblockUser(QString token, QString id) = 0;
  virtual QCoro::Task<> deleteUser(QString token, QString id) = 0;
  virtual QCoro::Task<> blockUsersArray(QString token, QStringList ids) = 0;
  virtual QCoro::Task<> unblockUsersArray(QString token, QStringList ids) = 0;
  virtual QCoro::Task<> deleteUsersArray(QString token, QStringList ids) = 0;
  virtual QCoro::Task<> changePasswordAdmin(QString token, QString newPassword, QString userId) = 0;
  // The file deadline (180 s).
  virtual QCoro::Task<AvatarModel> uploadUserAvatar(QString token, QByteArray data, QString filename,
                                                    QString id) = 0;
  virtual QCoro::Task<> deleteUserAvatar(QString token, QString id) = 0;
};
