#pragma once

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "data/models/token_pair_model.h"
#include "domain/entities/token_pair.h"

class TokenStorage;

// Owns the client's two token pairs: the signed-in user's pair, kept in memory and in the token
// storage so that it survives restarts, and the connected workspace's pair, kept in memory only.
// Process-wide; everything runs on the UI thread.
class AuthTokenManager {
 public:
  explicit AuthTokenManager(std::shared_ptr<TokenStorage> storage);

  // The user pair: the cached one, else what the storage holds (cached when found). Storage
  // failures are raised.
  QCoro::Task<std::optional<TokenPair>> load();
  // The cached user pair; never reads the storage.
  std::optional<TokenPair> cached() const { return _user; }
  // Caches the pair at once, then writes it to the storage. A storage failure is raised; the cache
  // keeps the new pair.
  QCoro::Task<> save(TokenPair pair);
  // Drops the user pair and the workspace pair at once, then clears the storage. A storage failure
  // is raised; the pairs stay dropped.
  QCoro::Task<> clear();

  // The workspace pair in its transport form.
  std::optional<TokenPairModel> wsModel() const;

 private:
  friend class WsTokenManager;

  std::shared_ptr<TokenStorage> _storage;
  std::optional<TokenPair> _user;
  std::optional<TokenPair> _workspace;
  // Counts the changes of the user pair, so that a storage read that was overtaken by a save or a
  // clear does not bring back an older pair.
  quint64 _userGeneration = 0;
};
