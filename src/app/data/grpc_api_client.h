#pragma once

#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <type_traits>

#include "api/pb/grpc_call_options.h"
#include "data/api_client.h"

class MicroDateTime;
class NetworkDebugLogStore;
struct IssueAttachment;
namespace google::protobuf {
class Message;
class Timestamp;
}  // namespace google::protobuf
namespace zenmor {
class IssueFileUpload;
class LegalAcceptance;
}  // namespace zenmor

namespace grpc_api_detail {
// The result of a call: what `convert` makes of the reply.
template <typename Reply, typename Convert>
using CallResult = std::invoke_result_t<Convert&, Reply>;
}  // namespace grpc_api_detail

// The ApiClient that talks to the service: one TLS channel, the twenty service stubs on it, the call
// options (deadline and bearer token) of every call, and one wrapper, _callRpc, that writes request,
// answer and failure to the support log and turns every gRPC failure into ApiException.
//
// Calls complete on the UI thread's event loop; nothing here blocks it.
class GrpcApiClient : public ApiClient {
 public:
  // The product's channel: the service host and port of this build, trusting the platform's roots (and,
  // in a development build that names one, an extra root), with full certificate and host-name checks.
  GrpcApiClient();
  // A channel to `target` ("host:port") trusting only the given PEM roots; tests point it at the fake
  // service. Verification is the same as the product's.
  GrpcApiClient(const QString& target, const QByteArray& rootCertificatesPem);
  ~GrpcApiClient() override;
  GrpcApiClient(const GrpcApiClient&) = delete;
  GrpcApiClient& operator=(const GrpcApiClient&) = delete;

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
  // Signs out on the service; the answer is dropped.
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
  // Fails with a format error when a publication date of the bundle or of a document is not ISO 8601.
  QCoro::Task<LegalBundle> getCurrentLegalBundle() override;

  // --- WorkspaceApiClient
  QCoro::Task<TokenPairModel> connect(QString token, QString workspaceId) override;
  QCoro::Task<TokenPairModel> connectByInvite(QString token, QString inviteToken) override;
  QCoro::Task<TokenPairModel> createAndConnect(QString token, QString description, QString name) override;
  QCoro::Task<QString> disconnect(QString token) override;
  // Pages of 20 whatever the limit asked.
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
  // Page 1 when no page is given.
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
  // Always page 1.
  QCoro::Task<ListInvitesResponseDto> listInvites(QString token, qint64 limit, std::optional<qint64> page,
                                                  std::optional<QString> search,
                                                  QString workspaceId) override;
  QCoro::Task<QString> deactivateInvite(QString token, QString inviteId, QString workspaceId) override;
  // Always page 1.
  QCoro::Task<ListActivityJournalResponseDto> listActivityJournal(QString token, qint64 limit,
                                                                  std::optional<qint64> page,
                                                                  QString workspaceId) override;

 protected:
  struct Stubs;

  // The default options plus "authorization: Bearer <token>" (20 s). An empty token fails at once with
  // ApiException 401 "auth.unauthorized": nothing is sent and nothing is logged.
  GrpcCallOptions _authOptions(const QString& token) const;
  // The same with the 180 s deadline of file transfers.
  GrpcCallOptions _authFileOptions(const QString& token) const;
  static const GrpcCallOptions& _fileTransferOptions();  // 180 s, no metadata
  static const GrpcCallOptions& _mailCallOptions();      // 45 s, no metadata

  // Runs one prepared call: the operation `method` of `stub` with the request and the options. Logs
  // REQ, then RES with the answer or the failure; a GrpcError becomes ApiException (also written to the
  // developer log). `convert` turns the answer into the result inside the logged scope, so that its
  // failures are logged as well.
  template <typename Stub, typename Request, typename Reply, typename Convert>
  QCoro::Task<grpc_api_detail::CallResult<Reply, Convert>> _callRpc(
      QString label, Request request, Stub& stub,
      QCoro::Task<Reply> (Stub::*method)(Request, const GrpcCallOptions&), GrpcCallOptions options,
      Convert convert);

  // The loggable forms of requests and answers whose plain JSON form would show secrets or file
  // contents; none for every other message, which is logged as it is.
  static std::optional<nlohmann::ordered_json> _requestLogPayload(const google::protobuf::Message& request);
  static std::optional<nlohmann::ordered_json> _toLoggable(const google::protobuf::Message& answer);

  // Batch answers: when nothing succeeded and an error text says the credentials are invalid or
  // expired, raises GrpcError 16 with that text (not converted), so that the refreshing client renews
  // the token and repeats the whole batch.
  static void _throwIfBatchAuthFailure(qint64 successCount, const QStringList& errors);
  template <typename BatchResult>
  static BatchResult _checkBatchAuthErrors(BatchResult result) {
    _throwIfBatchAuthFailure(result.count, result.errors);
    return result;
  }

  // A date as the standard Timestamp: whole seconds toward the past and the remaining microseconds as
  // nanos. No date gives no Timestamp, so that the caller leaves the field unset.
  static std::optional<google::protobuf::Timestamp> _dateToTimestamp(
      const std::optional<MicroDateTime>& date);

  // The language of sign-up, of the account mails and of accounts made by administrators: "en" for
  // any English code, else "ru".
  static QString _normalizeLanguage(const QString& code);
  // A legal acceptance as the request carries it, with the client identifier as its user agent; none
  // without an acceptance.
  static std::optional<zenmor::LegalAcceptance> _legalProto(const std::optional<LegalAcceptance>& acceptance);

  // An attachment of an issue, a comment or a resolution as the request carries it.
  static zenmor::IssueFileUpload _toIssueFileUpload(const IssueAttachment& attachment);

  std::unique_ptr<Stubs> _stubs;
  NetworkDebugLogStore& _log;
  GrpcCallOptions _defaultOptions;
};
