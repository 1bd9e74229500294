/*
 * Passes calls about the signed-in user's profile, password and avatar on to the repository, and
 * returns its tasks without awaiting them.
 */
#pragma once

#include <memory>

#include "domain/repositories/user_repository.h"

class UserUseCases {
 public:
  explicit UserUseCases(std::shared_ptr<UserRepository> repository) : _repository(std::move(repository)) {}

  QCoro::Task<User> getCurrentUser() { return _repository->getCurrentUser(); }
  QCoro::Task<User> updateName(QString name) { return _repository->updateName(std::move(name)); }
  /* The order is confirmation, new, old. All three are QStrings, so the compiler cannot catch a
     swap. No comparison of the confirmation with the new password happens here. */
  QCoro::Task<> changePassword(QString confirmation, QString newPassword, QString oldPassword) {
    return _repository->changePassword(std::move(confirmation), std::move(newPassword),
                                       std::move(oldPassword));
  }
  QCoro::Task<> blockSelf() { return _repository->blockSelf(); }
  QCoro::Task<UserAvatar> uploadAvatar(QByteArray bytes, QString filename) {
    return _repository->uploadAvatar(std::move(bytes), std::move(filename));
  }
  QCoro::Task<> deleteAvatar() { return _repository->deleteAvatar(); }
  /* Without userId the repository gets nullopt, not an empty id. */
  QCoro::Task<QByteArray> downloadAvatar(QString avatarId, std::optional<QString> userId = std::nullopt) {
    return _repository->downloadAvatar(std::move(avatarId), std::move(userId));
  }

 private:
  std::shared_ptr<UserRepository> _repository;
};
