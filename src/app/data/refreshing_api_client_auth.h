/*
 * Declares the authentication operations of the refreshing client as overrides of AuthApiClient,
 * each passed to the delegate through a token mode of RefreshingArea. AuthApiClient is a virtual
 * base, so a class that also inherits it virtually by another path has one such base, served by
 * these overrides. Api must name the interface and not this class, because the member pointers
 * taken from it are called on the delegate.
 */
#pragma once

#include "data/api_client_auth.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's AuthService operations, one line each in refreshing_api_client_auth.cpp.
class RefreshingAuthApi : public virtual AuthApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = AuthApiClient;

 public:
  QCoro::Task<TokenPairModel> login(QString email, QString password) override;
  QCoro::Task<QString> registerUser(QString email, QString language, LegalAcceptance legal, QString name,
                                    QString password) override;
  QCoro::Task<TokenPairModel> refreshToken(QString accessToken, QString refreshToken) override;
  QCoro::Task<OAuthStartModel> oauthStart(QString provider, QString redirectUri) override;
  QCoro::Task<OAuthCompleteModel> oauthComplete(std::optional<QString> code, std::optional<QString> deviceId,
                                                std::optional<LegalAcceptance> legal,
                                                std::optional<QString> pendingId, QString provider,
                                                std::optional<QString> redirectUri,
                                                std::optional<QString> state) override;
  QCoro::Task<> requestPasswordReset(QString email, QString language) override;
  QCoro::Task<> resendVerificationEmail(QString email, QString language) override;
  QCoro::Task<> verifyEmail(QString code, QString email) override;
  // The token parameter is there to match the interface; the definition leaves it unnamed and
  // ignores it, as do logoutWs and logout.
  QCoro::Task<bool> validAccessToken(QString token) override;
  QCoro::Task<> logoutWs(QString token) override;
  QCoro::Task<> logout(QString token) override;
};
