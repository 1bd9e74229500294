#pragma once

#include "fake_backend/fake_area.h"

namespace test {

// AuthService and UserService: sign-in, refresh with rotation, sign-out, the token check and the
// current user.
class FakeAccounts : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;
};

}  // namespace test
