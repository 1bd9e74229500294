// The reports of a workspace worked out as the service works them out, from what the fake's other areas
// hold: balances as the stocks screen shows them, movements from the journal, plans from the supply
// plans, products from the catalogue. A report asked for again after a change shows the change.
//
// What counts as a movement: a journal entry that is neither cancelled nor a storno entry. A storno and
// the entry it cancels move nothing together, so they leave balances, turnover and cards alone and show
// in the storno report instead. Quantities are decimal texts as the stocks keep them (millionths).
#include "fake_backend/fake_ws_reports.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "api/pb/ws_reports.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_orgs.h"
#include "fake_backend/fake_ws_products.h"
#include "fake_backend/fake_ws_stocks.h"
#include "fake_backend/fake_ws_supply_plans.h"

namespace test {
namespace {
// A namespace of its own: the fake's sources are compiled in batches, and names local to one file must
// not meet another's.
namespace derived {

using Entry = FakeWsStocks::Entry;
using Position = FakeWsSupplyPlans::Position;

// A text that is no quantity counts as 0, so it does not stop a report. Sums and comparisons run
// on the whole numbers this gives: "1.5" is 1500000.
int64_t quantityOf(const std::string& text) {
  return FakeWsStocks::parseQuantity(text).value_or(0);
}

std::string quantityText(int64_t millionths) {
  return FakeWsStocks::quantityText(millionths);
}

// part / whole in per cent with one decimal ("61.2", "100"); whole must not be 0.
std::string percentText(int64_t part, int64_t whole) {
  // Works in tenths of a per cent: 2 of 3 gives 666.67, rounded to 667, and 667 * 100000
  // millionths is the text "66.7". Floating point is used because part * 1000 could overflow an
  // int64_t. The cast cuts towards zero, so half is added or subtracted first, by sign.
  const long double tenths = static_cast<long double>(part) * 1000.0L / static_cast<long double>(whole);
  const int64_t rounded = static_cast<int64_t>(tenths < 0 ? tenths - 0.5L : tenths + 0.5L);
  return quantityText(rounded * 100000);
}

// Both days included, as the service reads "YYYY-MM-DD"; an empty bound is none. Days are those of the
// local time zone.
struct Period {
  std::optional<QDate> from, to;

  explicit Period(const zenmor::DateRange& range) {
    const QDate first = QDate::fromString(QString::fromStdString(range.date_from()), Qt::ISODate);
    const QDate last = QDate::fromString(QString::fromStdString(range.date_to()), Qt::ISODate);
    // A text that is not an ISO date leaves the bound open, just as an empty one does.
    if (first.isValid()) from = first;
    if (last.isValid()) to = last;
  }
  // Comparing calendar days rather than seconds is what includes the whole of the last day: an
  // entry at 23:30 on `to` still belongs to the period.
  static QDate dayOf(int64_t seconds) { return QDateTime::fromSecsSinceEpoch(seconds).date(); }
  // False without a lower bound: then nothing lies before the period, and a turnover opens at 0.
  bool isBefore(int64_t seconds) const { return from && dayOf(seconds) < *from; }
  bool holds(int64_t seconds) const {
    const QDate day = dayOf(seconds);
    return (!from || day >= *from) && (!to || day <= *to);
  }
};

// One stock's movement of an entry: + into it, - out of it, 0 when it does not touch the stock.
int64_t movementOf(const Entry& entry, const std::string& stockId) {
  // The sign comes from the side the stock is on. A transfer of 5 from A to B is -5 for A, +5 for
  // B and 0 for a third stock.
  const int64_t quantity = quantityOf(entry.quantity);
  if (entry.stockDtId == stockId) return quantity;
  if (entry.stockKtId == stockId) return -quantity;
  return 0;
}

// The filter of the reports that add up quantities. GetStornoReport and GetUserActivity read the
// journal without it, because the first looks for the storno entries themselves and the second
// counts what each user did, undone or not.
bool moves(const Entry& entry) {
  return !entry.isCancelled && entry.stornoId.empty();
}

// A transfer: out of one stock into another, not a count.
bool isTransfer(const Entry& entry) {
  // Counts are ruled out by their flag and not by their sides, so one that names two stocks is
  // still no transfer.
  return !entry.isInventory && !entry.stockDtId.empty() && !entry.stockKtId.empty();
}

// Everything a report reads of the workspace, under the state's lock.
class Book {
 public:
  // Gathers references and pointers into the other areas and copies none of their records. A Book
  // is therefore valid only while the lock is held and the stores stay unchanged; derivedReport
  // makes one for a single request and drops it.
  Book(FakeServiceState& state, const FakeModel& model, const std::string& workspaceId)
      : _model(model),
        _products(state.area<FakeWsProducts>()),
        _orgs(state.area<FakeWsOrgs>()),
        _workspaceId(workspaceId) {
    // Stand in for a workspace that has no stocks or no plans yet, so `_stocks` and `_plans` are
    // never null and such a workspace gets empty reports. They are static because the pointers
    // outlive the constructor.
    static const FakeWsStocks::Store noStocks;
    static const FakeWsSupplyPlans::Store noPlans;
    const FakeWsStocks::Store* stocks = state.area<FakeWsStocks>().storeOf(workspaceId);
    const FakeWsSupplyPlans::Store* plans = state.area<FakeWsSupplyPlans>().storeOf(workspaceId);
    _stocks = stocks ? stocks : &noStocks;
    _plans = plans ? plans : &noPlans;
    // By time, and as booked within one second.
    for (const Entry& entry : _stocks->journal) _journal.push_back(&entry);
    // Sorts pointers and leaves the journal itself in its order. The running balances of cardOf
    // and GetInventoryReport rely on this order, since each entry builds on the ones before it.
    std::stable_sort(_journal.begin(), _journal.end(),
                     [](const Entry* a, const Entry* b) { return a->createdAt < b->createdAt; });
  }

  const std::vector<const Entry*>& journal() const { return _journal; }
  const FakeWsSupplyPlans::Store& plans() const { return *_plans; }
  const FakeWsStocks::Store& stocks() const { return *_stocks; }

  // An unknown or empty id gives an empty name. That is the normal case for an entry with only one
  // stock, whose other side is blank.
  std::string stockName(const std::string& id) const {
    const auto it = _stocks->stocks.find(id);
    return it == _stocks->stocks.end() ? std::string() : it->second.name;
  }
  std::string stockPath(const std::string& id) const {
    const auto it = _stocks->stocks.find(id);
    return it == _stocks->stocks.end() ? std::string() : it->second.path;
  }
  // The names from the top of the tree down to the stock: "Главный склад / Торговый зал".
  std::string stockNamePath(const std::string& id) const {
    const std::string path = stockPath(id);
    std::string names;
    // Takes each prefix that ends before a dot and at last the whole path: for "a.b.c" these are
    // "a", "a.b" and "a.b.c". The name of the stock at each prefix is added in turn, so the names
    // run from the top down. A level without a stock is passed over.
    for (std::size_t end = path.find('.');; end = path.find('.', end + 1)) {
      const std::string prefix = path.substr(0, end);
      for (const auto& [other, stock] : _stocks->stocks) {
        if (stock.path != prefix) continue;
        names += (names.empty() ? "" : " / ") + stock.name;
      }
      if (end == std::string::npos) break;
    }
    return names;
  }
  bool isWithin(const std::string& id, const std::string& ancestorId) const {
    const std::string path = stockPath(id), top = stockPath(ancestorId);
    // A stock is within itself. The dot added to `top` keeps "a.bc" from counting as below "a.b".
    // The check for an empty path matters for an unknown ancestor: without it two unknown stocks
    // would match, both having an empty path.
    return !top.empty() && (path == top || path.rfind(top + ".", 0) == 0);
  }

  std::string productName(const std::string& id) const {
    // The name the stocks keep comes first, then the catalogue's, then the id itself, so a product
    // missing from both still has something to show and to sort by.
    if (const auto it = _stocks->productNames.find(id); it != _stocks->productNames.end()) return it->second;
    const zenmor::WsProduct* product = _products.findLocked(_workspaceId, id);
    return product ? product->name() : id;
  }
  // The product as the catalogue describes it, under the name the stocks give it.
  void describe(const std::string& id, zenmor::ReportProductInfo* out) const {
    out->set_product_id(id);
    out->set_product_name(productName(id));
    const zenmor::WsProduct* product = _products.findLocked(_workspaceId, id);
    // A product gone from the catalogue keeps its row in the report, with only the id and the
    // name.
    if (!product) return;
    out->set_product_full_name(product->full_name());
    out->set_product_model(product->model());
    out->set_product_article(product->article());
    out->set_product_description(product->description());
    // The catalogue knows the manufacturer by INN only, so the name comes from the workspace's
    // organisations. An organisation that is not among them leaves the INN alone, and one without
    // a short name is shown by its full name.
    if (const std::string& inn = product->manufacturer().inn(); !inn.empty()) {
      out->mutable_manufacturer()->set_inn(inn);
      if (const zenmor::WsOrg* org = _orgs.findLocked(_workspaceId, inn))
        out->mutable_manufacturer()->set_short_name(org->short_name().empty() ? org->full_name()
                                                                              : org->short_name());
    }
    if (product->has_units()) *out->mutable_unit() = product->units();
  }

  // A user without an account here gets an empty name, and the row is still reported.
  std::string userName(const std::string& id) const {
    const auto it = _model.accounts.find(id);
    return it == _model.accounts.end() ? std::string() : it->second.name;
  }
  std::string userEmail(const std::string& id) const {
    const auto it = _model.accounts.find(id);
    return it == _model.accounts.end() ? std::string() : it->second.email;
  }

  // The balance the stocks screen shows.
  int64_t balance(const std::string& stockId, const std::string& productId) const {
    // Read from the stored balances and not added up from the journal, unlike the card and the
    // turnover. No record for the stock or the product means 0.
    const auto stock = _stocks->balances.find(stockId);
    if (stock == _stocks->balances.end()) return 0;
    const auto product = stock->second.find(productId);
    return product == stock->second.end() ? 0 : quantityOf(product->second);
  }

  // What went from the provider into the target: its transfers between the two.
  int64_t delivered(const std::string& providerId, const std::string& targetId,
                    const std::string& productId) const {
    // Adds up the whole journal, whatever its dates, because a plan position is measured against
    // all that was ever sent. Only this direction counts: a transfer back from the target is not
    // subtracted.
    int64_t sum = 0;
    for (const Entry* entry : _journal) {
      if (moves(*entry) && isTransfer(*entry) && entry->productId == productId &&
          entry->stockKtId == providerId && entry->stockDtId == targetId)
        sum += quantityOf(entry->quantity);
    }
    return sum;
  }

  // What the substitutions in force of the positions supply instead.
  int64_t substituted(const std::vector<const Position*>& positions) const {
    int64_t sum = 0;
    for (const auto& substitution : _plans->substitutions) {
      // A cancellation time of 0 marks a substitution still in force.
      if (substitution.cancelledAt != 0) continue;
      for (const Position* position : positions)
        if (position->id == substitution.planId) sum += quantityOf(substitution.qtySubstitute);
    }
    return sum;
  }

 private:
  const FakeModel& _model;
  FakeWsProducts& _products;
  FakeWsOrgs& _orgs;
  // A reference, so the string given to the constructor must outlive the Book.
  const std::string& _workspaceId;
  const FakeWsStocks::Store* _stocks = nullptr;
  const FakeWsSupplyPlans::Store* _plans = nullptr;
  std::vector<const Entry*> _journal;
};

// Products in the order of their names, each with a quantity.
template <typename Row>
std::vector<std::pair<std::string, Row>> byName(const Book& book, const std::map<std::string, Row>& rows) {
  // The map brings the rows in the order of ids, and the stable sort keeps that order among equal
  // names, so the same data always gives the same report.
  std::vector<std::pair<std::string, Row>> sorted(rows.begin(), rows.end());
  std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
    return book.productName(a.first) < book.productName(b.first);
  });
  return sorted;
}

// The balances of the stocks added up per product; the stocks that hold any.
template <typename Response>
Response balancesOf(const Book& book, const std::vector<std::string>& stockIds,
                    std::vector<std::string>* stocksWithEntries = nullptr) {
  // Adds the stocks together before any row is written: 5 in one stock and 3 in another make one
  // row of 8. `stocksWithEntries` follows the order of `stockIds`; GetOrgBalance does not need it
  // and passes none.
  std::map<std::string, int64_t> totals;
  for (const std::string& stockId : stockIds) {
    const auto stock = book.stocks().balances.find(stockId);
    if (stock == book.stocks().balances.end()) continue;
    bool holds = false;
    for (const auto& [productId, text] : stock->second) {
      const int64_t quantity = quantityOf(text);
      // A record of zero is no holding: a stock with nothing else is not named among those with
      // entries.
      if (quantity == 0) continue;
      totals[productId] += quantity;
      holds = true;
    }
    if (holds && stocksWithEntries) stocksWithEntries->push_back(stockId);
  }
  Response response;
  for (const auto& [productId, total] : byName(book, totals)) {
    // Balances of 2 and -2 cancel out, so the product gets no row, while both stocks still count
    // as holding something.
    if (total == 0) continue;
    auto* row = response.add_entries();
    book.describe(productId, row->mutable_product());
    row->set_balance(quantityText(total));
  }
  return response;
}

// Shared by the three movement lists. For an entry with one stock the other side comes out with an
// empty id and name.
void fillMove(const Book& book, const Entry& entry, zenmor::StockTransferEntry* out) {
  book.describe(entry.productId, out->mutable_product());
  out->mutable_date()->set_seconds(entry.createdAt);
  out->set_quantity(entry.quantity);
  out->set_source_stock_id(entry.stockKtId);
  out->set_source_stock_name(book.stockName(entry.stockKtId));
  out->set_dest_stock_id(entry.stockDtId);
  out->set_dest_stock_name(book.stockName(entry.stockDtId));
  out->set_note(entry.note);
  out->set_user_name(book.userName(entry.userId));
  out->set_user_email(book.userEmail(entry.userId));
}

// The movements of a product, dated, each with the balance after it: of one stock, or of all of them
// when `stockId` is empty.
zenmor::ProductCardResponse cardOf(const Book& book, const std::string& stockId, const std::string& productId,
                                   const Period& period) {
  zenmor::ProductCardResponse response;
  book.describe(productId, response.mutable_product());
  if (!stockId.empty()) response.set_stock_name(book.stockName(stockId));
  // Runs from the first entry of the journal, not from the start of the period. With +10 in
  // January and -3 in February, the card of February has one row, with a balance of 7 after it.
  int64_t balance = 0;
  for (const Entry* entry : book.journal()) {
    if (!moves(*entry) || entry->productId != productId) continue;
    const int64_t quantity = quantityOf(entry->quantity);
    int64_t change = 0;
    // For all stocks together a receipt of 5 is 5 - 0 = 5, an issue is 0 - 5 = -5 and a transfer
    // is 5 - 5 = 0. The transfer still gets a row, which repeats the balance before it.
    if (stockId.empty()) {
      // All stocks together: a transfer leaves the total as it was.
      change = (entry->stockDtId.empty() ? 0 : quantity) - (entry->stockKtId.empty() ? 0 : quantity);
    } else if (entry->stockDtId == stockId || entry->stockKtId == stockId) {
      change = movementOf(*entry, stockId);
    } else {
      continue;
    }
    // Must come before the check of the period, or the movements before it would be missing from
    // the balance of each row.
    balance += change;
    if (!period.holds(entry->createdAt)) continue;
    auto* row = response.add_entries();
    row->mutable_date()->set_seconds(entry->createdAt);
    row->set_source_stock_id(entry->stockKtId);
    row->set_source_stock_name(book.stockName(entry->stockKtId));
    row->set_dest_stock_id(entry->stockDtId);
    row->set_dest_stock_name(book.stockName(entry->stockDtId));
    row->set_quantity(entry->quantity);
    // Into the stock; of all stocks, into any of them.
    row->set_is_incoming(stockId.empty() ? !entry->stockDtId.empty() : entry->stockDtId == stockId);
    row->set_balance_after(quantityText(balance));
    row->set_note(entry->note);
    row->set_user_name(book.userName(entry->userId));
    row->set_user_email(book.userEmail(entry->userId));
  }
  return response;
}

// The positions of the plans, grouped by what `keyOf` makes of each, in the order of their first.
template <typename Key, typename KeyOf>
std::vector<std::pair<Key, std::vector<const Position*>>> grouped(const Book& book, KeyOf keyOf) {
  // A list searched from the front and not a map, so the groups keep the order in which the plans
  // first name them. A position for which `keyOf` gives nothing is left out. A group is made only
  // to receive a position, so none is empty.
  std::vector<std::pair<Key, std::vector<const Position*>>> groups;
  for (const Position& position : book.plans().positions) {
    const std::optional<Key> key = keyOf(position);
    if (!key) continue;
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == *key; });
    if (it == groups.end()) {
      groups.emplace_back(*key, std::vector<const Position*>{});
      // The new group may have moved the vector's storage, so the iterator is taken afresh.
      it = std::prev(groups.end());
    }
    it->second.push_back(&position);
  }
  return groups;
}

// Adds up all positions of a group: two plans of 10 and 5 for one product make 15.
int64_t plannedOf(const std::vector<const Position*>& positions) {
  int64_t sum = 0;
  for (const Position* position : positions) sum += quantityOf(position->plannedQty);
  return sum;
}

// Expects the positions of one product and at least one of them, as `grouped` by product gives,
// because the product is taken from the first.
int64_t deliveredOf(const Book& book, const std::vector<const Position*>& positions) {
  // Each provider's deliveries to each target count once, however many positions share them.
  std::set<std::pair<std::string, std::string>> routes;
  // The set is what prevents double counting. With two positions from A to T and transfers of 8
  // between them, the answer is 8 and not 16; a position from B to T adds B's transfers.
  for (const Position* position : positions) routes.insert({position->providerId, position->targetId});
  int64_t sum = 0;
  for (const auto& [provider, target] : routes)
    sum += book.delivered(provider, target, positions.front()->productId);
  return sum;
}

zenmor::SupplyFulfillmentResponse fulfillmentOf(const Book& book, const std::string& targetId,
                                                bool overOnly) {
  zenmor::SupplyFulfillmentResponse response;
  // Grouped by product alone, so the plans of all providers for this target are added up and set
  // against one balance.
  const auto groups = grouped<std::string>(book, [&](const Position& position) -> std::optional<std::string> {
    if (position.targetId != targetId) return std::nullopt;
    return position.productId;
  });
  for (const auto& [productId, positions] : groups) {
    const int64_t planned = plannedOf(positions);
    const int64_t balance = book.balance(targetId, productId);
    // GetOverSupply keeps only what exceeds the plan; a balance equal to it is left out. A plan of
    // 10 and a balance of 12 give a difference of 2 and 120 per cent.
    if (overOnly && balance <= planned) continue;
    auto* row = response.add_entries();
    book.describe(productId, row->mutable_product());
    row->set_planned_qty(quantityText(planned));
    row->set_balance_qty(quantityText(balance));
    row->set_diff_qty(quantityText(balance - planned));
    // Without a planned quantity the percentage stays unset, since percentText divides by it.
    if (planned != 0) row->set_fulfillment_pct(percentText(balance, planned));
    if (const int64_t substituted = book.substituted(positions))
      row->set_substituted_qty(quantityText(substituted));
  }
  return response;
}

// An empty provider or target means no limit on that side, so one function serves the settlement
// by provider, by target and, with both empty, the summary.
zenmor::SettlementResponse settlementOf(const Book& book, const std::string& providerId,
                                        const std::string& targetId) {
  using Route = std::tuple<std::string, std::string, std::string>;  // provider, target, product
  zenmor::SettlementResponse response;
  const auto groups = grouped<Route>(book, [&](const Position& position) -> std::optional<Route> {
    if (!providerId.empty() && position.providerId != providerId) return std::nullopt;
    if (!targetId.empty() && position.targetId != targetId) return std::nullopt;
    return Route{position.providerId, position.targetId, position.productId};
  });
  for (const auto& [route, positions] : groups) {
    const auto& [provider, target, productId] = route;
    const int64_t planned = plannedOf(positions);
    // Provider, target and product together are the key of the group, so each route is asked for
    // once and several positions of it cannot count its transfers twice.
    const int64_t delivered = book.delivered(provider, target, productId);
    auto* row = response.add_entries();
    book.describe(productId, row->mutable_product());
    row->set_provider_id(provider);
    row->set_provider_name(book.stockName(provider));
    row->set_target_id(target);
    row->set_target_name(book.stockName(target));
    row->set_planned_qty(quantityText(planned));
    row->set_delivered_qty(quantityText(delivered));
    // More delivered than planned is no negative debt: a plan of 10 with 12 delivered leaves 0.
    row->set_debt_qty(quantityText(std::max<int64_t>(planned - delivered, 0)));
    if (delivered > 0) row->set_actual_source(book.stockName(provider));
    if (const int64_t substituted = book.substituted(positions))
      row->set_substituted_qty(quantityText(substituted));
  }
  return response;
}

// Chooses the report by method name and works it out from `book` alone, changing nothing in the
// other areas. A name that is no report falls through to the end and gives none.
std::optional<FakeReply> report(const Book& book, const std::string& method, const FakeCall& call) {
  const auto& journal = book.journal();
  if (method == "GetMultiStockBalance") {
    const auto& request = call.requestAs<zenmor::ReportMultiStockBalanceRequest>();
    std::vector<std::string> withEntries;
    auto response = balancesOf<zenmor::ReportMultiStockBalanceResponse>(
        book, {request.stock_ids().begin(), request.stock_ids().end()}, &withEntries);
    for (const std::string& id : withEntries) response.add_stock_ids_with_entries(id);
    return FakeReply::message(response);
  }
  if (method == "GetOrgBalance") {
    const std::string& inn = call.requestAs<zenmor::ReportOrgBalanceRequest>().inn();
    std::vector<std::string> stockIds;
    // The report is named after a stock at the top of the tree, one whose path has no dot. Among
    // several the smallest path wins, compared as text. If the organisation has none, `top` stays
    // empty and so does the name.
    std::string top;
    for (const auto& [id, stock] : book.stocks().stocks) {
      if (stock.inn != inn) continue;
      stockIds.push_back(id);
      if (stock.path.find('.') == std::string::npos && (top.empty() || stock.path < book.stockPath(top)))
        top = id;
    }
    auto response = balancesOf<zenmor::ReportStockBalanceResponse>(book, stockIds);
    response.set_stock_name(book.stockName(top));
    return FakeReply::message(response);
  }
  if (method == "GetTurnover") {
    const auto& request = call.requestAs<zenmor::ReportTurnoverRequest>();
    const Period period(request.period());
    struct Flow {
      int64_t opening = 0, incoming = 0, outgoing = 0;
    };
    // Movements before the period make the opening balance, and those within it are split by sign.
    // With +10 before it and then +4 and -6, the row reads opening 10, incoming 4, outgoing 6 and
    // closing 10 + 4 - 6 = 8. Later entries change none of these.
    std::map<std::string, Flow> flows;
    for (const Entry* entry : journal) {
      const int64_t change = movementOf(*entry, request.stock_id());
      if (!moves(*entry) || change == 0) continue;
      Flow& flow = flows[entry->productId];
      if (period.isBefore(entry->createdAt)) {
        flow.opening += change;
      } else if (period.holds(entry->createdAt)) {
        (change > 0 ? flow.incoming : flow.outgoing) += change > 0 ? change : -change;
      }
    }
    zenmor::TurnoverResponse response;
    response.set_stock_name(book.stockName(request.stock_id()));
    for (const auto& [productId, flow] : byName(book, flows)) {
      auto* row = response.add_entries();
      book.describe(productId, row->mutable_product());
      row->set_opening_balance(quantityText(flow.opening));
      row->set_incoming(quantityText(flow.incoming));
      row->set_outgoing(quantityText(flow.outgoing));
      row->set_closing_balance(quantityText(flow.opening + flow.incoming - flow.outgoing));
    }
    return FakeReply::message(response);
  }
  if (method == "GetProductCard") {
    const auto& request = call.requestAs<zenmor::ReportProductCardRequest>();
    return FakeReply::message(
        cardOf(book, request.stock_id(), request.product_id(), Period(request.period())));
  }
  if (method == "GetProductMovements") {
    const auto& request = call.requestAs<zenmor::ReportProductMovementsRequest>();
    // The empty stock id asks cardOf for the movements over all stocks.
    return FakeReply::message(cardOf(book, {}, request.product_id(), Period(request.period())));
  }
  if (method == "GetStockTransfers" || method == "GetIncoming" || method == "GetOutgoing") {
    // The three lists differ only in which ends they fix; an end left empty matches every entry.
    // GetIncoming fixes only the destination, so it shows receipts as well as transfers into the
    // stock, and GetOutgoing does the same for the source.
    std::string source, dest;
    zenmor::DateRange range;
    if (method == "GetStockTransfers") {
      const auto& request = call.requestAs<zenmor::ReportStockTransfersRequest>();
      source = request.source_stock_id();
      dest = request.dest_stock_id();
      range = request.period();
    } else if (method == "GetIncoming") {
      const auto& request = call.requestAs<zenmor::ReportIncomingRequest>();
      dest = request.stock_id();
      range = request.period();
    } else {
      const auto& request = call.requestAs<zenmor::ReportOutgoingRequest>();
      source = request.stock_id();
      range = request.period();
    }
    const Period period(range);
    zenmor::StockTransfersResponse response;
    for (const Entry* entry : journal) {
      // Counts are corrections and not deliveries, so they are left to GetInventoryReport.
      if (!moves(*entry) || entry->isInventory || !period.holds(entry->createdAt)) continue;
      if (!source.empty() && entry->stockKtId != source) continue;
      if (!dest.empty() && entry->stockDtId != dest) continue;
      // Needed when neither stock is named: without it receipts and issues would be listed among
      // the transfers.
      if (method == "GetStockTransfers" && !isTransfer(*entry)) continue;
      fillMove(book, *entry, response.add_entries());
    }
    return FakeReply::message(response);
  }
  if (method == "GetInventoryReport") {
    const auto& request = call.requestAs<zenmor::ReportInventoryRequest>();
    const Period period(request.period());
    std::map<std::pair<std::string, std::string>, int64_t> balances;  // stock, product → before the entry
    zenmor::InventoryReportResponse response;
    // Replays the whole journal, because the quantity before a count is the sum of the movements
    // up to it.
    for (const Entry* entry : journal) {
      if (!moves(*entry)) continue;
      // An entry can change two stocks, so each side that is named has a balance of its own and
      // can give a row of its own.
      for (const std::string* stockId : {&entry->stockDtId, &entry->stockKtId}) {
        if (stockId->empty()) continue;
        int64_t& balance = balances[{*stockId, entry->productId}];
        const int64_t before = balance;
        // Done before the entry is filtered, so ordinary movements, other dates and other stocks
        // still keep the balances right. After a receipt of 10, a count that takes off 2 is shown
        // as before 10, after 8, difference -2.
        balance += movementOf(*entry, *stockId);
        if (!entry->isInventory || !period.holds(entry->createdAt)) continue;
        if (!request.stock_id().empty() && *stockId != request.stock_id()) continue;
        auto* row = response.add_entries();
        book.describe(entry->productId, row->mutable_product());
        row->mutable_date()->set_seconds(entry->createdAt);
        row->set_before_qty(quantityText(before));
        row->set_after_qty(quantityText(balance));
        row->set_diff_qty(quantityText(balance - before));
        row->set_user_name(book.userName(entry->userId));
        row->set_user_email(book.userEmail(entry->userId));
        row->set_stock_name(book.stockName(*stockId));
      }
    }
    return FakeReply::message(response);
  }
  if (method == "GetStornoReport") {
    const Period period(call.requestAs<zenmor::ReportStornoRequest>().period());
    zenmor::StornoReportResponse response;
    for (const Entry* storno : journal) {
      // The period applies to the day of the storno and not to that of the entry it cancels.
      if (storno->stornoId.empty() || !period.holds(storno->createdAt)) continue;
      // Searches the whole journal, so the original may lie before the period. A storno whose
      // original is not there gives no row.
      const auto original = std::find_if(journal.begin(), journal.end(),
                                         [&](const Entry* entry) { return entry->id == storno->stornoId; });
      if (original == journal.end()) continue;
      auto* row = response.add_entries();
      book.describe((*original)->productId, row->mutable_product());
      row->mutable_original_date()->set_seconds((*original)->createdAt);
      row->mutable_storno_date()->set_seconds(storno->createdAt);
      // Quantity, product and stocks are taken from the original, so the row shows the movement as
      // it was first made and not its reversal.
      row->set_quantity((*original)->quantity);
      row->set_source_stock_name(book.stockName((*original)->stockKtId));
      row->set_dest_stock_name(book.stockName((*original)->stockDtId));
      row->set_original_user(book.userName((*original)->userId));
      row->set_original_user_email(book.userEmail((*original)->userId));
      row->set_storno_user(book.userName(storno->userId));
      row->set_storno_user_email(book.userEmail(storno->userId));
      // The storno's own note says more about the cancellation; the original's is used only when
      // there is none.
      row->set_note(storno->note.empty() ? (*original)->note : storno->note);
    }
    return FakeReply::message(response);
  }
  if (method == "GetUserActivity") {
    const Period period(call.requestAs<zenmor::ReportUserActivityRequest>().period());
    std::map<std::string, zenmor::UserActivityEntry> users;
    // Kept as numbers beside the entries, because the message holds the quantity as text; it is
    // written once all entries are added up.
    std::map<std::string, int64_t> totals;
    for (const Entry* entry : journal) {
      if (entry->userId.empty() || !period.holds(entry->createdAt)) continue;
      zenmor::UserActivityEntry& user = users[entry->userId];
      user.set_user_id(entry->userId);
      user.set_operation_count(user.operation_count() + 1);
      totals[entry->userId] += quantityOf(entry->quantity);
      // The order matters: a storno may also carry the count flag or name two stocks, and must be
      // counted as a storno only. A plain receipt or issue fits none of the three and raises just
      // the number of operations.
      if (!entry->stornoId.empty()) {
        user.set_storno_count(user.storno_count() + 1);
      } else if (entry->isInventory) {
        user.set_inventory_count(user.inventory_count() + 1);
      } else if (isTransfer(*entry)) {
        user.set_move_count(user.move_count() + 1);
      }
    }
    std::vector<zenmor::UserActivityEntry> rows;
    for (auto& [id, user] : users) {
      user.set_user_name(book.userName(id));
      user.set_user_email(book.userEmail(id));
      user.set_total_quantity(quantityText(totals[id]));
      rows.push_back(user);
    }
    // Users with the same name are told apart by e-mail.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return std::tie(a.user_name(), a.user_email()) < std::tie(b.user_name(), b.user_email());
    });
    zenmor::UserActivityResponse response;
    for (const auto& row : rows) *response.add_entries() = row;
    return FakeReply::message(response);
  }
  if (method == "GetAbcAnalysis") {
    const auto& request = call.requestAs<zenmor::ReportAbcAnalysisRequest>();
    const Period period(request.period());
    std::map<std::string, std::pair<int64_t, int>> moved;  // product → quantity, operations
    int64_t total = 0;
    for (const Entry* entry : journal) {
      if (!moves(*entry) || !period.holds(entry->createdAt)) continue;
      // With a stock named, only entries that touch it count. Both directions add to the movement,
      // so 5 in and 5 out make 10 and not 0.
      if (!request.stock_id().empty() && movementOf(*entry, request.stock_id()) == 0) continue;
      auto& [quantity, operations] = moved[entry->productId];
      quantity += quantityOf(entry->quantity);
      ++operations;
      total += quantityOf(entry->quantity);
    }
    auto ranked = byName(book, moved);
    // Sorting by name first and then stably by quantity, largest first, leaves products of equal
    // movement in the order of their names.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
    zenmor::AbcAnalysisResponse response;
    response.set_stock_name(book.stockName(request.stock_id()));
    int64_t before = 0;
    for (const auto& [productId, movement] : ranked) {
      // Without any movement there is nothing to divide by, so the report has no rows.
      if (total == 0) break;
      auto* row = response.add_entries();
      book.describe(productId, row->mutable_product());
      row->set_total_movement(quantityText(movement.first));
      row->set_operation_count(movement.second);
      row->set_share_pct(percentText(movement.first, total));
      // Worked out from the running sum and not by adding rounded shares, so the last row reaches
      // 100.
      row->set_cumulative_pct(percentText(before + movement.first, total));
      // The class of the products that make up the first 80 % of the movement, the next 15 %, the rest.
      row->set_category(before * 100 < total * 80 ? "A" : before * 100 < total * 95 ? "B" : "C");
      // Added after the class is chosen, so a product is judged by what stands ahead of it, and
      // the one that crosses a limit still belongs to the class before the limit. Movements of 70,
      // 20 and 10 have 0, 70 and 90 per cent ahead of them and become A, A and B; with 80, 15 and
      // 5 it is 0, 80 and 95, so A, B and C.
      before += movement.first;
    }
    return FakeReply::message(response);
  }
  if (method == "GetSupplyFulfillment")
    return FakeReply::message(
        fulfillmentOf(book, call.requestAs<zenmor::ReportSupplyFulfillmentRequest>().stock_id(), false));
  if (method == "GetOverSupply")
    return FakeReply::message(
        fulfillmentOf(book, call.requestAs<zenmor::ReportOverSupplyRequest>().stock_id(), true));
  if (method == "GetSupplyStatement") {
    const auto& request = call.requestAs<zenmor::ReportSupplyStatementRequest>();
    zenmor::SupplyStatementResponse response;
    response.set_supply_stock_id(request.supply_stock_id());
    const auto groups =
        grouped<std::string>(book, [&](const Position& position) -> std::optional<std::string> {
          if (position.targetId != request.supply_stock_id()) return std::nullopt;
          return position.productId;
        });
    std::set<std::string> holding;
    for (const auto& [productId, positions] : groups) {
      const int64_t planned = plannedOf(positions);
      // Several providers may supply the same product here, so the deliveries are added up over
      // their routes.
      const int64_t delivered = deliveredOf(book, positions);
      int64_t onStocks = 0;
      for (const std::string& stockId : request.stock_ids()) {
        const int64_t balance = book.balance(stockId, productId);
        onStocks += balance;
        if (balance != 0) holding.insert(stockId);
      }
      // What is still to come, before the stocks at hand are taken off. With 100 planned, 30
      // delivered and 50 on the stocks asked about, 70 remain and the need is 20. Both stop at 0.
      const int64_t remaining = std::max<int64_t>(planned - delivered, 0);
      auto* row = response.add_entries();
      book.describe(productId, row->mutable_product());
      row->set_planned_qty(quantityText(planned));
      row->set_delivered_qty(quantityText(delivered));
      row->set_remaining_qty(quantityText(remaining));
      row->set_on_stocks_qty(quantityText(onStocks));
      row->set_need_qty(quantityText(std::max<int64_t>(remaining - onStocks, 0)));
      if (const int64_t substituted = book.substituted(positions))
        row->set_substituted_qty(quantityText(substituted));
    }
    // Walks the request and not the set, so the stocks come back in the order asked.
    for (const std::string& stockId : request.stock_ids())
      if (holding.count(stockId)) response.add_stock_ids_with_entries(stockId);
    return FakeReply::message(response);
  }
  if (method == "GetSettlementByProvider")
    return FakeReply::message(
        settlementOf(book, call.requestAs<zenmor::ReportSettlementProviderRequest>().provider_id(), {}));
  if (method == "GetSettlementByTarget")
    return FakeReply::message(
        settlementOf(book, {}, call.requestAs<zenmor::ReportSettlementTargetRequest>().target_id()));
  if (method == "GetSettlementSummary") return FakeReply::message(settlementOf(book, {}, {}));
  if (method == "GetOrganizationDebts") {
    // What the providers under the creditor still owe the target: the debtor is the provider.
    const auto& request = call.requestAs<zenmor::ReportOrganizationDebtsRequest>();
    zenmor::OrganizationDebtsResponse response;
    // Takes the rows from the settlement, so a debt here is the same figure as in the settlement
    // reports.
    const zenmor::SettlementResponse settlement = settlementOf(book, {}, request.target_id());
    for (const auto& row : settlement.entries()) {
      // The settlement already stops debts at 0, so this drops the routes that are fully supplied.
      if (quantityOf(row.debt_qty()) <= 0) continue;
      if (!request.creditor_id().empty() && !book.isWithin(row.provider_id(), request.creditor_id()))
        continue;
      auto* debt = response.add_entries();
      *debt->mutable_product() = row.product();
      debt->set_target_path(book.stockNamePath(row.target_id()));
      // Without a creditor in the request each provider stands as its own creditor, and the
      // creditor's path is then the same as that of the source stock.
      debt->set_creditor_path(
          book.stockNamePath(request.creditor_id().empty() ? row.provider_id() : request.creditor_id()));
      debt->set_source_stock_path(book.stockNamePath(row.provider_id()));
      debt->set_source_stock_id(row.provider_id());
      debt->set_debt_qty(row.debt_qty());
      debt->set_debtor_id(row.provider_id());
      debt->set_debtor_path(book.stockNamePath(row.provider_id()));
    }
    return FakeReply::message(response);
  }
  // FakeWsReports::answer passes this on as no reply of its own.
  return std::nullopt;
}

}  // namespace derived
}  // namespace

std::optional<FakeReply> derivedReport(FakeServiceState& state, const FakeModel& model,
                                       const std::string& workspaceId, const std::string& method,
                                       const FakeCall& call) {
  // Built anew for each call, which is why a report asked for again shows changes made in between.
  // It sorts the journal each time, and its pointers do not outlast this function.
  const derived::Book book(state, model, workspaceId);
  return derived::report(book, method, call);
}

}  // namespace test
