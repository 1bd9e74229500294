// Demo supply plans: positions of the main stock and of the shop floor, delivered by the supplier, with
// one substitution in force.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_stocks.h"
#include "fake_backend/fake_ws_supply_plans.h"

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
  backend.state().area<FakeWsStocks>().seedProduct(ws, "6f9c0a10-0000-4000-8000-000000000004", "Винт М6");
  const struct {
    const std::string* target;
    const char* productId;
    const char* name;
    const char* model;
    const char* article;
    const char* manufacturer;
    const char* quantity;
    const char* note;
  } positions[] = {
      {&main, "6f9c0a10-0000-4000-8000-000000000001", "Болт М6", "DIN 933", "B-6-20", "ООО «Крепёж»", "500",
       ""},
      {&main, "6f9c0a10-0000-4000-8000-000000000002", "Гайка М6", "DIN 934", "N-6", "ООО «Крепёж»", "750.5",
       "к концу месяца"},
      {&main, "6f9c0a10-0000-4000-8000-000000000003", "Шайба 6 мм", "DIN 125", "W-6", "АО «Метиз»", "1200",
       ""},
      {&main, "6f9c0a10-0000-4000-8000-000000000004", "Винт М6", "DIN 912", "S-6-25", "АО «Метиз»", "80.250",
       "замена болтам"},
      {&shop, "6f9c0a10-0000-4000-8000-000000000001", "Болт М6", "DIN 933", "B-6-20", "ООО «Крепёж»", "40",
       ""},
  };
  std::string boltPlan;
  for (const auto& p : positions) {
    FakeWsSupplyPlans::Position position{.providerId = supplier,
                                         .targetId = *p.target,
                                         .productId = p.productId,
                                         .productName = p.name,
                                         .productModel = p.model,
                                         .productArticle = p.article,
                                         .manufacturerName = p.manufacturer,
                                         .unitName = "шт",
                                         .plannedQty = p.quantity};
    if (*p.note) position.note = p.note;
    const std::string id = plans.seedPosition(ws, position);
    if (boltPlan.empty()) boltPlan = id;
  }
  plans.seedSubstitution(ws, {.planId = boltPlan,
                              .substituteProductId = "6f9c0a10-0000-4000-8000-000000000004",
                              .qtyPlanned = "100",
                              .qtySubstitute = "100",
                              .userId = seed.member.id,
                              .reason = "Болтов нет у поставщика"});
}

}  // namespace test
