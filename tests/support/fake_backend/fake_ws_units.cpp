#include "fake_backend/fake_ws_units.h"

namespace test {

std::optional<FakeReply> FakeWsUnits::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
