#pragma once

#include "fake_backend/fake_area.h"

namespace test {

// AuthService and UserService: registration, sign-in, refresh with rotation, sign-out, the token check
// and the current user. Register keeps a new account (an ordinary user, its address not verified) and
// has its verification code issued (FakeProfile); for an address already taken it answers alike and
// keeps nothing, so the answer tells nobody whose the address is. Sign-in with the right password to an
// account signed up so whose address is not verified yet is refused with 21005; one the administration
// made signs in with the password it set.
class FakeAccounts : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;
};

}  // namespace test
