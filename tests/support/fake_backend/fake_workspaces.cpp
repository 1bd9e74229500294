/*
 * Handles entering, leaving, listing and editing workspaces through free functions that work on
 * the model the class passes in under the state's lock. Each way of entering checks or creates the
 * membership, then issues a token pair bound to the user, the workspace and a new session number;
 * leaving revokes by that number. The detailed lists are copied out under the lock, and billing is
 * added to the copy afterwards. A deleted workspace stays in the model without members, and its id
 * is kept in _erased so that the lists can drop it.
 */
#include "fake_backend/fake_workspaces.h"

#include "api/pb/common.pb.h"
#include "api/pb/workspaces.pb.h"
#include "fake_backend/fake_billing.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <set>
#include <tuple>

namespace test {
namespace {

// Entering by id is for members only. An unknown id and a workspace the caller does not belong to
// get the same refusal, so the reply does not tell which of the two it was.
FakeReply connect(FakeModel& model, const FakeCall& call, const FakeCaller& caller) {
  const auto& request = call.requestAs<zenmor::ConnectWorkspaceRequest>();
  const auto it = model.workspaces.find(request.workspace_id());
  // The test for end() has to stay first, as there is no member list to read when the id was not
  // found.
  const bool member = it != model.workspaces.end() &&
                      std::find(it->second.memberIds.begin(), it->second.memberIds.end(), caller.userId) !=
                          it->second.memberIds.end();
  if (!member) {
    return FakeReply::serviceError({.code = fake_codes::workspaceNotFound,
                                    .http = 404,
                                    .grpc = grpc::StatusCode::NOT_FOUND,
                                    .messageEn = "Workspace not found",
                                    .messageRu = "Рабочее пространство не найдено"});
  }
  // The pair gets the current number and the next entry a higher one. disconnect relies on this:
  // were a number shared, leaving one workspace would also end the other session.
  return fakePairReply(model.issuePair(caller.userId, request.workspace_id(), model.nextSession++));
}

// Redeems a token from model.invites, which FakeWorkspaceAdmin fills and sets to 0 on
// deactivation. An unknown token, a workspace that is not in the model and a spent invitation all
// get the same refusal.
FakeReply connectByInvite(FakeModel& model, const FakeCall& call, const FakeCaller& caller) {
  const auto& request = call.requestAs<zenmor::ConnectByInviteRequest>();
  const auto invite = model.invites.find(request.invite_token());
  // An unknown token is turned into "no workspace" without touching the invite iterator. The check
  // below depends on that: its first half is then true, so invite->second is not read.
  const auto workspace = invite == model.invites.end() ? model.workspaces.end()
                                                       : model.workspaces.find(invite->second.workspaceId);
  if (workspace == model.workspaces.end() || invite->second.usesLeft <= 0) {
    return FakeReply::serviceError({.code = fake_codes::inviteInvalid,
                                    .http = 404,
                                    .grpc = grpc::StatusCode::NOT_FOUND,
                                    .messageEn = "Invitation not found",
                                    .messageRu = "Приглашение не найдено"});
  }
  // One call takes one use, also from a caller who is already a member; only the member list is
  // kept free of a second entry. ListInvites subtracts this count from the limit, so with a limit
  // of 5 the first use leaves 4 and is listed as 1 used.
  --invite->second.usesLeft;
  auto& members = workspace->second.memberIds;
  if (std::find(members.begin(), members.end(), caller.userId) == members.end())
    members.push_back(caller.userId);
  return fakePairReply(model.issuePair(caller.userId, workspace->first, model.nextSession++));
}

// The creator is entered both as the first member and as the owner, since these are separate
// fields and connect looks at the members alone. Names are not compared, so two workspaces may
// share one; the new id keeps them apart.
FakeReply createAndConnect(FakeModel& model, const FakeCall& call, const FakeCaller& caller) {
  const auto& request = call.requestAs<zenmor::CreateWorkspaceRequest>();
  const std::string id = FakeModel::newId();
  FakeWorkspace workspace{id, request.name(), {caller.userId}};
  workspace.description = request.description();
  workspace.ownerId = caller.userId;
  model.workspaces[id] = workspace;
  return fakePairReply(model.issuePair(caller.userId, id, model.nextSession++));
}

// Revokes all tokens of the caller's session and not just the one sent, so that what was issued
// together ends together. Sessions the same user opened by other entries have other numbers and go
// on.
FakeReply disconnect(FakeModel& model, const FakeCaller& caller) {
  const FakeModel::Token& current = model.tokens[caller.accessToken];
  // A token without a workspace has nothing to leave: its session goes on, and the reply is the
  // same.
  if (!current.workspaceId.empty()) {
    const int session = current.session;
    for (auto& [token, record] : model.tokens) {
      if (record.session == session) record.revoked = true;
    }
  }
  return fakeMessageReply("Disconnected");
}

// The ids of the workspaces the caller is a member of.
FakeReply allIds(FakeModel& model, const FakeCaller& caller) {
  zenmor::UUIDArrayResponse response;
  for (const auto& [id, workspace] : model.workspaces) {
    const auto& members = workspace.memberIds;
    if (std::find(members.begin(), members.end(), caller.userId) != members.end()) response.add_ids(id);
  }
  return FakeReply::message(response);
}

bool isMember(const FakeWorkspace& workspace, const std::string& userId) {
  const auto& members = workspace.memberIds;
  return std::find(members.begin(), members.end(), userId) != members.end();
}

// Rounds up in whole numbers: 21 entries at 10 a page give (21 + 9) / 10 = 3, 20 give 2 and none
// give 0. The limit must be above 0, which both callers ensure by raising it to at least 1.
int pageCount(std::size_t total, int limit) {
  return int((total + std::size_t(limit) - 1) / std::size_t(limit));
}

// One page of the workspaces, ordered by name: the caller's own (the ones it is a member of) or, for
// the administration, all; the search finds a text in the name or the description, ignoring the case
// of Latin letters. Billing is written afterwards (listPage), outside the lock.
zenmor::ListWorkspacesDetailResponse workspacePage(const FakeModel& model,
                                                   const std::set<std::string>& erased, const FakeCall& call,
                                                   const FakeCaller& caller, bool all) {
  const auto& request = call.requestAs<zenmor::ListWorkspacesRequest>();
  const std::string search = lowered(request.search());
  // Pointers into the model save copying workspaces that the page will not show. They are good
  // only because the lock is held until the page has been built.
  std::vector<const FakeWorkspace*> found;
  for (const auto& [id, workspace] : model.workspaces) {
    // The membership test alone would do for the caller's own list, but the administration's list
    // skips it and needs the erased ids to leave deleted workspaces out.
    if (erased.count(id) || (!all && !isMember(workspace, caller.userId))) continue;
    if (!search.empty() && lowered(workspace.name).find(search) == std::string::npos &&
        lowered(workspace.description).find(search) == std::string::npos)
      continue;
    found.push_back(&workspace);
  }
  // The id settles equal names. std::sort promises no order among equals, so without it a
  // workspace could appear on two pages or on none.
  std::sort(found.begin(), found.end(), [](const FakeWorkspace* a, const FakeWorkspace* b) {
    return std::tie(a->name, a->id) < std::tie(b->name, b->id);
  });
  // An unset protobuf number reads as 0, so a request without paging gets one entry on page 1. The
  // reply carries these corrected values, not the ones sent.
  const int limit = std::max(1, request.limit());
  const int page = std::max(1, request.page());
  zenmor::ListWorkspacesDetailResponse response;
  // Page 3 at a limit of 10 starts at index 20. The factors are converted before they are
  // multiplied, so a large page number is not computed as an int. A start past the end leaves the
  // page empty while the total stays true.
  for (std::size_t i = std::size_t(page - 1) * std::size_t(limit);
       i < found.size() && response.workspaces_size() < limit; ++i) {
    const FakeWorkspace& workspace = *found[i];
    zenmor::WorkspaceDetail* detail = response.add_workspaces();
    zenmor::Workspace* row = detail->mutable_workspace();
    row->set_id(workspace.id);
    row->set_owner_id(workspace.ownerId);
    row->set_name(workspace.name);
    row->set_description(workspace.description);
    row->set_is_active(workspace.isActive);
    row->set_is_delete(workspace.isDelete);
    row->set_billing_blocked(workspace.billingBlocked);
    // Without the test a workspace with no known creation time would be sent as created in 1970.
    if (workspace.createdAtSeconds != 0) row->mutable_created_at()->set_seconds(workspace.createdAtSeconds);
    if (const auto owner = model.accounts.find(workspace.ownerId); owner != model.accounts.end())
      detail->set_owner_email(owner->second.email);
    detail->set_members_total(int64_t(workspace.memberIds.size()));
    // The ACL shown is the caller's own. It stays unset where the caller has no entry, as for a
    // creator, to whom createAndConnect gives none, or in the administration's list for workspaces
    // of others.
    if (const auto acl = workspace.memberAcls.find(caller.userId); acl != workspace.memberAcls.end())
      detail->set_caller_acl(acl->second);
  }
  response.set_total(int64_t(found.size()));
  response.set_page(page);
  response.set_limit(limit);
  response.set_total_pages(pageCount(found.size(), limit));
  return response;
}

// The members of a workspace in the order they joined, with their accounts' addresses, names and
// pictures and their online state; a search keeps those whose name or address holds it (any case). An
// unknown workspace has none.
FakeReply members(FakeModel& model, const FakeCall& call) {
  const auto& request = call.requestAs<zenmor::ListMembersRequest>();
  zenmor::ListMembersResponse response;
  const int limit = std::max(1, request.limit());
  const int page = std::max(1, request.page());
  // Set before the lookup, so that the answer for an unknown workspace carries its page and limit
  // as well.
  response.set_page(page);
  response.set_limit(limit);
  const auto it = model.workspaces.find(request.workspace_id());
  if (it == model.workspaces.end()) return FakeReply::message(response);
  const FakeWorkspace& workspace = it->second;
  // The search finds a text in the member's e-mail or name.
  const std::string search = lowered(request.search());
  std::vector<std::string> found;
  for (const std::string& userId : workspace.memberIds) {
    const auto account = model.accounts.find(userId);
    // A member whose account is missing cannot match a search and is left out by one; without a
    // search it is listed by its id alone. The test for end() guards the two reads after it.
    if (!search.empty() && (account == model.accounts.end() ||
                            (lowered(account->second.email).find(search) == std::string::npos &&
                             lowered(account->second.name).find(search) == std::string::npos)))
      continue;
    found.push_back(userId);
  }
  for (std::size_t i = std::size_t(page - 1) * std::size_t(limit);
       i < found.size() && response.members_size() < limit; ++i) {
    const std::string& userId = found[i];
    zenmor::WorkspaceMember* member = response.add_members();
    member->set_user_id(userId);
    if (const auto account = model.accounts.find(userId); account != model.accounts.end()) {
      member->set_email(account->second.email);
      member->set_name(account->second.name);
      member->set_avatar_id(account->second.avatarId);
    }
    if (const auto acl = workspace.memberAcls.find(userId); acl != workspace.memberAcls.end())
      member->set_acl(acl->second);
    member->set_online(workspace.onlineIds.contains(userId));
  }
  // Counts what the search found and not the whole membership, so that the number of pages fits
  // what can be leafed through.
  response.set_total(int64_t(found.size()));
  response.set_total_pages(pageCount(found.size(), limit));
  return FakeReply::message(response);
}

// The commands on one workspace change it when it exists and pass over an unknown id, as the
// service's single commands do.
std::optional<FakeReply> command(FakeModel& model, std::set<std::string>& erased, const FakeCall& call) {
  // The common path of the simple commands: apply changes the stored workspace in place, and the
  // message is the same whether or not one was found. apply runs before change returns and is not
  // kept, so the lambdas may refer to the request.
  const auto change = [&](const std::string& id, auto&& apply, const char* message) {
    if (const auto it = model.workspaces.find(id); it != model.workspaces.end()) apply(it->second);
    return fakeMessageReply(message);
  };
  const std::string& path = call.path;
  if (path == "/zenmor.WorkspaceService/Update") {
    const auto& request = call.requestAs<zenmor::UpdateWorkspaceRequest>();
    return change(
        request.workspace_id(),
        [&](FakeWorkspace& w) {
          // Both fields are overwritten, so a request that leaves one empty clears it.
          w.name = request.name();
          w.description = request.description();
        },
        "Workspace updated");
  }
  // Sets a mark and nothing else: members and tokens stay, the workspace is still listed, and
  // UnDelete takes the mark back. Delete below is the command that takes it out of the lists.
  if (path == "/zenmor.WorkspaceService/SetDelete") {
    return change(
        call.requestAs<zenmor::SetDeleteWorkspaceRequest>().workspace_id(),
        [](FakeWorkspace& w) { w.isDelete = true; }, "Workspace marked deleted");
  }
  if (path == "/zenmor.WorkspaceService/UnDelete") {
    return change(
        call.requestAs<zenmor::UnDeleteWorkspaceRequest>().workspace_id(),
        [](FakeWorkspace& w) { w.isDelete = false; }, "Workspace restored");
  }
  if (path == "/zenmor.WorkspaceService/Activate") {
    return change(
        call.requestAs<zenmor::ActivateWorkspaceRequest>().workspace_id(),
        [](FakeWorkspace& w) { w.isActive = true; }, "Workspace activated");
  }
  if (path == "/zenmor.WorkspaceService/DeActivate") {
    return change(
        call.requestAs<zenmor::DeActivateWorkspaceRequest>().workspace_id(),
        [](FakeWorkspace& w) { w.isActive = false; }, "Workspace deactivated");
  }
  if (path == "/zenmor.WorkspaceService/Delete") {
    // Gone for every list and every member; the record stays for the test seams that name it.
    const std::string& id = call.requestAs<zenmor::DeleteWorkspaceRequest>().workspace_id();
    if (const auto it = model.workspaces.find(id); it != model.workspaces.end()) {
      // Two steps for two kinds of reader: connect and allIds go by the members, the
      // administration's list by the erased ids. Repeating the command is harmless, as clearing
      // and inserting again change nothing.
      it->second.memberIds.clear();
      erased.insert(id);
    }
    return fakeMessageReply("Workspace deleted");
  }
  // A path that is none of these commands, such as AddMemberByEmail, which FakeWorkspaceAdmin
  // answers. answer calls this function last and hands the empty result on.
  return std::nullopt;
}

}  // namespace

std::optional<FakeReply> FakeWorkspaces::answer(const FakeCall& call, const FakeCaller* caller) {
  const std::string& path = call.path;
  // The one test for a caller: the functions above take it by reference and rely on it being
  // there.
  if (!caller) return std::nullopt;
  const bool own = path == "/zenmor.WorkspaceService/ListPaginated";
  if (own || path == "/zenmor.WorkspaceService/ListPaginatedRoot") {
    // The page is returned by value and so outlives the lock. Another call may change the model
    // before billing is written, which then can be slightly newer than the rest of the row.
    zenmor::ListWorkspacesDetailResponse page =
        state.locked([&](FakeModel& model) { return workspacePage(model, _erased, call, *caller, !own); });
    // The billing area keeps its own state under the same lock.
    for (zenmor::WorkspaceDetail& detail : *page.mutable_workspaces())
      state.area<FakeBilling>().writeDetail(detail.workspace().id(), &detail);
    return FakeReply::message(page);
  }
  // One lock spans the check and the change, so two callers cannot both redeem the last use of an
  // invitation.
  return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
    if (path == "/zenmor.WorkspaceService/Connect") return connect(model, call, *caller);
    if (path == "/zenmor.WorkspaceService/ConnectByInvite") return connectByInvite(model, call, *caller);
    if (path == "/zenmor.WorkspaceService/CreateAndConnect") return createAndConnect(model, call, *caller);
    if (path == "/zenmor.WorkspaceService/Disconnect") return disconnect(model, *caller);
    if (path == "/zenmor.WorkspaceService/ListAllIDs") return allIds(model, *caller);
    if (path == "/zenmor.WorkspaceService/ListMembers") return members(model, call);
    return command(model, _erased, call);
  });
}

}  // namespace test
