#include "fake_backend/fake_notifications.h"

namespace test {

std::optional<FakeReply> FakeNotifications::answer(const FakeCall&, const FakeCaller*) {
  return std::nullopt;
}

}  // namespace test
