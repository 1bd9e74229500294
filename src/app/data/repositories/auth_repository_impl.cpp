/*
 * Carries out sign-in, sign-out, registration and session restore on top of three clients and the
 * token manager. Calls made before a user is signed in go to `_baseClient`; reading the current
 * user and signing out go to the authorised clients. Both sign-in paths store the token pair first
 * and then read the user, because that read depends on the stored pair. At start-up
 * `loadSavedSession` takes the same user read and uses the kind of failure to decide whether the
 * stored pair is kept or cleared.
 */
#include "data/repositories/auth_repository_impl.h"

#include <grpcpp/support/status_code_enum.h>

#include "core/dev_log.h"
#include "data/api_client_auth.h"
#include "data/api_client_user.h"
#include "data/api_exception.h"
#include "data/auth_token_manager.h"
#include "data/models/auth_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/user_models.h"

namespace {
// The service did not answer: no connection, or no answer in time.
bool isUnreachable(const ApiException& error) {
  // An error with a code counts as an answer from the service, even if its gRPC status is
  // UNAVAILABLE, so this test has to come first.
  if (error.code) return false;
  return error.grpc == grpc::StatusCode::UNAVAILABLE || error.grpc == grpc::StatusCode::DEADLINE_EXCEEDED ||
         error.clientKey == u"common.network_error" || error.clientKey == u"common.timeout";
}
}  // namespace

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<AuthApiClient> baseClient,
                                       std::shared_ptr<AuthApiClient> authorizedAuth,
                                       std::shared_ptr<UserApiClient> authorizedUser,
                                       std::shared_ptr<AuthTokenManager> tokens)
    : _baseClient(std::move(baseClient)),
      _authorizedAuth(std::move(authorizedAuth)),
      _authorizedUser(std::move(authorizedUser)),
      _tokens(std::move(tokens)) {}

AuthRepositoryImpl::~AuthRepositoryImpl() = default;

// Must run after `_tokens` holds a pair: the user is read through the authorised client, and its
// model is turned into the domain session.
QCoro::Task<AuthSession> AuthRepositoryImpl::_currentSession() {
  const UserModel user = co_await _authorizedUser->getCurrentUser(QString());
  co_return AuthSession{user.toDomain()};
}

QCoro::Task<AuthSession> AuthRepositoryImpl::login(QString email, QString password) {
  const TokenPairModel pair = co_await _baseClient->login(email, password);
  // Saving comes before the user read. If that read then throws, the exception reaches the caller
  // with the pair already stored.
  co_await _tokens->save(pair.toDomain());
  co_return co_await _currentSession();
}

QCoro::Task<AuthSession> AuthRepositoryImpl::loginWithTokens(QString accessToken, QString refreshToken) {
  const TokenPair pair{accessToken, refreshToken};
  co_await _tokens->save(pair);
  co_return co_await _currentSession();
}

QCoro::Task<> AuthRepositoryImpl::logout() {
  // The tokens are cleared also when the sign-out fails; the failure is passed on afterwards.
  std::exception_ptr failure;
  // Without a cached access token there is no session to end remotely, so the call is skipped and
  // just the clearing below runs.
  const std::optional<TokenPair> pair = _tokens->cached();
  if (pair && !pair->accessToken.isEmpty()) {
    try {
      co_await _authorizedAuth->logout(QString());
    } catch (...) {
      // Kept for later because C++ does not allow co_await inside a catch handler, and clearing
      // the tokens has to be awaited.
      failure = std::current_exception();
    }
  }
  co_await _tokens->clear();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<QString> AuthRepositoryImpl::registerUser(QString email, QString language, LegalAcceptance legal,
                                                      QString name, QString password) {
  return _baseClient->registerUser(std::move(email), std::move(language), std::move(legal), std::move(name),
                                   std::move(password));
}

QCoro::Task<> AuthRepositoryImpl::verifyEmail(QString code, QString email) {
  return _baseClient->verifyEmail(std::move(code), std::move(email));
}

QCoro::Task<> AuthRepositoryImpl::resendVerificationEmail(QString email, QString language) {
  return _baseClient->resendVerificationEmail(std::move(email), std::move(language));
}

QCoro::Task<> AuthRepositoryImpl::requestPasswordReset(QString email, QString language) {
  return _baseClient->requestPasswordReset(std::move(email), std::move(language));
}

QCoro::Task<OAuthStartResult> AuthRepositoryImpl::oauthStart(QString provider, QString redirectUri) {
  const OAuthStartModel model = co_await _baseClient->oauthStart(provider, redirectUri);
  co_return model.toDomain();
}

QCoro::Task<OAuthCompleteResult> AuthRepositoryImpl::oauthComplete(
    std::optional<QString> code, std::optional<QString> deviceId, std::optional<LegalAcceptance> legal,
    std::optional<QString> pendingId, QString provider, std::optional<QString> redirectUri,
    std::optional<QString> state) {
  // The model is awaited here instead of returning the client's task, since it has to be converted
  // to the domain type.
  const OAuthCompleteModel model =
      co_await _baseClient->oauthComplete(code, deviceId, legal, pendingId, provider, redirectUri, state);
  co_return model.toDomain();
}

QCoro::Task<std::optional<AuthSession>> AuthRepositoryImpl::loadSavedSession() {
  // Never fails: a session that cannot be restored is dropped, and the user signs in again.
  std::optional<TokenPair> pair;
  try {
    pair = co_await _tokens->load();
  } catch (const std::exception& error) {
    qCWarning(lcData) << "Saved session not readable:" << error.what();
    co_return std::nullopt;
  }
  // Both halves are needed: a pair with an access token but an empty refresh token counts as no
  // saved session, and nothing is cleared.
  if (!pair || pair->accessToken.isEmpty() || pair->refreshToken.isEmpty()) co_return std::nullopt;

  // The flags carry the outcome out of the try block, as the awaited clearing cannot happen in the
  // handlers.
  bool restored = false;
  bool unreachable = false;
  std::optional<AuthSession> session;
  try {
    session = co_await _currentSession();
    restored = true;
  } catch (const ApiException& error) {
    qCWarning(lcData) << "Saved session not restored:" << error.what();
    // A timeout sets this to true and the pair is kept. A coded error leaves it false, as do the
    // two handlers below, and the pair is then cleared.
    unreachable = isUnreachable(error);
  } catch (const std::exception& error) {
    qCWarning(lcData) << "Saved session not restored:" << error.what();
  } catch (...) {
    qCWarning(lcData) << "Saved session not restored";
  }
  if (restored) co_return session;
  // Only a refusal by the service ends the saved session; without an answer it is tried again at the
  // next start.
  if (unreachable) co_return std::nullopt;
  try {
    co_await _tokens->clear();
  } catch (const std::exception& error) {
    // A failed clearing is just logged, so the caller still gets "no session" instead of an
    // exception.
    qCWarning(lcData) << "Tokens of an unrestored session not cleared:" << error.what();
  }
  co_return std::nullopt;
}
