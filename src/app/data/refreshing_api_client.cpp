#include "data/refreshing_api_client.h"

#include <nlohmann/json.hpp>

#include "core/dev_log.h"
#include "core/network_debug_log_store.h"
#include "data/api_exception_grpc.h"
#include "data/app_error_codes.h"
#include "data/refreshing_api_client_modes.h"

namespace {

const QString authTransport = QStringLiteral("AUTH");
const QString refreshPath = QStringLiteral("/auth/refresh");
const QString sessionPath = QStringLiteral("/auth/session");

// The service's codes for a workspace context it no longer knows.
bool isWsContextCode(std::optional<int> code) {
  return code == 21024 || code == 21028;
}

void logRefreshRequest(const QString& method, const nlohmann::ordered_json& payload) {
  NetworkDebugLogStore::instance().logRequest(method, refreshPath, payload, authTransport);
}

void logRefreshFailure(const QString& message, std::optional<int> status) {
  NetworkDebugLogStore::instance().logError(message, QStringLiteral("REFRESH_TOKEN_FAIL"), refreshPath,
                                            authTransport, std::nullopt, status);
}

QCoro::Task<TokenPairModel> reconnectVia(std::weak_ptr<ApiClient> client, QString workspaceId) {
  if (workspaceId.isEmpty()) throw std::runtime_error("Нет активного подключения к рабочему пространству");
  const std::shared_ptr<ApiClient> authorized = client.lock();
  if (!authorized) throw std::runtime_error("Нет активного подключения к рабочему пространству");
  // The token is chosen by the authorised client: a connect runs with the user token.
  co_return co_await authorized->connect(QString(), workspaceId);
}

}  // namespace

RefreshingApiClient::RefreshingApiClient(std::shared_ptr<ApiClient> delegate, Callbacks callbacks)
    : _delegate(std::move(delegate)), _callbacks(std::move(callbacks)) {}

RefreshingApiClient::~RefreshingApiClient() = default;

std::function<QCoro::Task<TokenPairModel>()> RefreshingApiClient::reconnectThrough(
    std::weak_ptr<ApiClient> client, std::function<QString()> connectedWorkspaceId) {
  return [client = std::move(client), connectedWorkspaceId = std::move(connectedWorkspaceId)] {
    return reconnectVia(client, connectedWorkspaceId ? connectedWorkspaceId() : QString());
  };
}

// --- error tests ---

bool RefreshingApiClient::_shouldRefreshApi(const ApiException& error) {
  // A client-side failure (an empty token, a time-out) is not the service refusing the token.
  if (error.clientKey) return false;
  if (error.code) return AppErrorCodes::isRefreshableAuthCode(error.code);
  return error.http == 401;
}

bool RefreshingApiClient::_shouldRefreshGrpc(const GrpcError& error) {
  const ApiException converted = apiExceptionFromGrpc(error);
  if (converted.code) return AppErrorCodes::isRefreshableAuthCode(converted.code);
  return error.code() == 16;
}

bool RefreshingApiClient::_isRefreshExpiredApi(const ApiException& error) {
  if (error.code) return AppErrorCodes::isRefreshableAuthCode(error.code);
  return error.http == 401;
}

bool RefreshingApiClient::_isWsContextError(const ApiException& error) {
  return isWsContextCode(error.code);
}

bool RefreshingApiClient::_isWsContextError(const GrpcError& error) {
  return isWsContextCode(apiExceptionFromGrpc(error).code);
}

// --- tokens ---

TokenPairModel RefreshingApiClient::_requireUserPair() const {
  std::optional<TokenPairModel> pair = _callbacks.readTokens ? _callbacks.readTokens() : std::nullopt;
  if (!pair || pair->accessToken.isEmpty()) throw refreshing_detail::signInRequired();
  return *pair;
}

std::optional<TokenPairModel> RefreshingApiClient::_readWsPair() const {
  if (!_callbacks.readWsTokens) return std::nullopt;
  std::optional<TokenPairModel> pair = _callbacks.readWsTokens();
  if (!pair || pair->accessToken.isEmpty()) return std::nullopt;
  return pair;
}

QString RefreshingApiClient::_readActiveToken() const {
  if (const auto ws = _readWsPair()) return ws->accessToken;
  const std::optional<TokenPairModel> user = _callbacks.readTokens ? _callbacks.readTokens() : std::nullopt;
  return user ? user->accessToken : QString();
}

QCoro::Task<QString> RefreshingApiClient::_retryWithRefreshedToken() {
  if (_readWsPair() && _callbacks.reconnectWs) {
    const TokenPairModel fresh = co_await _reconnectWsDeduplicated();
    co_return fresh.accessToken;
  }
  const std::optional<TokenPairModel> user = _callbacks.readTokens ? _callbacks.readTokens() : std::nullopt;
  if (!user || user->accessToken.isEmpty()) throw refreshing_detail::signInRequired();
  const TokenPairModel fresh = co_await _refreshDeduplicated(*user);
  co_return fresh.accessToken;
}

// --- renewal ---

QCoro::Task<TokenPairModel> RefreshingApiClient::_refreshDeduplicated(TokenPairModel callerPair) {
  // 1. Join a refresh that is under way.
  if (_runningRefresh.isRunning()) {
    logRefreshRequest(QStringLiteral("REFRESH_TOKEN_WAIT"), {{"reason", "refresh_already_in_flight"}});
    co_return co_await _runningRefresh.join();
  }
  // 2. A pair refreshed since the caller read its own is used as it is: sending the caller's spent
  //    refresh token again would be refused.
  const std::optional<TokenPairModel> current =
      _callbacks.readTokens ? _callbacks.readTokens() : std::nullopt;
  if (current && !current->refreshToken.isEmpty() && current->refreshToken != callerPair.refreshToken) {
    logRefreshRequest(QStringLiteral("REFRESH_TOKEN_SKIP"), {{"reason", "tokens_already_refreshed"}});
    co_return *current;
  }
  // 3. Otherwise this caller starts the refresh that later callers join.
  // A named start: GCC 12 destroys a closure that is a temporary of a co_await expression twice, and
  // this one holds the caller's pair.
  auto start = [this, callerPair] { return _refresh(callerPair); };
  co_return co_await _runningRefresh.run(std::move(start));
}

QCoro::Task<TokenPairModel> RefreshingApiClient::_refresh(TokenPairModel pair) {
  if (pair.refreshToken.isEmpty()) {
    co_await _expireSession(QStringLiteral("Refresh token is missing"));
    throw SessionExpiredException();
  }
  logRefreshRequest(QStringLiteral("REFRESH_TOKEN_START"),
                    {{"has_access_token", !pair.accessToken.isEmpty()}, {"has_refresh_token", true}});

  QString expiryReason;
  try {
    const TokenPairModel fresh = co_await _delegate->refreshToken(pair.accessToken, pair.refreshToken);
    co_await _callbacks.saveTokens(fresh);
    const nlohmann::ordered_json updated{{"access_token_updated", !fresh.accessToken.isEmpty()},
                                         {"refresh_token_updated", !fresh.refreshToken.isEmpty()}};
    NetworkDebugLogStore::instance().logResponse(QStringLiteral("REFRESH_TOKEN_SUCCESS"), refreshPath,
                                                 updated, authTransport);
    co_return fresh;
  } catch (const ApiException& error) {
    logRefreshFailure(error.message, error.http);
    if (!_isRefreshExpiredApi(error)) throw;
    expiryReason = error.message;
  } catch (const GrpcError& error) {
    const QString message = QString::fromStdString(error.message());
    logRefreshFailure(message.isEmpty() ? QStringLiteral("Refresh token failed") : message, error.code());
    if (!_shouldRefreshGrpc(error)) throw;
    expiryReason = message.isEmpty() ? QStringLiteral("Refresh token expired") : message;
  } catch (const std::exception& error) {
    NetworkDebugLogStore::instance().logError(error, QStringLiteral("REFRESH_TOKEN_FAIL"), refreshPath,
                                              authTransport);
    throw;
  } catch (...) {
    logRefreshFailure(QStringLiteral("unknown failure"), std::nullopt);
    throw;
  }
  // The service no longer accepts the refresh token: the session is over.
  co_await _expireSession(expiryReason);
  throw SessionExpiredException();
}

QCoro::Task<TokenPairModel> RefreshingApiClient::_reconnectWsDeduplicated() {
  if (_runningReconnect.isRunning()) co_return co_await _runningReconnect.join();
  if (!_callbacks.reconnectWs) throw std::runtime_error("reconnectWs не задан");
  co_return co_await _runningReconnect.run([this] { return _reconnectWs(); });
}

QCoro::Task<TokenPairModel> RefreshingApiClient::_reconnectWs() {
  const TokenPairModel fresh = co_await _callbacks.reconnectWs();
  if (_callbacks.saveWsTokens) co_await _callbacks.saveWsTokens(fresh);
  co_return fresh;
}

QCoro::Task<> RefreshingApiClient::_expireSession(QString reason) {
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
