#include "helpers/services/session/session_check_service.h"

#include <QGuiApplication>

#include "api/pb/grpc_error.h"
#include "core/dev_log.h"
#include "core/launch_in.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/api_exception_grpc.h"
#include "data/app_error_codes.h"
#include "data/auth_token_manager.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"

namespace {
QPointer<SessionCheckService>& running() {
  static QPointer<SessionCheckService> instance;
  return instance;
}

// The service's answer whether the access token is valid, through the refreshing client.
QCoro::Task<bool> validAccessTokenOnAuthorizedClient(QString accessToken) {
  auto client = getIt().get<ApiClient>(kAuthorizedClient);
  co_return co_await client->validAccessToken(std::move(accessToken));
}

SessionCheckService::Backend& testBackend() {
  static SessionCheckService::Backend backend;
  return backend;
}

SessionCheckService::Backend backend() {
  if (testBackend().cachedUserTokens) return testBackend();
  return {
      [] { return getIt().get<AuthTokenManager>()->cached(); },
      [](QString accessToken) { return validAccessTokenOnAuthorizedClient(std::move(accessToken)); },
  };
}

// Whether a failed check says that the credentials are no longer good: an expired or invalid token, or
// a refusal as unauthenticated that names no application code.
bool meansExpiredCredentials(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return AppErrorCodes::isRefreshableAuthCode(e.code);
  } catch (const GrpcError& e) {
    const ApiException converted = apiExceptionFromGrpc(e);
    if (converted.code) return AppErrorCodes::isRefreshableAuthCode(converted.code);
    return e.code() == 16;
  } catch (...) {
  }
  return false;
}
}  // namespace

SessionCheckService::SessionCheckService() {
  _timer.setInterval(period);
  connect(&_timer, &QTimer::timeout, this, &SessionCheckService::launchCheck);
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this,
            &SessionCheckService::onApplicationStateChanged);
  }
}

void SessionCheckService::start() {
  stop();
  running() = new SessionCheckService();
  running()->_timer.start();
}

void SessionCheckService::stop() {
  // A check that is running sees the instance gone when it resumes and ends there.
  delete running().data();
  running() = nullptr;
}

SessionCheckService* SessionCheckService::current() {
  return running().data();
}

void SessionCheckService::setBackendForTesting(Backend backend) {
  testBackend() = std::move(backend);
}

void SessionCheckService::onApplicationStateChanged(Qt::ApplicationState state) {
  if (state != Qt::ApplicationActive || !AuthService::instance().isSignedIn()) return;
  // Back in the foreground: check now and count a fresh period from here.
  _timer.start();
  launchCheck();
}

void SessionCheckService::launchCheck() {
  launchIn(this, check(), QStringLiteral("session check"));
}

QCoro::Task<> SessionCheckService::check() {
  AuthService& auth = AuthService::instance();
  if (!auth.isSignedIn() || _busy) co_return;
  _busy = true;
  QPointer<SessionCheckService> self(this);
  bool expired = false;
  try {
    // 1. Inside a workspace the workspace token is what is in use; its renewal speaks for the session.
    if (!WorkspaceSessionService::instance().isConnected()) {
      const Backend calls = backend();
      const std::optional<TokenPair> tokens = calls.cachedUserTokens();
      if (!tokens || tokens->accessToken.isEmpty() || tokens->refreshToken.isEmpty()) {
        expired = true;
      } else {
        // 2. The refreshing client renews an expiring token first and retries once.
        auto validation = calls.validAccessToken(tokens->accessToken);
        expired = !(co_await std::move(validation));
      }
    }
  } catch (const SessionExpiredException&) {
    // The refreshing client has already ended the session.
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    expired = meansExpiredCredentials(error);
    if (!expired) qCInfo(lcSession) << "session check failed; the next one tries again";
  }
  if (expired) {
    try {
      co_await auth.handleSessionExpired(/*silent=*/true);
    } catch (const std::exception& e) {
      qCWarning(lcSession).noquote() << "session check: ending the session failed:" << e.what();
    }
  }
  if (self) self->_busy = false;
}
