// Demo workspaces: the member's workspace.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"

namespace test {

void seedDemoWorkspaces(FakeBackend& backend, DemoSeed& seed) {
  seed.workspaceName = "Демо-склад";
  seed.workspaceId =
      backend.state().addWorkspace({.name = seed.workspaceName, .memberIds = {seed.member.id}});
}

}  // namespace test
