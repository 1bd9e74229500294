#include "data/repositories/user_repository_impl.h"

#include "data/api_client.h"
#include "data/auth_token_manager.h"
#include "data/avatar_cache.h"
#include "data/models/user_models.h"
#include "data/repositories/repository_tokens.h"

namespace {

QCoro::Task<QByteArray> fetchAvatar(std::shared_ptr<ApiClient> client,
                                    std::shared_ptr<AuthTokenManager> tokens, std::optional<QString> userId) {
  // The token is read when the download runs, not when it was asked for.
  const QString token = requireUserAccessToken(*tokens);
  const AvatarContentDto content = co_await client->downloadAvatar(token, userId);
  co_return content.data;
}

}  // namespace

UserRepositoryImpl::UserRepositoryImpl(std::shared_ptr<ApiClient> client,
                                       std::shared_ptr<AuthTokenManager> tokens,
                                       std::shared_ptr<AvatarCache> avatars)
    : _client(std::move(client)), _tokens(std::move(tokens)), _avatars(std::move(avatars)) {}

QString UserRepositoryImpl::_token() const {
  return requireUserAccessToken(*_tokens);
}

QCoro::Task<User> UserRepositoryImpl::getCurrentUser() {
  const QString token = _token();
  const UserModel user = co_await _client->getCurrentUser(token);
  co_return user.toDomain();
}

QCoro::Task<User> UserRepositoryImpl::updateName(QString name) {
  const QString token = _token();
  co_await _client->updateName(token, name);
  // The user as the service has it now, not a locally changed copy.
  const UserModel user = co_await _client->getCurrentUser(token);
  co_return user.toDomain();
}

QCoro::Task<> UserRepositoryImpl::changePassword(QString confirmation, QString newPassword,
                                                 QString oldPassword) {
  const QString token = _token();
  co_await _client->changePassword(token, confirmation, newPassword, oldPassword);
}

QCoro::Task<> UserRepositoryImpl::blockSelf() {
  const QString token = _token();
  co_await _client->blockSelf(token);
}

QCoro::Task<UserAvatar> UserRepositoryImpl::uploadAvatar(QByteArray bytes, QString filename) {
  const QString token = _token();
  const AvatarModel avatar = co_await _client->uploadAvatar(token, bytes, filename);
  // Cached only once the service has it.
  co_await _avatars->put(avatar.id, bytes);
  co_return avatar.toDomain();
}

QCoro::Task<> UserRepositoryImpl::deleteAvatar() {
  const QString token = _token();
  co_await _client->deleteAvatar(token);
}

QCoro::Task<QByteArray> UserRepositoryImpl::downloadAvatar(QString avatarId, std::optional<QString> userId) {
  return _avatars->getOrFetch(
      avatarId, [client = _client, tokens = _tokens, userId] { return fetchAvatar(client, tokens, userId); });
}
