// Demo supply plans: positions of the main stock and of the shop floor, delivered by the supplier, with
// one substitution in force. Each position is of a product of the workspace's catalogue, which the service
// describes it by.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_products.h"
#include "fake_backend/fake_ws_stocks.h"
#include "fake_backend/fake_ws_supply_plans.h"

#include <stdexcept>

namespace test {
namespace {

// The id of the demo stock at `path`; empty when there is none.
std::string stockAt(FakeBackend& backend, const std::string& workspaceId, const std::string& path) {
  auto& stocks = backend.state().area<FakeWsStocks>();
  return backend.state().locked([&](FakeModel&) {
    const FakeWsStocks::Store* store = stocks.storeOf(workspaceId);
    if (store)
      for (const auto& [id, stock] : store->stocks)
        if (stock.path == path) return id;
    return std::string();
  });
}

}  // namespace

void seedDemoWsSupplyPlans(FakeBackend& backend, DemoSeed& seed) {
  const std::string& ws = seed.workspaceId;
  const std::string main = stockAt(backend, ws, "1");
  const std::string shop = stockAt(backend, ws, "1.1");
  const std::string supplier = stockAt(backend, ws, "2");
  auto& plans = backend.state().area<FakeWsSupplyPlans>();
  auto& catalogue = backend.state().area<FakeWsProducts>();
  const struct {
    const std::string* target;
    const char* productId;
    const char* quantity;
    const char* note;
  } positions[] = {
      {&main, kDemoBoltId, "500", ""},    {&main, kDemoNutId, "750", "к концу месяца"},
      {&main, kDemoWasherId, "1200", ""}, {&main, kDemoScrewId, "80", "замена болтам"},
      {&shop, kDemoBoltId, "40", ""},     {&shop, kDemoNutId, "30", ""},
  };
  std::string boltPlan;
  for (const auto& p : positions) {
    const auto product = catalogue.product(ws, p.productId);
    if (!product) throw std::logic_error(std::string("demo: the catalogue has no product ") + p.productId);
    backend.state().area<FakeWsStocks>().seedProduct(ws, p.productId, product->name());
    FakeWsSupplyPlans::Position position{
        .providerId = supplier, .targetId = *p.target, .productId = p.productId, .plannedQty = p.quantity};
    if (*p.note) position.note = p.note;
    const std::string id = plans.seedPosition(ws, position);
    if (boltPlan.empty()) boltPlan = id;
  }
  plans.seedSubstitution(ws, {.planId = boltPlan,
                              .substituteProductId = kDemoScrewId,
                              .qtyPlanned = "100",
                              .qtySubstitute = "100",
                              .userId = seed.member.id,
                              .reason = "Болтов нет у поставщика",
                              .createdAt = demoDaysAgo(6, 14)});
}

}  // namespace test
