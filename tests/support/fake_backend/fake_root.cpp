#include "fake_backend/fake_root.h"

namespace test {

std::optional<FakeReply> FakeRoot::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
