#include "fake_backend/fake_talvex.h"

namespace test {

std::optional<FakeReply> FakeTalvex::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
