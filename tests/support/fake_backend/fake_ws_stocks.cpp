/*
 * Answers stock service calls from one in-memory store per workspace, holding stocks, product
 * names, balances and a journal. `answer` filters a call by path, caller, workspace and booking
 * user, then runs `answerStore` under the state's lock, which picks the branch by method name.
 * Goods move in two steps: `record` appends a journal entry, then `moveBalance` adds its quantity
 * to the Dt stock and takes it from the Kt stock. The tree of stocks lives in their dotted paths
 * alone, so parents, children and subtrees are worked out by comparing paths. The seed methods
 * fill the same stores directly, without the request checks.
 */
#include "fake_backend/fake_ws_stocks.h"

#include "api/pb/common.pb.h"
#include "api/pb/ws_stocks.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_documents.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_paging.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_orgs.h"
#include "fake_backend/fake_ws_products.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <unordered_set>

namespace test {
namespace {

constexpr int operationOfOtherUser = 40300;
const std::string wsStocksPrefix = "/zenmor.WsStocksService/";
// One whole unit counted in millionths. Quantities travel as text but are added and compared as
// int64 at this scale, so six decimals stay exact: 1.5 is 1500000.
constexpr int64_t unit = 1000000;

using StocksStore = FakeWsStocks::Store;
using Stock = FakeWsStocks::Stock;
using Entry = FakeWsStocks::Entry;

// Cuts the last step off a path: 1.2.3 gives 1.2. A top-level path such as 4 has no dot and gives
// an empty string, which the callers read as "no parent".
std::string parentPath(const std::string& path) {
  const auto dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

// True for a path strictly under the ancestor, at any depth; a path is not below itself. The check
// for the dot keeps 1.10 from counting as a child of 1.1, which a bare prefix match would allow.
bool isBelow(const std::string& path, const std::string& ancestor) {
  return path.size() > ancestor.size() && path.compare(0, ancestor.size(), ancestor) == 0 &&
         path[ancestor.size()] == '.';
}

// Paths compare by their numbers: 1.2 before 1.10.
bool pathLess(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string pa, pb;
  while (true) {
    // Both streams are read before either result is tested, so the two paths stay at the same
    // depth on each pass.
    const bool ha = static_cast<bool>(std::getline(sa, pa, '.'));
    const bool hb = static_cast<bool>(std::getline(sb, pb, '.'));
    // When a path runs out, the shorter one comes first, so 1.2 sorts before 1.2.1. Equal paths
    // give false both ways, as the strict order that std::sort needs demands.
    if (!ha || !hb) return !ha && hb;
    const long na = std::strtol(pa.c_str(), nullptr, 10), nb = std::strtol(pb.c_str(), nullptr, 10);
    if (na != nb) return na < nb;
  }
}

// Scans the stocks, since they are keyed by id and not by path. The pointer leads into the store,
// so it must not be kept past the removal of that stock; null means the path is free.
const Stock* stockByPath(const StocksStore& store, const std::string& path) {
  for (const auto& [id, stock] : store.stocks)
    if (stock.path == path) return &stock;
  return nullptr;
}

// Worked out from the paths at each call, as a stock holds no list of its children. A move or a
// deletion therefore needs no bookkeeping in the parent.
bool hasChildren(const StocksStore& store, const Stock& stock) {
  return std::any_of(store.stocks.begin(), store.stocks.end(),
                     [&](const auto& entry) { return isBelow(entry.second.path, stock.path); });
}

// Fills the message from the stock, except for two values it does not hold: the workspace id comes
// from the caller, and the children flag costs a scan of the store.
void writeStock(const StocksStore& store, const std::string& workspaceId, const Stock& stock,
                zenmor::StockMessage* out) {
  out->set_id(stock.id);
  out->set_workspace_id(workspaceId);
  out->set_inn(stock.inn);
  out->set_name(stock.name);
  out->set_path(stock.path);
  out->set_is_provider(stock.isProvider);
  out->set_is_blocked(stock.isBlocked);
  out->set_has_children(hasChildren(store, stock));
}

// The stocks for which `keep` holds, by path.
template <typename Keep>
FakeReply stockList(const StocksStore& store, const std::string& workspaceId, Keep keep) {
  // Collects pointers and not copies. They hold because the store does not change while the reply
  // is being built under the lock.
  std::vector<const Stock*> found;
  for (const auto& [id, stock] : store.stocks)
    if (keep(stock)) found.push_back(&stock);
  // Ordered by the numbers in the paths, so a parent comes before its subtree and stock 10 comes
  // after stock 9, which a plain text sort would reverse.
  std::sort(found.begin(), found.end(),
            [](const Stock* a, const Stock* b) { return pathLess(a->path, b->path); });
  zenmor::ListStocksArrayResponse response;
  for (const Stock* stock : found) writeStock(store, workspaceId, *stock, response.add_stocks());
  return FakeReply::message(response);
}

// The balance in millionths. An unknown stock, a product never booked there and a stored text that
// cannot be parsed all count as zero, so callers need no separate existence check.
int64_t balanceOf(const StocksStore& store, const std::string& stockId, const std::string& productId) {
  const auto stock = store.balances.find(stockId);
  if (stock == store.balances.end()) return 0;
  const auto product = stock->second.find(productId);
  return product == stock->second.end() ? 0 : FakeWsStocks::parseQuantity(product->second).value_or(0);
}

// Creates the stock's table and the product's row when they are missing. A balance that falls to
// zero keeps its row with the text "0", so the product goes on being listed.
void setBalance(StocksStore& store, const std::string& stockId, const std::string& productId, int64_t value) {
  store.balances[stockId][productId] = FakeWsStocks::quantityText(value);
}

// Applies an entry to the balances, with sign 1 to book it and -1 to undo it. Moving 5 from B to A
// with sign 1 gives A plus 5 and B minus 5. An empty side is skipped, which is how a receipt adds
// goods without taking them from anywhere. A quantity that cannot be parsed counts as zero.
// Nothing here stops a balance from going below zero; the caller checks that where it matters.
void moveBalance(StocksStore& store, const Entry& entry, int64_t sign) {
  const int64_t quantity = FakeWsStocks::parseQuantity(entry.quantity).value_or(0) * sign;
  if (!entry.stockDtId.empty())
    setBalance(store, entry.stockDtId, entry.productId,
               balanceOf(store, entry.stockDtId, entry.productId) + quantity);
  // The balance is read again after the Dt side has been written, so an entry with the same stock
  // on both sides ends where it began.
  if (!entry.stockKtId.empty())
    setBalance(store, entry.stockKtId, entry.productId,
               balanceOf(store, entry.stockKtId, entry.productId) - quantity);
}

// Gives the entry a fresh id, replacing one it may bring, and appends it. Balances stay untouched:
// the caller follows with `moveBalance` when the goods should move. The returned reference points
// into the journal and must not be used after another entry is appended or erased.
Entry& record(StocksStore& store, Entry entry) {
  entry.id = FakeModel::newId();
  // A seeded entry may bring the time it was booked at; the service books the others now.
  if (entry.createdAt == 0) entry.createdAt = fakeClockStep(store.clock, 1);
  store.journal.push_back(std::move(entry));
  return store.journal.back();
}

// The name the store was given for the product, else the id itself, so the result can be shown or
// searched without a check for a missing name.
std::string productName(const StocksStore& store, const std::string& productId) {
  const auto it = store.productNames.find(productId);
  return it == store.productNames.end() ? productId : it->second;
}

// The workspace's catalogue, read under the state's lock: the service answers balances and journal
// lines with the product's details and its manufacturer's name, as its catalogue holds them.
struct Catalogue {
  // The catalogue owns nothing. The two services and the workspace id are references, so they must
  // outlive it; `answer` builds one per call, and it does not leave that call.
  FakeWsProducts& products;
  FakeWsOrgs& orgs;
  const std::string& workspaceId;

  // Null when the workspace's catalogue lacks the product. The writers test for this and leave the
  // catalogue fields unset.
  const zenmor::WsProduct* product(const std::string& id) const {
    return products.findLocked(workspaceId, id);
  }
  // The short name of the workspace's organisation with the INN (its full name when it has no short
  // one), a manufacturer's or a stock's; empty when the workspace holds none.
  std::string manufacturerName(const std::string& inn) const {
    if (inn.empty()) return {};
    const zenmor::WsOrg* org = orgs.findLocked(workspaceId, inn);
    if (!org) return {};
    return org->short_name().empty() ? org->full_name() : org->short_name();
  }
  // The stock's own name of the product, else the catalogue's, else its id.
  std::string name(const StocksStore& store, const std::string& id) const {
    // The store's name wins, so a product seeded under its own name here keeps it even when the
    // catalogue calls it something else.
    if (store.productNames.count(id)) return store.productNames.at(id);
    const zenmor::WsProduct* found = product(id);
    return found ? found->name() : id;
  }
};

// The entry's documents: what the documents service links to it.
template <typename Documents>
void writeEntryDocuments(const FakeDocuments& documents, const Entry& entry, Documents* out) {
  // The kind "stock_journal" with the entry's id is the key of the link. It must match the one
  // used when a storno links its documents, or those would not show up here.
  for (const FakeDocuments::Document* document : documents.linkedLocked("stock_journal", entry.id))
    FakeDocuments::write(*document, out->Add());
}

void writeEntry(const StocksStore& store, const FakeDocuments& documents, const std::string& workspaceId,
                const Entry& entry, zenmor::StockJournalMessage* out) {
  out->set_id(entry.id);
  out->set_workspace_id(workspaceId);
  out->set_product_id(entry.productId);
  out->set_quantity(entry.quantity);
  // A stock side, a note or a storno id is set just when the entry has one, so an absent value
  // stays unset in the message and is not sent as an empty string.
  if (!entry.stockDtId.empty()) out->set_stock_dt_id(entry.stockDtId);
  if (!entry.stockKtId.empty()) out->set_stock_kt_id(entry.stockKtId);
  out->set_user_id(entry.userId);
  // Active is the plain opposite of cancelled; both flags go out from the one field. A reversing
  // entry is itself active, while the entry it reverses is not.
  out->set_is_active(!entry.isCancelled);
  if (!entry.note.empty()) out->set_note(entry.note);
  if (!entry.stornoId.empty()) out->set_storno_id(entry.stornoId);
  out->mutable_created_at()->set_seconds(entry.createdAt);
  out->set_is_inventory(entry.isInventory);
  out->set_is_cancelled(entry.isCancelled);
  out->set_product_name(productName(store, entry.productId));
  writeEntryDocuments(documents, entry, out->mutable_documents());
}

void writeFullEntry(const FakeModel& model, const StocksStore& store, const Catalogue& catalogue,
                    const FakeDocuments& documents, const Entry& entry,
                    zenmor::StockJournalFullMessage* out) {
  const std::string& workspaceId = catalogue.workspaceId;
  // Product details are looked up at the time of the answer, not kept in the entry, so a later
  // change in the catalogue shows in old journal lines too. With no such product these fields stay
  // unset.
  if (const zenmor::WsProduct* product = catalogue.product(entry.productId)) {
    out->set_product_full_name(product->full_name());
    out->set_product_model(product->model());
    out->set_product_article(product->article());
    out->set_manufacturer_inn(product->manufacturer().inn());
    out->set_manufacturer_short_name(catalogue.manufacturerName(product->manufacturer().inn()));
    if (product->has_units()) *out->mutable_product_units() = product->units();
  }
  // An entry may carry a user id that no account has, for example a seeded one. The id still goes
  // out below, without a name or e-mail.
  if (const auto user = model.accounts.find(entry.userId); user != model.accounts.end()) {
    out->set_user_name(user->second.name);
    out->set_user_email(user->second.email);
  }
  if (!entry.operationId.empty()) out->set_operation_id(entry.operationId);
  writeEntryDocuments(documents, entry, out->mutable_documents());
  out->set_id(entry.id);
  out->set_workspace_id(workspaceId);
  out->set_product_id(entry.productId);
  out->set_quantity(entry.quantity);
  out->set_user_id(entry.userId);
  out->set_is_active(!entry.isCancelled);
  if (!entry.note.empty()) out->set_note(entry.note);
  if (!entry.stornoId.empty()) out->set_storno_id(entry.stornoId);
  out->mutable_created_at()->set_seconds(entry.createdAt);
  out->set_product_name(catalogue.name(store, entry.productId));
  out->set_is_cancelled(entry.isCancelled);
  out->set_is_inventory(entry.isInventory);
  // `DeleteStock` leaves the journal alone, so an entry can name a stock that is gone. The lookup
  // then fails and this side is left out whole, its id included, unlike in `writeEntry`, which
  // sends the stored id.
  if (const auto dt = store.stocks.find(entry.stockDtId); dt != store.stocks.end()) {
    out->set_stock_dt_id(dt->first);
    out->set_stock_dt_name(dt->second.name);
    out->set_stock_dt_path(dt->second.path);
    out->set_stock_dt_inn(dt->second.inn);
    // The organisation of the stock's INN, as the workspace's organisations hold it.
    if (const std::string org = catalogue.manufacturerName(dt->second.inn); !org.empty())
      out->set_stock_dt_org_name(org);
  }
  if (const auto kt = store.stocks.find(entry.stockKtId); kt != store.stocks.end()) {
    out->set_stock_kt_id(kt->first);
    out->set_stock_kt_name(kt->second.name);
    out->set_stock_kt_path(kt->second.path);
    out->set_stock_kt_inn(kt->second.inn);
    if (const std::string org = catalogue.manufacturerName(kt->second.inn); !org.empty())
      out->set_stock_kt_org_name(org);
  }
}

// Pairs of product id and balance text for one stock, copied out so they can be paged. An unknown
// stock gives no rows and no error. An empty search keeps all rows; otherwise the product's name
// must contain the search text, with case counting.
std::vector<std::pair<std::string, std::string>> balancesOf(const StocksStore& store,
                                                            const std::string& stockId,
                                                            const std::string& search) {
  std::vector<std::pair<std::string, std::string>> rows;
  const auto stock = store.balances.find(stockId);
  if (stock == store.balances.end()) return rows;
  for (const auto& [productId, balance] : stock->second) {
    if (!search.empty() && productName(store, productId).find(search) == std::string::npos) continue;
    rows.emplace_back(productId, balance);
  }
  return rows;
}

void writeBalance(const StocksStore& store, const Catalogue& catalogue,
                  const std::pair<std::string, std::string>& row, zenmor::StockProductEntry* out) {
  out->set_product_id(row.first);
  out->set_product_name(catalogue.name(store, row.first));
  if (const zenmor::WsProduct* product = catalogue.product(row.first)) {
    out->set_product_full_name(product->full_name());
    out->set_product_model(product->model());
    out->set_product_article(product->article());
    out->set_manufacturer_inn(product->manufacturer().inn());
    out->set_manufacturer_name(catalogue.manufacturerName(product->manufacturer().inn()));
    if (product->has_units()) *out->mutable_product_units() = product->units();
  }
  // The balance goes out as the stored text, which `setBalance` has already put into the short
  // form of `quantityText`.
  out->set_balance(row.second);
}

// A transfer line beyond the balance fails alone.
template <typename Response, typename Items>
Response moveLines(StocksStore& store, const Items& items, const std::string& from, const std::string& to,
                   const std::string& userId, const std::string& note) {
  // Handles the lines in order, and a failed one adds an error without stopping or undoing the
  // others. The count covers the lines that were booked.
  Response response;
  int count = 0;
  for (const auto& item : items) {
    const auto quantity = FakeWsStocks::parseQuantity(item.quantity());
    if (!quantity || *quantity <= 0) {
      response.add_errors(fakeText("Invalid quantity: ", "Неверное количество: ") + item.product_id());
      continue;
    }
    // The balance is read anew for each line, so earlier lines of the same request count. With 5
    // in stock and two lines of 3, the first leaves 2 and the second is refused. An unknown source
    // stock has a balance of zero and is refused here as well.
    if (balanceOf(store, from, item.product_id()) < *quantity) {
      response.add_errors(fakeText("Not enough balance: ", "Недостаточно остатка: ") + item.product_id());
      continue;
    }
    // The entry takes the quantity in its normal form: a request's "1,50" is booked as "1.5".
    Entry& entry = record(store, Entry{.productId = item.product_id(),
                                       .quantity = FakeWsStocks::quantityText(*quantity),
                                       .stockDtId = to,
                                       .stockKtId = from,
                                       .userId = userId,
                                       .note = note});
    moveBalance(store, entry, 1);
    ++count;
  }
  response.set_count(count);
  return response;
}

// An inventory line sets the balance; the journal records the difference.
bool inventoryLine(StocksStore& store, const std::string& stockId, const std::string& productId,
                   const std::string& quantityText, const std::string& userId, const std::string& note) {
  const auto counted = FakeWsStocks::parseQuantity(quantityText);
  // Zero is a valid count, meaning that none is left; a negative or unreadable one books nothing
  // and returns false.
  if (!counted || *counted < 0) return false;
  // With 5 on the books and 3.5 counted, the difference is -1500000. The entry gets the quantity
  // "1.5" on the Kt side, and `moveBalance` brings the balance to 3.5. A surplus goes on the Dt
  // side instead.
  const int64_t difference = *counted - balanceOf(store, stockId, productId);
  Entry entry{.productId = productId, .userId = userId, .note = note, .isInventory = true};
  // The journal quantity stays positive, and the side it is booked on carries the sign. A count
  // equal to the balance still records an entry, with quantity "0" on the Dt side.
  entry.quantity = FakeWsStocks::quantityText(difference < 0 ? -difference : difference);
  (difference < 0 ? entry.stockKtId : entry.stockDtId) = stockId;
  moveBalance(store, record(store, std::move(entry)), 1);
  return true;
}

// The records of a stock CSV as the client sends it: fields split at "," outside double quotes, ""
// inside quotes one quote, a line break inside quotes kept in its field; lines end in LF (a CR before
// it is dropped). Each record keeps the number of the line it starts on.
struct StockCsvRecord {
  // Counted in lines of the text, not in records, so blank lines and line breaks inside quotes
  // keep it in step with what an editor shows.
  int line = 0;
  std::vector<std::string> cells;
};

std::vector<StockCsvRecord> stockCsvRecords(const std::string& text) {
  std::vector<StockCsvRecord> records;
  StockCsvRecord record{1, {}};
  std::string field;
  bool quoted = false;
  int line = 1;
  // Closes the last field and stores the record unless the line was blank. `field` is cleared
  // after the move because a moved-from string has no defined content. The next record is stamped
  // with the current line, so `line` must already be advanced when this runs.
  const auto endRecord = [&] {
    record.cells.push_back(std::move(field));
    field.clear();
    const bool blank = record.cells.size() == 1 && record.cells.front().empty();
    if (!blank) records.push_back(std::move(record));
    record = StockCsvRecord{line, {}};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A doubled quote must be tested before a closing one. In "a ""b""" with its outer quotes,
      // the inner pairs give single quotes and the last one ends the quoting, leaving a "b".
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.cells.push_back(std::move(field));
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    } else if (c == '\n') {
      // The line advances before the record is closed, since `endRecord` stamps the next record
      // with it.
      ++line;
      endRecord();
    } else {
      field += c;
    }
  }
  // Stores a last line that has no line feed after it. When the text ends in a line feed, both are
  // empty and no extra record appears.
  if (!field.empty() || !record.cells.empty()) endRecord();
  return records;
}

// The columns the client writes under its canonical header: name, full name, model, article,
// description, manufacturer INN, unit, quantity, note.
constexpr std::size_t stockCsvColumns = 9;

// The product a row names: the catalogue's product with the row's name, model and article, else a
// product the stock knows by that name alone.
std::optional<std::string> csvProduct(const StocksStore& store, const Catalogue& catalogue,
                                      const std::vector<std::string>& cells) {
  // The first match wins. Name, model and article must all be equal, so products that share a name
  // are told apart; the other columns of the row are not compared.
  for (const zenmor::WsProduct& product : catalogue.products.productsLocked(catalogue.workspaceId)) {
    if (product.name() == cells[0] && product.model() == cells[2] && product.article() == cells[3])
      return product.id();
  }
  // This covers products the store was given by name without a catalogue entry. Model and article
  // play no part, so a row that differs from the catalogue in those can still match here by its
  // name.
  for (const auto& [id, name] : store.productNames)
    if (name == cells[0]) return id;
  return std::nullopt;
}

// A stock CSV upload (receipt or inventory): the header line, then one row per product with its
// quantity in the eighth column. A row fails alone, with its line number.
zenmor::InventoryStockResponse csvRows(StocksStore& store, const Catalogue& catalogue,
                                       const zenmor::StockCSVRequest& request, bool inventory) {
  const std::vector<StockCsvRecord> records = stockCsvRecords(request.data());
  zenmor::InventoryStockResponse response;
  int count = 0;
  // Starts after the header, whose text is not checked. An empty upload or a bare header runs no
  // rows and answers with a count of zero.
  for (std::size_t i = 1; i < records.size(); ++i) {
    const StockCsvRecord& row = records[i];
    const std::string where = fakeText("Line ", "Строка ") + std::to_string(row.line) + ": ";
    // Fewer or more cells than expected fail the row before a cell is read, which keeps the fixed
    // indexes up to 8 in range.
    if (row.cells.size() != stockCsvColumns) {
      response.add_errors(where + fakeText("invalid data", "неверные данные"));
      continue;
    }
    const std::optional<std::string> productId = csvProduct(store, catalogue, row.cells);
    if (!productId) {
      response.add_errors(where + fakeText("product not found", "товар не найден"));
      continue;
    }
    const std::string& quantity = row.cells[7];
    const std::string& note = row.cells[8];
    bool done = false;
    // The two uploads differ in the meaning of the quantity. For an inventory, 3 sets the balance
    // to 3 and 0 is accepted; for a receipt, 3 adds 3 to the balance and 0 fails.
    if (inventory) {
      done = inventoryLine(store, request.stock_id(), *productId, quantity, request.user_id(), note);
    } else if (const auto value = FakeWsStocks::parseQuantity(quantity); value && *value > 0) {
      // `record` runs first, as it is an argument, and `moveBalance` reads the stored entry. With
      // no Kt stock the goods are added and taken from nowhere.
      moveBalance(store,
                  record(store, Entry{.productId = *productId,
                                      .quantity = FakeWsStocks::quantityText(*value),
                                      .stockDtId = request.stock_id(),
                                      .userId = request.user_id(),
                                      .note = note}),
                  1);
      done = true;
    }
    if (done) {
      ++count;
    } else {
      response.add_errors(where + fakeText("invalid data", "неверные данные"));
    }
  }
  response.set_count(count);
  return response;
}

// Records the reversing storno entry of an existing entry and cancels the original.
Entry& stornoOf(StocksStore& store, const std::string& entryId, const std::string& userId,
                const std::string& note, int64_t createdAt = 0) {
  // The entry must be in the journal: the result is used without a check. `StornoJournalEntry`
  // looks the id up before calling, and callers of `seedStorno` must pass an id they got from this
  // workspace.
  const auto it = std::find_if(store.journal.begin(), store.journal.end(),
                               [&](const Entry& e) { return e.id == entryId; });
  // The sides are swapped and the quantity kept. If the original moved 5 from B to A, the reversal
  // moves 5 from A to B, and the two cancel out in the balances. `stornoId` points back to the
  // original.
  Entry reversal{.productId = it->productId,
                 .quantity = it->quantity,
                 .stockDtId = it->stockKtId,
                 .stockKtId = it->stockDtId,
                 .userId = userId,
                 .note = note,
                 .stornoId = it->id,
                 .isInventory = it->isInventory,
                 .createdAt = createdAt};
  // The position is kept as an index because appending the reversal can invalidate iterators,
  // while the index of an earlier entry stays the same.
  const std::size_t index = static_cast<std::size_t>(it - store.journal.begin());
  Entry& stored = record(store, std::move(reversal));
  moveBalance(store, stored, 1);
  // The original stays in the journal, marked as cancelled. Deletion relies on this mark to know
  // that its movement has already been offset.
  store.journal[index].isCancelled = true;
  return store.journal.back();
}

// The user a product operation books for; none for the other methods.
std::optional<std::string> operationUserId(const std::string& method, const FakeCall& call) {
  // Each request has its own message type, so the method name decides which one to read. A new
  // method that books for a user has to be added here, or `answer` will not compare its user with
  // the caller.
  if (method == "StornoJournalEntry") return call.requestAs<zenmor::StornoJournalEntryRequest>().user_id();
  if (method == "CreateJournalEntry") return call.requestAs<zenmor::CreateJournalEntryRequest>().user_id();
  if (method == "MoveProduct") return call.requestAs<zenmor::MoveProductRequest>().user_id();
  if (method == "InventoryStock") return call.requestAs<zenmor::InventoryStockRequest>().user_id();
  if (method == "AddProductCSV" || method == "InventoryCSV")
    return call.requestAs<zenmor::StockCSVRequest>().user_id();
  return std::nullopt;
}

std::optional<FakeReply> answerStore(const FakeModel& model, StocksStore& store, const Catalogue& catalogue,
                                     FakeDocuments& documents, const std::string& method,
                                     const FakeCall& call) {
  const std::string& workspaceId = catalogue.workspaceId;
  if (method == "ListTopLevelStocks") {
    return stockList(store, workspaceId,
                     [](const Stock& s) { return s.path.find('.') == std::string::npos; });
  }
  if (method == "ListNextLevelStocks" || method == "ListStockSubtree") {
    const std::string& parentId = method == "ListNextLevelStocks"
                                      ? call.requestAs<zenmor::ListNextLevelStocksRequest>().parent_id()
                                      : call.requestAs<zenmor::ListStockSubtreeRequest>().parent_id();
    const auto parent = store.stocks.find(parentId);
    if (parent == store.stocks.end()) return fakeNotFound("stock");
    // The path is copied, and both lists below compare against it. The next level keeps stocks
    // whose direct parent is this path; the subtree also includes the stock itself.
    const std::string path = parent->second.path;
    if (method == "ListNextLevelStocks")
      return stockList(store, workspaceId, [&](const Stock& s) { return parentPath(s.path) == path; });
    return stockList(store, workspaceId,
                     [&](const Stock& s) { return s.path == path || isBelow(s.path, path); });
  }
  if (method == "CreateStock") {
    const auto& request = call.requestAs<zenmor::CreateStockRequest>();
    // Paths must be unique, since they alone place a stock in the tree. An empty path is refused
    // with the same answer as a taken one.
    if (request.path().empty() || stockByPath(store, request.path()))
      return fakeBadRequest("Path is taken", "Путь уже занят");
    const std::string parent = parentPath(request.path());
    // The parent must exist first: 1.2 needs a stock at 1, while 3 is a top-level path and needs
    // none.
    if (!parent.empty() && !stockByPath(store, parent)) return fakeNotFound("parent stock");
    const std::string id = FakeModel::newId();
    store.stocks[id] = Stock{id, request.inn(), request.name(), request.path(), request.is_provider(), false};
    return fakeMessageReply("Stock created");
  }
  if (method == "UpdateStock") {
    const auto& request = call.requestAs<zenmor::UpdateStockRequest>();
    const auto it = store.stocks.find(request.id());
    if (it == store.stocks.end()) return fakeNotFound("stock");
    it->second.name = request.name();
    return fakeMessageReply("Stock updated");
  }
  if (method == "MoveStock") {
    // The stock goes last under its new parent (or at the top); its subtree follows it.
    const auto& request = call.requestAs<zenmor::MoveStockRequest>();
    const auto it = store.stocks.find(request.id());
    if (it == store.stocks.end()) return fakeNotFound("stock");
    std::string parentPathText;
    if (!request.new_parent_id().empty()) {
      const auto parent = store.stocks.find(request.new_parent_id());
      if (parent == store.stocks.end()) return fakeNotFound("parent stock");
      parentPathText = parent->second.path;
      // Under itself or its own subtree, the new parent would be renamed along with the stock, and
      // the whole branch would lose its link to the rest of the tree.
      if (parentPathText == it->second.path || isBelow(parentPathText, it->second.path))
        return fakeBadRequest("A stock cannot move under itself", "Склад нельзя переместить внутрь себя");
    }
    long last = 0;
    for (const auto& [id, stock] : store.stocks) {
      // The moving stock is left out of the search, so its own number does not count when it stays
      // under the same parent.
      if (id == request.id() || parentPath(stock.path) != parentPathText) continue;
      // Takes the number after the parent's path and its dot. With 1.1 and 1.5 under stock 1, the
      // largest is 5 and the moved stock becomes 1.6; with no siblings it becomes 1.1.
      const std::string tail = stock.path.substr(parentPathText.empty() ? 0 : parentPathText.size() + 1);
      last = std::max(last, std::strtol(tail.c_str(), nullptr, 10));
    }
    // A copy is needed because the loop below overwrites the path of this very stock, and the rest
    // of the subtree is still compared with the old one.
    const std::string oldPath = it->second.path;
    const std::string newPath =
        (parentPathText.empty() ? "" : parentPathText + ".") + std::to_string(last + 1);
    for (auto& [id, stock] : store.stocks) {
      if (stock.path == oldPath) {
        stock.path = newPath;
      } else if (isBelow(stock.path, oldPath)) {
        // Swaps the front of the path and keeps the rest: moving 1.2 to 3.4 turns 1.2.7 into
        // 3.4.7. Ids do not change, so balances and journal entries stay attached.
        stock.path = newPath + stock.path.substr(oldPath.size());
      }
    }
    return fakeMessageReply("Stock moved");
  }
  if (method == "BlockStock" || method == "UnblockStock") {
    const std::string& id = method == "BlockStock" ? call.requestAs<zenmor::BlockStockRequest>().id()
                                                   : call.requestAs<zenmor::UnblockStockRequest>().id();
    const auto it = store.stocks.find(id);
    if (it == store.stocks.end()) return fakeNotFound("stock");
    it->second.isBlocked = method == "BlockStock";
    return fakeMessageReply(method == "BlockStock" ? "Stock blocked" : "Stock unblocked");
  }
  if (method == "DeleteStock") {
    const auto it = store.stocks.find(call.requestAs<zenmor::DeleteStockRequest>().id());
    if (it == store.stocks.end()) return fakeNotFound("stock");
    // Deleting a parent would leave stocks whose paths lead to nothing, so the children have to go
    // or move first.
    if (hasChildren(store, it->second))
      return fakeBadRequest("The stock has children", "У склада есть вложенные склады");
    // Balances go first, because `it` supplies the key and is no longer valid once the stock is
    // erased. Journal entries that name the stock remain.
    store.balances.erase(it->first);
    store.stocks.erase(it);
    return fakeMessageReply("Stock deleted");
  }
  if (method == "GetStockBalances") {
    zenmor::BalanceEntriesResponse response;
    for (const auto& row :
         balancesOf(store, call.requestAs<zenmor::GetStockBalancesRequest>().stock_id(), {}))
      writeBalance(store, catalogue, row, response.add_entries());
    return FakeReply::message(response);
  }
  if (method == "ListProductsPaginated") {
    const auto& request = call.requestAs<zenmor::ListStockProductsRequest>();
    return FakeReply::message(fakePage<zenmor::ListStockProductsResponse>(
        balancesOf(store, request.stock_id(), request.search()), request.page(), request.limit(),
        [&](const auto& row, auto& response) {
          writeBalance(store, catalogue, row, response.add_products());
        }));
  }
  if (method == "CreateJournalEntry") {
    const auto& request = call.requestAs<zenmor::CreateJournalEntryRequest>();
    const auto quantity = FakeWsStocks::parseQuantity(request.quantity());
    if (!quantity || *quantity <= 0)
      return fakeBadRequest("Invalid quantity", "Неверное количество", "quantity");
    // The Dt stock has to exist. The Kt stock may be empty, which books a receipt from outside.
    if (!store.stocks.count(request.stock_dt_id())) return fakeNotFound("stock");
    moveBalance(store,
                record(store, Entry{.productId = request.product_id(),
                                    .quantity = FakeWsStocks::quantityText(*quantity),
                                    .stockDtId = request.stock_dt_id(),
                                    .stockKtId = request.stock_kt_id(),
                                    .userId = request.user_id(),
                                    .note = request.note()}),
                1);
    return fakeMessageReply("Entry created");
  }
  if (method == "MoveProduct") {
    const auto& request = call.requestAs<zenmor::MoveProductRequest>();
    return FakeReply::message(
        moveLines<zenmor::MoveProductResponse>(store, request.items(), request.from_stock_id(),
                                               request.to_stock_id(), request.user_id(), request.note()));
  }
  if (method == "InventoryStock") {
    const auto& request = call.requestAs<zenmor::InventoryStockRequest>();
    zenmor::InventoryStockResponse response;
    int count = 0;
    // Lines are booked one at a time, so a product listed twice is counted twice: the second count
    // is compared with the balance the first one set, and the last one stands.
    for (const auto& item : request.items()) {
      if (inventoryLine(store, request.stock_id(), item.product_id(), item.quantity(), request.user_id(),
                        request.note())) {
        ++count;
      } else {
        response.add_errors(fakeText("Invalid quantity: ", "Неверное количество: ") + item.product_id());
      }
    }
    response.set_count(count);
    return FakeReply::message(response);
  }
  if (method == "AddProductCSV" || method == "InventoryCSV") {
    return FakeReply::message(
        csvRows(store, catalogue, call.requestAs<zenmor::StockCSVRequest>(), method == "InventoryCSV"));
  }
  if (method == "StornoJournalEntry") {
    // A reversing storno entry is recorded and the original cancelled; the answer is the cancelled
    // original. Only the signed-in user may sign a storno.
    const auto& request = call.requestAs<zenmor::StornoJournalEntryRequest>();
    const auto it = std::find_if(store.journal.begin(), store.journal.end(),
                                 [&](const Entry& e) { return e.id == request.entry_id(); });
    if (it == store.journal.end()) return fakeNotFound("entry");
    // A set `stornoId` marks an entry that is itself a reversal. Neither that nor an entry already
    // cancelled can be reversed, so a movement is offset once at most through this method.
    if (it->isCancelled || !it->stornoId.empty())
      return fakeBadRequest("Already cancelled", "Запись уже сторнирована");
    // Taken before `stornoOf` appends to the journal, after which `it` may no longer be valid; the
    // answer below finds the original through the index.
    const std::size_t index = static_cast<std::size_t>(it - store.journal.begin());
    Entry& stored = stornoOf(store, request.entry_id(), request.user_id(), request.note());
    // The documents belong to the reversal, not to the original, so they do not come back in this
    // answer but with the reversal in a journal listing.
    documents.linkLocked({request.document_ids().begin(), request.document_ids().end()}, "stock_journal",
                         stored.id, request.user_id());
    zenmor::StockJournalResponse response;
    writeEntry(store, documents, workspaceId, store.journal[index], response.mutable_entry());
    return FakeReply::message(response);
  }
  if (method == "DeleteJournalEntry" || method == "DeleteJournalBatch") {
    // A deleted entry no longer counts: its movement is undone.
    std::vector<std::string> ids;
    if (method == "DeleteJournalEntry") {
      // A single deletion is run as a batch of one, so both methods undo movements in the same
      // way.
      ids.push_back(call.requestAs<zenmor::DeleteJournalEntryRequest>().id());
    } else {
      const auto& request = call.requestAs<zenmor::UUIDArrayRequest>();
      ids.assign(request.ids().begin(), request.ids().end());
    }
    // In one pass over the journal: a batch of the whole of a journal of many thousand entries.
    const std::unordered_set<std::string> asked(ids.begin(), ids.end());
    // Collects the ids that were erased, so the answer can be built in the order of the request
    // once the journal has been passed.
    std::unordered_set<std::string> found;
    std::erase_if(store.journal, [&](const Entry& entry) {
      if (!asked.contains(entry.id)) return false;
      // A cancelled entry was offset by its reversal, so undoing it would take the goods out
      // twice. After a receipt of 5 and its storno the balance is 0, and it stays 0 when the
      // original is deleted. The predicate runs once per entry, so a movement is undone once.
      if (!entry.isCancelled) moveBalance(store, entry, -1);
      found.insert(entry.id);
      return true;
    });
    zenmor::JournalBatchResponse response;
    int count = 0;
    for (const std::string& id : ids) {
      // An id asked for twice is found the first time only.
      if (found.erase(id) == 0) {
        response.add_errors(fakeText("Entry not found: ", "Запись не найдена: ") + id);
        continue;
      }
      ++count;
    }
    if (method == "DeleteJournalEntry")
      return count ? fakeMessageReply("Entry deleted") : fakeNotFound("entry");
    response.set_count(count);
    return FakeReply::message(response);
  }
  if (method == "ListJournal") {
    const auto& request = call.requestAs<zenmor::ListJournalRequest>();
    std::vector<const Entry*> found;
    // Walks backwards, so the entry recorded last comes first, whatever time a seeded entry
    // carries. The filters add up, and an empty one lets everything through.
    for (auto it = store.journal.rbegin(); it != store.journal.rend(); ++it) {
      if (!request.product_id().empty() && it->productId != request.product_id()) continue;
      // An entry belongs to a stock when it is on either side, so a transfer shows up in the lists
      // of both stocks.
      if (!request.stock_id().empty() && it->stockDtId != request.stock_id() &&
          it->stockKtId != request.stock_id())
        continue;
      if (!request.supply_plan_id().empty()) continue;  // no entry of this store belongs to a supply plan
      found.push_back(&*it);
    }
    return FakeReply::message(fakePage<zenmor::ListJournalResponse>(
        found, request.page(), request.limit(), [&](const Entry* e, auto& response) {
          writeEntry(store, documents, workspaceId, *e, response.add_entries());
        }));
  }
  if (method == "ListJournalFull") {
    const auto& request = call.requestAs<zenmor::ListJournalFullRequest>();
    std::vector<const Entry*> found;
    for (auto it = store.journal.rbegin(); it != store.journal.rend(); ++it) {
      // An entry stays when its product name or its note contains the search text, with case
      // counting.
      if (!request.search().empty() &&
          productName(store, it->productId).find(request.search()) == std::string::npos &&
          it->note.find(request.search()) == std::string::npos)
        continue;
      found.push_back(&*it);
    }
    return FakeReply::message(fakePage<zenmor::ListJournalFullResponse>(
        found, request.page(), request.limit(), [&](const Entry* e, auto& response) {
          writeFullEntry(model, store, catalogue, documents, *e, response.add_entries());
        }));
  }
  if (method == "ListJournalIDs") {
    zenmor::UUIDArrayResponse response;
    // The ids come in the order of recording, the reverse of the two lists above.
    for (const Entry& entry : store.journal) response.add_ids(entry.id);
    return FakeReply::message(response);
  }
  // An unknown method is not an error here: the empty result tells the caller that this service
  // has no answer for it.
  return std::nullopt;
}

}  // namespace

// Writes the journal line alone and leaves the balances as they are; use `bookJournalEntry` when
// the goods should move too. The id is copied out while the lock is held. As in the other seed
// methods, a workspace's store is created on first use.
std::string FakeWsStocks::seedJournalEntry(const std::string& workspaceId, Entry entry) {
  return state.locked([&](FakeModel&) { return record(_stores[workspaceId], std::move(entry)).id; });
}

std::string FakeWsStocks::bookJournalEntry(const std::string& workspaceId, Entry entry) {
  return state.locked([&](FakeModel&) {
    StocksStore& store = _stores[workspaceId];
    // The id is returned from the stored entry, because `record` assigns it and the passed entry
    // has been moved from.
    Entry& booked = record(store, std::move(entry));
    moveBalance(store, booked, 1);
    return booked.id;
  });
}

std::string FakeWsStocks::seedStorno(const std::string& workspaceId, const std::string& entryId,
                                     const std::string& userId, const std::string& note, int64_t createdAt) {
  // A `createdAt` of zero lets `record` book the reversal now; another value is kept, which places
  // the storno at a chosen time.
  return state.locked(
      [&](FakeModel&) { return stornoOf(_stores[workspaceId], entryId, userId, note, createdAt).id; });
}

const FakeWsStocks::Store& FakeWsStocks::store(const std::string& workspaceId) {
  // The return type is spelled out because a plain lambda would return a copy of the store, and
  // the reference would then outlive it. The lock covers the lookup and not later reads through
  // the reference.
  return state.locked([&](FakeModel&) -> const StocksStore& { return _stores[workspaceId]; });
}

// Reads a decimal text into millionths: "1,5" gives 1500000 and "-0.25" gives -250000. Comma and
// point both mark the decimals, so "1,000" is one, not a thousand, and a second mark is refused.
// Spaces, letters and a text without digits, such as "-" or ".", give no value. ".5" and "5." are
// accepted. Zero and negative results are valid here, and callers apply their own limits.
std::optional<int64_t> FakeWsStocks::parseQuantity(const std::string& text) {
  std::string value = text;
  std::replace(value.begin(), value.end(), ',', '.');
  bool negative = false;
  std::size_t i = 0;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  // The service's quantity columns hold eighteen digits, six of them after the point: a quantity with
  // more is refused, never cut.
  constexpr int64_t wholeLimit = 1000000000000LL;
  int64_t whole = 0, fraction = 0, scale = unit;
  bool digits = false, point = false;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (!point) {
        whole = whole * 10 + (c - '0');
        // Tested after each digit, so `whole` cannot overflow on a long input. The largest
        // accepted value, twelve nines before the point and six after, still fits int64 in
        // millionths.
        if (whole >= wholeLimit) return std::nullopt;
      } else if (scale > 1) {
        // The scale falls by ten per decimal digit. For 0.25 the 2 adds 200000 and the 5 adds
        // 50000, which makes 250000; after six digits the scale is 1.
        scale /= 10;
        fraction += (c - '0') * scale;
      } else if (c != '0') {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  const int64_t result = whole * unit + fraction;
  return negative ? -result : result;
}

// The reverse of `parseQuantity`, in the shortest form: no trailing zeros, and no point for a
// whole number. 1500000 gives "1.5" and 0 gives "0".
std::string FakeWsStocks::quantityText(int64_t millionths) {
  // The sign is handled apart, because -500000 divided by the unit is 0 and would lose it; this
  // way the text is "-0.5".
  const bool negative = millionths < 0;
  const int64_t magnitude = negative ? -millionths : millionths;
  std::string text = std::to_string(magnitude / unit);
  std::string fraction = std::to_string(magnitude % unit);
  // Zeros in front must be put back before those at the end are dropped. 1050000 leaves a
  // remainder of "50000", padded to "050000" and cut to "05", which gives "1.05"; without the
  // padding it would read 1.5.
  fraction.insert(0, 6 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return negative ? "-" + text : text;
}

// Looks without creating, unlike `store`, so a workspace that was never used gives null. It takes
// no lock of its own.
const FakeWsStocks::Store* FakeWsStocks::storeOf(const std::string& workspaceId) const {
  const auto it = _stores.find(workspaceId);
  return it == _stores.end() ? nullptr : &it->second;
}

// The path is taken as given, without the checks for a free path and an existing parent that
// `CreateStock` makes, so the caller has to keep the tree consistent. Returns the new stock's id.
std::string FakeWsStocks::seedStock(const std::string& workspaceId, const std::string& path,
                                    const std::string& name, const std::string& inn, bool isProvider) {
  return state.locked([&](FakeModel&) {
    const std::string id = FakeModel::newId();
    _stores[workspaceId].stocks[id] = Stock{id, inn, name, path, isProvider, false};
    return id;
  });
}

// Gives the store its own name for a product. That name comes before the catalogue's in answers,
// is what the searches look at, and lets a CSV row find the product by name alone.
void FakeWsStocks::seedProduct(const std::string& workspaceId, const std::string& productId,
                               const std::string& name) {
  state.locked([&](FakeModel&) { _stores[workspaceId].productNames[productId] = name; });
}

void FakeWsStocks::seedReceipt(const std::string& workspaceId, const std::string& stockId,
                               const std::string& productId, const std::string& quantity) {
  state.locked([&](FakeModel&) {
    StocksStore& store = _stores[workspaceId];
    // The entry keeps the quantity text as passed, while the balance is written in normal form. A
    // text that cannot be parsed is recorded but moves nothing.
    moveBalance(store,
                record(store, Entry{.productId = productId, .quantity = quantity, .stockDtId = stockId}), 1);
  });
}

void FakeWsStocks::seedInventory(const std::string& workspaceId, const std::string& stockId,
                                 const std::string& productId, const std::string& difference) {
  state.locked([&](FakeModel&) {
    StocksStore& store = _stores[workspaceId];
    // The difference may be negative and is booked on the Dt side with its sign: "-2" lowers the
    // balance by 2. This differs from `inventoryLine`, which turns a shortage into a positive
    // quantity on the Kt side.
    moveBalance(
        store,
        record(
            store,
            Entry{.productId = productId, .quantity = difference, .stockDtId = stockId, .isInventory = true}),
        1);
  });
}

std::optional<FakeReply> FakeWsStocks::answer(const FakeCall& call, const FakeCaller* caller) {
  // No answer means the call is not for this service or has no signed-in caller; the decision is
  // then left to whoever asked.
  if (call.path.compare(0, wsStocksPrefix.size(), wsStocksPrefix) != 0 || !caller) return std::nullopt;
  if (caller->workspaceId.empty()) return fakeWorkspaceContextRequired();
  const std::string method = call.path.substr(wsStocksPrefix.size());
  // Compared before the store is touched, so a refused call changes nothing. Methods that book for
  // no user give no id here and pass on.
  if (const auto userId = operationUserId(method, call); userId && *userId != caller->userId) {
    // A product operation or a storno books for the signed-in user only. The refusal carries no text
    // of its own.
    return FakeReply::serviceError(
        {.code = operationOfOtherUser, .http = 403, .grpc = grpc::StatusCode::PERMISSION_DENIED});
  }
  // Holds a reference to the caller's workspace id, so it must stay within this call.
  const Catalogue catalogue{state.area<FakeWsProducts>(), state.area<FakeWsOrgs>(), caller->workspaceId};
  FakeDocuments& documents = state.area<FakeDocuments>();
  return state.locked([&](FakeModel& model) {
    return answerStore(model, _stores[caller->workspaceId], catalogue, documents, method, call);
  });
}

}  // namespace test
