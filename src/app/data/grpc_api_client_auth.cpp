// GrpcApiClient: AuthService.
#include "data/grpc_api_client_auth.h"
#include "api/pb/auth.client.h"
#include "data/grpc_api_client_call.h"
#include "data/jwt_access.h"
#include "data/models/auth_models.h"
#include "data/models/token_pair_model.h"
#include "domain/entities/legal.h"

using namespace grpc_api_detail;

// Turns the sign-up, sign-in, token and account-mail operations into AuthService calls. A method
// fills a protobuf request and hands it to GrpcApiCalls::call with a log label, a stub method,
// call options and a conversion, then awaits the result; a gRPC failure reaches the caller as
// ApiException. Calls made without a session use open(), the two that ask for an email use mail()
// with its longer deadline, and the three about an existing session carry the token through
// bearer(). Nothing is stored here: the token pairs from login and refreshToken are only returned,
// so keeping them is up to the caller.
QCoro::Task<TokenPairModel> GrpcAuthApi::login(QString email, QString password) {
  zenmor::LoginRequest request;
  request.set_email(email.toStdString());
  request.set_password(password.toStdString());
  // Runs on a decoding thread, not the UI thread, so it captures nothing and works on the reply
  // alone.
  auto convert = [](const zenmor::TokenPairResponse& reply) { return TokenPairModel::fromProto(reply); };
  auto call = _grpc().call(QStringLiteral("AuthService.Login"), std::move(request),
                           &zenmor::AuthServiceClient::login, _grpc().open(), convert);
  co_return co_await std::move(call);
}

// Runs under the 45 s mail deadline instead of the usual 20 s. Drop makes the result void, so
// completing without an exception is the only sign of success.
QCoro::Task<> GrpcAuthApi::requestPasswordReset(QString email, QString language) {
  zenmor::RequestPasswordResetRequest request;
  request.set_email(email.toStdString());
  request.set_language(utf8(GrpcApiCalls::normalizeLanguage(language)));
  co_await _grpc().call(QStringLiteral("AuthService.RequestPasswordReset"), std::move(request),
                        &zenmor::AuthServiceClient::requestPasswordReset, GrpcApiCalls::mail(), Drop());
}

// Returns the id from the reply, not a token pair: a caller that wants a session still has to call
// login.
QCoro::Task<QString> GrpcAuthApi::registerUser(QString email, QString language, LegalAcceptance legal,
                                               QString name, QString password) {
  zenmor::RegisterRequest request;
  request.set_email(utf8(email));
  request.set_name(utf8(name));
  request.set_password(utf8(password));
  // The acceptance is a plain value here, so it converts to a filled optional and legalProto has a
  // message to give; that is why its result is dereferenced without a check, unlike in
  // oauthComplete.
  request.set_language(utf8(GrpcApiCalls::normalizeLanguage(language)));
  *request.mutable_legal() = *GrpcApiCalls::legalProto(legal);
  auto convert = [](const zenmor::UserIdResponse& reply) { return textOf(reply.id()); };
  // The stub method ends in an underscore because register is a reserved word in C++.
  auto call = _grpc().call(QStringLiteral("AuthService.Register"), std::move(request),
                           &zenmor::AuthServiceClient::register_, _grpc().open(), convert);
  co_return co_await std::move(call);
}

// Sent with open(), not bearer(): the access token travels inside the message, so an empty one
// does not stop the call before it is sent.
QCoro::Task<TokenPairModel> GrpcAuthApi::refreshToken(QString accessToken, QString refreshToken) {
  zenmor::RefreshTokenRequest request;
  request.set_refresh_token(utf8(refreshToken));
  // An access token past its bound is dropped, not sent: the refresh token is what renews the pair.
  if (JwtAccess::isWithinBound(accessToken)) request.set_access_token(utf8(accessToken));
  auto convert = [](const zenmor::TokenPairResponse& reply) { return TokenPairModel::fromProto(reply); };
  auto call = _grpc().call(QStringLiteral("AuthService.RefreshToken"), std::move(request),
                           &zenmor::AuthServiceClient::refreshToken, _grpc().open(), convert);
  co_return co_await std::move(call);
}

QCoro::Task<OAuthStartModel> GrpcAuthApi::oauthStart(QString provider, QString redirectUri) {
  zenmor::OAuthStartRequest request;
  request.set_provider(utf8(provider));
  request.set_redirect_uri(utf8(redirectUri));
  auto convert = [](const zenmor::OAuthStartResponse& reply) { return OAuthStartModel::fromProto(reply); };
  auto call = _grpc().call(QStringLiteral("AuthService.OAuthStart"), std::move(request),
                           &zenmor::AuthServiceClient::oAuthStart, _grpc().open(), convert);
  co_return co_await std::move(call);
}

// The string parameters stand in alphabetical order and share their types, so two swapped
// arguments still compile; check the order at the call site.
QCoro::Task<OAuthCompleteModel> GrpcAuthApi::oauthComplete(std::optional<QString> code,
                                                           std::optional<QString> deviceId,
                                                           std::optional<LegalAcceptance> legal,
                                                           std::optional<QString> pendingId, QString provider,
                                                           std::optional<QString> redirectUri,
                                                           std::optional<QString> state) {
  zenmor::OAuthCompleteRequest request;
  request.set_provider(utf8(provider));
  // Only an absent optional leaves its field unset. One that holds an empty string still reaches
  // the setter.
  if (code) request.set_code(utf8(*code));
  if (state) request.set_state(utf8(*state));
  if (deviceId) request.set_device_id(utf8(*deviceId));
  if (redirectUri) request.set_redirect_uri(utf8(*redirectUri));
  if (pendingId) request.set_pending_id(utf8(*pendingId));
  // Tested before mutable_legal() is touched, because that call alone would mark the submessage as
  // present in the request.
  if (auto proto = GrpcApiCalls::legalProto(legal)) *request.mutable_legal() = std::move(*proto);
  auto convert = [](const zenmor::OAuthCompleteResponse& reply) {
    return OAuthCompleteModel::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("AuthService.OAuthComplete"), std::move(request),
                           &zenmor::AuthServiceClient::oAuthComplete, _grpc().open(), convert);
  co_return co_await std::move(call);
}

QCoro::Task<> GrpcAuthApi::resendVerificationEmail(QString email, QString language) {
  zenmor::ResendVerificationEmailRequest request;
  request.set_email(utf8(email));
  request.set_language(utf8(GrpcApiCalls::normalizeLanguage(language)));
  co_await _grpc().call(QStringLiteral("AuthService.ResendVerificationEmail"), std::move(request),
                        &zenmor::AuthServiceClient::resendVerificationEmail, GrpcApiCalls::mail(), Drop());
}

// The code comes before the email in the signature, the reverse of the order in which the fields
// are set below.
QCoro::Task<> GrpcAuthApi::verifyEmail(QString code, QString email) {
  zenmor::VerifyEmailRequest request;
  request.set_email(utf8(email));
  request.set_code(utf8(code));
  co_await _grpc().call(QStringLiteral("AuthService.VerifyEmail"), std::move(request),
                        &zenmor::AuthServiceClient::verifyEmail, _grpc().open(), Drop());
}

// The token to check is the one in the authorization metadata; the request message itself is
// empty.
QCoro::Task<bool> GrpcAuthApi::validAccessToken(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // False comes only from a reply that says so. A call that fails, by a refused token or a lost
  // connection alike, throws instead of giving false.
  auto convert = [](const zenmor::ValidTokenResponse& reply) { return reply.ok(); };
  auto call = _grpc().call(QStringLiteral("AuthService.ValidAccessToken"), zenmor::ValidAccessTokenRequest(),
                           &zenmor::AuthServiceClient::validAccessToken, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<> GrpcAuthApi::logoutWs(QString token) {
  // An empty token throws ApiException 401 here, before anything is sent, so signing out without a
  // token is a failure and not a silent success.
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("AuthService.LogoutWs"), zenmor::LogoutWsRequest(),
                        &zenmor::AuthServiceClient::logoutWs, options, Drop());
}

QCoro::Task<> GrpcAuthApi::logout(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("AuthService.Logout"), zenmor::LogoutRequest(),
                        &zenmor::AuthServiceClient::logout, options, Drop());
}
