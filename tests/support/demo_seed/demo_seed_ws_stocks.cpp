// Demo stocks: a small tree in the member's workspace, and the first days of its history: the supplier's
// stock, a delivery from it, receipts and a count. Every movement is booked as the service books an
// operation, so that the balances are what the journal adds up to.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_products.h"
#include "fake_backend/fake_ws_stocks.h"

#include <stdexcept>

namespace test {

void seedDemoWsStocks(FakeBackend& backend, DemoSeed& seed) {
  auto& stocks = backend.state().area<FakeWsStocks>();
  const std::string& ws = seed.workspaceId;
  // The member's company keeps the tree (its organisation is the workspace's, see the catalogue).
  const std::string main = stocks.seedStock(ws, "1", "Главный склад", kDemoCompanyInn);
  const std::string shop = stocks.seedStock(ws, "1.1", "Торговый зал", kDemoCompanyInn);
  stocks.seedStock(ws, "1.2", "Склад возвратов", kDemoCompanyInn);
  // The supplier is the workspace's own «Метиз-Про» (see the workspace catalogue).
  const std::string supplier = stocks.seedStock(ws, "2", "Поставщик", "7736481521", true);
  // The stocks name their products as the workspace's catalogue does.
  auto& catalogue = backend.state().area<FakeWsProducts>();
  for (const char* id : {kDemoBoltId, kDemoNutId, kDemoWasherId}) {
    const auto product = catalogue.product(ws, id);
    if (!product) throw std::logic_error(std::string("demo: the catalogue has no product ") + id);
    stocks.seedProduct(ws, id, product->name());
  }

  using Entry = FakeWsStocks::Entry;
  const std::string& user = seed.member.id;
  const Entry history[] = {
      {.productId = kDemoBoltId,
       .quantity = "1000",
       .stockDtId = supplier,
       .userId = user,
       .note = "Остаток поставщика",
       .createdAt = demoDaysAgo(9, 9)},
      {.productId = kDemoBoltId,
       .quantity = "125",
       .stockDtId = main,
       .stockKtId = supplier,
       .userId = user,
       .note = "Поставка по плану",
       .createdAt = demoDaysAgo(9, 11)},
      {.productId = kDemoNutId,
       .quantity = "302",
       .stockDtId = main,
       .userId = user,
       .note = "Приход по накладной № 14",
       .createdAt = demoDaysAgo(9, 11, 30)},
      {.productId = kDemoWasherId,
       .quantity = "75",
       .stockDtId = main,
       .userId = user,
       .note = "Приход по накладной № 14",
       .createdAt = demoDaysAgo(9, 11, 40)},
      {.productId = kDemoBoltId,
       .quantity = "15",
       .stockDtId = shop,
       .userId = user,
       .createdAt = demoDaysAgo(8, 10)},
      {.productId = kDemoNutId,
       .quantity = "38",
       .stockDtId = shop,
       .userId = user,
       .createdAt = demoDaysAgo(8, 10, 10)},
      // A count in the shop found two nuts more than booked: the product journal shows the counted 40.
      {.productId = kDemoNutId,
       .quantity = "2",
       .stockDtId = shop,
       .userId = user,
       .isInventory = true,
       .createdAt = demoDaysAgo(7, 18)},
  };
  for (const Entry& entry : history) stocks.bookJournalEntry(ws, entry);
}

}  // namespace test
