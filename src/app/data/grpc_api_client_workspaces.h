/*
 * Declares the workspace operations of the gRPC client: connecting to a workspace, managing
 * workspaces and their members, and handling invites and the activity journal. Each method is a
 * coroutine that gets the caller's token as its first argument, fills a request from the rest and
 * converts the reply. The connect calls and createAndConnect return a token pair, the list calls
 * return their entries, and the remaining calls return the reply's message as text. The interface
 * is a virtual base, so a class that reaches it by several paths holds it once.
 */
#pragma once

#include "data/api_client_workspaces.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's WorkspaceService operations, one block each in grpc_api_client_workspaces.cpp.
class GrpcWorkspaceApi : public virtual WorkspaceApiClient, protected GrpcArea {
 public:
  QCoro::Task<TokenPairModel> connect(QString token, QString workspaceId) override;
  QCoro::Task<TokenPairModel> connectByInvite(QString token, QString inviteToken) override;
  // Description before name; the compiler cannot catch a swap.
  QCoro::Task<TokenPairModel> createAndConnect(QString token, QString description, QString name) override;
  QCoro::Task<QString> disconnect(QString token) override;
  // Pages of 20 whatever the limit asked.
  QCoro::Task<ListWorkspacesDetailResponseDto> listWorkspacesPaginated(
      QString token, qint64 limit, qint64 page, std::optional<QString> search) override;
  // Has the same fixed page size as the list above, but calls its own RPC.
  QCoro::Task<ListWorkspacesDetailResponseDto> listWorkspacesPaginatedRoot(
      QString token, qint64 limit, qint64 page, std::optional<QString> search) override;
  QCoro::Task<QStringList> listAllWorkspaceIDs(QString token) override;
  QCoro::Task<QString> updateWorkspace(QString token, QString description, QString name,
                                       QString workspaceId) override;
  // In the calls that take a reason, it stands before the workspace id.
  QCoro::Task<QString> activateWorkspace(QString token, QString reason, QString workspaceId) override;
  QCoro::Task<QString> deActivateWorkspace(QString token, QString reason, QString workspaceId) override;
  QCoro::Task<QString> setDeleteWorkspace(QString token, QString workspaceId) override;
  QCoro::Task<QString> unDeleteWorkspace(QString token, QString reason, QString workspaceId) override;
  QCoro::Task<QString> deleteWorkspace(QString token, QString workspaceId) override;
  // Page 1 when no page is given.
  QCoro::Task<ListMembersResponseDto> listMembers(QString token, qint64 limit, std::optional<qint64> page,
                                                  std::optional<QString> search,
                                                  QString workspaceId) override;
  // Takes an email address, whereas the two member calls below take a member id.
  QCoro::Task<QString> addMemberByEmail(QString token, qint64 acl, QString email,
                                        QString workspaceId) override;
  QCoro::Task<QString> updateMemberACL(QString token, QString memberId, qint64 newAcl,
                                       QString workspaceId) override;
  QCoro::Task<QString> removeMember(QString token, QString memberId, QString workspaceId) override;
  QCoro::Task<QString> transferOwnership(QString token, QString newOwnerEmail, QString workspaceId) override;
  // An expiry text that cannot be parsed ends in std::invalid_argument when the task is awaited,
  // with no request sent. No expiry and no use limit are both valid and leave their fields unset.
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
};
