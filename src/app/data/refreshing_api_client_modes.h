#pragma once

// The token modes of RefreshingApiClient. Included by the sources that define its operations.
//
// Every awaited task is made in a statement of its own, and a failure is looked at outside any catch
// block: GCC 12 destroys lambda and aggregate temporaries inside a co_await expression twice, and a
// coroutine cannot co_await inside a handler.

#include <stdexcept>

#include "api/pb/grpc_error.h"
#include "core/task_attempt.h"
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
  if (!JwtAccess::isExpired(pair.accessToken)) {
    QCoro::Task<Attempt<T>> trial = attempt(action, pair.accessToken);
    Attempt<T> first = co_await trial;
    if (!first.failed() || !_asksForRefresh(first.error)) co_return first.take();
  }
  QCoro::Task<TokenPairModel> renewal = _refreshDeduplicated(pair);
  const TokenPairModel fresh = co_await renewal;
  QCoro::Task<T> retry = action(fresh.accessToken);
  co_return co_await retry;
}

// As above with the active token; a lost workspace context also renews it.
template <typename T>
QCoro::Task<T> RefreshingApiClient::_withRetry(Action<T> action) {
  const QString token = _readActiveToken();
  if (token.isEmpty()) throw refreshing_detail::signInRequired();
  if (!JwtAccess::isExpired(token)) {
    QCoro::Task<Attempt<T>> trial = attempt(action, token);
    Attempt<T> first = co_await trial;
    if (!first.failed() || !(_isWsContextError(first.error) || _asksForRefresh(first.error))) {
      co_return first.take();
    }
  }
  QCoro::Task<QString> renewal = _retryWithRefreshedToken();
  const QString fresh = co_await renewal;
  QCoro::Task<T> retry = action(fresh);
  co_return co_await retry;
}

// The workspace token only: renewal is a reconnect, never a user refresh of its own.
template <typename T>
QCoro::Task<T> RefreshingApiClient::_withWsRetry(Action<T> action) {
  const std::optional<TokenPairModel> pair = _readWsPair();
  if (!pair) throw refreshing_detail::workspaceRequired();
  if (!JwtAccess::isExpired(pair->accessToken)) {
    QCoro::Task<Attempt<T>> trial = attempt(action, pair->accessToken);
    Attempt<T> first = co_await trial;
    if (!first.failed() || !(_isWsContextError(first.error) || _asksForRefresh(first.error))) {
      co_return first.take();
    }
  }
  QCoro::Task<TokenPairModel> renewal = _reconnectWsDeduplicated();
  const TokenPairModel fresh = co_await renewal;
  QCoro::Task<T> retry = action(fresh.accessToken);
  co_return co_await retry;
}
