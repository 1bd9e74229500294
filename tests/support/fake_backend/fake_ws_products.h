#pragma once

#include "fake_backend/fake_area.h"

#include "api/pb/ws_products.pb.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

// WsProductsService with a catalogue per workspace (the workspace of the bearer token; a user token
// is refused with 21028): products in the order created, with an active flag and a manufacturer that
// carries only the INN it was created with. Unknown ids are refused with 40400 (one error text each
// in a batch). The CSV import creates a product per record with a name and reports the others as
// errors. Analog links are FakeWsProductAnalogs'.
class FakeWsProducts : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  // Seeding (tests and the demo), under the state's lock; the product's id (made up when empty).
  std::string seedProduct(const std::string& workspaceId, zenmor::WsProduct product);
  std::optional<zenmor::WsProduct> product(const std::string& workspaceId, const std::string& id);

 private:
  std::map<std::string, std::vector<zenmor::WsProduct>> _stores;  // by workspace id, under the lock
  int64_t _clock = 1767225600;                                    // 2026-01-01
};

}  // namespace test
