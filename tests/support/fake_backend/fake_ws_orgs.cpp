#include "fake_backend/fake_ws_orgs.h"

namespace test {

std::optional<FakeReply> FakeWsOrgs::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
