#include "fake_backend/fake_billing.h"

namespace test {

std::optional<FakeReply> FakeBilling::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
