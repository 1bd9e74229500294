/*
 * Reads the cached token pair from a manager and returns its access token, or throws when there is
 * no pair or the access token is empty.
 */
#include "data/repositories/repository_tokens.h"

#include <stdexcept>

#include "data/auth_token_manager.h"
#include "data/ws_token_manager.h"

QString requireUserAccessToken(const AuthTokenManager& tokens) {
  const std::optional<TokenPair> pair = tokens.cached();
  // The absence test comes first so that an empty optional is never dereferenced.
  if (!pair || pair->accessToken.isEmpty()) throw std::runtime_error("Необходима авторизация");
  return pair->accessToken;
}

QString requireWorkspaceAccessToken(const WsTokenManager& tokens) {
  const std::optional<TokenPair> pair = tokens.cached();
  if (!pair || pair->accessToken.isEmpty()) {
    throw std::runtime_error("Необходима авторизация рабочего пространства");
  }
  return pair->accessToken;
}
