#pragma once

// The data-access interface of the service: one asynchronous operation per remote method, grouped by
// area. Operations that need a signed-in user or a connected workspace take the access token first;
// public operations take none. Every failure is an ApiException (through the refreshing client also
// SessionExpiredException or a plain error). GrpcApiClient talks to the service; RefreshingApiClient
// chooses and renews the token around it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

struct AclRoleModel;
struct AvatarContentDto;
struct AvatarModel;
struct HealthResponseModel;
struct LegalAcceptance;
struct LegalBundle;
struct ListActivityJournalResponseDto;
struct ListInvitesResponseDto;
struct ListMembersResponseDto;
struct ListWorkspacesDetailResponseDto;
struct OAuthCompleteModel;
struct OAuthStartModel;
struct TokenPairModel;
struct UserModel;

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

class UserApiClient {
 public:
  virtual ~UserApiClient() = default;
  virtual QCoro::Task<UserModel> getCurrentUser(QString token) = 0;
  virtual QCoro::Task<> updateName(QString token, QString name) = 0;
  virtual QCoro::Task<> changePassword(QString token, QString confirmPassword, QString newPassword,
                                       QString oldPassword) = 0;
  virtual QCoro::Task<> blockSelf(QString token) = 0;
  virtual QCoro::Task<AvatarModel> uploadAvatar(QString token, QByteArray data, QString filename) = 0;
  virtual QCoro::Task<> deleteAvatar(QString token) = 0;
  // The avatar of the user (the caller's own without an id).
  virtual QCoro::Task<AvatarContentDto> downloadAvatar(QString token, std::optional<QString> userId) = 0;
};

class InfoApiClient {
 public:
  virtual ~InfoApiClient() = default;
  // The system roles and the workspace roles, in the service's order; public.
  virtual QCoro::Task<QList<AclRoleModel>> getAclInfo() = 0;
  virtual QCoro::Task<QList<AclRoleModel>> getAclWsInfo() = 0;
};

class CheckApiClient {
 public:
  virtual ~CheckApiClient() = default;
  virtual QCoro::Task<HealthResponseModel> health() = 0;
};

class LegalApiClient {
 public:
  virtual ~LegalApiClient() = default;
  virtual QCoro::Task<LegalBundle> getCurrentLegalBundle() = 0;
};

class RootApiClient {
 public:
  virtual ~RootApiClient() = default;
};

class OrgsApiClient {
 public:
  virtual ~OrgsApiClient() = default;
};

class UnitsApiClient {
 public:
  virtual ~UnitsApiClient() = default;
};

class ProductsApiClient {
 public:
  virtual ~ProductsApiClient() = default;
};

class BillingApiClient {
 public:
  virtual ~BillingApiClient() = default;
};

// Operations on one workspace name it by id. The three connects yield the new workspace pair and store
// nothing. Most yield the service's message text.
class WorkspaceApiClient {
 public:
  virtual ~WorkspaceApiClient() = default;
  virtual QCoro::Task<TokenPairModel> connect(QString token, QString workspaceId) = 0;
  virtual QCoro::Task<TokenPairModel> connectByInvite(QString token, QString inviteToken) = 0;
  virtual QCoro::Task<TokenPairModel> createAndConnect(QString token, QString description, QString name) = 0;
  virtual QCoro::Task<QString> disconnect(QString token) = 0;
  virtual QCoro::Task<ListWorkspacesDetailResponseDto> listWorkspacesPaginated(
      QString token, qint64 limit, qint64 page, std::optional<QString> search) = 0;
  virtual QCoro::Task<ListWorkspacesDetailResponseDto> listWorkspacesPaginatedRoot(
      QString token, qint64 limit, qint64 page, std::optional<QString> search) = 0;
  virtual QCoro::Task<QStringList> listAllWorkspaceIDs(QString token) = 0;
  virtual QCoro::Task<QString> updateWorkspace(QString token, QString description, QString name,
                                               QString workspaceId) = 0;
  virtual QCoro::Task<QString> activateWorkspace(QString token, QString reason, QString workspaceId) = 0;
  virtual QCoro::Task<QString> deActivateWorkspace(QString token, QString reason, QString workspaceId) = 0;
  virtual QCoro::Task<QString> setDeleteWorkspace(QString token, QString workspaceId) = 0;
  virtual QCoro::Task<QString> unDeleteWorkspace(QString token, QString reason, QString workspaceId) = 0;
  virtual QCoro::Task<QString> deleteWorkspace(QString token, QString workspaceId) = 0;
  virtual QCoro::Task<ListMembersResponseDto> listMembers(QString token, qint64 limit,
                                                          std::optional<qint64> page,
                                                          std::optional<QString> search,
                                                          QString workspaceId) = 0;
  virtual QCoro::Task<QString> addMemberByEmail(QString token, qint64 acl, QString email,
                                                QString workspaceId) = 0;
  virtual QCoro::Task<QString> updateMemberACL(QString token, QString memberId, qint64 newAcl,
                                               QString workspaceId) = 0;
  virtual QCoro::Task<QString> removeMember(QString token, QString memberId, QString workspaceId) = 0;
  virtual QCoro::Task<QString> transferOwnership(QString token, QString newOwnerEmail,
                                                 QString workspaceId) = 0;
  // `expiresAt` is an ISO-8601 date-time (local time without a zone); one that does not parse fails with
  // std::invalid_argument before anything is logged or sent.
  virtual QCoro::Task<QString> createInvite(QString token, qint64 acl, std::optional<QString> expiresAt,
                                            std::optional<qint64> maxUses, QString workspaceId) = 0;
  virtual QCoro::Task<ListInvitesResponseDto> listInvites(QString token, qint64 limit,
                                                          std::optional<qint64> page,
                                                          std::optional<QString> search,
                                                          QString workspaceId) = 0;
  virtual QCoro::Task<QString> deactivateInvite(QString token, QString inviteId, QString workspaceId) = 0;
  virtual QCoro::Task<ListActivityJournalResponseDto> listActivityJournal(QString token, qint64 limit,
                                                                          std::optional<qint64> page,
                                                                          QString workspaceId) = 0;
};

class WsOrgsApiClient {
 public:
  virtual ~WsOrgsApiClient() = default;
};

class WsStocksApiClient {
 public:
  virtual ~WsStocksApiClient() = default;
};

class WsSupplyPlansApiClient {
 public:
  virtual ~WsSupplyPlansApiClient() = default;
};

class WsUnitsApiClient {
 public:
  virtual ~WsUnitsApiClient() = default;
};

class WsReportsApiClient {
 public:
  virtual ~WsReportsApiClient() = default;
};

class DocumentsApiClient {
 public:
  virtual ~DocumentsApiClient() = default;
};

class TalvexApiClient {
 public:
  virtual ~TalvexApiClient() = default;
};

class NotificationsApiClient {
 public:
  virtual ~NotificationsApiClient() = default;
};

class IssuesApiClient {
 public:
  virtual ~IssuesApiClient() = default;
};

class ApiClient : public AuthApiClient,
                  public UserApiClient,
                  public InfoApiClient,
                  public CheckApiClient,
                  public LegalApiClient,
                  public RootApiClient,
                  public OrgsApiClient,
                  public UnitsApiClient,
                  public ProductsApiClient,
                  public BillingApiClient,
                  public WorkspaceApiClient,
                  public WsOrgsApiClient,
                  public WsStocksApiClient,
                  public WsSupplyPlansApiClient,
                  public WsUnitsApiClient,
                  public WsReportsApiClient,
                  public DocumentsApiClient,
                  public TalvexApiClient,
                  public NotificationsApiClient,
                  public IssuesApiClient {};
