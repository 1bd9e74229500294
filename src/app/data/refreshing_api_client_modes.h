#pragma once

// The token modes of RefreshingApiClient and the renewals under them. Included by the sources that
// define its operations.
//
// Every awaited task is made in a statement of its own, and a failure is looked at outside any catch
// block: GCC 12 destroys lambda and aggregate temporaries inside a co_await expression twice, and a
// coroutine cannot co_await inside a handler.

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "api/pb/grpc_error.h"
#include "core/single_flight.h"
#include "core/task_attempt.h"
#include "data/api_exception_grpc.h"
#include "data/jwt_access.h"
#include "data/refreshing_api_client.h"

class ApiException;
class GrpcError;

enum class TokenMode { open, user, active, workspace, workspacePair };

// The state behind RefreshingApiClient: its delegate, its callbacks and the two running renewals.
class TokenModes {
 public:
  TokenModes(std::shared_ptr<ApiClient> delegate, RefreshingCallbacks callbacks);
  ~TokenModes();

  // The delegate's operation `op` with the caller's arguments and no token.
  template <typename Area, typename R, typename... P, typename... A>
  QCoro::Task<R> open(QCoro::Task<R> (Area::*op)(P...), A&&... args) {
    return ((*_delegate).*op)(P(std::forward<A>(args))...);
  }
  // The delegate's operation `op` with the token that `mode` chooses, then the caller's arguments (kept
  // for a repeat after a renewal).
  template <typename Area, typename R, typename... P, typename... A>
  QCoro::Task<R> run(TokenMode mode, QCoro::Task<R> (Area::*op)(QString, P...), A&&... args) {
    Action<R> action = [delegate = _delegate, op,
                        stored = std::tuple<P...>(std::forward<A>(args)...)](QString token) {
      return std::apply([&](const P&... a) { return ((*delegate).*op)(std::move(token), a...); }, stored);
    };
    switch (mode) {
      case TokenMode::active:
        return _withRetry<R>(std::move(action));
      case TokenMode::workspace:
      case TokenMode::workspacePair:
        return _withWsRetry<R>(mode, std::move(action));
      case TokenMode::user:
      case TokenMode::open:
        break;
    }
    return _withAuthRetry<R>(std::move(action));
  }

  // The one check of the tokens a mode needs, made before anything is sent. Plain errors:
  // "Необходима авторизация" without a user access token (user, active and workspace modes);
  // "Требуется подключение к рабочему пространству" without a workspace access token (workspace mode);
  // "Необходима авторизация рабочего пространства" without one in workspacePair mode.
  void requireTokens(TokenMode mode) const;

 private:
  // An operation of the delegate, run with the token that the mode chooses.
  template <typename T>
  using Action = std::function<QCoro::Task<T>(QString token)>;

  // User token: refreshed when it expires or is refused.
  template <typename T>
  QCoro::Task<T> _withAuthRetry(Action<T> action);
  // The workspace token while one is held, else the user token; renewed accordingly.
  template <typename T>
  QCoro::Task<T> _withRetry(Action<T> action);
  // The workspace token, which must be held; renewed by reconnecting the workspace only.
  template <typename T>
  QCoro::Task<T> _withWsRetry(TokenMode mode, Action<T> action);
  // The run after a renewal, whose outcome is final: a raw gRPC error (a batch answered again with a token
  // failure) reaches the caller as ApiException, like every other failure of a call.
  template <typename T>
  static QCoro::Task<T> _lastTry(Action<T> action, QString token);

  std::optional<TokenPairModel> _readUserPair() const;
  std::optional<TokenPairModel> _readWsPair() const;
  QString _readActiveToken() const;
  // A new active token: a reconnect while a workspace token is held, else a refresh.
  QCoro::Task<QString> _retryWithRefreshedToken();

  QCoro::Task<TokenPairModel> _refreshDeduplicated(TokenPairModel callerPair);
  QCoro::Task<TokenPairModel> _refresh(TokenPairModel pair);
  QCoro::Task<TokenPairModel> _reconnectWsDeduplicated();
  QCoro::Task<TokenPairModel> _reconnectWs();
  QCoro::Task<> _expireSession(QString reason);
  // Whether both tokens of a pair are within the bound of what is sent.
  static bool _withinBounds(const TokenPairModel& pair);
  // Logs a failed refresh; the reason to end the session when the service refused the refresh token,
  // else none (the failure goes to the caller).
  static std::optional<QString> _refreshFailure(const std::exception_ptr& failure);

  // Whether a failure of an operation is the service refusing the token (either kind of error), or
  // losing the workspace context of the token.
  static bool _asksForRefresh(const std::exception_ptr& error);
  static bool _isWsContextError(const std::exception_ptr& error);
  static bool _shouldRefreshApi(const ApiException& error);
  static bool _shouldRefreshGrpc(const GrpcError& error);
  static bool _isRefreshExpiredApi(const ApiException& error);

  std::shared_ptr<ApiClient> _delegate;
  RefreshingCallbacks _callbacks;
  SingleFlight<TokenPairModel> _runningRefresh;
  SingleFlight<TokenPairModel> _runningReconnect;
  // The refresh token of the last session that ended by expiry: a refusal of that session's call that
  // comes back after the end is that session's expiry too, not a sign-out.
  QString _expiredRefreshToken;
};

// 1. The user pair must be there. 2. An expiring token is refreshed first and the operation runs once
// with the new one. 3. Otherwise a refused token is refreshed and the operation runs once more; every
// other failure goes to the caller as it is.
template <typename T>
QCoro::Task<T> TokenModes::_withAuthRetry(Action<T> action) {
  requireTokens(TokenMode::user);
  const TokenPairModel pair = *_readUserPair();
  if (!JwtAccess::isExpired(pair.accessToken)) {
    QCoro::Task<Attempt<T>> trial = attempt(action, pair.accessToken);
    Attempt<T> first = co_await trial;
    if (!first.failed() || !_asksForRefresh(first.error)) co_return first.take();
  }
  QCoro::Task<TokenPairModel> renewal = _refreshDeduplicated(pair);
  const TokenPairModel fresh = co_await renewal;
  QCoro::Task<T> retry = _lastTry(std::move(action), fresh.accessToken);
  co_return co_await retry;
}

// As above with the active token; a lost workspace context also renews it.
template <typename T>
QCoro::Task<T> TokenModes::_withRetry(Action<T> action) {
  requireTokens(TokenMode::active);
  const QString token = _readActiveToken();
  if (!JwtAccess::isExpired(token)) {
    QCoro::Task<Attempt<T>> trial = attempt(action, token);
    Attempt<T> first = co_await trial;
    if (!first.failed() || !(_isWsContextError(first.error) || _asksForRefresh(first.error))) {
      co_return first.take();
    }
  }
  QCoro::Task<QString> renewal = _retryWithRefreshedToken();
  const QString fresh = co_await renewal;
  QCoro::Task<T> retry = _lastTry(std::move(action), fresh);
  co_return co_await retry;
}

// The workspace token only: renewal is a reconnect, never a user refresh of its own.
template <typename T>
QCoro::Task<T> TokenModes::_withWsRetry(TokenMode mode, Action<T> action) {
  requireTokens(mode);
  const TokenPairModel pair = *_readWsPair();
  if (!JwtAccess::isExpired(pair.accessToken)) {
    QCoro::Task<Attempt<T>> trial = attempt(action, pair.accessToken);
    Attempt<T> first = co_await trial;
    if (!first.failed() || !(_isWsContextError(first.error) || _asksForRefresh(first.error))) {
      co_return first.take();
    }
  }
  QCoro::Task<TokenPairModel> renewal = _reconnectWsDeduplicated();
  const TokenPairModel fresh = co_await renewal;
  QCoro::Task<T> retry = _lastTry(std::move(action), fresh.accessToken);
  co_return co_await retry;
}

template <typename T>
QCoro::Task<T> TokenModes::_lastTry(Action<T> action, QString token) {
  QCoro::Task<Attempt<T>> trial = attempt(action, std::move(token));
  Attempt<T> last = co_await trial;
  if (last.failed()) {
    try {
      std::rethrow_exception(last.error);
    } catch (const GrpcError& error) {
      last.error = std::make_exception_ptr(apiExceptionFromGrpc(error));
    } catch (...) {
    }
  }
  co_return last.take();
}

// --- the forwarders of the area classes

template <typename Area, typename R, typename... P, typename... A>
QCoro::Task<R> RefreshingArea::open(QCoro::Task<R> (Area::*op)(P...), A&&... args) const {
  return _modes().open(op, std::forward<A>(args)...);
}

template <typename Area, typename R, typename... P, typename... A>
QCoro::Task<R> RefreshingArea::user(QCoro::Task<R> (Area::*op)(QString, P...), A&&... args) const {
  return _modes().run(TokenMode::user, op, std::forward<A>(args)...);
}

template <typename Area, typename R, typename... P, typename... A>
QCoro::Task<R> RefreshingArea::active(QCoro::Task<R> (Area::*op)(QString, P...), A&&... args) const {
  return _modes().run(TokenMode::active, op, std::forward<A>(args)...);
}

template <typename Area, typename R, typename... P, typename... A>
QCoro::Task<R> RefreshingArea::workspace(QCoro::Task<R> (Area::*op)(QString, P...), A&&... args) const {
  return _modes().run(TokenMode::workspace, op, std::forward<A>(args)...);
}

template <typename Area, typename R, typename... P, typename... A>
QCoro::Task<R> RefreshingArea::workspacePair(QCoro::Task<R> (Area::*op)(QString, P...), A&&... args) const {
  return _modes().run(TokenMode::workspacePair, op, std::forward<A>(args)...);
}
