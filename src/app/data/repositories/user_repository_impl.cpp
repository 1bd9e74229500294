/*
 * Serves the current user's account through the API client and keeps avatar bytes in a shared
 * cache. Uploads fill the cache after the client succeeds, and downloads go through it, with
 * fetchAvatar as the source for bytes it has to fetch.
 */
#include "data/repositories/user_repository_impl.h"

#include "data/api_client_user.h"
#include "data/avatar_cache.h"
#include "data/models/user_models.h"

namespace {

// Owns its client pointer and user id as by-value parameters, so a running download does not
// depend on the repository or on the lambda that started it.
QCoro::Task<QByteArray> fetchAvatar(std::shared_ptr<UserApiClient> client, std::optional<QString> userId) {
  // The token is chosen when the download runs, not when it was asked for.
  const AvatarContentDto content = co_await client->downloadAvatar(QString(), userId);
  co_return content.data;
}

}  // namespace

UserRepositoryImpl::UserRepositoryImpl(std::shared_ptr<UserApiClient> client,
                                       std::shared_ptr<AvatarCache> avatars)
    : _client(std::move(client)), _avatars(std::move(avatars)) {}

QCoro::Task<User> UserRepositoryImpl::getCurrentUser() {
  const UserModel user = co_await _client->getCurrentUser(QString());
  co_return user.toDomain();
}

// The read has to follow the update to show the new name. If the read fails, the task throws
// although the update has already succeeded.
QCoro::Task<User> UserRepositoryImpl::updateName(QString name) {
  co_await _client->updateName(QString(), name);
  // The user as the service has it now, not a locally changed copy.
  const UserModel user = co_await _client->getCurrentUser(QString());
  co_return user.toDomain();
}

QCoro::Task<> UserRepositoryImpl::changePassword(QString confirmation, QString newPassword,
                                                 QString oldPassword) {
  co_await _client->changePassword(QString(), confirmation, newPassword, oldPassword);
}

QCoro::Task<> UserRepositoryImpl::blockSelf() {
  co_await _client->blockSelf(QString());
}

QCoro::Task<UserAvatar> UserRepositoryImpl::uploadAvatar(QByteArray bytes, QString filename) {
  const AvatarModel avatar = co_await _client->uploadAvatar(QString(), bytes, filename);
  // Cached only once the service has it.
  co_await _avatars->put(avatar.id, bytes);
  co_return avatar.toDomain();
}

QCoro::Task<> UserRepositoryImpl::deleteAvatar() {
  co_await _client->deleteAvatar(QString());
}

// Not a coroutine itself: it returns the cache's task. The lookup uses avatarId alone, and userId
// matters only if the cache calls the lambda, which captures copies and not this.
QCoro::Task<QByteArray> UserRepositoryImpl::downloadAvatar(QString avatarId, std::optional<QString> userId) {
  return _avatars->getOrFetch(avatarId, [client = _client, userId] { return fetchAvatar(client, userId); });
}
