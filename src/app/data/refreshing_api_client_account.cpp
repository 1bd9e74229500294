// RefreshingApiClient: sign-in, the own account, the legal bundle, the role lists and the health check.
// Public operations go to the delegate at once, without a token and without renewal.
#include "data/models/auth_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/user_models.h"
#include "data/refreshing_api_client_modes.h"
#include "domain/entities/legal.h"

// Returns the delegate's task as it is: this function is no coroutine of its own, so the pair or
// the failure of the sign-in reaches the awaiting caller unchanged. The pair is not stored here,
// so keeping it is the caller's part.
QCoro::Task<TokenPairModel> RefreshingApiClient::login(QString email, QString password) {
  return _delegate->login(std::move(email), std::move(password));
}

QCoro::Task<QString> RefreshingApiClient::registerUser(QString email, QString language, LegalAcceptance legal,
                                                       QString name, QString password) {
  return _delegate->registerUser(std::move(email), std::move(language), std::move(legal), std::move(name),
                                 std::move(password));
}

// Both tokens are ordinary arguments here and are sent as the caller gave them. The call takes no
// part in the single-flight renewal of TokenModes, which asks its own delegate: it neither joins a
// running refresh nor saves the new pair.
QCoro::Task<TokenPairModel> RefreshingApiClient::refreshToken(QString accessToken, QString refreshToken) {
  return _delegate->refreshToken(std::move(accessToken), std::move(refreshToken));
}

QCoro::Task<OAuthStartModel> RefreshingApiClient::oauthStart(QString provider, QString redirectUri) {
  return _delegate->oauthStart(std::move(provider), std::move(redirectUri));
}

// The optional arguments are passed on as they stand, so an absent value stays std::nullopt for
// the delegate and is not turned into an empty string.
QCoro::Task<OAuthCompleteModel> RefreshingApiClient::oauthComplete(
    std::optional<QString> code, std::optional<QString> deviceId, std::optional<LegalAcceptance> legal,
    std::optional<QString> pendingId, QString provider, std::optional<QString> redirectUri,
    std::optional<QString> state) {
  return _delegate->oauthComplete(std::move(code), std::move(deviceId), std::move(legal),
                                  std::move(pendingId), std::move(provider), std::move(redirectUri),
                                  std::move(state));
}

QCoro::Task<> RefreshingApiClient::requestPasswordReset(QString email, QString language) {
  return _delegate->requestPasswordReset(std::move(email), std::move(language));
}

QCoro::Task<> RefreshingApiClient::resendVerificationEmail(QString email, QString language) {
  return _delegate->resendVerificationEmail(std::move(email), std::move(language));
}

QCoro::Task<> RefreshingApiClient::verifyEmail(QString code, QString email) {
  return _delegate->verifyEmail(std::move(code), std::move(email));
}

// The caller's token has no name because it is dropped: the lambda gets its token from
// _withAuthRetry, so the answer concerns that token. The lambda holds its own copy of _delegate
// and can be called again with another token.
QCoro::Task<bool> RefreshingApiClient::validAccessToken(QString) {
  return _withAuthRetry<bool>([d = _delegate](QString token) { return d->validAccessToken(token); });
}

QCoro::Task<> RefreshingApiClient::logoutWs(QString) {
  return _withAuthRetry<void>([d = _delegate](QString token) { return d->logoutWs(token); });
}

QCoro::Task<> RefreshingApiClient::logout(QString) {
  return _withAuthRetry<void>([d = _delegate](QString token) { return d->logout(token); });
}

QCoro::Task<UserModel> RefreshingApiClient::getCurrentUser(QString) {
  return _withAuthRetry<UserModel>([d = _delegate](QString token) { return d->getCurrentUser(token); });
}

// The name is captured by value and passed on as a copy, not moved out, so a second run of the
// lambda with a new token sends the same name as the first.
QCoro::Task<> RefreshingApiClient::updateName(QString, QString name) {
  return _withAuthRetry<void>([d = _delegate, name](QString token) { return d->updateName(token, name); });
}

// The three passwords are all QString, so the compiler would not notice two of them swapped: the
// order confirm, new, old has to match the delegate's. Whether the first two agree is not compared
// here.
QCoro::Task<> RefreshingApiClient::changePassword(QString, QString confirmPassword, QString newPassword,
                                                  QString oldPassword) {
  return _withAuthRetry<void>([d = _delegate, confirmPassword, newPassword, oldPassword](QString token) {
    return d->changePassword(token, confirmPassword, newPassword, oldPassword);
  });
}

QCoro::Task<> RefreshingApiClient::blockSelf(QString) {
  return _withAuthRetry<void>([d = _delegate](QString token) { return d->blockSelf(token); });
}

// The lambda keeps the picture's bytes for as long as it may run. Copying a QByteArray shares its
// buffer, so neither the capture nor a repeated upload duplicates the data on this side.
QCoro::Task<AvatarModel> RefreshingApiClient::uploadAvatar(QString, QByteArray data, QString filename) {
  return _withAuthRetry<AvatarModel>(
      [d = _delegate, data, filename](QString token) { return d->uploadAvatar(token, data, filename); });
}

QCoro::Task<> RefreshingApiClient::deleteAvatar(QString) {
  return _withAuthRetry<void>([d = _delegate](QString token) { return d->deleteAvatar(token); });
}

// An absent userId is forwarded as std::nullopt, and it is left to the delegate what that selects.
QCoro::Task<AvatarContentDto> RefreshingApiClient::downloadAvatar(QString, std::optional<QString> userId) {
  return _withAuthRetry<AvatarContentDto>(
      [d = _delegate, userId](QString token) { return d->downloadAvatar(token, userId); });
}

QCoro::Task<QList<AclRoleModel>> RefreshingApiClient::getAclInfo() {
  return _delegate->getAclInfo();
}

QCoro::Task<QList<AclRoleModel>> RefreshingApiClient::getAclWsInfo() {
  return _delegate->getAclWsInfo();
}

QCoro::Task<HealthResponseModel> RefreshingApiClient::health() {
  return _delegate->health();
}

// Needs no token, so the bundle can be fetched before anyone has signed in, as registerUser needs
// a LegalAcceptance at that point.
QCoro::Task<LegalBundle> RefreshingApiClient::getCurrentLegalBundle() {
  return _delegate->getCurrentLegalBundle();
}
