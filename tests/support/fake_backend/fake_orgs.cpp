#include "fake_backend/fake_orgs.h"

namespace test {

std::optional<FakeReply> FakeOrgs::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
