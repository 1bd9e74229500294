#pragma once

#include "fake_backend/fake_area.h"

namespace test {

// OrgsService: nothing yet (every call is answered with an empty reply).
class FakeOrgs : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;
};

}  // namespace test
