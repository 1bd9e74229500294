#include "fake_backend/fake_issues.h"

namespace test {

std::optional<FakeReply> FakeIssues::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
