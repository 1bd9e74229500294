#pragma once

// AuthService: sign-in, sign-up, the account mails, token refresh and sign-out.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct LegalAcceptance;
struct OAuthCompleteModel;
struct OAuthStartModel;
struct TokenPairModel;

// Languages of sign-up and of the account mails are normalised to "en" or "ru".
class AuthApiClient {
 public:
  virtual ~AuthApiClient() = default;
  virtual QCoro::Task<TokenPairModel> login(QString email, QString password) = 0;
  // Signs up; yields the new user's id. The acceptance always goes out, with the client identifier.
  virtual QCoro::Task<QString> registerUser(QString email, QString language, LegalAcceptance legal,
                                            QString name, QString password) = 0;
  // Public: the expiring access token travels in the request, not as the bearer token.
  virtual QCoro::Task<TokenPairModel> refreshToken(QString accessToken, QString refreshToken) = 0;
  virtual QCoro::Task<OAuthStartModel> oauthStart(QString provider, QString redirectUri) = 0;
  // Sends provider always and each other field only when given.
  virtual QCoro::Task<OAuthCompleteModel> oauthComplete(std::optional<QString> code,
                                                        std::optional<QString> deviceId,
                                                        std::optional<LegalAcceptance> legal,
                                                        std::optional<QString> pendingId, QString provider,
                                                        std::optional<QString> redirectUri,
                                                        std::optional<QString> state) = 0;
  virtual QCoro::Task<> requestPasswordReset(QString email, QString language) = 0;
  virtual QCoro::Task<> resendVerificationEmail(QString email, QString language) = 0;
  virtual QCoro::Task<> verifyEmail(QString code, QString email) = 0;
  virtual QCoro::Task<bool> validAccessToken(QString token) = 0;
  // Ends workspace sessions of the bearer token's holder.
  virtual QCoro::Task<> logoutWs(QString token) = 0;
  virtual QCoro::Task<> logout(QString token) = 0;
};
