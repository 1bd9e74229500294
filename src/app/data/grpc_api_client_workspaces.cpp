// GrpcApiClient: WorkspaceService.
#include <stdexcept>

#include "api/pb/workspaces.client.h"
#include "data/grpc_api_client_call.h"
#include "data/grpc_api_client_workspaces.h"
#include "data/models/stock_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/workspace_models.h"
#include "domain/entities/micro_date_time.h"

using namespace grpc_api_detail;

namespace {

// Shared reply converter of connect, connectByInvite and createAndConnect, the three calls here
// that answer with a token pair.
TokenPairModel pairOf(const zenmor::TokenPairResponse& reply) {
  return TokenPairModel::fromProto(reply);
}

// Workspace lists always come in pages of 20.
constexpr qint64 workspacePageLimit = 20;

}  // namespace

// The arguments are taken by value, as in the other coroutines here: they are copied into the
// coroutine's frame and so outlive a caller that goes on while the reply is awaited. The new token
// pair is only returned, so it is up to the caller to use it in later calls.
QCoro::Task<TokenPairModel> GrpcWorkspaceApi::connect(QString token, QString workspaceId) {
  // The call options are built afresh from the token passed in, so two calls with different tokens
  // do not affect each other through this local.
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ConnectWorkspaceRequest request;
  request.set_workspace_id(utf8(workspaceId));
  // The quoted name and the member pointer are two separate arguments, and the compiler does not
  // check that they name the same operation, so change them together. The request is moved because
  // nothing reads it afterwards.
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.Connect"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::connect, options, pairOf);
}

// Takes an invite token instead of a workspace id, so the caller need not know which workspace the
// invite belongs to. Note the two tokens side by side: the first authorises the call, the second
// goes into the request.
QCoro::Task<TokenPairModel> GrpcWorkspaceApi::connectByInvite(QString token, QString inviteToken) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ConnectByInviteRequest request;
  request.set_invite_token(utf8(inviteToken));
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.ConnectByInvite"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::connectByInvite, options, pairOf);
}

// The description comes before the name, as it does in updateWorkspace. Both are plain QStrings,
// so arguments given in the reverse order compile and end up in each other's field.
QCoro::Task<TokenPairModel> GrpcWorkspaceApi::createAndConnect(QString token, QString description,
                                                               QString name) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateWorkspaceRequest request;
  request.set_name(utf8(name));
  request.set_description(utf8(description));
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.CreateAndConnect"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::createAndConnect, options, pairOf);
}

// The request carries no fields, so the token is the only thing sent from here that tells one
// caller from another. Unlike the connect calls, this returns the text that messageOf takes from
// the reply and no token pair.
QCoro::Task<QString> GrpcWorkspaceApi::disconnect(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.Disconnect"), zenmor::DisconnectRequest(),
                                  &zenmor::WorkspaceServiceClient::disconnect, options,
                                  GrpcApiCalls::messageOf);
}

// The limit parameter has no name because it is not used: asking for page 2 with a limit of 50
// sends page 2 with a limit of 20. A caller that works out page numbers must therefore count in
// twenties, so that 45 workspaces make three pages, not one.
QCoro::Task<ListWorkspacesDetailResponseDto> GrpcWorkspaceApi::listWorkspacesPaginated(
    QString token, qint64, qint64 page, std::optional<QString> search) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListWorkspacesRequest request;
  // The page goes out as a 32-bit number, so it must be no larger than 2147483647. It is otherwise
  // passed on as given, with no default and no lower bound applied here.
  request.set_page(static_cast<qint32>(page));
  request.set_limit(workspacePageLimit);
  // Callers have no sort parameters in this operation, so both fields are fixed here.
  request.set_sort_by("");
  request.set_sort_order("");
  // A missing search and an empty one give the same request.
  request.set_search(utf8(search.value_or(QString())));
  auto convert = [](const zenmor::ListWorkspacesDetailResponse& reply) {
    return ListWorkspacesDetailResponseDto::fromProto(reply);
  };
  // The converter, the options and the pending call are locals of the coroutine, so they stay
  // alive in its frame until the reply has been received and converted.
  auto call = _grpc().call(QStringLiteral("WorkspaceService.ListPaginated"), std::move(request),
                           &zenmor::WorkspaceServiceClient::listPaginated, options, convert);
  co_return co_await std::move(call);
}

// Builds the same request as listWorkspacesPaginated, with the same fixed page size and unused
// limit, but sends it to a different RPC. The two bodies are separate copies, so a change to how
// the fields are filled has to be made in both.
QCoro::Task<ListWorkspacesDetailResponseDto> GrpcWorkspaceApi::listWorkspacesPaginatedRoot(
    QString token, qint64, qint64 page, std::optional<QString> search) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListWorkspacesRequest request;
  request.set_page(static_cast<qint32>(page));
  request.set_limit(workspacePageLimit);
  request.set_sort_by("");
  request.set_sort_order("");
  request.set_search(utf8(search.value_or(QString())));
  auto convert = [](const zenmor::ListWorkspacesDetailResponse& reply) {
    return ListWorkspacesDetailResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WorkspaceService.ListPaginatedRoot"), std::move(request),
                           &zenmor::WorkspaceServiceClient::listPaginatedRoot, options, convert);
  co_return co_await std::move(call);
}

// The ids come back in one reply with no page or limit in the request, so the caller gets a single
// list and has no next page to ask for.
QCoro::Task<QStringList> GrpcWorkspaceApi::listAllWorkspaceIDs(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::UUIDArrayResponse& reply) { return textList(reply.ids()); };
  auto call = _grpc().call(QStringLiteral("WorkspaceService.ListAllIDs"), zenmor::ListAllIDsRequest(),
                           &zenmor::WorkspaceServiceClient::listAllIDs, options, convert);
  co_return co_await std::move(call);
}

// Name and description are both required and both sent. To change only one of them, the caller has
// to pass the current value of the other.
QCoro::Task<QString> GrpcWorkspaceApi::updateWorkspace(QString token, QString description, QString name,
                                                       QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateWorkspaceRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_name(utf8(name));
  request.set_description(utf8(description));
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.Update"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::update, options, GrpcApiCalls::messageOf);
}

// The reason precedes the workspace id in the parameters, while the id is set first in the
// request. The setters are called by field name, so their order does not matter, but the order of
// the arguments does.
QCoro::Task<QString> GrpcWorkspaceApi::activateWorkspace(QString token, QString reason, QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ActivateWorkspaceRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_reason(utf8(reason));
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.Activate"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::activate, options,
                                  GrpcApiCalls::messageOf);
}

// Mirrors activateWorkspace with the same two fields. The request types differ although their
// contents match, which lets the compiler reject a request paired with the wrong client method.
QCoro::Task<QString> GrpcWorkspaceApi::deActivateWorkspace(QString token, QString reason,
                                                           QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeActivateWorkspaceRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_reason(utf8(reason));
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.DeActivate"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::deActivate, options,
                                  GrpcApiCalls::messageOf);
}

// Sends SetDelete, which is a different RPC from the Delete sent by deleteWorkspace, so the two
// methods cannot stand in for each other. No reason is taken here, whereas unDeleteWorkspace
// requires one.
QCoro::Task<QString> GrpcWorkspaceApi::setDeleteWorkspace(QString token, QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::SetDeleteWorkspaceRequest request;
  request.set_workspace_id(utf8(workspaceId));
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.SetDelete"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::setDelete, options,
                                  GrpcApiCalls::messageOf);
}

// The reason is a required argument, but its content is not checked here: an empty text is sent
// like any other.
QCoro::Task<QString> GrpcWorkspaceApi::unDeleteWorkspace(QString token, QString reason, QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UnDeleteWorkspaceRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_reason(utf8(reason));
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.UnDelete"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::unDelete, options,
                                  GrpcApiCalls::messageOf);
}

// The client method ends in an underscore because delete is a C++ keyword; the quoted operation
// name has no such limit and stays plain. No confirmation step happens here, so any such question
// to the user belongs before this call.
QCoro::Task<QString> GrpcWorkspaceApi::deleteWorkspace(QString token, QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteWorkspaceRequest request;
  request.set_workspace_id(utf8(workspaceId));
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.Delete"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::delete_, options, GrpcApiCalls::messageOf);
}

// Here the caller's limit counts, unlike in the workspace lists above. With a limit of 50 and no
// page the request asks for page 1 with 50 entries; with page 3 it asks for page 3 of the same
// size.
QCoro::Task<ListMembersResponseDto> GrpcWorkspaceApi::listMembers(QString token, qint64 limit,
                                                                  std::optional<qint64> page,
                                                                  std::optional<QString> search,
                                                                  QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListMembersRequest request;
  request.set_workspace_id(utf8(workspaceId));
  // Only a missing page becomes 1. A page that is given, even 0, is sent as it is.
  request.set_page(static_cast<qint32>(page.value_or(1)));
  request.set_limit(static_cast<qint32>(limit));
  request.set_sort_by("");
  request.set_sort_order("");
  request.set_search(utf8(search.value_or(QString())));
  auto convert = [](const zenmor::ListMembersResponse& reply) {
    return ListMembersResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WorkspaceService.ListMembers"), std::move(request),
                           &zenmor::WorkspaceServiceClient::listMembers, options, convert);
  co_return co_await std::move(call);
}

// The new member is named by email address, while updateMemberACL and removeMember need the member
// id. The id is not part of this method's result, which is only the reply's message.
QCoro::Task<QString> GrpcWorkspaceApi::addMemberByEmail(QString token, qint64 acl, QString email,
                                                        QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::AddMemberByEmailRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_email(utf8(email));
  // The access value is passed through as a whole 64-bit number, without the narrowing used for
  // pages and limits and without a range check here.
  request.set_acl(acl);
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.AddMemberByEmail"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::addMemberByEmail, options,
                                  GrpcApiCalls::messageOf);
}

// Sends the complete new access value. There is no field for adding or removing a part of it, so
// the caller must work out the resulting value first.
QCoro::Task<QString> GrpcWorkspaceApi::updateMemberACL(QString token, QString memberId, qint64 newAcl,
                                                       QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateMemberACLRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_member_id(utf8(memberId));
  request.set_new_acl(newAcl);
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.UpdateMemberACL"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::updateMemberACL, options,
                                  GrpcApiCalls::messageOf);
}

// Needs both ids, and both are plain QStrings with the member first: swapping them compiles and
// sends each in the other's field.
QCoro::Task<QString> GrpcWorkspaceApi::removeMember(QString token, QString memberId, QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::RemoveMemberRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_member_id(utf8(memberId));
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.RemoveMember"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::removeMember, options,
                                  GrpcApiCalls::messageOf);
}

// The new owner is given by email address and not by the member id used in removeMember, so a
// caller holding only an id has to look up the address first.
QCoro::Task<QString> GrpcWorkspaceApi::transferOwnership(QString token, QString newOwnerEmail,
                                                         QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::TransferOwnershipRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_new_owner_email(utf8(newOwnerEmail));
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.TransferOwnership"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::transferOwnership, options,
                                  GrpcApiCalls::messageOf);
}

// The expiry has three outcomes: absent, and the invite is requested without parsing anything;
// readable, and it is turned into a timestamp; unreadable, and the method throws before a request
// exists. As this is a coroutine, the exception is kept in the task and reaches the caller when
// the task is awaited, not at the call itself.
QCoro::Task<QString> GrpcWorkspaceApi::createInvite(QString token, qint64 acl,
                                                    std::optional<QString> expiresAt,
                                                    std::optional<qint64> maxUses, QString workspaceId) {
  // The expiry is checked before anything is logged or sent.
  std::optional<MicroDateTime> expiry;
  // This tests whether a text was given, not what it holds, so an empty text still goes to the
  // parser.
  if (expiresAt) {
    expiry = parseIsoDate(*expiresAt);
    // Without this stop, a text that could not be parsed would look just like no expiry at all
    // further down, and the caller would not learn that the date was dropped.
    if (!expiry)
      throw std::invalid_argument("Invalid date format of the invitation expiry: \"" + utf8(*expiresAt) +
                                  "\"");
  }
  // Built only after the check above, so that a bad date ends the method before the client is
  // touched.
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateInviteRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_acl(acl);
  // The test is for presence, not for a value other than zero: an optional holding 0 still sets
  // the field to 0, while an empty optional leaves it untouched.
  if (maxUses) request.set_max_uses(static_cast<qint32>(*maxUses));
  // Calling mutable_expires_at creates the sub-message, so it must stay inside this condition.
  // Called without a timestamp, it would mark an expiry as present in the request with nothing in
  // it.
  if (auto timestamp = GrpcApiCalls::dateToTimestamp(expiry))
    *request.mutable_expires_at() = std::move(*timestamp);
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.CreateInvite"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::createInvite, options,
                                  GrpcApiCalls::messageOf);
}

// The page argument is unnamed and unused, so asking for page 2 returns the first page again. A
// caller that wants more entries has to raise the limit instead of stepping through pages.
QCoro::Task<ListInvitesResponseDto> GrpcWorkspaceApi::listInvites(QString token, qint64 limit,
                                                                  std::optional<qint64>,
                                                                  std::optional<QString> search,
                                                                  QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListInvitesRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_page(1);
  request.set_limit(static_cast<qint32>(limit));
  request.set_sort_by("");
  request.set_sort_order("");
  request.set_search(utf8(search.value_or(QString())));
  auto convert = [](const zenmor::ListInvitesResponse& reply) {
    return ListInvitesResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WorkspaceService.ListInvites"), std::move(request),
                           &zenmor::WorkspaceServiceClient::listInvites, options, convert);
  co_return co_await std::move(call);
}

// Takes the invite's own id along with the workspace id, not the invite token that connectByInvite
// accepts.
QCoro::Task<QString> GrpcWorkspaceApi::deactivateInvite(QString token, QString inviteId,
                                                        QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeactivateInviteRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_invite_id(utf8(inviteId));
  co_return co_await _grpc().call(QStringLiteral("WorkspaceService.DeactivateInvite"), std::move(request),
                                  &zenmor::WorkspaceServiceClient::deactivateInvite, options,
                                  GrpcApiCalls::messageOf);
}

// The page is ignored as in listInvites, so a loop that raises the page until an empty list comes
// back would not end once there are entries. This request also has no search or sort settings, so
// narrowing or ordering is left to the caller.
QCoro::Task<ListActivityJournalResponseDto> GrpcWorkspaceApi::listActivityJournal(QString token, qint64 limit,
                                                                                  std::optional<qint64>,
                                                                                  QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListActivityJournalRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_page(1);
  request.set_limit(static_cast<qint32>(limit));
  auto convert = [](const zenmor::ListActivityJournalResponse& reply) {
    return ListActivityJournalResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WorkspaceService.ListActivityJournal"), std::move(request),
                           &zenmor::WorkspaceServiceClient::listActivityJournal, options, convert);
  co_return co_await std::move(call);
}
