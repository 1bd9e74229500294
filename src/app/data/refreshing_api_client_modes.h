#pragma once

// The token modes of RefreshingApiClient. Included by the sources that define its operations.

#include <stdexcept>

#include "api/pb/grpc_error.h"
#include "data/api_exception.h"
#include "data/jwt_access.h"
#include "data/refreshing_api_client.h"

namespace refreshing_detail {
// The plain errors raised before any call.
inline std::runtime_error signInRequired() {
  return std::runtime_error("Необходима авторизация");
}
inline std::runtime_error workspaceRequired() {
  return std::runtime_error("Требуется подключение к рабочему пространству");
}
}  // namespace refreshing_detail

// 1. The user pair must be there. 2. An expiring token is refreshed first and the operation runs once
// with the new one. 3. Otherwise a refused token is refreshed and the operation runs once more; every
// other failure goes to the caller as it is.
template <typename T>
QCoro::Task<T> RefreshingApiClient::_withAuthRetry(Action<T> action) {
  const TokenPairModel pair = _requireUserPair();
  if (JwtAccess::isExpired(pair.accessToken)) {
    const TokenPairModel fresh = co_await _refreshDeduplicated(pair);
    co_return co_await action(fresh.accessToken);
  }
  try {
    co_return co_await action(pair.accessToken);
  } catch (const ApiException& error) {
    if (!_shouldRefreshApi(error)) throw;
  } catch (const GrpcError& error) {
    if (!_shouldRefreshGrpc(error)) throw;
  }
  const TokenPairModel fresh = co_await _refreshDeduplicated(pair);
  co_return co_await action(fresh.accessToken);
}

// As above with the active token; a lost workspace context also renews it.
template <typename T>
QCoro::Task<T> RefreshingApiClient::_withRetry(Action<T> action) {
  const QString token = _readActiveToken();
  if (token.isEmpty()) throw refreshing_detail::signInRequired();
  if (JwtAccess::isExpired(token)) {
    const QString fresh = co_await _retryWithRefreshedToken();
    co_return co_await action(fresh);
  }
  try {
    co_return co_await action(token);
  } catch (const ApiException& error) {
    if (!_isWsContextError(error) && !_shouldRefreshApi(error)) throw;
  } catch (const GrpcError& error) {
    if (!_isWsContextError(error) && !_shouldRefreshGrpc(error)) throw;
  }
  const QString fresh = co_await _retryWithRefreshedToken();
  co_return co_await action(fresh);
}

// The workspace token only: renewal is a reconnect, never a user refresh of its own.
template <typename T>
QCoro::Task<T> RefreshingApiClient::_withWsRetry(Action<T> action) {
  const std::optional<TokenPairModel> pair = _readWsPair();
  if (!pair) throw refreshing_detail::workspaceRequired();
  if (JwtAccess::isExpired(pair->accessToken)) {
    const TokenPairModel fresh = co_await _reconnectWsDeduplicated();
    co_return co_await action(fresh.accessToken);
  }
  try {
    co_return co_await action(pair->accessToken);
  } catch (const ApiException& error) {
    if (!_isWsContextError(error) && !_shouldRefreshApi(error)) throw;
  } catch (const GrpcError& error) {
    if (!_isWsContextError(error) && !_shouldRefreshGrpc(error)) throw;
  }
  const TokenPairModel fresh = co_await _reconnectWsDeduplicated();
  co_return co_await action(fresh.accessToken);
}
