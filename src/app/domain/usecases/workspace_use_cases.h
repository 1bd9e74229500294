/*
 * Passes workspace, membership, invitation and journal calls on to the repository and returns its
 * tasks without awaiting them. What it adds are the limits for the workspace lists, the
 * invitations and the activity journal, so callers cannot vary those. It holds no current
 * workspace: methods that act on a particular one take its id with each call.
 */
#pragma once

#include <memory>

#include "domain/repositories/workspace_repository.h"

class WorkspaceUseCases {
 public:
  // Workspace lists come in pages of 20; invitations and the journal are read as one page of 100.
  static constexpr qint64 workspacePageSize = 20;
  static constexpr qint64 invitesLimit = 100;
  static constexpr qint64 activityJournalLimit = 100;

  // Must not be null, since every method dereferences it directly.
  explicit WorkspaceUseCases(std::shared_ptr<WorkspaceRepository> repository)
      : _repository(std::move(repository)) {}

  // Page numbers go through unchanged and only the size is fixed. If pages count from 1, page 3
  // covers entries 41 to 60.
  QCoro::Task<PaginatedWorkspaceDetails> listWorkspacesPaginated(qint64 page, std::optional<QString> search) {
    return _repository->listWorkspacesPaginated(workspacePageSize, page, std::move(search));
  }
  // Uses the same page size and arguments as listWorkspacesPaginated, but a separate repository
  // call, so a change to paging has to be made in both.
  QCoro::Task<PaginatedWorkspaceDetails> listWorkspacesPaginatedRoot(qint64 page,
                                                                     std::optional<QString> search) {
    return _repository->listWorkspacesPaginatedRoot(workspacePageSize, page, std::move(search));
  }
  QCoro::Task<QStringList> listAllWorkspaceIDs() { return _repository->listAllWorkspaceIDs(); }

  // Like connectByInvite and createAndConnect, this yields a TokenPair. The pair is not kept in
  // this class; it only travels through in the task.
  QCoro::Task<TokenPair> connect(QString workspaceId) { return _repository->connect(std::move(workspaceId)); }
  QCoro::Task<TokenPair> connectByInvite(QString inviteToken) {
    return _repository->connectByInvite(std::move(inviteToken));
  }
  // The description comes before the name, as in updateWorkspace. Both are QStrings, so swapped
  // arguments still compile.
  QCoro::Task<TokenPair> createAndConnect(QString description, QString name) {
    return _repository->createAndConnect(std::move(description), std::move(name));
  }
  QCoro::Task<QString> disconnect() { return _repository->disconnect(); }

  QCoro::Task<QString> updateWorkspace(QString description, QString name, QString workspaceId) {
    return _repository->updateWorkspace(std::move(description), std::move(name), std::move(workspaceId));
  }
  // The reason precedes the id here, in deActivateWorkspace and in unDeleteWorkspace, while
  // setDeleteWorkspace and deleteWorkspace take the id alone.
  QCoro::Task<QString> activateWorkspace(QString reason, QString workspaceId) {
    return _repository->activateWorkspace(std::move(reason), std::move(workspaceId));
  }
  QCoro::Task<QString> deActivateWorkspace(QString reason, QString workspaceId) {
    return _repository->deActivateWorkspace(std::move(reason), std::move(workspaceId));
  }
  // Separate from deleteWorkspace, which is a repository call of its own; the two are not
  // interchangeable.
  QCoro::Task<QString> setDeleteWorkspace(QString workspaceId) {
    return _repository->setDeleteWorkspace(std::move(workspaceId));
  }
  QCoro::Task<QString> unDeleteWorkspace(QString reason, QString workspaceId) {
    return _repository->unDeleteWorkspace(std::move(reason), std::move(workspaceId));
  }
  QCoro::Task<QString> deleteWorkspace(QString workspaceId) {
    return _repository->deleteWorkspace(std::move(workspaceId));
  }
  QCoro::Task<QString> transferOwnership(QString newOwnerEmail, QString workspaceId) {
    return _repository->transferOwnership(std::move(newOwnerEmail), std::move(workspaceId));
  }

  // Unlike the workspace lists, the caller picks the limit here. A missing page or search is
  // forwarded as nullopt, leaving the default to the repository.
  QCoro::Task<PaginatedMembers> listMembers(qint64 limit, QString workspaceId,
                                            std::optional<qint64> page = std::nullopt,
                                            std::optional<QString> search = std::nullopt) {
    return _repository->listMembers(limit, std::move(workspaceId), page, std::move(search));
  }
  QCoro::Task<QString> addMemberByEmail(qint64 acl, QString email, QString workspaceId) {
    return _repository->addMemberByEmail(acl, std::move(email), std::move(workspaceId));
  }
  // newAcl sits between the two ids and is passed on as a bare number, with no range check at this
  // level.
  QCoro::Task<QString> updateMemberACL(QString memberId, qint64 newAcl, QString workspaceId) {
    return _repository->updateMemberACL(std::move(memberId), newAcl, std::move(workspaceId));
  }
  QCoro::Task<QString> removeMember(QString memberId, QString workspaceId) {
    return _repository->removeMember(std::move(memberId), std::move(workspaceId));
  }

  // No page is passed, so callers can narrow the result with search but cannot step past the first
  // invitesLimit entries.
  QCoro::Task<PaginatedInvites> listInvites(std::optional<QString> search, QString workspaceId) {
    return _repository->listInvites(invitesLimit, std::move(search), std::move(workspaceId));
  }
  // expiresAt is text and is not parsed here. nullopt for it or for maxUses is passed on as
  // absent, which is not the same as an empty string or 0.
  QCoro::Task<QString> createInvite(qint64 acl, std::optional<QString> expiresAt,
                                    std::optional<qint64> maxUses, QString workspaceId) {
    return _repository->createInvite(acl, std::move(expiresAt), maxUses, std::move(workspaceId));
  }
  QCoro::Task<QString> deactivateInvite(QString inviteId, QString workspaceId) {
    return _repository->deactivateInvite(std::move(inviteId), std::move(workspaceId));
  }

  QCoro::Task<QList<WorkspaceAuditEvent>> listActivityJournal(QString workspaceId) {
    return _repository->listActivityJournal(activityJournalLimit, std::move(workspaceId));
  }

 private:
  std::shared_ptr<WorkspaceRepository> _repository;
};
