#include "fake_backend/fake_ws_products.h"

namespace test {

std::optional<FakeReply> FakeWsProducts::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
