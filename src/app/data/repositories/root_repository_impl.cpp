/*
 * Carries out user administration by passing each operation to the API client and converting
 * returned models to domain types. Avatar uploads also write to the avatar cache, the one place
 * where a second object takes part. Client exceptions are not caught, so they end the task and
 * skip any step after the failing call.
 */
#include "data/repositories/root_repository_impl.h"

#include "data/api_client_root.h"
#include "data/avatar_cache.h"
#include "data/models/user_models.h"

RootRepositoryImpl::RootRepositoryImpl(std::shared_ptr<RootApiClient> client,
                                       std::shared_ptr<AvatarCache> avatars)
    : _client(std::move(client)), _avatars(std::move(avatars)) {}

QCoro::Task<PaginatedUsers> RootRepositoryImpl::listUsers(qint64 limit, qint64 page,
                                                          std::optional<QString> search) {
  const UsersListPaginatedDto dto =
      co_await _client->listUsers(QString(), limit, page, search, std::nullopt, std::nullopt);
  co_return PaginatedUsers{toDomainList(dto.items), dto.page, dto.total, dto.totalPages};
}

QCoro::Task<QStringList> RootRepositoryImpl::listUserIds(std::optional<QString> search) {
  co_return co_await _client->listUserIds(QString(), search);
}

QCoro::Task<User> RootRepositoryImpl::getUser(QString id) {
  const UserModel user = co_await _client->getUser(QString(), id);
  co_return user.toDomain();
}

QCoro::Task<QString> RootRepositoryImpl::createUser(qint64 acl, QString email, QString language,
                                                    QString name) {
  co_return co_await _client->createUser(QString(), acl, email, language, name);
}

// The client takes name before id, the reverse of this method. Both are QStrings, so putting them
// in matching order would compile and send each in the other's place.
QCoro::Task<QString> RootRepositoryImpl::updateUser(qint64 acl, QString email, QString id, QString name) {
  co_return co_await _client->updateUser(QString(), acl, email, name, id);
}

// Here too the client wants the id last, so the two arguments are swapped on purpose.
QCoro::Task<> RootRepositoryImpl::changePasswordAdmin(QString id, QString newPassword) {
  co_await _client->changePasswordAdmin(QString(), newPassword, id);
}

QCoro::Task<> RootRepositoryImpl::deleteUser(QString id) {
  co_await _client->deleteUser(QString(), id);
}

// Sets a state instead of flipping it: true asks for a block and false for an unblock, whatever
// the user's present state.
QCoro::Task<> RootRepositoryImpl::toggleBlock(bool block, QString id) {
  if (block) {
    co_await _client->blockUser(QString(), id);
  } else {
    co_await _client->unblockUser(QString(), id);
  }
}

QCoro::Task<> RootRepositoryImpl::blockUsersArray(QStringList ids) {
  co_await _client->blockUsersArray(QString(), ids);
}

QCoro::Task<> RootRepositoryImpl::unblockUsersArray(QStringList ids) {
  co_await _client->unblockUsersArray(QString(), ids);
}

QCoro::Task<> RootRepositoryImpl::deleteUsersArray(QStringList ids) {
  co_await _client->deleteUsersArray(QString(), ids);
}

// If the upload throws, put is not reached. The cache key is the avatar id from the reply, not the
// user id passed in. A failure in put still ends the task with an exception, although the upload
// has gone through.
QCoro::Task<UserAvatar> RootRepositoryImpl::uploadUserAvatar(QByteArray bytes, QString filename, QString id) {
  const AvatarModel avatar = co_await _client->uploadUserAvatar(QString(), bytes, filename, id);
  // Cached only once the service has it.
  co_await _avatars->put(avatar.id, bytes);
  co_return avatar.toDomain();
}

QCoro::Task<> RootRepositoryImpl::deleteUserAvatar(QString id) {
  co_await _client->deleteUserAvatar(QString(), id);
}
