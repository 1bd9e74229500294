#pragma once

#include "fake_backend/fake_area.h"

namespace test {

// WorkspaceService: entering a workspace (by id, by invitation, by creating it), leaving it, and the ids
// of the caller's workspaces.
class FakeWorkspaces : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;
};

}  // namespace test
