#pragma once

// Pages of the workspace routes on screen against the fake back end: the sign-in page fixture with a
// member signed in and connected to a workspace of their own, with the rights `memberAcl` gives (owner
// at first).

#include <string>

#include "support/sign_in_pages_test.h"

namespace test {

class WorkspacePagesTest : public SignInPagesTest {
 protected:
  void SetUp() override;

  // The member's rights in the workspace from now on, as the members listing answers them; they are
  // read again by reconnecting.
  void serveMemberAcl(qint64 acl);
  void reconnect();

  std::string userId;
  std::string workspaceId;
};

}  // namespace test
