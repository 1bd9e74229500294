#pragma once

#include <memory>
#include <optional>

#include "data/models/token_pair_model.h"
#include "domain/entities/token_pair.h"

class AuthTokenManager;

// The workspace code's view on the connected workspace's token pair, which AuthTokenManager holds in
// memory only. Dropping it leaves the user's pair alone.
class WsTokenManager {
 public:
  explicit WsTokenManager(std::shared_ptr<AuthTokenManager> tokens);

  std::optional<TokenPair> cached() const;
  std::optional<TokenPairModel> cachedModel() const;
  void save(TokenPair pair);
  void clear();

 private:
  std::shared_ptr<AuthTokenManager> _tokens;
};
