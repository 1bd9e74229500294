#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/single_flight.h"
#include "data/api_client.h"
#include "data/models/token_pair_model.h"

class ApiException;
class GrpcError;

// The ApiClient that repositories use: it chooses the token of every operation, renews a token that is
// about to expire or that the service refused (a user token by a refresh, a workspace token by
// reconnecting the workspace), and repeats the operation once with the new token. When the service no
// longer accepts the refresh token it ends the session: both pairs are cleared, the session-expired flow
// runs, and the caller gets SessionExpiredException. The token that callers pass is ignored.
//
// Renewals are single-flight: callers that need one while it runs wait for it and use its result.
// Everything runs on the UI thread; the client must outlive the operations it runs.
class RefreshingApiClient : public ApiClient {
 public:
  struct Callbacks {
    // The current user pair, from memory.
    std::function<std::optional<TokenPairModel>()> readTokens;
    // Stores a refreshed user pair.
    std::function<QCoro::Task<>(TokenPairModel)> saveTokens;
    // Drops the tokens when the session ends.
    std::function<QCoro::Task<>()> clearTokens;
    // Starts the session-expired flow (not silent) once the tokens are gone.
    std::function<QCoro::Task<>()> sessionExpired;
    // The workspace side; a client without it renews user tokens only.
    std::function<std::optional<TokenPairModel>()> readWsTokens;
    std::function<QCoro::Task<>(TokenPairModel)> saveWsTokens;
    std::function<QCoro::Task<TokenPairModel>()> reconnectWs;
  };

  RefreshingApiClient(std::shared_ptr<ApiClient> delegate, Callbacks callbacks);
  ~RefreshingApiClient() override;

  // The workspace reconnect of the authorised client: `connect` on `client` (the authorised client
  // itself, so that an expired user token is refreshed first) with the id of the connected workspace.
  // Fails with "Нет активного подключения к рабочему пространству" when no workspace is connected.
  static std::function<QCoro::Task<TokenPairModel>()> reconnectThrough(
      std::weak_ptr<ApiClient> client, std::function<QString()> connectedWorkspaceId);

  // --- AuthApiClient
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
  QCoro::Task<bool> validAccessToken(QString token) override;
  QCoro::Task<> logoutWs(QString token) override;
  QCoro::Task<> logout(QString token) override;

  // --- UserApiClient
  QCoro::Task<UserModel> getCurrentUser(QString token) override;
  QCoro::Task<> updateName(QString token, QString name) override;
  QCoro::Task<> changePassword(QString token, QString confirmPassword, QString newPassword,
                               QString oldPassword) override;
  QCoro::Task<> blockSelf(QString token) override;
  QCoro::Task<AvatarModel> uploadAvatar(QString token, QByteArray data, QString filename) override;
  QCoro::Task<> deleteAvatar(QString token) override;
  QCoro::Task<AvatarContentDto> downloadAvatar(QString token, std::optional<QString> userId) override;

  // --- InfoApiClient
  QCoro::Task<QList<AclRoleModel>> getAclInfo() override;
  QCoro::Task<QList<AclRoleModel>> getAclWsInfo() override;

  // --- CheckApiClient
  QCoro::Task<HealthResponseModel> health() override;

  // --- LegalApiClient
  QCoro::Task<LegalBundle> getCurrentLegalBundle() override;

  // --- WorkspaceApiClient
  QCoro::Task<TokenPairModel> connect(QString token, QString workspaceId) override;
  QCoro::Task<TokenPairModel> connectByInvite(QString token, QString inviteToken) override;
  QCoro::Task<TokenPairModel> createAndConnect(QString token, QString description, QString name) override;
  QCoro::Task<QString> disconnect(QString token) override;
  QCoro::Task<ListWorkspacesDetailResponseDto> listWorkspacesPaginated(
      QString token, qint64 limit, qint64 page, std::optional<QString> search) override;
  QCoro::Task<ListWorkspacesDetailResponseDto> listWorkspacesPaginatedRoot(
      QString token, qint64 limit, qint64 page, std::optional<QString> search) override;
  QCoro::Task<QStringList> listAllWorkspaceIDs(QString token) override;
  QCoro::Task<QString> updateWorkspace(QString token, QString description, QString name,
                                       QString workspaceId) override;
  QCoro::Task<QString> activateWorkspace(QString token, QString reason, QString workspaceId) override;
  QCoro::Task<QString> deActivateWorkspace(QString token, QString reason, QString workspaceId) override;
  QCoro::Task<QString> setDeleteWorkspace(QString token, QString workspaceId) override;
  QCoro::Task<QString> unDeleteWorkspace(QString token, QString reason, QString workspaceId) override;
  QCoro::Task<QString> deleteWorkspace(QString token, QString workspaceId) override;
  QCoro::Task<ListMembersResponseDto> listMembers(QString token, qint64 limit, std::optional<qint64> page,
                                                  std::optional<QString> search,
                                                  QString workspaceId) override;
  QCoro::Task<QString> addMemberByEmail(QString token, qint64 acl, QString email,
                                        QString workspaceId) override;
  QCoro::Task<QString> updateMemberACL(QString token, QString memberId, qint64 newAcl,
                                       QString workspaceId) override;
  QCoro::Task<QString> removeMember(QString token, QString memberId, QString workspaceId) override;
  QCoro::Task<QString> transferOwnership(QString token, QString newOwnerEmail, QString workspaceId) override;
  QCoro::Task<QString> createInvite(QString token, qint64 acl, std::optional<QString> expiresAt,
                                    std::optional<qint64> maxUses, QString workspaceId) override;
  QCoro::Task<ListInvitesResponseDto> listInvites(QString token, qint64 limit, std::optional<qint64> page,
                                                  std::optional<QString> search,
                                                  QString workspaceId) override;
  QCoro::Task<QString> deactivateInvite(QString token, QString inviteId, QString workspaceId) override;
  QCoro::Task<ListActivityJournalResponseDto> listActivityJournal(QString token, qint64 limit,
                                                                  std::optional<qint64> page,
                                                                  QString workspaceId) override;

 private:
  // An operation of the delegate, run with the token that the mode chooses.
  template <typename T>
  using Action = std::function<QCoro::Task<T>(QString token)>;

  // The modes (defined in refreshing_api_client_modes.h, which the operations' sources include).
  // User token: refreshed when it expires or is refused.
  template <typename T>
  QCoro::Task<T> _withAuthRetry(Action<T> action);
  // The workspace token while one is held, else the user token; renewed accordingly.
  template <typename T>
  QCoro::Task<T> _withRetry(Action<T> action);
  // The workspace token, which must be held; renewed by reconnecting the workspace only.
  template <typename T>
  QCoro::Task<T> _withWsRetry(Action<T> action);

  // The user pair with a non-empty access token, else "Необходима авторизация".
  TokenPairModel _requireUserPair() const;
  std::optional<TokenPairModel> _readWsPair() const;
  QString _readActiveToken() const;
  // A new active token: a reconnect while a workspace token is held, else a refresh.
  QCoro::Task<QString> _retryWithRefreshedToken();

  QCoro::Task<TokenPairModel> _refreshDeduplicated(TokenPairModel callerPair);
  QCoro::Task<TokenPairModel> _refresh(TokenPairModel pair);
  QCoro::Task<TokenPairModel> _reconnectWsDeduplicated();
  QCoro::Task<TokenPairModel> _reconnectWs();
  QCoro::Task<> _expireSession(QString reason);

  static bool _shouldRefreshApi(const ApiException& error);
  static bool _shouldRefreshGrpc(const GrpcError& error);
  static bool _isRefreshExpiredApi(const ApiException& error);
  static bool _isWsContextError(const ApiException& error);
  static bool _isWsContextError(const GrpcError& error);

  std::shared_ptr<ApiClient> _delegate;
  Callbacks _callbacks;
  SingleFlight<TokenPairModel> _runningRefresh;
  SingleFlight<TokenPairModel> _runningReconnect;
};
