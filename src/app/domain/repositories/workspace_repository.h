#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/token_pair.h"
#include "domain/entities/workspace.h"

// Workspaces as such: lists, entering and leaving, editing, members, invitations, the journal.
class WorkspaceRepository {
 public:
  virtual ~WorkspaceRepository() = default;

  virtual QCoro::Task<PaginatedWorkspaceDetails> listWorkspacesPaginated(qint64 limit, qint64 page,
                                                                         std::optional<QString> search) = 0;
  virtual QCoro::Task<PaginatedWorkspaceDetails> listWorkspacesPaginatedRoot(
      qint64 limit, qint64 page, std::optional<QString> search) = 0;
  virtual QCoro::Task<QStringList> listAllWorkspaceIDs() = 0;

  // Entering a workspace: the new workspace pair is kept, the previous workspace session revoked.
  virtual QCoro::Task<TokenPair> connect(QString workspaceId) = 0;
  virtual QCoro::Task<TokenPair> connectByInvite(QString inviteToken) = 0;
  virtual QCoro::Task<TokenPair> createAndConnect(QString description, QString name) = 0;
  // Leaving: the workspace pair is dropped only when the service confirmed. Yields its message.
  virtual QCoro::Task<QString> disconnect() = 0;

  virtual QCoro::Task<QString> updateWorkspace(QString description, QString name, QString workspaceId) = 0;
  virtual QCoro::Task<QString> activateWorkspace(QString reason, QString workspaceId) = 0;
  virtual QCoro::Task<QString> deActivateWorkspace(QString reason, QString workspaceId) = 0;
  virtual QCoro::Task<QString> setDeleteWorkspace(QString workspaceId) = 0;
  virtual QCoro::Task<QString> unDeleteWorkspace(QString reason, QString workspaceId) = 0;
  virtual QCoro::Task<QString> deleteWorkspace(QString workspaceId) = 0;
  virtual QCoro::Task<QString> transferOwnership(QString newOwnerEmail, QString workspaceId) = 0;

  virtual QCoro::Task<PaginatedMembers> listMembers(qint64 limit, QString workspaceId,
                                                    std::optional<qint64> page = std::nullopt,
                                                    std::optional<QString> search = std::nullopt) = 0;
  virtual QCoro::Task<QString> addMemberByEmail(qint64 acl, QString email, QString workspaceId) = 0;
  virtual QCoro::Task<QString> updateMemberACL(QString memberId, qint64 newAcl, QString workspaceId) = 0;
  virtual QCoro::Task<QString> removeMember(QString memberId, QString workspaceId) = 0;

  virtual QCoro::Task<PaginatedInvites> listInvites(qint64 limit, std::optional<QString> search,
                                                    QString workspaceId) = 0;
  // The expiry is an ISO-8601 date-time text; one that does not parse fails before any call.
  virtual QCoro::Task<QString> createInvite(qint64 acl, std::optional<QString> expiresAt,
                                            std::optional<qint64> maxUses, QString workspaceId) = 0;
  virtual QCoro::Task<QString> deactivateInvite(QString inviteId, QString workspaceId) = 0;

  virtual QCoro::Task<QList<WorkspaceAuditEvent>> listActivityJournal(qint64 limit, QString workspaceId) = 0;
};
