#pragma once

#include "fake_backend/fake_area.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zenmor {
class WorkspaceActivityEvent;
class WorkspaceInvite;
}  // namespace zenmor

namespace test {

// WorkspaceService's administration of one workspace: members added by e-mail, their ACLs changed, members
// removed, the ownership handed to a user by e-mail; invitations (limits sent only when set, searched in
// their tokens, redeemable through ConnectByInvite while active, unexpired and not used up) and the activity
// journal, newest first, which these commands write to.
class FakeWorkspaceAdmin : public FakeArea {
 public:
  explicit FakeWorkspaceAdmin(FakeServiceState& state);
  ~FakeWorkspaceAdmin() override;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  struct InviteSeed {
    std::string token{};
    int64_t acl = 0;
    std::optional<int> maxUses{};
    int usedCount = 0;
    bool isActive = true;
    int64_t expiresAtSeconds = 0;  // 0: no expiry
    int64_t createdAtSeconds = 0;  // 0: now
  };
  // An invitation as the service keeps it; yields its id.
  std::string addInvite(const std::string& workspaceId, const InviteSeed& seed);
  // An event of the workspace's journal; createdAtSeconds 0 is now.
  void addEvent(const std::string& workspaceId, const std::string& action, const std::string& reason = {},
                const std::string& userEmail = {}, const std::string& userName = {},
                int64_t createdAtSeconds = 0);

 private:
  std::string _addInvite(FakeModel& model, const std::string& workspaceId, const InviteSeed& seed);
  void _addEvent(const std::string& workspaceId, const std::string& action, const std::string& reason,
                 const std::string& userEmail, const std::string& userName, int64_t createdAtSeconds);

  // Under the state's lock.
  std::map<std::string, std::vector<zenmor::WorkspaceInvite>> _invites;  // by workspace, oldest first
  std::map<std::string, std::vector<zenmor::WorkspaceActivityEvent>> _events;
  std::map<std::string, int> _maxUses;  // by token: the limit the uses count against
};

}  // namespace test
