#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/legal.h"
#include "domain/entities/oauth_results.h"
#include "domain/entities/user.h"

// Sign-in, sign-up and the saved session.
class AuthRepository {
 public:
  virtual ~AuthRepository() = default;

  // Signs in, stores the pair and reads the signed-in user.
  virtual QCoro::Task<AuthSession> login(QString email, QString password) = 0;
  // Stores a pair obtained elsewhere (OAuth) and reads the signed-in user.
  virtual QCoro::Task<AuthSession> loginWithTokens(QString accessToken, QString refreshToken) = 0;
  // Signs out on the service; both pairs are cleared whether or not that succeeded.
  virtual QCoro::Task<> logout() = 0;
  // Creates an account; yields the new user's id.
  virtual QCoro::Task<QString> registerUser(QString email, QString language, LegalAcceptance legal,
                                            QString name, QString password) = 0;
  virtual QCoro::Task<> verifyEmail(QString code, QString email) = 0;
  virtual QCoro::Task<> resendVerificationEmail(QString email, QString language) = 0;
  virtual QCoro::Task<> requestPasswordReset(QString email, QString language) = 0;
  virtual QCoro::Task<OAuthStartResult> oauthStart(QString provider, QString redirectUri) = 0;
  // Stores nothing: the caller signs in with the tokens of the result.
  virtual QCoro::Task<OAuthCompleteResult> oauthComplete(std::optional<QString> code,
                                                         std::optional<QString> deviceId,
                                                         std::optional<LegalAcceptance> legal,
                                                         std::optional<QString> pendingId, QString provider,
                                                         std::optional<QString> redirectUri,
                                                         std::optional<QString> state) = 0;
  // The session saved by an earlier run, or none; never fails.
  virtual QCoro::Task<std::optional<AuthSession>> loadSavedSession() = 0;
};
