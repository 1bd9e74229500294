#pragma once

#include "fake_backend/fake_area.h"

namespace test {

// LegalService, InfoService and CheckService: the legal bundle, the role lists and the health check.
class FakePublicInfo : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;
};

}  // namespace test
