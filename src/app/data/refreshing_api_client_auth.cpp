// RefreshingApiClient: AuthService.
#include "data/refreshing_api_client_auth.h"
#include "data/models/auth_models.h"
#include "data/models/token_pair_model.h"
#include "data/refreshing_api_client_modes.h"
#include "domain/entities/legal.h"

// Api::login names the operation on the AuthApiClient interface, so the pointer to the virtual
// method reaches the delegate's override and not this one. With the open mode requireTokens
// returns at once, so signing in works while no pair is held.
QCoro::Task<TokenPairModel> RefreshingAuthApi::login(QString email, QString password) {
  return open(&Api::login, std::move(email), std::move(password));
}

QCoro::Task<QString> RefreshingAuthApi::registerUser(QString email, QString language, LegalAcceptance legal,
                                                     QString name, QString password) {
  return open(&Api::registerUser, std::move(email), std::move(language), std::move(legal), std::move(name),
              std::move(password));
}

// Open although it deals in tokens: in the user mode a refused refresh would itself call for a
// refresh. TokenModes::_refresh calls the delegate directly, so it does not pass through here.
QCoro::Task<TokenPairModel> RefreshingAuthApi::refreshToken(QString accessToken, QString refreshToken) {
  return open(&Api::refreshToken, std::move(accessToken), std::move(refreshToken));
}

QCoro::Task<OAuthStartModel> RefreshingAuthApi::oauthStart(QString provider, QString redirectUri) {
  return open(&Api::oauthStart, std::move(provider), std::move(redirectUri));
}

QCoro::Task<OAuthCompleteModel> RefreshingAuthApi::oauthComplete(
    std::optional<QString> code, std::optional<QString> deviceId, std::optional<LegalAcceptance> legal,
    std::optional<QString> pendingId, QString provider, std::optional<QString> redirectUri,
    std::optional<QString> state) {
  return open(&Api::oauthComplete, std::move(code), std::move(deviceId), std::move(legal),
              std::move(pendingId), std::move(provider), std::move(redirectUri), std::move(state));
}

QCoro::Task<> RefreshingAuthApi::requestPasswordReset(QString email, QString language) {
  return open(&Api::requestPasswordReset, std::move(email), std::move(language));
}

QCoro::Task<> RefreshingAuthApi::resendVerificationEmail(QString email, QString language) {
  return open(&Api::resendVerificationEmail, std::move(email), std::move(language));
}

QCoro::Task<> RefreshingAuthApi::verifyEmail(QString code, QString email) {
  return open(&Api::verifyEmail, std::move(code), std::move(email));
}

// The held user token is the one examined, not the argument. If it is renewed on the way, the
// answer is about the new token.
QCoro::Task<bool> RefreshingAuthApi::validAccessToken(QString) {
  return user(&Api::validAccessToken);
}

// Runs with the user's token even while a workspace pair is held, since the active mode would pick
// the workspace token first.
QCoro::Task<> RefreshingAuthApi::logoutWs(QString) {
  return user(&Api::logoutWs);
}

// Without a held user pair this fails with the sign-in error and nothing is sent.
QCoro::Task<> RefreshingAuthApi::logout(QString) {
  return user(&Api::logout);
}
