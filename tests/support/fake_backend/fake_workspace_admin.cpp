/*
 * Answers the calls under one service prefix that manage a workspace's members, owner, invitations
 * and journal, working on the shared model and on maps of its own. Each call runs as one step
 * under the state's lock, and a command that takes effect adds its journal event in that same
 * step. An invitation is kept twice: the full record in _invites for listing, and a count of uses
 * left in model.invites, which redeeming spends. The token joins the two, and _maxUses holds the
 * limit from which the used count is worked out.
 */
#include "fake_backend/fake_workspace_admin.h"

#include "api/pb/common.pb.h"
#include "api/pb/workspaces.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace test {
namespace {

const std::string workspaceAdminPrefix = "/zenmor.WorkspaceService/";
// Takes the place of a missing limit, so that an unlimited invitation is counted down like a
// limited one: after three uses 999,997 are left, and the difference gives the 3 to list.
constexpr int kUnlimitedUses = 1'000'000;

// Compares both sides in lower case, so the spelling in the request need not match the stored one.
// The result points into the model and may be used only while the lock is held; it is null when no
// address matches.
const FakeAccount* findAccountByEmail(const FakeModel& model, const std::string& email) {
  const std::string wanted = lowered(email);
  for (const auto& [id, account] : model.accounts) {
    if (lowered(account.email) == wanted) return &account;
  }
  return nullptr;
}

}  // namespace

FakeWorkspaceAdmin::FakeWorkspaceAdmin(FakeServiceState& state) : FakeArea(state) {}
FakeWorkspaceAdmin::~FakeWorkspaceAdmin() = default;

// Expects the lock to be held, since it writes model.invites along with the private maps. Both
// copies of the invitation are made here so that they agree from the start. The id it returns is
// what DeactivateInvite takes, while ConnectByInvite takes the token.
std::string FakeWorkspaceAdmin::_addInvite(FakeModel& model, const std::string& workspaceId,
                                           const InviteSeed& seed) {
  zenmor::WorkspaceInvite invite;
  invite.set_id(FakeModel::newId());
  invite.set_workspace_id(workspaceId);
  invite.set_token(seed.token.empty() ? "inv-" + FakeModel::newId() : seed.token);
  invite.set_acl(seed.acl);
  // Left unset for an unlimited invitation, so the internal 1,000,000 stays out of the listed
  // record.
  if (seed.maxUses) invite.set_max_uses(*seed.maxUses);
  invite.set_used_count(seed.usedCount);
  invite.set_is_active(seed.isActive);
  if (seed.expiresAtSeconds != 0) invite.mutable_expires_at()->set_seconds(seed.expiresAtSeconds);
  invite.mutable_created_at()->set_seconds(seed.createdAtSeconds != 0 ? seed.createdAtSeconds : nowSeconds());
  const int limit = seed.maxUses ? *seed.maxUses : kUnlimitedUses;
  _maxUses[invite.token()] = limit;
  // An expiry equal to the present second already counts as past. With a limit of 5 and 2 uses
  // spent, 3 are left; an inactive or expired invitation gets 0, and max keeps a seed used beyond
  // its limit from going below 0.
  const bool usable = seed.isActive && (seed.expiresAtSeconds == 0 || seed.expiresAtSeconds > nowSeconds());
  model.invites[invite.token()] = {workspaceId, usable ? std::max(0, limit - seed.usedCount) : 0};
  _invites[workspaceId].push_back(invite);
  return invite.id();
}

std::string FakeWorkspaceAdmin::addInvite(const std::string& workspaceId, const InviteSeed& seed) {
  return state.locked([&](FakeModel& model) { return _addInvite(model, workspaceId, seed); });
}

// Needs the lock held, like _addInvite. The journal is read from its end, so its order is that of
// the calls and not of the times: a seeded event with an old time still comes out ahead of those
// added before it.
void FakeWorkspaceAdmin::_addEvent(const std::string& workspaceId, const std::string& action,
                                   const std::string& reason, const std::string& userEmail,
                                   const std::string& userName, int64_t createdAtSeconds) {
  zenmor::WorkspaceActivityEvent event;
  event.set_id(FakeModel::newId());
  event.set_workspace_id(workspaceId);
  event.set_action(action);
  event.set_reason(reason);
  event.mutable_created_at()->set_seconds(createdAtSeconds != 0 ? createdAtSeconds : nowSeconds());
  if (!userEmail.empty()) event.set_user_email(userEmail);
  if (!userName.empty()) event.set_user_name(userName);
  _events[workspaceId].push_back(event);
}

void FakeWorkspaceAdmin::addEvent(const std::string& workspaceId, const std::string& action,
                                  const std::string& reason, const std::string& userEmail,
                                  const std::string& userName, int64_t createdAtSeconds) {
  state.locked(
      [&](FakeModel&) { _addEvent(workspaceId, action, reason, userEmail, userName, createdAtSeconds); });
}

std::optional<FakeReply> FakeWorkspaceAdmin::answer(const FakeCall& call, const FakeCaller* caller) {
  // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
  // test. Calls of other services and calls without a caller are passed on before the lock is
  // taken.
  if (!caller || call.path.rfind(workspaceAdminPrefix, 0) != 0) return std::nullopt;
  const std::string method = call.path.substr(workspaceAdminPrefix.size());
  return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
    const auto workspaceOf = [&](const std::string& id) -> FakeWorkspace* {
      const auto it = model.workspaces.find(id);
      return it == model.workspaces.end() ? nullptr : &it->second;
    };
    // The address for the journal of the one who acted. An account that is not in the model gives
    // an empty text, and _addEvent then leaves the field unset.
    const auto callerEmail = [&] {
      const auto it = model.accounts.find(caller->userId);
      return it == model.accounts.end() ? std::string() : it->second.email;
    };
    if (method == "AddMemberByEmail") {
      const auto& request = call.requestAs<zenmor::AddMemberByEmailRequest>();
      FakeWorkspace* workspace = workspaceOf(request.workspace_id());
      const FakeAccount* account = findAccountByEmail(model, request.email());
      // An unknown workspace or address is passed over, as the service's single commands do.
      if (!workspace || !account) return fakeMessageReply("Member added");
      auto& members = workspace->memberIds;
      // Adding a member again keeps the single entry and its place in the joining order, but the
      // ACL below is replaced all the same.
      if (std::find(members.begin(), members.end(), account->id) == members.end())
        members.push_back(account->id);
      workspace->memberAcls[account->id] = request.acl();
      // This event names the user who was added; the other commands record the caller's address.
      _addEvent(workspace->id, "user_added", "", account->email, account->name, 0);
      return fakeMessageReply("Member added");
    }
    if (method == "UpdateMemberACL") {
      const auto& request = call.requestAs<zenmor::UpdateMemberACLRequest>();
      if (FakeWorkspace* workspace = workspaceOf(request.workspace_id())) {
        workspace->memberAcls[request.member_id()] = request.new_acl();
        _addEvent(workspace->id, "member_acl_updated", "", callerEmail(), "", 0);
      }
      return fakeMessageReply("Member ACL updated");
    }
    if (method == "RemoveMember") {
      const auto& request = call.requestAs<zenmor::RemoveMemberRequest>();
      if (FakeWorkspace* workspace = workspaceOf(request.workspace_id())) {
        auto& members = workspace->memberIds;
        members.erase(std::remove(members.begin(), members.end(), request.member_id()), members.end());
        // The rights go with the membership. Otherwise a user who came back through an invitation
        // would find the old ACL in force, as connectByInvite sets none.
        workspace->memberAcls.erase(request.member_id());
        _addEvent(workspace->id, "user_removed", "", callerEmail(), "", 0);
      }
      return fakeMessageReply("Member removed");
    }
    if (method == "TransferOwnership") {
      const auto& request = call.requestAs<zenmor::TransferOwnershipRequest>();
      FakeWorkspace* workspace = workspaceOf(request.workspace_id());
      const FakeAccount* account = findAccountByEmail(model, request.new_owner_email());
      if (!workspace || !account) return fakeMessageReply("Ownership transferred");  // passed over, as above
      workspace->ownerId = account->id;
      auto& members = workspace->memberIds;
      // The new owner has to be a member too, because connect and the caller's own lists go by
      // memberIds and not by ownerId. The former owner stays a member.
      if (std::find(members.begin(), members.end(), account->id) == members.end())
        members.push_back(account->id);
      _addEvent(workspace->id, "ownership_transferred", "", callerEmail(), "", 0);
      return fakeMessageReply("Ownership transferred");
    }
    if (method == "CreateInvite") {
      const auto& request = call.requestAs<zenmor::CreateInviteRequest>();
      InviteSeed seed;
      seed.acl = request.acl();
      // The request says "no limit" with 0, the seed with an empty optional. Passing the 0 on
      // would make an invitation without a single use.
      if (request.max_uses() != 0) seed.maxUses = request.max_uses();
      if (request.has_expires_at()) seed.expiresAtSeconds = request.expires_at().seconds();
      _addInvite(model, request.workspace_id(), seed);
      _addEvent(request.workspace_id(), "create_invite", "", callerEmail(), "", 0);
      return fakeMessageReply("Invite created");
    }
    if (method == "DeactivateInvite") {
      const auto& request = call.requestAs<zenmor::DeactivateInviteRequest>();
      // The request knows only the id, so the record is searched for, and its token leads to the
      // other copy. Both have to change: the flag is what ListInvites shows, the count of 0 is
      // what makes connectByInvite refuse.
      for (zenmor::WorkspaceInvite& invite : _invites[request.workspace_id()]) {
        if (invite.id() != request.invite_id()) continue;
        invite.set_is_active(false);
        model.invites[invite.token()].usesLeft = 0;
      }
      _addEvent(request.workspace_id(), "deactivate_invite", "", callerEmail(), "", 0);
      return fakeMessageReply("Invite deactivated");
    }
    if (method == "ListInvites") {
      const auto& request = call.requestAs<zenmor::ListInvitesRequest>();
      const std::string search = lowered(request.search());
      const int limit = std::max(1, request.limit());
      const int page = std::max(1, request.page());
      std::vector<zenmor::WorkspaceInvite> found;
      // Taken by value on purpose: the used count worked out below is for the reply and must not
      // alter the stored record.
      for (zenmor::WorkspaceInvite invite : _invites[request.workspace_id()]) {
        if (!search.empty() && lowered(invite.token()).find(search) == std::string::npos) continue;
        // The uses so far: what ConnectByInvite has taken from the limit.
        if (invite.is_active()) {
          // A limit of 5 with 3 uses left is shown as 2 used. A deactivated invitation keeps its
          // stored count, since its uses left were set to 0 and the difference would be the whole
          // limit.
          const auto left = model.invites.find(invite.token());
          if (left != model.invites.end())
            invite.set_used_count(_maxUses[invite.token()] - left->second.usesLeft);
        }
        found.push_back(invite);
      }
      zenmor::ListInvitesResponse response;
      // Pages count from 1 and are read from the back. With 5 invitations, a limit of 2 and page
      // 2, i takes 2 and 3, which gives found[2] and found[1]. A page past the end comes out
      // empty.
      for (std::size_t i = std::size_t(page - 1) * std::size_t(limit);
           i < found.size() && response.invites_size() < limit; ++i)
        *response.add_invites() = found[found.size() - 1 - i];
      response.set_total(int64_t(found.size()));
      response.set_page(page);
      response.set_limit(limit);
      // Division rounded up: 5 invitations at a limit of 2 give (5 + 1) / 2 = 3 pages, none give
      // 0.
      response.set_total_pages(int((found.size() + std::size_t(limit) - 1) / std::size_t(limit)));
      return FakeReply::message(response);
    }
    if (method == "ListActivityJournal") {
      const auto& request = call.requestAs<zenmor::ListActivityJournalRequest>();
      // Indexing creates an empty journal where there is none, so such a workspace is answered
      // with a total of 0 and no error.
      const auto& all = _events[request.workspace_id()];
      const int limit = std::max(1, request.limit());
      const int page = std::max(1, request.page());
      zenmor::ListActivityJournalResponse response;
      for (std::size_t i = std::size_t(page - 1) * std::size_t(limit);
           i < all.size() && response.events_size() < limit; ++i)
        *response.add_events() = all[all.size() - 1 - i];
      response.set_total(int64_t(all.size()));
      response.set_page(page);
      response.set_limit(limit);
      response.set_total_pages(int((all.size() + std::size_t(limit) - 1) / std::size_t(limit)));
      return FakeReply::message(response);
    }
    // Methods of the same service that FakeWorkspaces handles, such as Connect, end up here and
    // are left to it.
    return std::nullopt;
  });
}

}  // namespace test
