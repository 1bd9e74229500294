// The operation table: workspaces, their members, invitations and activity journal.
#include "data/api_client.h"
#include "data/models/stock_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/workspace_models.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
// A fixed id, at namespace scope so that the captureless lambdas below can name it. The fixture
// does not hand it out, unlike the ids read from the context.
const QString memberId = test::heapText(u"7f1c2d9e-0000-4000-8000-000000000002");
const QString reason = test::heapText(u"проверка");

// WorkspaceService is not among emptyReplyServices, so the fixture sets no handler for these paths
// and the fake's own answer must leave each call without a failure. The rows run in this order
// against one backend, and hold() renews the sessions between them, not the backend, so a change
// made by one row can still be there for the next.
const test::ApiRowGroup workspaces(
    "WorkspaceService",
    {
        {"ListPaginated", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listWorkspacesPaginated(QString(), 20, 1, std::nullopt);
         }},
        {"ListPaginatedRoot", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The last argument is a text here and std::nullopt in the row above, so the two
           // listings go out once with and once without it.
           co_await c.listWorkspacesPaginatedRoot(QString(), 20, 1, test::heapText(u"Склад"));
         }},
        {"ListAllIDs", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listAllWorkspaceIDs(QString()); }},
        {"Connect", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task { co_await c.connect(QString(), x.workspaceId); }},
        {"ConnectByInvite", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The token is made when the fixture is built, so it has to come through the context
           // and cannot be a constant of this file. It is used twice, once per signed-in state.
           co_await c.connectByInvite(QString(), x.inviteToken);
         }},
        {"CreateAndConnect", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Both signed-in states send the same two texts, so the second creation must succeed
           // beside the first.
           co_await c.createAndConnect(QString(), test::heapText(u"Второй склад"),
                                       test::heapText(u"Склад 2"));
         }},
        {"Disconnect", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.disconnect(QString()); }},
        {"Update", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The description stands before the name. Both are texts, so swapping them would
           // compile, and the test compares path, token and deadline, not the payload.
           co_await c.updateWorkspace(QString(), test::heapText(u"Описание"), test::heapText(u"Склад"),
                                      x.workspaceId);
         }},
        {"Activate", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.activateWorkspace(QString(), reason, x.workspaceId);
         }},
        {"DeActivate", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.deActivateWorkspace(QString(), reason, x.workspaceId);
         }},
        {"SetDelete", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.setDeleteWorkspace(QString(), x.workspaceId);
         }},
        {"UnDelete", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.unDeleteWorkspace(QString(), reason, x.workspaceId);
         }},
        {"Delete", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Sent twice for the same id: after the first deletion hold() connects to that
           // workspace again for the second state, and the test expects no failure there either.
           co_await c.deleteWorkspace(QString(), x.workspaceId);
         }},
        {"ListMembers", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.listMembers(QString(), 20, std::nullopt, std::nullopt, x.workspaceId);
         }},
        {"AddMemberByEmail", TokenMode::workspace, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The one row of this group in workspace mode. With the user pair alone it must be
           // refused before any call, while its neighbours in user mode go out in that state.
           co_await c.addMemberByEmail(QString(), 4, test::heapText(u"boris@example.com"), x.workspaceId);
         }},
        {"UpdateMemberACL", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.updateMemberACL(QString(), memberId, 2, x.workspaceId);
         }},
        {"RemoveMember", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.removeMember(QString(), memberId, x.workspaceId);
         }},
        {"TransferOwnership", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.transferOwnership(QString(), test::heapText(u"boris@example.com"), x.workspaceId);
         }},
        {"CreateInvite", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The two numbers are both plain integers, so exchanging 4 and 5 would compile; their
           // order follows the client's signature. The time is passed as text without a zone.
           co_await c.createInvite(QString(), 4, test::heapText(u"2030-01-01T12:00:00"), 5, x.workspaceId);
         }},
        {"ListInvites", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.listInvites(QString(), 100, std::nullopt, std::nullopt, x.workspaceId);
         }},
        {"DeactivateInvite", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // A literal text names the invitation here, whereas ConnectByInvite passes the token
           // from the context.
           co_await c.deactivateInvite(QString(), test::heapText(u"invite-1"), x.workspaceId);
         }},
        {"ListActivityJournal", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.listActivityJournal(QString(), 100, std::nullopt, x.workspaceId);
         }},
    });

}  // namespace
