// Demo journal: transfers, inventories and a storno in the member's workspace, beside the receipts the
// stocks made, so that the journal shows entries of every status.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_documents.h"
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
  // The entry's document is one the documents service holds and links to the entry, as an upload from
  // its documents dialog leaves it: the dialog lists what is linked, the journal counts the same.
  FakeDocuments& documents = backend.state().area<FakeDocuments>();
  const std::string waybill = "%PDF-1.7 demo waybill of the hall";
  const std::string waybillId = documents.addDocument("накладная.pdf", waybill, {}, {}, ws, user);
  const std::string refill =
      stocks.seedJournalEntry(ws, Entry{.productId = bolt,
                                        .quantity = "5",
                                        .stockDtId = shop,
                                        .stockKtId = main,
                                        .userId = user,
                                        .note = "Пополнение зала",
                                        .operationId = "op-demo-1",
                                        .documents = {{.id = waybillId,
                                                       .filename = "накладная.pdf",
                                                       .contentType = "application/pdf",
                                                       .size = int64_t(waybill.size())}}});
  documents.linkDocument(waybillId, "stock_journal", refill);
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
