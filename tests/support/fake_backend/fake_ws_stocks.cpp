#include "fake_backend/fake_ws_stocks.h"

namespace test {

std::optional<FakeReply> FakeWsStocks::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
