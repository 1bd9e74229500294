/*
 * Reads and changes the workspace pair inside the shared AuthTokenManager, keeping no copy, so
 * other holders of that manager see each change at once.
 */
#include "data/ws_token_manager.h"

#include "data/auth_token_manager.h"

WsTokenManager::WsTokenManager(std::shared_ptr<AuthTokenManager> tokens) : _tokens(std::move(tokens)) {}

std::optional<TokenPair> WsTokenManager::cached() const {
  return _tokens->_workspace;
}

std::optional<TokenPairModel> WsTokenManager::cachedModel() const {
  return _tokens->wsModel();
}

void WsTokenManager::save(TokenPair pair) {
  _tokens->_workspace = std::move(pair);
}

void WsTokenManager::clear() {
  _tokens->_workspace.reset();
}
