/*
 * Entry point for signing in and out, registration, e-mail verification, password reset and OAuth.
 * Each method moves its arguments into one call on a shared repository and returns that call's
 * task directly, so no coroutine frame is added here. Nothing is remembered between calls, which
 * is why the provider is passed to both OAuth steps.
 */
#pragma once

#include <memory>

#include "domain/repositories/auth_repository.h"

class AuthUseCases {
 public:
  // The pointer must not be null: it is stored unchecked and dereferenced by each method.
  explicit AuthUseCases(std::shared_ptr<AuthRepository> repository) : _repository(std::move(repository)) {}

  QCoro::Task<AuthSession> login(QString email, QString password) {
    return _repository->login(std::move(email), std::move(password));
  }
  QCoro::Task<AuthSession> loginWithTokens(QString accessToken, QString refreshToken) {
    return _repository->loginWithTokens(std::move(accessToken), std::move(refreshToken));
  }
  QCoro::Task<> logout() { return _repository->logout(); }
  QCoro::Task<QString> registerUser(QString email, QString language, LegalAcceptance legal, QString name,
                                    QString password) {
    return _repository->registerUser(std::move(email), std::move(language), std::move(legal), std::move(name),
                                     std::move(password));
  }
  QCoro::Task<> verifyEmail(QString code, QString email) {
    return _repository->verifyEmail(std::move(code), std::move(email));
  }
  QCoro::Task<> resendVerificationEmail(QString email, QString language) {
    return _repository->resendVerificationEmail(std::move(email), std::move(language));
  }
  QCoro::Task<> requestPasswordReset(QString email, QString language) {
    return _repository->requestPasswordReset(std::move(email), std::move(language));
  }
  QCoro::Task<OAuthStartResult> oauthStart(QString provider, QString redirectUri) {
    return _repository->oauthStart(std::move(provider), std::move(redirectUri));
  }
  // Five of the arguments are optional strings and the provider is a plain string among them. A
  // plain string converts to an optional one, so a misplaced argument still compiles. No
  // combination is checked here: even a call with every optional empty goes on to the repository.
  QCoro::Task<OAuthCompleteResult> oauthComplete(std::optional<QString> code, std::optional<QString> deviceId,
                                                 std::optional<LegalAcceptance> legal,
                                                 std::optional<QString> pendingId, QString provider,
                                                 std::optional<QString> redirectUri,
                                                 std::optional<QString> state) {
    return _repository->oauthComplete(std::move(code), std::move(deviceId), std::move(legal),
                                      std::move(pendingId), std::move(provider), std::move(redirectUri),
                                      std::move(state));
  }
  // Restores the session saved by an earlier run.
  QCoro::Task<std::optional<AuthSession>> bootstrap() { return _repository->loadSavedSession(); }

 private:
  std::shared_ptr<AuthRepository> _repository;
};
