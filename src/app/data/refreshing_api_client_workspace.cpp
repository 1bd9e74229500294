// RefreshingApiClient: workspaces. Everything runs with the user token except disconnecting (the active
// token) and adding a member by e-mail (the workspace token).
#include "data/models/stock_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/workspace_models.h"
#include "data/refreshing_api_client_modes.h"

namespace {
// What the decorator sends whatever its callers ask: workspace lists in pages of 20, invitations and
// the activity journal as their first 100 entries.
constexpr qint64 workspacePageLimit = 20;
// Used together with an unset page, so both paging arguments of the caller are ignored. Asking for
// 25 entries on page 3 still sends a limit of 100 and no page, and asking for page 2 will not
// bring up entry 101.
constexpr qint64 firstPageLimit = 100;
}  // namespace

// The lambda receives the token to use as its argument, so the same request can be repeated with a
// different one. It copies the delegate and the id, and so needs neither this object nor the
// method's parameters when it runs. The captures are passed on without std::move, which keeps them
// intact for another call.
QCoro::Task<TokenPairModel> RefreshingApiClient::connect(QString, QString workspaceId) {
  return _withAuthRetry<TokenPairModel>(
      [d = _delegate, workspaceId](QString token) { return d->connect(token, workspaceId); });
}

// An invite token replaces the workspace id here. It is an ordinary captured value, separate from
// the access token that the lambda is given.
QCoro::Task<TokenPairModel> RefreshingApiClient::connectByInvite(QString, QString inviteToken) {
  return _withAuthRetry<TokenPairModel>(
      [d = _delegate, inviteToken](QString token) { return d->connectByInvite(token, inviteToken); });
}

// Creates and connects through a single delegate call, so there is no step between the two for
// this method to handle.
QCoro::Task<TokenPairModel> RefreshingApiClient::createAndConnect(QString, QString description,
                                                                  QString name) {
  return _withAuthRetry<TokenPairModel>([d = _delegate, description, name](QString token) {
    return d->createAndConnect(token, description, name);
  });
}

// No workspace id is forwarded, so the token is the only thing in the request that can tell what
// to disconnect from. That makes the choice of retry helper part of the meaning here.
QCoro::Task<QString> RefreshingApiClient::disconnect(QString) {
  return _withRetry<QString>([d = _delegate](QString token) { return d->disconnect(token); });
}

// The caller's limit is unnamed and dropped, but its page is kept and counts in pages of 20. A
// caller assuming 50 per page would expect 100 workspaces on 2 pages, while they fill 5.
QCoro::Task<ListWorkspacesDetailResponseDto> RefreshingApiClient::listWorkspacesPaginated(
    QString, qint64, qint64 page, std::optional<QString> search) {
  return _withAuthRetry<ListWorkspacesDetailResponseDto>([d = _delegate, page, search](QString token) {
    return d->listWorkspacesPaginated(token, workspacePageLimit, page, search);
  });
}

QCoro::Task<ListWorkspacesDetailResponseDto> RefreshingApiClient::listWorkspacesPaginatedRoot(
    QString, qint64, qint64 page, std::optional<QString> search) {
  // The page size needs no capture, as it is a constant at namespace scope. Only page and search
  // come from the caller.
  return _withAuthRetry<ListWorkspacesDetailResponseDto>([d = _delegate, page, search](QString token) {
    return d->listWorkspacesPaginatedRoot(token, workspacePageLimit, page, search);
  });
}

QCoro::Task<QStringList> RefreshingApiClient::listAllWorkspaceIDs(QString) {
  return _withAuthRetry<QStringList>(
      [d = _delegate](QString token) { return d->listAllWorkspaceIDs(token); });
}

QCoro::Task<QString> RefreshingApiClient::updateWorkspace(QString, QString description, QString name,
                                                          QString workspaceId) {
  return _withAuthRetry<QString>([d = _delegate, description, name, workspaceId](QString token) {
    return d->updateWorkspace(token, description, name, workspaceId);
  });
}

// The reason comes before the workspace id, as in deActivateWorkspace and unDeleteWorkspace. Both
// are strings, so a swap would compile.
QCoro::Task<QString> RefreshingApiClient::activateWorkspace(QString, QString reason, QString workspaceId) {
  return _withAuthRetry<QString>([d = _delegate, reason, workspaceId](QString token) {
    return d->activateWorkspace(token, reason, workspaceId);
  });
}

QCoro::Task<QString> RefreshingApiClient::deActivateWorkspace(QString, QString reason, QString workspaceId) {
  return _withAuthRetry<QString>([d = _delegate, reason, workspaceId](QString token) {
    return d->deActivateWorkspace(token, reason, workspaceId);
  });
}

// Calls a different delegate operation from deleteWorkspace, though the arguments match. Keep the
// two apart when editing. No reason is taken here, while unDeleteWorkspace requires one.
QCoro::Task<QString> RefreshingApiClient::setDeleteWorkspace(QString, QString workspaceId) {
  return _withAuthRetry<QString>(
      [d = _delegate, workspaceId](QString token) { return d->setDeleteWorkspace(token, workspaceId); });
}

QCoro::Task<QString> RefreshingApiClient::unDeleteWorkspace(QString, QString reason, QString workspaceId) {
  return _withAuthRetry<QString>([d = _delegate, reason, workspaceId](QString token) {
    return d->unDeleteWorkspace(token, reason, workspaceId);
  });
}

QCoro::Task<QString> RefreshingApiClient::deleteWorkspace(QString, QString workspaceId) {
  return _withAuthRetry<QString>(
      [d = _delegate, workspaceId](QString token) { return d->deleteWorkspace(token, workspaceId); });
}

// Unlike the workspace, invitation and journal lists, this one honours the caller's limit and
// page. An unset page stays unset.
QCoro::Task<ListMembersResponseDto> RefreshingApiClient::listMembers(QString, qint64 limit,
                                                                     std::optional<qint64> page,
                                                                     std::optional<QString> search,
                                                                     QString workspaceId) {
  return _withAuthRetry<ListMembersResponseDto>(
      [d = _delegate, limit, page, search, workspaceId](QString token) {
        return d->listMembers(token, limit, page, search, workspaceId);
      });
}

// Goes through _withWsRetry, unlike the other member operations here. The workspace id is still
// forwarded explicitly, so the call carries both it and the token.
QCoro::Task<QString> RefreshingApiClient::addMemberByEmail(QString, qint64 acl, QString email,
                                                           QString workspaceId) {
  return _withWsRetry<QString>([d = _delegate, acl, email, workspaceId](QString token) {
    return d->addMemberByEmail(token, acl, email, workspaceId);
  });
}

// The member is named by memberId and the new rights replace a single number. No earlier value is
// sent along, so nothing here notices a change made in between.
QCoro::Task<QString> RefreshingApiClient::updateMemberACL(QString, QString memberId, qint64 newAcl,
                                                          QString workspaceId) {
  return _withAuthRetry<QString>([d = _delegate, memberId, newAcl, workspaceId](QString token) {
    return d->updateMemberACL(token, memberId, newAcl, workspaceId);
  });
}

QCoro::Task<QString> RefreshingApiClient::removeMember(QString, QString memberId, QString workspaceId) {
  return _withAuthRetry<QString>([d = _delegate, memberId, workspaceId](QString token) {
    return d->removeMember(token, memberId, workspaceId);
  });
}

// Takes an e-mail as addMemberByEmail does, yet runs through _withAuthRetry, so the kind of
// argument doesn't decide the token.
QCoro::Task<QString> RefreshingApiClient::transferOwnership(QString, QString newOwnerEmail,
                                                            QString workspaceId) {
  return _withAuthRetry<QString>([d = _delegate, newOwnerEmail, workspaceId](QString token) {
    return d->transferOwnership(token, newOwnerEmail, workspaceId);
  });
}

// Unset expiresAt and maxUses are forwarded unset; no default expiry or use count is chosen here.
QCoro::Task<QString> RefreshingApiClient::createInvite(QString, qint64 acl, std::optional<QString> expiresAt,
                                                       std::optional<qint64> maxUses, QString workspaceId) {
  return _withAuthRetry<QString>([d = _delegate, acl, expiresAt, maxUses, workspaceId](QString token) {
    return d->createInvite(token, acl, expiresAt, maxUses, workspaceId);
  });
}

// Only search and the workspace id reach the delegate. The unnamed limit and page are replaced by
// firstPageLimit and std::nullopt, so a narrower search is the caller's one means of changing
// which invitations come back.
QCoro::Task<ListInvitesResponseDto> RefreshingApiClient::listInvites(QString, qint64, std::optional<qint64>,
                                                                     std::optional<QString> search,
                                                                     QString workspaceId) {
  return _withAuthRetry<ListInvitesResponseDto>([d = _delegate, search, workspaceId](QString token) {
    return d->listInvites(token, firstPageLimit, std::nullopt, search, workspaceId);
  });
}

QCoro::Task<QString> RefreshingApiClient::deactivateInvite(QString, QString inviteId, QString workspaceId) {
  return _withAuthRetry<QString>([d = _delegate, inviteId, workspaceId](QString token) {
    return d->deactivateInvite(token, inviteId, workspaceId);
  });
}

// With limit and page replaced and no search to pass, two calls for the same workspace send the
// same arguments, whatever paging the caller asked for.
QCoro::Task<ListActivityJournalResponseDto> RefreshingApiClient::listActivityJournal(QString, qint64,
                                                                                     std::optional<qint64>,
                                                                                     QString workspaceId) {
  return _withAuthRetry<ListActivityJournalResponseDto>([d = _delegate, workspaceId](QString token) {
    return d->listActivityJournal(token, firstPageLimit, std::nullopt, workspaceId);
  });
}
