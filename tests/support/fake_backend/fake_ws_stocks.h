#pragma once

#include "fake_backend/fake_area.h"

#include <map>
#include <string>
#include <vector>

namespace test {

// WsStocksService with a store per workspace (the workspace of the bearer token; a user token is
// refused with 21028): the stock tree by dotted path, balances as decimal texts moved by receipts,
// transfers, inventories, CSV rows, storno and deletions, and the journal, paged. A CSV upload is read
// as the client sends it: the canonical header of the nine stock columns, then rows that name a
// catalogue product by name, model and article with the quantity in "planned_qty"; a row that names no
// product or no valid quantity fails alone with its line number. A path already taken
// is not created again; a product operation (receipt, transfer, inventory, the CSV uploads, a storno) for a
// user other than the token's is refused with PERMISSION_DENIED (code 40300, no text). An entry's documents
// are those the documents service (FakeDocuments) links to it ("stock_journal" and its id); the documents
// a storno names are linked to its storno entry.
class FakeWsStocks : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  struct Stock {
    std::string id{}, inn{}, name{}, path{};
    bool isProvider = false;
    bool isBlocked = false;
  };
  struct Entry {
    std::string id{}, productId{}, quantity{}, stockDtId{}, stockKtId{}, userId{}, note{}, stornoId{},
        operationId{};
    bool isInventory = false;
    bool isCancelled = false;
    int64_t createdAt = 0;  // seconds since the epoch
  };
  struct Store {
    std::map<std::string, Stock> stocks;
    std::map<std::string, std::map<std::string, std::string>> balances;  // stock → product → quantity
    std::map<std::string, std::string> productNames;                     // product → name
    std::vector<Entry> journal;                                          // oldest first
    int64_t clock = 1767225600;                                          // 2026-01-01
  };

  // Seeding (tests and the demo), under the state's lock. Returns the new stock's id.
  std::string seedStock(const std::string& workspaceId, const std::string& path, const std::string& name,
                        const std::string& inn = "7707083893", bool isProvider = false);
  void seedProduct(const std::string& workspaceId, const std::string& productId, const std::string& name);
  // A receipt of `quantity` of the product into the stock, as CreateJournalEntry makes it.
  void seedReceipt(const std::string& workspaceId, const std::string& stockId, const std::string& productId,
                   const std::string& quantity);
  // An inventory of the stock that found `difference` more of the product (an entry into the stock).
  void seedInventory(const std::string& workspaceId, const std::string& stockId, const std::string& productId,
                     const std::string& difference);

  // A journal entry as given (its id is made here, and its time unless it has one); balances do not
  // move. Returns its id.
  std::string seedJournalEntry(const std::string& workspaceId, Entry entry);
  // A journal entry as the service books an operation: as seedJournalEntry, and the balances of its
  // stocks move by its quantity (into stockDtId, out of stockKtId). Returns its id.
  std::string bookJournalEntry(const std::string& workspaceId, Entry entry);
  // The storno of an entry as StornoJournalEntry makes it: a reversing storno entry (at `createdAt`
  // when given), the original cancelled. Returns the storno entry's id.
  std::string seedStorno(const std::string& workspaceId, const std::string& entryId,
                         const std::string& userId, const std::string& note = {}, int64_t createdAt = 0);
  // The store of a workspace, for tests that read it (under the state's lock).
  const Store& store(const std::string& workspaceId);
  // The store of a workspace, for areas that name its stocks and products; none before the workspace
  // has one. Only under the state's lock.
  const Store* storeOf(const std::string& workspaceId) const;

  // Decimal texts as the store keeps them: parsed to millionths (at most twelve digits before the point
  // and six after it, else none), written without trailing zeros.
  static std::optional<int64_t> parseQuantity(const std::string& text);
  static std::string quantityText(int64_t millionths);

 private:
  std::map<std::string, Store> _stores;  // by workspace id; reached under the state's lock
};

}  // namespace test
