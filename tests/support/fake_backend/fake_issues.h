#pragma once

#include "fake_backend/fake_area.h"

namespace test {

// IssuesService: nothing yet (every call is answered with an empty reply).
class FakeIssues : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;
};

}  // namespace test
