#include "fake_backend/fake_ws_reports.h"

namespace test {

std::optional<FakeReply> FakeWsReports::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
