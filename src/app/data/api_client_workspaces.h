/*
 * Declares the asynchronous calls for entering and leaving workspaces, managing them and their
 * members and invitations, and reading their journal. The class has no data members, so a caller
 * that enters a workspace must keep the token pair it is given and choose the token for each later
 * call itself. Parameters after the token mostly share the type QString, so their order has to be
 * checked by eye.
 */
#pragma once

// WorkspaceService: workspaces, their members, invitations and activity journal.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

struct ListActivityJournalResponseDto;
struct ListInvitesResponseDto;
struct ListMembersResponseDto;
struct ListWorkspacesDetailResponseDto;
struct TokenPairModel;

// Operations on one workspace name it by id. The three connects yield the new workspace pair and store
// nothing. Most yield the service's message text.
class WorkspaceApiClient {
 public:
  virtual ~WorkspaceApiClient() = default;
  virtual QCoro::Task<TokenPairModel> connect(QString token, QString workspaceId) = 0;
  // Takes two tokens, the caller's own first and the invitation's second. No workspace id is
  // passed, so the invitation has to determine which workspace is entered.
  virtual QCoro::Task<TokenPairModel> connectByInvite(QString token, QString inviteToken) = 0;
  virtual QCoro::Task<TokenPairModel> createAndConnect(QString token, QString description, QString name) = 0;
  // Has no workspace id: the token is all that tells which connection is meant.
  virtual QCoro::Task<QString> disconnect(QString token) = 0;
  virtual QCoro::Task<ListWorkspacesDetailResponseDto> listWorkspacesPaginated(
      QString token, qint64 limit, qint64 page, std::optional<QString> search) = 0;
  // Has the same parameters and result as listWorkspacesPaginated, so the compiler cannot tell
  // when the wrong one of the two is called.
  virtual QCoro::Task<ListWorkspacesDetailResponseDto> listWorkspacesPaginatedRoot(
      QString token, qint64 limit, qint64 page, std::optional<QString> search) = 0;
  virtual QCoro::Task<QStringList> listAllWorkspaceIDs(QString token) = 0;
  // Neither text is optional, so a caller that changes only the name must pass the current
  // description along with it.
  virtual QCoro::Task<QString> updateWorkspace(QString token, QString description, QString name,
                                               QString workspaceId) = 0;
  // The reason goes before the workspace id, here and in deActivateWorkspace and
  // unDeleteWorkspace; setDeleteWorkspace and deleteWorkspace take none.
  virtual QCoro::Task<QString> activateWorkspace(QString token, QString reason, QString workspaceId) = 0;
  virtual QCoro::Task<QString> deActivateWorkspace(QString token, QString reason, QString workspaceId) = 0;
  // A separate operation from deleteWorkspace, though the signatures are identical.
  virtual QCoro::Task<QString> setDeleteWorkspace(QString token, QString workspaceId) = 0;
  virtual QCoro::Task<QString> unDeleteWorkspace(QString token, QString reason, QString workspaceId) = 0;
  virtual QCoro::Task<QString> deleteWorkspace(QString token, QString workspaceId) = 0;
  // Only the page may be left out; the limit is always needed, as in (token, 20, std::nullopt,
  // std::nullopt, workspaceId).
  virtual QCoro::Task<ListMembersResponseDto> listMembers(QString token, qint64 limit,
                                                          std::optional<qint64> page,
                                                          std::optional<QString> search,
                                                          QString workspaceId) = 0;
  // The person is named by e-mail here and in transferOwnership, but by member id in
  // updateMemberACL and removeMember. Both are QString, so passing the wrong kind still compiles.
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
  // Expects the invitation's id, a different argument from the invite token that connectByInvite
  // takes.
  virtual QCoro::Task<QString> deactivateInvite(QString token, QString inviteId, QString workspaceId) = 0;
  virtual QCoro::Task<ListActivityJournalResponseDto> listActivityJournal(QString token, qint64 limit,
                                                                          std::optional<qint64> page,
                                                                          QString workspaceId) = 0;
};
