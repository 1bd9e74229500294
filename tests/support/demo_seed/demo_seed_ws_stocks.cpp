// Demo stocks: a small tree with products, balances and journal entries in the member's workspace.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_products.h"
#include "fake_backend/fake_ws_stocks.h"

namespace test {

void seedDemoWsStocks(FakeBackend& backend, DemoSeed& seed) {
  auto& stocks = backend.state().area<FakeWsStocks>();
  const std::string& ws = seed.workspaceId;
  const std::string main = stocks.seedStock(ws, "1", "Главный склад");
  const std::string shop = stocks.seedStock(ws, "1.1", "Торговый зал");
  stocks.seedStock(ws, "1.2", "Склад возвратов");
  // The supplier is the workspace's own «Метиз-Про» (see the workspace catalogue).
  const std::string supplier = stocks.seedStock(ws, "2", "Поставщик", "7736481521", true);
  const struct {
    const char* id;
    const char* name;
    const char* model;
    const char* mainQuantity;
    const char* shopQuantity;
  } products[] = {
      {"6f9c0a10-0000-4000-8000-000000000001", "Болт М6", "DIN 933 M6x20", "120", "15"},
      {"6f9c0a10-0000-4000-8000-000000000002", "Гайка М6", "DIN 934 M6", "300.5", "38"},
      {"6f9c0a10-0000-4000-8000-000000000003", "Шайба 6 мм", "DIN 125 A6.4", "75", "0"},
  };
  // The workspace's catalogue offers the same products to the receipt's product search.
  auto& catalogue = backend.state().area<FakeWsProducts>();
  for (const auto& product : products) {
    if (!catalogue.product(ws, product.id)) {
      zenmor::WsProduct item;
      item.set_id(product.id);
      item.set_name(product.name);
      item.set_model(product.model);
      item.set_is_active(true);
      catalogue.seedProduct(ws, item);
    }
    stocks.seedProduct(ws, product.id, product.name);
    stocks.seedReceipt(ws, main, product.id, product.mainQuantity);
    if (std::string(product.shopQuantity) != "0")
      stocks.seedReceipt(ws, shop, product.id, product.shopQuantity);
  }
  stocks.seedReceipt(ws, supplier, products[0].id, "1000");
  // A count in the shop found two nuts more than booked: the product journal shows the counted 40.
  stocks.seedInventory(ws, shop, products[1].id, "2");
}

}  // namespace test
