#pragma once

#include <memory>

#include "domain/repositories/auth_repository.h"

class AuthApiClient;
class AuthTokenManager;
class UserApiClient;

// Sign-in over the public calls of the base client. The calls that need the user's token (the current
// user, sign-out) go through the one authorised client, so that a sign-in or a restored session reads
// the current user with the pair just stored, and a renewal they need joins any other under way.
class AuthRepositoryImpl : public AuthRepository {
 public:
  // `authorizedAuth` and `authorizedUser` are the authorised client.
  AuthRepositoryImpl(std::shared_ptr<AuthApiClient> baseClient, std::shared_ptr<AuthApiClient> authorizedAuth,
                     std::shared_ptr<UserApiClient> authorizedUser, std::shared_ptr<AuthTokenManager> tokens);
  ~AuthRepositoryImpl() override;

  QCoro::Task<AuthSession> login(QString email, QString password) override;
  QCoro::Task<AuthSession> loginWithTokens(QString accessToken, QString refreshToken) override;
  QCoro::Task<> logout() override;
  QCoro::Task<QString> registerUser(QString email, QString language, LegalAcceptance legal, QString name,
                                    QString password) override;
  QCoro::Task<> verifyEmail(QString code, QString email) override;
  QCoro::Task<> resendVerificationEmail(QString email, QString language) override;
  QCoro::Task<> requestPasswordReset(QString email, QString language) override;
  QCoro::Task<OAuthStartResult> oauthStart(QString provider, QString redirectUri) override;
  QCoro::Task<OAuthCompleteResult> oauthComplete(std::optional<QString> code, std::optional<QString> deviceId,
                                                 std::optional<LegalAcceptance> legal,
                                                 std::optional<QString> pendingId, QString provider,
                                                 std::optional<QString> redirectUri,
                                                 std::optional<QString> state) override;
  QCoro::Task<std::optional<AuthSession>> loadSavedSession() override;

 private:
  QCoro::Task<AuthSession> _currentSession();

  std::shared_ptr<AuthApiClient> _baseClient;
  std::shared_ptr<AuthApiClient> _authorizedAuth;
  std::shared_ptr<UserApiClient> _authorizedUser;
  std::shared_ptr<AuthTokenManager> _tokens;
};
