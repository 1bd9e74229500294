#pragma once

#include <functional>
#include <memory>

#include "domain/repositories/auth_repository.h"

class ApiClient;
class AuthTokenManager;
class RefreshingApiClient;

// Sign-in over the public calls of the base client. The calls that need the user's token go through a
// refreshing client of the repository's own (user token only), so that a sign-in or a restored session
// reads the current user with the pair just stored.
class AuthRepositoryImpl : public AuthRepository {
 public:
  // `sessionExpired` starts the session-expired flow when the own client's refresh is refused.
  AuthRepositoryImpl(std::shared_ptr<ApiClient> baseClient, std::shared_ptr<AuthTokenManager> tokens,
                     std::function<QCoro::Task<>()> sessionExpired);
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

  std::shared_ptr<ApiClient> _baseClient;
  std::shared_ptr<AuthTokenManager> _tokens;
  std::shared_ptr<RefreshingApiClient> _userClient;
};
