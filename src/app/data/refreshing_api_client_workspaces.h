/*
 * Wraps the workspace operations of an API client so that callers need not manage tokens. Each
 * override discards the token it is given and passes a pointer to the matching interface method,
 * with the remaining arguments, to a helper that runs it with a token of the right kind. The
 * helper's task goes straight back to the caller. The class declares no data members, so these
 * methods share no state of their own, and the choice of helper is what fixes the kind of token
 * for each operation.
 */
#pragma once

#include "data/api_client_workspaces.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's WorkspaceService operations, one line each in refreshing_api_client_workspaces.cpp.
class RefreshingWorkspaceApi : public virtual WorkspaceApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = WorkspaceApiClient;

 public:
  // This method and the next two hand the token pair back as their result; their bodies store
  // nothing.
  QCoro::Task<TokenPairModel> connect(QString token, QString workspaceId) override;
  QCoro::Task<TokenPairModel> connectByInvite(QString token, QString inviteToken) override;
  QCoro::Task<TokenPairModel> createAndConnect(QString token, QString description, QString name) override;
  QCoro::Task<QString> disconnect(QString token) override;
  // The limit is in the signature because the interface asks for it, but it has no effect in
  // either paginated list. The page and the search text do.
  QCoro::Task<ListWorkspacesDetailResponseDto> listWorkspacesPaginated(
      QString token, qint64 limit, qint64 page, std::optional<QString> search) override;
  QCoro::Task<ListWorkspacesDetailResponseDto> listWorkspacesPaginatedRoot(
      QString token, qint64 limit, qint64 page, std::optional<QString> search) override;
  QCoro::Task<QStringList> listAllWorkspaceIDs(QString token) override;
  QCoro::Task<QString> updateWorkspace(QString token, QString description, QString name,
                                       QString workspaceId) override;
  // Activating, deactivating and undeleting take the reason ahead of the workspace id, both as
  // QString; setDeleteWorkspace and deleteWorkspace take the id alone.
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
  // Neither limit nor page changes the request, and the same is true of listActivityJournal.
  QCoro::Task<ListInvitesResponseDto> listInvites(QString token, qint64 limit, std::optional<qint64> page,
                                                  std::optional<QString> search,
                                                  QString workspaceId) override;
  QCoro::Task<QString> deactivateInvite(QString token, QString inviteId, QString workspaceId) override;
  QCoro::Task<ListActivityJournalResponseDto> listActivityJournal(QString token, qint64 limit,
                                                                  std::optional<qint64> page,
                                                                  QString workspaceId) override;
};
