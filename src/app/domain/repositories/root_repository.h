#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/user.h"

// The administration of all user accounts.
class RootRepository {
 public:
  virtual ~RootRepository() = default;

  virtual QCoro::Task<PaginatedUsers> listUsers(qint64 limit, qint64 page, std::optional<QString> search) = 0;
  virtual QCoro::Task<QStringList> listUserIds(std::optional<QString> search) = 0;
  virtual QCoro::Task<User> getUser(QString id) = 0;
  // Yields the new account's id.
  virtual QCoro::Task<QString> createUser(qint64 acl, QString email, QString language, QString name) = 0;
  virtual QCoro::Task<QString> updateUser(qint64 acl, QString email, QString id, QString name) = 0;
  virtual QCoro::Task<> changePasswordAdmin(QString id, QString newPassword) = 0;
  virtual QCoro::Task<> deleteUser(QString id) = 0;
  // Blocks the account when `block`, else unblocks it.
  virtual QCoro::Task<> toggleBlock(bool block, QString id) = 0;
  virtual QCoro::Task<> blockUsersArray(QStringList ids) = 0;
  virtual QCoro::Task<> unblockUsersArray(QStringList ids) = 0;
  virtual QCoro::Task<> deleteUsersArray(QStringList ids) = 0;
  // The image is cached under the new avatar id once the service has it.
  virtual QCoro::Task<UserAvatar> uploadUserAvatar(QByteArray bytes, QString filename, QString id) = 0;
  virtual QCoro::Task<> deleteUserAvatar(QString id) = 0;
};
