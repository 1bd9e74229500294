/*
 * Answers the supply plan calls of the fake backend from memory, with one store of positions and
 * substitutions per workspace. A call enters through answer, which checks the path and the caller,
 * takes the state's lock, gathers the other areas into a Names and passes both to answerStore,
 * where the method name picks the branch. The records hold mostly ids and quantities; names of
 * stocks, products and users and the linked documents are looked up while a reply is written, so
 * edits made elsewhere show at once. The seeding functions fill the same stores under the same
 * lock, while storeOf takes no lock and relies on its caller holding it.
 */
#include "fake_backend/fake_ws_supply_plans.h"

#include "api/pb/common.pb.h"
#include "api/pb/ws_supply_plans.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_documents.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_paging.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_orgs.h"
#include "fake_backend/fake_ws_products.h"
#include "fake_backend/fake_ws_stocks.h"

#include <algorithm>
#include <sstream>

namespace test {
namespace {

const std::string wsSupplyPlansPrefix = "/zenmor.WsSupplyPlansService/";

using PlansStore = FakeWsSupplyPlans::Store;
using Position = FakeWsSupplyPlans::Position;
using Substitution = FakeWsSupplyPlans::Substitution;

// A position's product as the answers describe it.
struct Described {
  // Filled by position in Names::described, so the order of these fields must match the braces
  // there.
  std::string name, model, article, manufacturer, unit;
};

// What the answers read of the workspace besides the plans: its stocks, its catalogue and its
// organisations (the products' manufacturers), and the users.
struct Names {
  // Null while the workspace has no stock store; the stock and product lookups below test for it.
  const FakeWsStocks::Store* stocks = nullptr;
  // Read without a null test, as documents is, so both must be set before a Names is used.
  const FakeModel* model = nullptr;
  FakeWsProducts* catalogue = nullptr;
  FakeWsOrgs* orgs = nullptr;
  FakeDocuments* documents = nullptr;
  std::string workspaceId{};

  // The product as the catalogue has it now: a product edited there is shown so in every plan. A
  // product the catalogue does not hold (a position imported from a CSV file names its own) keeps what
  // the position was given.
  Described described(const std::string& productId, const Position* position = nullptr) const {
    // A catalogue hit wins over the texts in the position, even where the position has its own.
    if (const zenmor::WsProduct* found =
            catalogue ? catalogue->findLocked(workspaceId, productId) : nullptr) {
      Described out{found->name(), found->model(), found->article(), {}, found->units().base().name()};
      // The catalogue gives only the manufacturer's INN. The name comes from the organisation with
      // that INN, the short one if it has one, else the full one; with no INN or no such
      // organisation it stays empty.
      if (const std::string& inn = found->manufacturer().inn(); !inn.empty() && orgs)
        if (const zenmor::WsOrg* org = orgs->findLocked(workspaceId, inn))
          out.manufacturer = org->short_name().empty() ? org->full_name() : org->short_name();
      return out;
    }
    // A substitute product comes without a position, so only its name can be filled here.
    if (!position) return {product(productId), {}, {}, {}, {}};
    return {position->productName.empty() ? product(productId) : position->productName,
            position->productModel, position->productArticle, position->manufacturerName, position->unitName};
  }

  // False for every id while the workspace has no stock store, so Create and CreateCSV then answer
  // that the stock is not found.
  bool hasStock(const std::string& id) const { return stocks && stocks->stocks.count(id); }
  // An unknown stock gives an empty name, unlike an unknown product, which shows its id.
  std::string stock(const std::string& id) const {
    if (!stocks) return {};
    const auto it = stocks->stocks.find(id);
    return it == stocks->stocks.end() ? std::string() : it->second.name;
  }
  std::string product(const std::string& id) const {
    if (!stocks) return id;
    const auto it = stocks->productNames.find(id);
    return it == stocks->productNames.end() ? id : it->second;
  }
  std::string user(const std::string& id) const {
    const auto it = model->accounts.find(id);
    return it == model->accounts.end() ? std::string() : it->second.name;
  }
};

// Refuses both a text that does not parse and a value of zero or less. "0.5" parses to 500000
// millionths and passes; "0" parses to 0 and does not.
bool positiveQuantity(const std::string& text) {
  const auto value = FakeWsStocks::parseQuantity(text);
  return value && *value > 0;
}

// These keys are used both to link documents and to find them again, so a change on one side alone
// would make the replies lose their documents.
constexpr const char* kPositionDocuments = "supply_plan";
constexpr const char* kSubstitutionDocuments = "supply_plan_substitution";

// The documents the documents service links to the entity.
void writeDocuments(const Names& names, const char* entityType, const std::string& entityId,
                    google::protobuf::RepeatedPtrField<zenmor::DocumentMessage>* out) {
  // Read anew for each reply: neither record stores its documents, so links made later through the
  // documents service appear too.
  for (const FakeDocuments::Document* document : names.documents->linkedLocked(entityType, entityId))
    FakeDocuments::write(*document, out->Add());
}

// What a creation names is linked to what it made.
void linkDocuments(const Names& names, const google::protobuf::RepeatedPtrField<std::string>& ids,
                   const char* entityType, const std::string& entityId, const std::string& userId) {
  names.documents->linkLocked(std::vector<std::string>(ids.begin(), ids.end()), entityType, entityId, userId);
}

// Fills one position for ListPaginated. Stocks and product are resolved through Names, so the
// position itself need not change when one of them is renamed.
void writePosition(const Names& names, const Position& position, zenmor::SupplyPlanFullMessage* out) {
  out->set_id(position.id);
  out->set_provider_id(position.providerId);
  out->set_provider_name(names.stock(position.providerId));
  out->set_target_id(position.targetId);
  out->set_target_name(names.stock(position.targetId));
  out->set_product_id(position.productId);
  // Passing the position lets a product from a CSV row, which the catalogue lacks, show the texts
  // of that row.
  const Described product = names.described(position.productId, &position);
  out->set_product_name(product.name);
  out->set_product_model(product.model);
  out->set_product_article(product.article);
  out->set_manufacturer_name(product.manufacturer);
  out->set_unit_name(product.unit);
  out->set_planned_qty(position.plannedQty);
  // Without a note the field is not set at all, rather than set to an empty text.
  if (position.note) out->set_note(*position.note);
  writeDocuments(names, kPositionDocuments, position.id, out->mutable_documents());
}

void writeSubstitution(const Names& names, const Substitution& substitution,
                       zenmor::SubstitutionMessage* out) {
  out->set_id(substitution.id);
  out->set_workspace_id(names.workspaceId);
  out->set_plan_id(substitution.planId);
  out->set_substitute_product_id(substitution.substituteProductId);
  out->set_qty_planned(substitution.qtyPlanned);
  out->set_qty_substitute(substitution.qtySubstitute);
  if (substitution.reason) out->set_reason(*substitution.reason);
  out->set_user_id(substitution.userId);
  out->mutable_created_at()->set_seconds(substitution.createdAt);
  // Zero means still in force, so the message then carries no cancellation time.
  if (substitution.cancelledAt) out->mutable_cancelled_at()->set_seconds(substitution.cancelledAt);
  writeDocuments(names, kSubstitutionDocuments, substitution.id, out->mutable_documents());
}

// The pointer leads into the vector and holds only until positions are next added or erased. Null
// when no position has the id.
Position* findPosition(PlansStore& store, const std::string& id) {
  const auto it = std::find_if(store.positions.begin(), store.positions.end(),
                               [&](const Position& p) { return p.id == id; });
  return it == store.positions.end() ? nullptr : &*it;
}

// The cells of one line of the canonical CSV ("," between cells, cells in double quotes with inner
// quotes doubled).
std::vector<std::string> csvCells(const std::string& line) {
  // Starting with one cell makes a line with n separating commas give n + 1 cells. The line a,"b
  // ""c"", d", gives three: a, then b "c", d, then an empty one.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote must be tested before a single one, or its first half would close the
      // cell. The extra step of i skips the second half.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      // Only a comma outside quotes gets here, and the new cell exists even if nothing follows it.
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// The rows after the header: name, full name, model, article, description, manufacturer INN, unit,
// planned quantity, note. A row with another number of cells or a quantity that is no positive number
// fails alone.
zenmor::SupplyPlanBatchResponse csvRows(PlansStore& store, const Names& names, const FakeCaller& caller,
                                        const zenmor::CreateSupplyPlanCSVRequest& request) {
  zenmor::SupplyPlanBatchResponse response;
  std::istringstream lines(request.data());
  std::string line;
  // The header line is read and dropped without a look at its names; the cells below are taken by
  // position.
  std::getline(lines, line);
  int count = 0, row = 1;
  while (std::getline(lines, line)) {
    ++row;
    // With CRLF line ends getline leaves the '\r', which would end up in the note and make a blank
    // line look like a row of one cell.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> cells = csvCells(line);
    // The number of cells is tested first, which keeps cells[7] and cells[8] within bounds.
    if (cells.size() != 9 || !positiveQuantity(cells[7])) {
      response.add_errors(fakeText("Line ", "Строка ") + std::to_string(row) +
                          fakeText(": invalid data", ": неверные данные"));
      continue;
    }
    // The product id is new for each row, so the name, model, article and unit kept here are what
    // later replies show. The full name, description and manufacturer INN (cells 1, 4 and 5) are
    // not kept.
    Position position{.id = FakeModel::newId(),
                      .providerId = request.provider_id(),
                      .targetId = request.target_id(),
                      .productId = FakeModel::newId(),
                      .productName = cells[0],
                      .productModel = cells[2],
                      .productArticle = cells[3],
                      .unitName = cells[6],
                      .plannedQty = cells[7]};
    if (!cells[8].empty()) position.note = cells[8];
    // Done before the move below, which would leave position.id unusable. Each accepted row gets
    // links to all the documents of the request.
    linkDocuments(names, request.document_ids(), kPositionDocuments, position.id, caller.userId);
    store.positions.push_back(std::move(position));
    ++count;
  }
  // Counts accepted rows only; they stay stored even when other rows of the upload failed.
  response.set_count(count);
  return response;
}

// Runs under the state's lock, which answer holds. The checks of a branch come before its changes
// to positions and substitutions, so a refused call leaves both as they were.
std::optional<FakeReply> answerStore(PlansStore& store, const Names& names, const FakeCaller& caller,
                                     const std::string& method, const FakeCall& call) {
  if (method == "ListPaginated") {
    const auto& request = call.requestAs<zenmor::ListSupplyPlansPaginatedRequest>();
    // Pointers are enough, since nothing is added or erased before the page is written.
    std::vector<const Position*> found;
    for (const Position& position : store.positions) {
      // An empty target id means every target.
      if (!request.target_id().empty() && position.targetId != request.target_id()) continue;
      // Searches the name the reply would show, case included, so a product renamed in the
      // catalogue is found by its new name.
      if (!request.search().empty() &&
          names.described(position.productId, &position).name.find(request.search()) == std::string::npos)
        continue;
      found.push_back(&position);
    }
    return FakeReply::message(fakePage<zenmor::ListSupplyPlansPaginatedResponse>(
        found, request.page(), request.limit(),
        [&](const Position* p, auto& response) { writePosition(names, *p, response.add_plans()); }));
  }
  if (method == "Create") {
    const auto& request = call.requestAs<zenmor::CreateSupplyPlanRequest>();
    // Both stocks must exist, but the product is not checked: an unknown one is accepted and shown
    // by its name in the stock store or else by its id.
    if (!names.hasStock(request.provider_id()) || !names.hasStock(request.target_id()))
      return fakeNotFound("stock");
    if (!positiveQuantity(request.planned_qty()))
      return fakeBadRequest("Invalid quantity", "Неверное количество", "planned_qty");
    // No product texts are stored, which leaves the description to the catalogue.
    Position position{.id = FakeModel::newId(),
                      .providerId = request.provider_id(),
                      .targetId = request.target_id(),
                      .productId = request.product_id(),
                      .plannedQty = request.planned_qty()};
    if (!request.note().empty()) position.note = request.note();
    linkDocuments(names, request.document_ids(), kPositionDocuments, position.id, caller.userId);
    store.positions.push_back(std::move(position));
    return fakeMessageReply("Supply plan created");
  }
  if (method == "Update") {
    const auto& request = call.requestAs<zenmor::UpdateSupplyPlanRequest>();
    Position* position = findPosition(store, request.id());
    if (!position) return fakeNotFound("supply plan");
    if (!positiveQuantity(request.planned_qty()))
      return fakeBadRequest("Invalid quantity", "Неверное количество", "planned_qty");
    position->providerId = request.provider_id();
    position->targetId = request.target_id();
    // Assigning a whole new Position clears the old product's texts. The id is carried over
    // because substitutions and documents refer to it; the stocks were already updated above.
    if (position->productId != request.product_id()) {
      // The new product is described by the catalogue; what the position was given was of the old one.
      *position = Position{.id = position->id,
                           .providerId = position->providerId,
                           .targetId = position->targetId,
                           .productId = request.product_id()};
    }
    // Quantity and note must be set after the reset above, which empties both.
    position->plannedQty = request.planned_qty();
    // An empty note in the request removes the one stored.
    position->note = request.note().empty() ? std::nullopt : std::optional<std::string>(request.note());
    return fakeMessageReply("Supply plan updated");
  }
  if (method == "DeleteBatch") {
    zenmor::SupplyPlanBatchResponse response;
    int count = 0;
    // Each id is handled alone, so a failure does not stop the rest. An id given twice is deleted
    // once and then reported as not found: count 1, one error.
    for (const std::string& id : call.requestAs<zenmor::UUIDArrayRequest>().ids()) {
      const auto it = std::find_if(store.positions.begin(), store.positions.end(),
                                   [&](const Position& p) { return p.id == id; });
      if (it == store.positions.end()) {
        response.add_errors(fakeText("Position not found: ", "Позиция не найдена: ") + id);
        continue;
      }
      // Only the position goes; its substitutions stay in the store and are still listed.
      store.positions.erase(it);
      ++count;
    }
    response.set_count(count);
    return FakeReply::message(response);
  }
  if (method == "CreateCSV") {
    const auto& request = call.requestAs<zenmor::CreateSupplyPlanCSVRequest>();
    // Recorded before the stocks are checked, so a test can read the bytes of a refused upload
    // too.
    store.csvUploads.push_back(request.data());
    if (!names.hasStock(request.provider_id()) || !names.hasStock(request.target_id()))
      return fakeNotFound("stock");
    return FakeReply::message(csvRows(store, names, caller, request));
  }
  if (method == "CreateSubstitution") {
    const auto& request = call.requestAs<zenmor::CreateSubstitutionRequest>();
    // Only the existence of the position matters here; the substitution keeps its id, not a
    // pointer.
    if (!findPosition(store, request.plan_id())) return fakeNotFound("supply plan");
    if (!positiveQuantity(request.qty_planned()))
      return fakeBadRequest("Invalid quantity", "Неверное количество", "qty_planned");
    if (!positiveQuantity(request.qty_substitute()))
      return fakeBadRequest("Invalid quantity", "Неверное количество", "qty_substitute");
    // The time comes from the workspace's own clock, which cancellations and seeded substitutions
    // share.
    Substitution substitution{.id = FakeModel::newId(),
                              .planId = request.plan_id(),
                              .substituteProductId = request.substitute_product_id(),
                              .qtyPlanned = request.qty_planned(),
                              .qtySubstitute = request.qty_substitute(),
                              .userId = caller.userId,
                              .createdAt = fakeClockStep(store.clock, 1)};
    if (!request.reason().empty()) substitution.reason = request.reason();
    linkDocuments(names, request.document_ids(), kSubstitutionDocuments, substitution.id, caller.userId);
    // Copied, not moved, because the reply below is still written from it.
    store.substitutions.push_back(substitution);
    zenmor::SubstitutionResponse response;
    writeSubstitution(names, substitution, response.mutable_substitution());
    return FakeReply::message(response);
  }
  if (method == "CancelSubstitution") {
    const std::string& id = call.requestAs<zenmor::CancelSubstitutionRequest>().id();
    const auto it = std::find_if(store.substitutions.begin(), store.substitutions.end(),
                                 [&](const Substitution& s) { return s.id == id; });
    if (it == store.substitutions.end()) return fakeNotFound("substitution");
    // A second cancellation is refused, so the time of the first one stands.
    if (it->cancelledAt) return fakeBadRequest("Already cancelled", "Замена уже отменена");
    // This time is also the mark of cancellation; the record stays so that it can be listed on
    // request.
    it->cancelledAt = fakeClockStep(store.clock, 1);
    zenmor::SubstitutionResponse response;
    writeSubstitution(names, *it, response.mutable_substitution());
    return FakeReply::message(response);
  }
  if (method == "ListSubstitutions") {
    const auto& request = call.requestAs<zenmor::ListSubstitutionsPaginatedRequest>();
    std::vector<const Substitution*> found;
    for (const Substitution& substitution : store.substitutions) {
      // An empty plan id lists the substitutions of all positions.
      if (!request.plan_id().empty() && substitution.planId != request.plan_id()) continue;
      if (!request.include_cancelled() && substitution.cancelledAt) continue;
      found.push_back(&substitution);
    }
    return FakeReply::message(fakePage<zenmor::ListSubstitutionsPaginatedResponse>(
        found, request.page(), request.limit(), [&](const Substitution* s, auto& response) {
          auto* view = response.add_substitutions();
          writeSubstitution(names, *s, view->mutable_substitution());
          // No position is passed, since its texts describe the planned product and not the
          // substitute.
          view->set_substitute_product_name(names.described(s->substituteProductId).name);
          view->set_user_name(names.user(s->userId));
          // Must follow writeSubstitution, which puts in the documents counted here.
          view->set_document_count(view->substitution().documents_size());
          // The position may have been deleted since. Then the planned product and the stocks are
          // left unset, and the substitution is listed all the same.
          if (const Position* plan = findPosition(store, s->planId)) {
            view->set_planned_product_id(plan->productId);
            const Described planned = names.described(plan->productId, plan);
            view->set_planned_product_name(planned.name);
            view->set_planned_product_model(planned.model);
            view->set_target_id(plan->targetId);
            view->set_target_name(names.stock(plan->targetId));
            view->set_provider_id(plan->providerId);
            view->set_provider_name(names.stock(plan->providerId));
          }
        }));
  }
  // A method not handled above gets no answer from this area.
  return std::nullopt;
}

}  // namespace

// Stores the position as given, with no check of stocks or quantity and no links to documents.
std::string FakeWsSupplyPlans::seedPosition(const std::string& workspaceId, Position position) {
  if (position.id.empty()) position.id = FakeModel::newId();
  // Kept aside because the position is moved into the store before the return.
  const std::string id = position.id;
  state.locked([&](FakeModel&) { _stores[workspaceId].positions.push_back(std::move(position)); });
  return id;
}

std::string FakeWsSupplyPlans::seedSubstitution(const std::string& workspaceId, Substitution substitution) {
  if (substitution.id.empty()) substitution.id = FakeModel::newId();
  const std::string id = substitution.id;
  state.locked([&](FakeModel&) {
    PlansStore& store = _stores[workspaceId];
    // A time that was given is kept, and the clock then stays where it is.
    if (!substitution.createdAt) substitution.createdAt = fakeClockStep(store.clock, 1);
    store.substitutions.push_back(std::move(substitution));
  });
  return id;
}

FakeWsSupplyPlans::Store FakeWsSupplyPlans::store(const std::string& workspaceId) {
  return state.locked([&](FakeModel&) { return _stores[workspaceId]; });
}

// Looks up without creating, unlike store. The pointer leads to the live store, so it shows later
// changes.
const FakeWsSupplyPlans::Store* FakeWsSupplyPlans::storeOf(const std::string& workspaceId) const {
  const auto it = _stores.find(workspaceId);
  return it == _stores.end() ? nullptr : &it->second;
}

std::optional<FakeReply> FakeWsSupplyPlans::answer(const FakeCall& call, const FakeCaller* caller) {
  // A path of another service or a call without a caller is left unanswered.
  if (call.path.compare(0, wsSupplyPlansPrefix.size(), wsSupplyPlansPrefix) != 0 || !caller)
    return std::nullopt;
  if (caller->workspaceId.empty()) return fakeWorkspaceContextRequired();
  const std::string method = call.path.substr(wsSupplyPlansPrefix.size());
  // Inside the lock these areas are read through storeOf and their functions for callers that
  // already hold it.
  FakeWsStocks& stocks = state.area<FakeWsStocks>();
  FakeWsProducts& catalogue = state.area<FakeWsProducts>();
  FakeWsOrgs& orgs = state.area<FakeWsOrgs>();
  FakeDocuments& documents = state.area<FakeDocuments>();
  return state.locked([&](FakeModel& model) {
    const Names names{
        stocks.storeOf(caller->workspaceId), &model, &catalogue, &orgs, &documents, caller->workspaceId};
    // The first call of a workspace creates its store, even if it only lists.
    return answerStore(_stores[caller->workspaceId], names, *caller, method, call);
  });
}

}  // namespace test
