/*
 * Administers user accounts: listing, creating, editing, passwords, blocking, deletion and
 * avatars. Each method makes one repository call and returns its task, with no check here of the
 * caller's rights or of the values given.
 */
#pragma once

#include <memory>

#include "domain/repositories/root_repository.h"

// Forwards to the root repository, filling what the screens do not give.
class RootUseCases {
 public:
  explicit RootUseCases(std::shared_ptr<RootRepository> repository) : _repository(std::move(repository)) {}

  QCoro::Task<PaginatedUsers> listUsers(qint64 limit, qint64 page,
                                        std::optional<QString> search = std::nullopt) {
    return _repository->listUsers(limit, page, std::move(search));
  }
  // Takes the same kind of search as listUsers but no limit or page.
  QCoro::Task<QStringList> listUserIds(std::optional<QString> search = std::nullopt) {
    return _repository->listUserIds(std::move(search));
  }
  QCoro::Task<User> getUser(QString id) { return _repository->getUser(std::move(id)); }
  QCoro::Task<QString> createUser(qint64 acl, QString email, QString language, QString name) {
    return _repository->createUser(acl, std::move(email), std::move(language), std::move(name));
  }
  QCoro::Task<QString> updateUser(qint64 acl, QString email, QString id, QString name) {
    return _repository->updateUser(acl, std::move(email), std::move(id), std::move(name));
  }
  // Asks for the user's id and the new password only; the old password is not part of the call.
  QCoro::Task<> changePasswordAdmin(QString id, QString newPassword) {
    return _repository->changePasswordAdmin(std::move(id), std::move(newPassword));
  }
  QCoro::Task<> deleteUser(QString id) { return _repository->deleteUser(std::move(id)); }
  // Does not flip the current state: the caller states the wanted one through the flag, which is
  // passed on as given.
  QCoro::Task<> toggleBlock(bool block, QString id) { return _repository->toggleBlock(block, std::move(id)); }
  // The array calls yield no value, so the awaited task carries no per-id outcome.
  QCoro::Task<> blockUsersArray(QStringList ids) { return _repository->blockUsersArray(std::move(ids)); }
  QCoro::Task<> unblockUsersArray(QStringList ids) { return _repository->unblockUsersArray(std::move(ids)); }
  QCoro::Task<> deleteUsersArray(QStringList ids) { return _repository->deleteUsersArray(std::move(ids)); }
  QCoro::Task<UserAvatar> uploadUserAvatar(QByteArray bytes, QString filename, QString id) {
    return _repository->uploadUserAvatar(std::move(bytes), std::move(filename), std::move(id));
  }
  QCoro::Task<> deleteUserAvatar(QString id) { return _repository->deleteUserAvatar(std::move(id)); }

 private:
  // Must be non-null from construction on, since it is not tested before use.
  std::shared_ptr<RootRepository> _repository;
};
