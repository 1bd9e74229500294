// Demo journal: transfers, inventories and a storno in the member's workspace, beside the receipts the
// stocks made, so that the journal shows entries of every status.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_stocks.h"

namespace test {

void seedDemoWsJournal(FakeBackend& backend, DemoSeed& seed) {
  auto& stocks = backend.state().area<FakeWsStocks>();
  const std::string& ws = seed.workspaceId;
  std::string main, shop;
  for (const auto& [id, stock] : stocks.store(ws).stocks) {
    if (stock.path == "1") main = id;
    if (stock.path == "1.1") shop = id;
  }
  const std::string bolt = "6f9c0a10-0000-4000-8000-000000000001";
  const std::string nut = "6f9c0a10-0000-4000-8000-000000000002";
  const std::string washer = "6f9c0a10-0000-4000-8000-000000000003";
  const std::string& user = seed.member.id;
  using Entry = FakeWsStocks::Entry;
  stocks.seedJournalEntry(ws, Entry{.productId = bolt,
                                    .quantity = "5",
                                    .stockDtId = shop,
                                    .stockKtId = main,
                                    .userId = user,
                                    .note = "Пополнение зала",
                                    .operationId = "op-demo-1",
                                    .documents = {{.id = "doc-demo-1",
                                                   .filename = "накладная.pdf",
                                                   .contentType = "application/pdf",
                                                   .size = 1536}}});
  stocks.seedJournalEntry(ws, Entry{.productId = nut,
                                    .quantity = "0.5",
                                    .stockDtId = {},
                                    .stockKtId = main,
                                    .userId = user,
                                    .note = "Инвентаризация",
                                    .isInventory = true});
  const std::string wrong = stocks.seedJournalEntry(ws, Entry{.productId = washer,
                                                              .quantity = "12",
                                                              .stockDtId = shop,
                                                              .stockKtId = main,
                                                              .userId = user,
                                                              .note = "Ошибочное перемещение"});
  stocks.seedStorno(ws, wrong, user);
  stocks.seedJournalEntry(ws, Entry{.productId = washer,
                                    .quantity = "3",
                                    .stockDtId = shop,
                                    .stockKtId = {},
                                    .userId = user,
                                    .note = "Пересчёт",
                                    .isInventory = true});
}

}  // namespace test
