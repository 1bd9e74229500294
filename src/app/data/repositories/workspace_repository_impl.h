#pragma once

#include <memory>

#include "domain/repositories/workspace_repository.h"

class AuthApiClient;
class WorkspaceApiClient;
class WsTokenManager;
struct TokenPairModel;

// Workspaces through the authorised client, which checks the user token before any call ("Необходима
// авторизация"). Entering a workspace keeps the new workspace pair and then
// revokes the previous workspace session with that session's own token.
class WorkspaceRepositoryImpl : public WorkspaceRepository {
 public:
  // `revokingClient` signs out the previous workspace session. It must send the token it is given as it
  // is (the base client): with the user's token instead, the service would end the workspace session
  // just opened along with the old one.
  WorkspaceRepositoryImpl(std::shared_ptr<WorkspaceApiClient> client,
                          std::shared_ptr<AuthApiClient> revokingClient,
                          std::shared_ptr<WsTokenManager> wsTokens);

  QCoro::Task<PaginatedWorkspaceDetails> listWorkspacesPaginated(qint64 limit, qint64 page,
                                                                 std::optional<QString> search) override;
  QCoro::Task<PaginatedWorkspaceDetails> listWorkspacesPaginatedRoot(qint64 limit, qint64 page,
                                                                     std::optional<QString> search) override;
  QCoro::Task<QStringList> listAllWorkspaceIDs() override;
  QCoro::Task<TokenPair> connect(QString workspaceId) override;
  QCoro::Task<TokenPair> connectByInvite(QString inviteToken) override;
  QCoro::Task<TokenPair> createAndConnect(QString description, QString name) override;
  QCoro::Task<QString> disconnect() override;
  QCoro::Task<QString> updateWorkspace(QString description, QString name, QString workspaceId) override;
  QCoro::Task<QString> activateWorkspace(QString reason, QString workspaceId) override;
  QCoro::Task<QString> deActivateWorkspace(QString reason, QString workspaceId) override;
  QCoro::Task<QString> setDeleteWorkspace(QString workspaceId) override;
  QCoro::Task<QString> unDeleteWorkspace(QString reason, QString workspaceId) override;
  QCoro::Task<QString> deleteWorkspace(QString workspaceId) override;
  QCoro::Task<QString> transferOwnership(QString newOwnerEmail, QString workspaceId) override;
  QCoro::Task<PaginatedMembers> listMembers(qint64 limit, QString workspaceId, std::optional<qint64> page,
                                            std::optional<QString> search) override;
  QCoro::Task<QString> addMemberByEmail(qint64 acl, QString email, QString workspaceId) override;
  QCoro::Task<QString> updateMemberACL(QString memberId, qint64 newAcl, QString workspaceId) override;
  QCoro::Task<QString> removeMember(QString memberId, QString workspaceId) override;
  QCoro::Task<PaginatedInvites> listInvites(qint64 limit, std::optional<QString> search,
                                            QString workspaceId) override;
  QCoro::Task<QString> createInvite(qint64 acl, std::optional<QString> expiresAt,
                                    std::optional<qint64> maxUses, QString workspaceId) override;
  QCoro::Task<QString> deactivateInvite(QString inviteId, QString workspaceId) override;
  QCoro::Task<QList<WorkspaceAuditEvent>> listActivityJournal(qint64 limit, QString workspaceId) override;

 private:
  // Keeps the new pair, then ends the session of the pair it replaced.
  QCoro::Task<TokenPair> _enter(std::optional<QString> previousAccessToken, TokenPairModel pair);
  QCoro::Task<> _revokePreviousWsSession(std::optional<QString> previousAccessToken);
  std::optional<QString> _heldWsAccessToken() const;

  std::shared_ptr<WorkspaceApiClient> _client;
  std::shared_ptr<AuthApiClient> _revokingClient;
  std::shared_ptr<WsTokenManager> _wsTokens;
};
