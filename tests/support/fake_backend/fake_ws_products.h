#pragma once

#include "fake_backend/fake_area.h"

namespace test {

// WsProductsService: nothing yet (every call is answered with an empty reply).
class FakeWsProducts : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;
};

}  // namespace test
