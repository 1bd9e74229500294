#pragma once

#include "fake_backend/fake_area.h"

#include <set>
#include <string>

namespace test {

// WorkspaceService: entering a workspace (by id, by invitation, by creating it), leaving it, the ids
// of the caller's workspaces, the workspace lists with their details (paged by the request's limit,
// ordered by name, searched in name and description; billing from FakeBilling), the members with their
// ACLs, and the commands that edit, block, unblock, activate, deactivate and delete a workspace.
class FakeWorkspaces : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

 private:
  std::set<std::string> _erased;  // deleted workspaces, under the state's lock
};

}  // namespace test
