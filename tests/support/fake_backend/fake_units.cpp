#include "fake_backend/fake_units.h"

namespace test {

std::optional<FakeReply> FakeUnits::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
