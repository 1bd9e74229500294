#pragma once

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "domain/entities/token_pair.h"

class SecureStore;

// Keeps the signed-in user's token pair between runs.
class TokenStorage {
 public:
  virtual ~TokenStorage() = default;

  // The stored pair, only when both tokens are non-empty (never half a pair).
  virtual QCoro::Task<std::optional<TokenPair>> read() = 0;
  // Writes the access token, then the refresh token.
  virtual QCoro::Task<> save(TokenPair pair) = 0;
  // Removes the access token, then the refresh token.
  virtual QCoro::Task<> clear() = 0;
};

// TokenStorage in the secure credential store, items "zenmor_access_token" and "zenmor_refresh_token".
// Failures of the store are raised as SecureStoreError.
class IoTokenStorage : public TokenStorage {
 public:
  static inline const QString accessTokenItem = QStringLiteral("zenmor_access_token");
  static inline const QString refreshTokenItem = QStringLiteral("zenmor_refresh_token");

  explicit IoTokenStorage(std::shared_ptr<SecureStore> store);

  QCoro::Task<std::optional<TokenPair>> read() override;
  QCoro::Task<> save(TokenPair pair) override;
  QCoro::Task<> clear() override;

 private:
  std::shared_ptr<SecureStore> _store;
};

// The platform's token storage: an IoTokenStorage over SecureStore::shared().
std::shared_ptr<TokenStorage> createPlatformTokenStorage();
// The factory the service locator registers for TokenStorage.
std::shared_ptr<TokenStorage> createTokenStorage();
