/*
 * Keeps a token pair as two separate store items, handled one after the other by awaited calls;
 * reading joins them again.
 */
#include "core/token_storage.h"

#include "core/secure_store.h"

IoTokenStorage::IoTokenStorage(std::shared_ptr<SecureStore> store) : _store(std::move(store)) {}

QCoro::Task<std::optional<TokenPair>> IoTokenStorage::read() {
  // Keep the store alive across the suspensions even if this object is released meanwhile.
  const auto store = _store;
  const QString access = (co_await store->read(accessTokenItem)).value_or(QString());
  const QString refresh = (co_await store->read(refreshTokenItem)).value_or(QString());
  // An absent item became an empty text above, so a lone access token, left when a first save
  // fails at its second write, gives no pair.
  if (access.isEmpty() || refresh.isEmpty()) co_return std::nullopt;
  co_return TokenPair{access, refresh};
}

QCoro::Task<> IoTokenStorage::save(TokenPair pair) {
  const auto store = _store;
  co_await store->write(accessTokenItem, pair.accessToken);
  co_await store->write(refreshTokenItem, pair.refreshToken);
}

QCoro::Task<> IoTokenStorage::clear() {
  const auto store = _store;
  // Once this removal is done, read() finds no pair even if the next one throws.
  co_await store->remove(accessTokenItem);
  co_await store->remove(refreshTokenItem);
}

std::shared_ptr<TokenStorage> createPlatformTokenStorage() {
  return std::make_shared<IoTokenStorage>(SecureStore::shared());
}

std::shared_ptr<TokenStorage> createTokenStorage() {
  return createPlatformTokenStorage();
}
