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
// in a batch), and so are ids a test makes fail in batches. GetBatch answers in the order asked, or
// in an order a test chooses. The CSV import keeps each uploaded file, creates a product per record
// with a name and reports the others as errors. Units whose conversion factor is no number are refused
// with 40000 (fakeUnitFactorsAreNumbers). Analog links are FakeWsProductAnalogs'.
class FakeWsProducts : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  // Seeding (tests and the demo), under the state's lock; the product's id (made up when empty).
  std::string seedProduct(const std::string& workspaceId, zenmor::WsProduct product);
  std::optional<zenmor::WsProduct> product(const std::string& workspaceId, const std::string& id);
  // For the areas that show a workspace's products (stocks, journal); the caller holds the lock.
  const zenmor::WsProduct* findLocked(const std::string& workspaceId, const std::string& id);
  // The workspace's catalogue in the order created; the caller holds the lock.
  const std::vector<zenmor::WsProduct>& productsLocked(const std::string& workspaceId);
  // The batch forms (activate, deactivate, delete) refuse this id with `error` and leave it as it is.
  void failInBatches(const std::string& id, const std::string& error);
  // GetBatch answers the products asked for in this order of ids (ids not named follow in the order
  // asked).
  void setGetBatchOrder(std::vector<std::string> ids);
  // The files CreateCSV received, in the order they came.
  std::vector<std::string> csvUploads(const std::string& workspaceId);

 private:
  std::map<std::string, std::vector<zenmor::WsProduct>> _stores;  // by workspace id, under the lock
  std::map<std::string, std::string> _batchFailures;              // id → error text
  std::vector<std::string> _batchOrder;
  std::map<std::string, std::vector<std::string>> _csvUploads;  // by workspace id
  int64_t _clock = 1767225600;                                  // 2026-01-01
};

}  // namespace test
