/*
 * Carries out workspace calls through the authorised client and turns the replies into domain
 * objects. Most methods are one awaited call whose text answer or converted list goes straight
 * back to the caller. The three ways of entering a workspace share a longer path: read the held
 * token, make the call, then let `_enter` store the new pair and sign out the old session.
 * `_wsTokens` is the state they share with `disconnect`, so the order of reads and writes on it
 * matters. Exceptions from the service reach the caller, except those raised while signing out the
 * previous session.
 */
#include "data/repositories/workspace_repository_impl.h"

#include "core/dev_log.h"
#include "data/api_client_auth.h"
#include "data/api_client_workspaces.h"
#include "data/models/model_rules.h"
#include "data/models/stock_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/workspace_models.h"
#include "data/ws_token_manager.h"

namespace {

// Shared by both paged listings so that they build the same page. The braces fill the result by
// position: items, total, page, then total pages.
PaginatedWorkspaceDetails workspacesPage(const ListWorkspacesDetailResponseDto& dto) {
  return {toDomainList(dto.items), dto.total, dto.page, dto.totalPages};
}

}  // namespace

// Takes a share of each collaborator; the token manager is a shared object, so a pair saved here
// is seen by its other holders too.
WorkspaceRepositoryImpl::WorkspaceRepositoryImpl(std::shared_ptr<WorkspaceApiClient> client,
                                                 std::shared_ptr<AuthApiClient> revokingClient,
                                                 std::shared_ptr<WsTokenManager> wsTokens)
    : _client(std::move(client)),
      _revokingClient(std::move(revokingClient)),
      _wsTokens(std::move(wsTokens)) {}

// Returns the token by value, so a caller keeps the old text even after a new pair is saved. With
// no pair held it gives `nullopt`, which later means there is no session to end.
std::optional<QString> WorkspaceRepositoryImpl::_heldWsAccessToken() const {
  const std::optional<TokenPair> pair = _wsTokens->cached();
  if (!pair) return std::nullopt;
  return pair->accessToken;
}

// Differs from the root variant only in the client call it makes; an unset `search` is handed on
// unset.
QCoro::Task<PaginatedWorkspaceDetails> WorkspaceRepositoryImpl::listWorkspacesPaginated(
    qint64 limit, qint64 page, std::optional<QString> search) {
  const auto dto = co_await _client->listWorkspacesPaginated(QString(), limit, page, search);
  co_return workspacesPage(dto);
}

QCoro::Task<PaginatedWorkspaceDetails> WorkspaceRepositoryImpl::listWorkspacesPaginatedRoot(
    qint64 limit, qint64 page, std::optional<QString> search) {
  const auto dto = co_await _client->listWorkspacesPaginatedRoot(QString(), limit, page, search);
  co_return workspacesPage(dto);
}

// Returns the client's list as it comes, with no paging and no conversion to a domain type.
QCoro::Task<QStringList> WorkspaceRepositoryImpl::listAllWorkspaceIDs() {
  co_return co_await _client->listAllWorkspaceIDs(QString());
}

// Entering a workspace:
// 1. note the workspace token held now; 2. ask the service (a failure leaves everything as it was);
// 3. keep the new pair; 4. end the previous workspace session and wait for it; 5. yield the new pair.
QCoro::Task<TokenPair> WorkspaceRepositoryImpl::connect(QString workspaceId) {
  // Must come before `_enter`, whose save replaces the held pair. Read afterwards, this would give
  // the new token, and the session just opened would be the one signed out.
  const std::optional<QString> previous = _heldWsAccessToken();
  // An exception here leaves the coroutine before `_enter`, so the held pair and the previous
  // session stay untouched.
  const TokenPairModel pair = co_await _client->connect(QString(), workspaceId);
  co_return co_await _enter(previous, pair);
}

// Same sequence as `connect`, with an invite token in place of a workspace id. Keep the three
// entry methods in step when changing one.
QCoro::Task<TokenPair> WorkspaceRepositoryImpl::connectByInvite(QString inviteToken) {
  const std::optional<QString> previous = _heldWsAccessToken();
  const TokenPairModel pair = co_await _client->connectByInvite(QString(), inviteToken);
  co_return co_await _enter(previous, pair);
}

// Creation and entry are one client call, so there is a single point of failure before the token
// is stored. Both arguments are strings with the description first, so a swap would still compile.
QCoro::Task<TokenPair> WorkspaceRepositoryImpl::createAndConnect(QString description, QString name) {
  const std::optional<QString> previous = _heldWsAccessToken();
  const TokenPairModel pair = co_await _client->createAndConnect(QString(), description, name);
  co_return co_await _enter(previous, pair);
}

// Common tail of the entry methods. Both parameters are taken by value, so they live in the
// coroutine frame and stay valid across the wait below.
QCoro::Task<TokenPair> WorkspaceRepositoryImpl::_enter(std::optional<QString> previousAccessToken,
                                                       TokenPairModel pair) {
  // Saved before the sign-out is awaited, so the new pair is already in place while that request
  // runs and whatever its outcome.
  _wsTokens->save(pair.toDomain());
  // The caller gets its result only after this attempt ends, so a slow sign-out delays entry. It
  // cannot make entry fail, because the callee catches what the request throws.
  co_await _revokePreviousWsSession(previousAccessToken);
  co_return pair.toDomain();
}

QCoro::Task<> WorkspaceRepositoryImpl::_revokePreviousWsSession(std::optional<QString> previousAccessToken) {
  // Folds two cases into one: no token and a blank token both become empty and end the method. For
  // example, " abc " is sent as "abc", while a token of three spaces sends nothing.
  const QString token = previousAccessToken.value_or(QString()).trimmed();
  if (token.isEmpty()) co_return;
  // The previous session is ended with its own token. Whatever goes wrong, the new session stands.
  try {
    co_await _revokingClient->logoutWs(token);
  } catch (const std::exception& error) {
    // Logged and dropped: rethrowing would report a failed entry to the caller although the new
    // pair is already stored.
    qCDebug(lcData) << "Previous workspace session not revoked:" << error.what();
  } catch (...) {
    // Catches exceptions not derived from `std::exception`, which carry no message to log.
    qCDebug(lcData) << "Previous workspace session not revoked";
  }
}

QCoro::Task<QString> WorkspaceRepositoryImpl::disconnect() {
  // The pair is dropped only when the service has let the workspace go; a failure is passed on.
  const QString message = co_await _client->disconnect(QString());
  // Reached only when the awaited call returned normally. Clearing earlier would lose the pair
  // even if the service refused.
  _wsTokens->clear();
  co_return message;
}

// All three arguments are strings, so their order is the only guard: description, name, then
// workspace id.
QCoro::Task<QString> WorkspaceRepositoryImpl::updateWorkspace(QString description, QString name,
                                                              QString workspaceId) {
  co_return co_await _client->updateWorkspace(QString(), description, name, workspaceId);
}

// The reason goes before the workspace id here, and likewise in `deActivateWorkspace` and
// `unDeleteWorkspace`.
QCoro::Task<QString> WorkspaceRepositoryImpl::activateWorkspace(QString reason, QString workspaceId) {
  co_return co_await _client->activateWorkspace(QString(), reason, workspaceId);
}

QCoro::Task<QString> WorkspaceRepositoryImpl::deActivateWorkspace(QString reason, QString workspaceId) {
  co_return co_await _client->deActivateWorkspace(QString(), reason, workspaceId);
}

// A separate client call from `deleteWorkspace`; neither takes a reason, while `unDeleteWorkspace`
// does. The held token pair is not touched by any of the three.
QCoro::Task<QString> WorkspaceRepositoryImpl::setDeleteWorkspace(QString workspaceId) {
  co_return co_await _client->setDeleteWorkspace(QString(), workspaceId);
}

QCoro::Task<QString> WorkspaceRepositoryImpl::unDeleteWorkspace(QString reason, QString workspaceId) {
  co_return co_await _client->unDeleteWorkspace(QString(), reason, workspaceId);
}

QCoro::Task<QString> WorkspaceRepositoryImpl::deleteWorkspace(QString workspaceId) {
  co_return co_await _client->deleteWorkspace(QString(), workspaceId);
}

QCoro::Task<QString> WorkspaceRepositoryImpl::transferOwnership(QString newOwnerEmail, QString workspaceId) {
  co_return co_await _client->transferOwnership(QString(), newOwnerEmail, workspaceId);
}

// The argument order changes on the way: `workspaceId` is second here but last in the client call.
// An unset page or search is forwarded as unset.
QCoro::Task<PaginatedMembers> WorkspaceRepositoryImpl::listMembers(qint64 limit, QString workspaceId,
                                                                   std::optional<qint64> page,
                                                                   std::optional<QString> search) {
  const ListMembersResponseDto dto =
      co_await _client->listMembers(QString(), limit, page, search, workspaceId);
  co_return PaginatedMembers{toDomainList(dto.items), dto.total, dto.page, dto.totalPages};
}

// The `acl` number is passed on as given, with no range check at this level.
QCoro::Task<QString> WorkspaceRepositoryImpl::addMemberByEmail(qint64 acl, QString email,
                                                               QString workspaceId) {
  co_return co_await _client->addMemberByEmail(QString(), acl, email, workspaceId);
}

QCoro::Task<QString> WorkspaceRepositoryImpl::updateMemberACL(QString memberId, qint64 newAcl,
                                                              QString workspaceId) {
  co_return co_await _client->updateMemberACL(QString(), memberId, newAcl, workspaceId);
}

QCoro::Task<QString> WorkspaceRepositoryImpl::removeMember(QString memberId, QString workspaceId) {
  co_return co_await _client->removeMember(QString(), memberId, workspaceId);
}

QCoro::Task<PaginatedInvites> WorkspaceRepositoryImpl::listInvites(qint64 limit,
                                                                   std::optional<QString> search,
                                                                   QString workspaceId) {
  // The optional between `limit` and `search` is left unset, as this interface has no parameter
  // for it. Only the items are kept from the reply.
  const ListInvitesResponseDto dto =
      co_await _client->listInvites(QString(), limit, std::nullopt, search, workspaceId);
  co_return PaginatedInvites{toDomainList(dto.items)};
}

// Unset `expiresAt` and `maxUses` are forwarded unset; no default is filled in here.
QCoro::Task<QString> WorkspaceRepositoryImpl::createInvite(qint64 acl, std::optional<QString> expiresAt,
                                                           std::optional<qint64> maxUses,
                                                           QString workspaceId) {
  co_return co_await _client->createInvite(QString(), acl, expiresAt, maxUses, workspaceId);
}

QCoro::Task<QString> WorkspaceRepositoryImpl::deactivateInvite(QString inviteId, QString workspaceId) {
  co_return co_await _client->deactivateInvite(QString(), inviteId, workspaceId);
}

// Yields a plain list rather than a page, so `limit` is the caller's only control over its size.
QCoro::Task<QList<WorkspaceAuditEvent>> WorkspaceRepositoryImpl::listActivityJournal(qint64 limit,
                                                                                     QString workspaceId) {
  const ListActivityJournalResponseDto dto =
      co_await _client->listActivityJournal(QString(), limit, std::nullopt, workspaceId);
  co_return toDomainList(dto.items);
}
