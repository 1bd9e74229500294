// Demo journal: the last days of the member's workspace, after the receipts the stocks seeded: a
// transfer with a document, counts, and a transfer made by mistake and reversed by a storno, so that the
// journal shows entries of every status. Booked as the service books them: the balances follow.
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
  const std::string& user = seed.member.id;
  using Entry = FakeWsStocks::Entry;
  // The entry's document is one the documents service holds and links to the entry, as an upload from
  // its documents dialog leaves it: the dialog lists what is linked, the journal counts the same.
  FakeDocuments& documents = backend.state().area<FakeDocuments>();
  const std::string waybill = "%PDF-1.7 demo waybill of the hall";
  const std::string waybillId = documents.addDocument("накладная.pdf", waybill, {}, {}, ws, user);
  const std::string refill =
      stocks.bookJournalEntry(ws, Entry{.productId = kDemoBoltId,
                                        .quantity = "5",
                                        .stockDtId = shop,
                                        .stockKtId = main,
                                        .userId = user,
                                        .note = "Пополнение зала",
                                        .operationId = "op-demo-1",
                                        .createdAt = demoDaysAgo(5, 9, 30),
                                        .documents = {{.id = waybillId,
                                                       .filename = "накладная.pdf",
                                                       .contentType = "application/pdf",
                                                       .size = int64_t(waybill.size())}}});
  documents.linkDocument(waybillId, "stock_journal", refill);
  // A count of the main stock found two nuts fewer than booked.
  stocks.bookJournalEntry(ws, Entry{.productId = kDemoNutId,
                                    .quantity = "2",
                                    .stockKtId = main,
                                    .userId = user,
                                    .note = "Инвентаризация",
                                    .isInventory = true,
                                    .createdAt = demoDaysAgo(4, 17)});
  const std::string wrong = stocks.bookJournalEntry(ws, Entry{.productId = kDemoWasherId,
                                                              .quantity = "12",
                                                              .stockDtId = shop,
                                                              .stockKtId = main,
                                                              .userId = user,
                                                              .note = "Ошибочное перемещение",
                                                              .createdAt = demoDaysAgo(3, 12)});
  stocks.seedStorno(ws, wrong, user, "Ошибка ввода", demoDaysAgo(3, 12, 20));
  stocks.bookJournalEntry(ws, Entry{.productId = kDemoWasherId,
                                    .quantity = "3",
                                    .stockDtId = shop,
                                    .userId = user,
                                    .note = "Пересчёт",
                                    .isInventory = true,
                                    .createdAt = demoDaysAgo(1, 16)});
}

}  // namespace test
