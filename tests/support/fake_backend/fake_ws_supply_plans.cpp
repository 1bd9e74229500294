#include "fake_backend/fake_ws_supply_plans.h"

namespace test {

std::optional<FakeReply> FakeWsSupplyPlans::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
