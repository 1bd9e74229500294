#include "data/refreshing_api_client.h"

#include <grpcpp/support/status_code_enum.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

#include "api/pb/grpc_error.h"
#include "core/dev_log.h"
#include "core/network_debug_log_store.h"
#include "data/api_exception.h"
#include "data/api_exception_grpc.h"
#include "data/app_error_codes.h"
#include "data/refreshing_api_client_modes.h"

namespace {

const QString authTransport = QStringLiteral("AUTH");
const QString refreshPath = QStringLiteral("/auth/refresh");
const QString sessionPath = QStringLiteral("/auth/session");

// The plain errors of a missing token, raised before any call.
std::runtime_error signInRequired() {
  return std::runtime_error("Необходима авторизация");
}

void logRefreshRequest(const QString& method, const nlohmann::ordered_json& payload) {
  NetworkDebugLogStore::instance().logRequest(method, refreshPath, payload, authTransport);
}

void logRefreshFailure(const QString& message, std::optional<int> status) {
  NetworkDebugLogStore::instance().logError(message, QStringLiteral("REFRESH_TOKEN_FAIL"), refreshPath,
                                            authTransport, std::nullopt, status);
}

QCoro::Task<TokenPairModel> reconnectVia(std::shared_ptr<ApiClient> authorized, QString workspaceId) {
  if (workspaceId.isEmpty() || !authorized) {
    throw std::runtime_error("Нет активного подключения к рабочему пространству");
  }
  // The token is chosen by the authorised client: a connect runs with the user token.
  co_return co_await authorized->connect(QString(), workspaceId);
}

}  // namespace

RefreshingApiClient::RefreshingApiClient(std::shared_ptr<ApiClient> delegate, Callbacks callbacks)
    : _tokenModes(std::make_unique<TokenModes>(std::move(delegate), std::move(callbacks))) {}

RefreshingApiClient::~RefreshingApiClient() = default;

TokenModes& RefreshingApiClient::_modes() const {
  return *_tokenModes;
}

std::function<QCoro::Task<TokenPairModel>()> RefreshingApiClient::reconnectThrough(
    std::function<std::shared_ptr<ApiClient>()> client, std::function<QString()> connectedWorkspaceId) {
  return [client = std::move(client), connectedWorkspaceId = std::move(connectedWorkspaceId)] {
    return reconnectVia(client ? client() : nullptr,
                        connectedWorkspaceId ? connectedWorkspaceId() : QString());
  };
}

TokenModes::TokenModes(std::shared_ptr<ApiClient> delegate, RefreshingCallbacks callbacks)
    : _delegate(std::move(delegate)), _callbacks(std::move(callbacks)) {}

TokenModes::~TokenModes() = default;

void TokenModes::requireTokens(TokenMode mode) const {
  const bool userHeld = _readUserPair().has_value();
  const bool workspaceHeld = _readWsPair().has_value();
  switch (mode) {
    case TokenMode::open:
      return;
    case TokenMode::user:
    case TokenMode::active:
      if (!userHeld) throw signInRequired();
      return;
    case TokenMode::workspace:
      if (!userHeld) throw signInRequired();
      if (!workspaceHeld) throw std::runtime_error("Требуется подключение к рабочему пространству");
      return;
    case TokenMode::workspacePair:
      if (!workspaceHeld) throw std::runtime_error("Необходима авторизация рабочего пространства");
      return;
  }
}

// --- error tests ---

bool TokenModes::_asksForRefresh(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return _shouldRefreshApi(e);
  } catch (const GrpcError& e) {
    return _shouldRefreshGrpc(e);
  } catch (...) {
    return false;
  }
}

bool TokenModes::_isWsContextError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return AppErrorCodes::isWorkspaceContextLost(e.code);
  } catch (const GrpcError& e) {
    return AppErrorCodes::isWorkspaceContextLost(apiExceptionFromGrpc(e).code);
  } catch (...) {
    return false;
  }
}

bool TokenModes::_shouldRefreshApi(const ApiException& error) {
  // A client-side failure (an empty token, a time-out) is not the service refusing the token.
  if (error.clientKey) return false;
  if (error.code) return AppErrorCodes::isRefreshableAuthCode(error.code);
  return error.http == 401;
}

bool TokenModes::_shouldRefreshGrpc(const GrpcError& error) {
  const ApiException converted = apiExceptionFromGrpc(error);
  if (converted.code) return AppErrorCodes::isRefreshableAuthCode(converted.code);
  return error.code() == grpc::StatusCode::UNAUTHENTICATED;
}

bool TokenModes::_isRefreshExpiredApi(const ApiException& error) {
  if (error.code) return AppErrorCodes::isRefreshableAuthCode(error.code);
  return error.http == 401;
}

// --- tokens ---

std::optional<TokenPairModel> TokenModes::_readUserPair() const {
  std::optional<TokenPairModel> pair = _callbacks.readTokens ? _callbacks.readTokens() : std::nullopt;
  if (!pair || pair->accessToken.isEmpty()) return std::nullopt;
  return pair;
}

std::optional<TokenPairModel> TokenModes::_readWsPair() const {
  if (!_callbacks.readWsTokens) return std::nullopt;
  std::optional<TokenPairModel> pair = _callbacks.readWsTokens();
  if (!pair || pair->accessToken.isEmpty()) return std::nullopt;
  return pair;
}

QString TokenModes::_readActiveToken() const {
  if (const auto ws = _readWsPair()) return ws->accessToken;
  const std::optional<TokenPairModel> user = _readUserPair();
  return user ? user->accessToken : QString();
}

QCoro::Task<QString> TokenModes::_retryWithRefreshedToken() {
  if (_readWsPair() && _callbacks.reconnectWs) {
    const TokenPairModel fresh = co_await _reconnectWsDeduplicated();
    co_return fresh.accessToken;
  }
  const std::optional<TokenPairModel> user = _readUserPair();
  if (!user) throw signInRequired();
  const TokenPairModel fresh = co_await _refreshDeduplicated(*user);
  co_return fresh.accessToken;
}

// --- renewal ---

QCoro::Task<TokenPairModel> TokenModes::_refreshDeduplicated(TokenPairModel callerPair) {
  // 1. Join a refresh that is under way.
  if (_runningRefresh.isRunning()) {
    logRefreshRequest(QStringLiteral("REFRESH_TOKEN_WAIT"), {{"reason", "refresh_already_in_flight"}});
    co_return co_await _runningRefresh.join();
  }
  // 2. A pair refreshed since the caller read its own is used as it is: sending the caller's spent
  //    refresh token again would be refused.
  const std::optional<TokenPairModel> current =
      _callbacks.readTokens ? _callbacks.readTokens() : std::nullopt;
  // Signed out since the caller read its pair: the refusal belongs to a session that is over, and
  // refreshing its pair now would end, as expired, whatever session comes next.
  if (!current || current->accessToken.isEmpty()) {
    if (!callerPair.refreshToken.isEmpty() && callerPair.refreshToken == _expiredRefreshToken)
      throw SessionExpiredException();
    throw signInRequired();
  }
  if (current && !current->refreshToken.isEmpty() && current->refreshToken != callerPair.refreshToken) {
    if (JwtAccess::isWithinBound(current->accessToken)) {
      logRefreshRequest(QStringLiteral("REFRESH_TOKEN_SKIP"), {{"reason", "tokens_already_refreshed"}});
      co_return *current;
    }
    callerPair = *current;  // the newer pair holds a token past its bound: it is the one renewed
  }
  // 3. Otherwise this caller starts the refresh that later callers join.
  // The task is made before it is awaited: GCC 12 destroys a lambda inside a co_await expression twice.
  QCoro::Task<TokenPairModel> refresh =
      _runningRefresh.run([this, callerPair] { return _refresh(callerPair); });
  co_return co_await refresh;
}

QCoro::Task<TokenPairModel> TokenModes::_refresh(TokenPairModel pair) {
  if (pair.refreshToken.isEmpty()) {
    co_await _expireSession(QStringLiteral("Refresh token is missing"));
    throw SessionExpiredException();
  }
  // A token past its bound is never sent: a refresh token of the kind ends the session here, an access
  // token of the kind is left out of the refresh, which the refresh token alone makes.
  if (!JwtAccess::isWithinBound(pair.refreshToken)) {
    co_await _expireSession(QStringLiteral("Refresh token is longer than a token may be"));
    throw SessionExpiredException();
  }
  const QString accessToken = JwtAccess::isWithinBound(pair.accessToken) ? pair.accessToken : QString();
  logRefreshRequest(QStringLiteral("REFRESH_TOKEN_START"),
                    {{"has_access_token", !accessToken.isEmpty()}, {"has_refresh_token", true}});

  Attempt<TokenPairModel> refreshed =
      co_await attempt(_delegate->refreshToken(accessToken, pair.refreshToken));
  // A service that answers tokens past their bound would be asked for a refresh before every call, and
  // none of its tokens could be sent: they are not kept, and the session ends once.
  if (!refreshed.failed() && !_withinBounds(*refreshed.value)) {
    _expiredRefreshToken = pair.refreshToken;
    co_await _expireSession(QStringLiteral("The renewed tokens are longer than a token may be"));
    throw SessionExpiredException();
  }
  Attempt<void> saved;
  if (!refreshed.failed()) saved = co_await attempt(_callbacks.saveTokens(*refreshed.value));
  if (!refreshed.failed() && !saved.failed()) {
    const TokenPairModel& fresh = *refreshed.value;
    const nlohmann::ordered_json updated{{"access_token_updated", !fresh.accessToken.isEmpty()},
                                         {"refresh_token_updated", !fresh.refreshToken.isEmpty()}};
    NetworkDebugLogStore::instance().logResponse(QStringLiteral("REFRESH_TOKEN_SUCCESS"), refreshPath,
                                                 updated, authTransport);
    co_return refreshed.take();
  }

  const std::exception_ptr failure = refreshed.failed() ? refreshed.error : saved.error;
  const std::optional<QString> expiryReason = _refreshFailure(failure);
  if (!expiryReason) std::rethrow_exception(failure);
  // The service no longer accepts the refresh token: the session is over.
  _expiredRefreshToken = pair.refreshToken;
  co_await _expireSession(*expiryReason);
  throw SessionExpiredException();
}

std::optional<QString> TokenModes::_refreshFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& error) {
    logRefreshFailure(error.message, error.http);
    if (_isRefreshExpiredApi(error)) return error.message;
  } catch (const GrpcError& error) {
    const QString message = QString::fromStdString(error.message());
    logRefreshFailure(message.isEmpty() ? QStringLiteral("Refresh token failed") : message, error.code());
    if (_shouldRefreshGrpc(error))
      return message.isEmpty() ? QStringLiteral("Refresh token expired") : message;
  } catch (const std::exception& error) {
    NetworkDebugLogStore::instance().logError(error, QStringLiteral("REFRESH_TOKEN_FAIL"), refreshPath,
                                              authTransport);
  } catch (...) {
    logRefreshFailure(QStringLiteral("unknown failure"), std::nullopt);
  }
  return std::nullopt;
}

QCoro::Task<TokenPairModel> TokenModes::_reconnectWsDeduplicated() {
  if (_runningReconnect.isRunning()) co_return co_await _runningReconnect.join();
  if (!_callbacks.reconnectWs) throw std::runtime_error("reconnectWs не задан");
  QCoro::Task<TokenPairModel> reconnect = _runningReconnect.run([this] { return _reconnectWs(); });
  co_return co_await reconnect;
}

QCoro::Task<TokenPairModel> TokenModes::_reconnectWs() {
  const TokenPairModel fresh = co_await _callbacks.reconnectWs();
  if (!_withinBounds(fresh)) {
    co_await _expireSession(QStringLiteral("The workspace's tokens are longer than a token may be"));
    throw SessionExpiredException();
  }
  if (_callbacks.saveWsTokens) co_await _callbacks.saveWsTokens(fresh);
  co_return fresh;
}

bool TokenModes::_withinBounds(const TokenPairModel& pair) {
  return JwtAccess::isWithinBound(pair.accessToken) && JwtAccess::isWithinBound(pair.refreshToken);
}

QCoro::Task<> TokenModes::_expireSession(QString reason) {
  NetworkDebugLogStore::instance().logError(reason, QStringLiteral("SESSION_EXPIRED"), sessionPath,
                                            authTransport);
  // Whatever goes wrong here, the session is over: every waiting caller still gets
  // SessionExpiredException, and the sign-in page still opens.
  try {
    co_await _callbacks.clearTokens();
  } catch (const std::exception& error) {
    qCWarning(lcAppError) << "Clearing the tokens of an expired session failed:" << error.what();
  } catch (...) {
    qCWarning(lcAppError) << "Clearing the tokens of an expired session failed";
  }
  try {
    if (_callbacks.sessionExpired) co_await _callbacks.sessionExpired();
  } catch (const std::exception& error) {
    qCWarning(lcAppError) << "The session-expired flow failed:" << error.what();
  } catch (...) {
    qCWarning(lcAppError) << "The session-expired flow failed";
  }
}
