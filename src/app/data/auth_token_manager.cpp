#include "data/auth_token_manager.h"

#include "core/token_storage.h"

AuthTokenManager::AuthTokenManager(std::shared_ptr<TokenStorage> storage) : _storage(std::move(storage)) {}

// QCoro moves from a non-const lvalue given to co_return, so the cached pair is returned as a copy.
QCoro::Task<std::optional<TokenPair>> AuthTokenManager::load() {
  if (_user) co_return cached();
  const quint64 generation = _userGeneration;
  const std::optional<TokenPair> stored = co_await _storage->read();
  // A sign-in, refresh or logout that happened while the storage was read is newer than the read.
  if (generation != _userGeneration) co_return cached();
  if (stored) _user = *stored;
  co_return cached();
}

QCoro::Task<> AuthTokenManager::save(TokenPair pair) {
  _user = pair;
  ++_userGeneration;
  co_await _storage->save(pair);
}

QCoro::Task<> AuthTokenManager::clear() {
  _user.reset();
  _workspace.reset();
  ++_userGeneration;
  co_await _storage->clear();
}

std::optional<TokenPairModel> AuthTokenManager::wsModel() const {
  if (!_workspace) return std::nullopt;
  return toModel(*_workspace);
}
