// RefreshingApiClient: WorkspaceService. Everything runs with the user token except disconnecting (the
// active token) and adding a member by e-mail (the workspace token).
#include "data/refreshing_api_client_workspaces.h"
#include "data/models/stock_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/workspace_models.h"
#include "data/refreshing_api_client_modes.h"

namespace {
// What the decorator sends whatever its callers ask: workspace lists in pages of 20, invitations and
// the activity journal as their first 100 entries.
constexpr qint64 workspacePageLimit = 20;
// Goes out with no page number, so it bounds what one call to listInvites or listActivityJournal
// can return. workspacePageLimit differs in travelling beside the caller's page.
constexpr qint64 firstPageLimit = 100;
}  // namespace

// The token argument is unnamed because it is dropped: user() supplies the credential, so whatever
// token a caller passes never reaches the request. The other methods below drop theirs the same
// way. With no co_await in the body, this is a plain function that returns the task user() built,
// and nothing here catches or reshapes its outcome.
QCoro::Task<TokenPairModel> RefreshingWorkspaceApi::connect(QString, QString workspaceId) {
  // &Api::connect names the interface's virtual method, so the object it is applied to decides
  // which implementation runs. A member pointer carries no default arguments, so every argument
  // after the token has to be spelled out.
  return user(&Api::connect, std::move(workspaceId));
}

QCoro::Task<TokenPairModel> RefreshingWorkspaceApi::connectByInvite(QString, QString inviteToken) {
  return user(&Api::connectByInvite, std::move(inviteToken));
}

QCoro::Task<TokenPairModel> RefreshingWorkspaceApi::createAndConnect(QString, QString description,
                                                                     QString name) {
  // Description comes before name, as in the interface. Both are QString, so swapping them would
  // still compile and would exchange the two texts.
  return user(&Api::createAndConnect, std::move(description), std::move(name));
}

QCoro::Task<QString> RefreshingWorkspaceApi::disconnect(QString) {
  // With no workspace id among the arguments, the choice of token is all that this body decides.
  return active(&Api::disconnect);
}

QCoro::Task<ListWorkspacesDetailResponseDto> RefreshingWorkspaceApi::listWorkspacesPaginated(
    QString, qint64, qint64 page, std::optional<QString> search) {
  // The caller's limit is replaced but the page is kept: limit 50 with page 3 goes out as limit 20
  // with page 3. Code that works out page counts or offsets has to count in twenties, not in the
  // limit it passed.
  return user(&Api::listWorkspacesPaginated, workspacePageLimit, page, std::move(search));
}

QCoro::Task<ListWorkspacesDetailResponseDto> RefreshingWorkspaceApi::listWorkspacesPaginatedRoot(
    QString, qint64, qint64 page, std::optional<QString> search) {
  // Shares its page size with listWorkspacesPaginated, so changing the constant alters both lists
  // at once.
  return user(&Api::listWorkspacesPaginatedRoot, workspacePageLimit, page, std::move(search));
}

QCoro::Task<QStringList> RefreshingWorkspaceApi::listAllWorkspaceIDs(QString) {
  return user(&Api::listAllWorkspaceIDs);
}

QCoro::Task<QString> RefreshingWorkspaceApi::updateWorkspace(QString, QString description, QString name,
                                                             QString workspaceId) {
  return user(&Api::updateWorkspace, std::move(description), std::move(name), std::move(workspaceId));
}

QCoro::Task<QString> RefreshingWorkspaceApi::activateWorkspace(QString, QString reason, QString workspaceId) {
  return user(&Api::activateWorkspace, std::move(reason), std::move(workspaceId));
}

QCoro::Task<QString> RefreshingWorkspaceApi::deActivateWorkspace(QString, QString reason,
                                                                 QString workspaceId) {
  return user(&Api::deActivateWorkspace, std::move(reason), std::move(workspaceId));
}

QCoro::Task<QString> RefreshingWorkspaceApi::setDeleteWorkspace(QString, QString workspaceId) {
  return user(&Api::setDeleteWorkspace, std::move(workspaceId));
}

QCoro::Task<QString> RefreshingWorkspaceApi::unDeleteWorkspace(QString, QString reason, QString workspaceId) {
  return user(&Api::unDeleteWorkspace, std::move(reason), std::move(workspaceId));
}

QCoro::Task<QString> RefreshingWorkspaceApi::deleteWorkspace(QString, QString workspaceId) {
  return user(&Api::deleteWorkspace, std::move(workspaceId));
}

QCoro::Task<ListMembersResponseDto> RefreshingWorkspaceApi::listMembers(QString, qint64 limit,
                                                                        std::optional<qint64> page,
                                                                        std::optional<QString> search,
                                                                        QString workspaceId) {
  // Unlike the workspace, invitation and journal lists, this one honours the caller's limit and
  // page. An absent page stays absent instead of becoming a number.
  return user(&Api::listMembers, limit, page, std::move(search), std::move(workspaceId));
}

QCoro::Task<QString> RefreshingWorkspaceApi::addMemberByEmail(QString, qint64 acl, QString email,
                                                              QString workspaceId) {
  // Choosing workspace() over user() affects only the token; workspaceId still travels as an
  // ordinary argument.
  return workspace(&Api::addMemberByEmail, acl, std::move(email), std::move(workspaceId));
}

QCoro::Task<QString> RefreshingWorkspaceApi::updateMemberACL(QString, QString memberId, qint64 newAcl,
                                                             QString workspaceId) {
  return user(&Api::updateMemberACL, std::move(memberId), newAcl, std::move(workspaceId));
}

QCoro::Task<QString> RefreshingWorkspaceApi::removeMember(QString, QString memberId, QString workspaceId) {
  return user(&Api::removeMember, std::move(memberId), std::move(workspaceId));
}

QCoro::Task<QString> RefreshingWorkspaceApi::transferOwnership(QString, QString newOwnerEmail,
                                                               QString workspaceId) {
  // The new owner is given by e-mail, while updateMemberACL and removeMember take a member id.
  // Both are QString, so the compiler won't notice one passed for the other.
  return user(&Api::transferOwnership, std::move(newOwnerEmail), std::move(workspaceId));
}

QCoro::Task<QString> RefreshingWorkspaceApi::createInvite(QString, qint64 acl,
                                                          std::optional<QString> expiresAt,
                                                          std::optional<qint64> maxUses,
                                                          QString workspaceId) {
  // An absent expiresAt or maxUses is forwarded as absent, which keeps it distinct from an empty
  // string or from 0.
  return user(&Api::createInvite, acl, std::move(expiresAt), maxUses, std::move(workspaceId));
}

QCoro::Task<ListInvitesResponseDto> RefreshingWorkspaceApi::listInvites(QString, qint64,
                                                                        std::optional<qint64>,
                                                                        std::optional<QString> search,
                                                                        QString workspaceId) {
  // Limit 50 with page 2 goes out as limit 100 with no page, so stepping the page only repeats the
  // same request. The search text is what a caller can use to narrow the list.
  return user(&Api::listInvites, firstPageLimit, std::nullopt, std::move(search), std::move(workspaceId));
}

QCoro::Task<QString> RefreshingWorkspaceApi::deactivateInvite(QString, QString inviteId,
                                                              QString workspaceId) {
  return user(&Api::deactivateInvite, std::move(inviteId), std::move(workspaceId));
}

QCoro::Task<ListActivityJournalResponseDto> RefreshingWorkspaceApi::listActivityJournal(QString, qint64,
                                                                                        std::optional<qint64>,
                                                                                        QString workspaceId) {
  // There is no search here, so workspaceId is the one caller value that reaches the call.
  return user(&Api::listActivityJournal, firstPageLimit, std::nullopt, std::move(workspaceId));
}
