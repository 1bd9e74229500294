/*
 * Keeps a product catalogue per workspace in memory and answers the product calls from it. A call
 * is matched by path prefix, then by method name, and the whole method runs under one hold of the
 * state's lock on the caller's own store. Tests prepare the same store through seedProduct and
 * steer the batch methods through `_batchFailures` and `_batchOrder`. Methods it does not know
 * give nullopt, which leaves the analog methods to FakeWsProductAnalogs.
 */
#include "fake_backend/fake_ws_products.h"

#include "api/pb/common.pb.h"

#include <algorithm>
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_catalogue_records.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_units.h"

namespace test {
namespace {

const std::string wsProductsPrefix = "/zenmor.WsProductsService/";

// The key that catalogue::findBy compares with the id looked for.
std::string idOf(const zenmor::WsProduct& product) {
  return product.id();
}

// Runs `change` on each product of `ids`: the count changed and one error text per unknown id or id
// made to fail.
template <typename Change>
zenmor::ProductBatchResponse forEach(const google::protobuf::RepeatedPtrField<std::string>& ids,
                                     const std::map<std::string, std::string>& failures, Change change) {
  // The failure list is asked first, so `change` does not run for an id made to fail. With ids a,
  // b, x, where b is made to fail and x is unknown, the count is 1 and there are two errors. An id
  // given twice is run twice: a second delete of it ends as not found.
  zenmor::ProductBatchResponse response;
  for (const auto& id : ids) {
    if (const auto failure = failures.find(id); failure != failures.end()) {
      response.add_errors(failure->second);
    } else if (change(id)) {
      response.set_count(response.count() + 1);
    } else {
      response.add_errors(fakeText("Product not found: ", "Товар не найден: ") + id);
    }
  }
  return response;
}

// The records of a CSV text after its header line, each split into fields ("," outside double quotes;
// "" inside quotes is one quote; a line break inside quotes stays in the field).
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  // Starts with one empty record so that rows.back() is valid from the first character on.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Looks one character ahead to tell a doubled quote from a closing one: the field "a ""b"""
      // is read as a "b".
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      // A moved-from string has no certain content, so it is emptied before the next field starts.
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(field));
      field.clear();
      rows.emplace_back();
    } else {
      field += c;
    }
  }
  // Closes a last record that has no line break after it. When the text does end in one, the
  // record opened for the next line is still empty and the line below drops it: "name\nA\n" gives
  // the header, A and an empty record, and only A is returned. A blank line in the middle stays,
  // as a record with one empty field.
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(std::move(field));
  if (rows.back().empty()) rows.pop_back();
  if (!rows.empty()) rows.erase(rows.begin());  // the header
  return rows;
}

}  // namespace

std::string FakeWsProducts::seedProduct(const std::string& workspaceId, zenmor::WsProduct product) {
  return state.locked([&](FakeModel&) {
    if (product.id().empty()) product.set_id(FakeModel::newId());
    // Overwrites what the test put there, so that a product agrees with the store it lies in.
    product.set_workspace_id(workspaceId);
    _stores[workspaceId].push_back(product);
    return product.id();
  });
}

std::optional<zenmor::WsProduct> FakeWsProducts::product(const std::string& workspaceId,
                                                         const std::string& id) {
  return state.locked([&](FakeModel&) -> std::optional<zenmor::WsProduct> {
    // Hands out a copy, which stays usable after the lock is released.
    if (const auto* stored = catalogue::findBy(_stores[workspaceId], id, idOf)) return *stored;
    return std::nullopt;
  });
}

// Points into the stored vector, so the pointer is good only until a product is added or erased
// and must not be kept past the lock.
const zenmor::WsProduct* FakeWsProducts::findLocked(const std::string& workspaceId, const std::string& id) {
  return catalogue::findBy(_stores[workspaceId], id, idOf);
}

const std::vector<zenmor::WsProduct>& FakeWsProducts::productsLocked(const std::string& workspaceId) {
  return _stores[workspaceId];
}

void FakeWsProducts::failInBatches(const std::string& id, const std::string& error) {
  // Not tied to a workspace: the id fails in the batches of each of them. The single Delete and
  // SetActive do not look here.
  state.locked([&](FakeModel&) { _batchFailures[id] = error; });
}

void FakeWsProducts::setGetBatchOrder(std::vector<std::string> ids) {
  // Holds for later calls in all workspaces until set again; an empty list brings back the order
  // asked.
  state.locked([&](FakeModel&) { _batchOrder = std::move(ids); });
}

std::vector<std::string> FakeWsProducts::csvUploads(const std::string& workspaceId) {
  return state.locked([&](FakeModel&) { return _csvUploads[workspaceId]; });
}

std::optional<FakeReply> FakeWsProducts::answer(const FakeCall& call, const FakeCaller* caller) {
  if (call.path.compare(0, wsProductsPrefix.size(), wsProductsPrefix) != 0 || !caller) return std::nullopt;
  if (caller->workspaceId.empty()) return catalogue::workspaceContextRequired();
  const std::string method = call.path.substr(wsProductsPrefix.size());
  // The lock is held for the whole method, so the branches work on `store` directly and not
  // through product() or seedProduct(), which take the lock themselves.
  return state.locked([&](FakeModel&) -> std::optional<FakeReply> {
    auto& store = _stores[caller->workspaceId];
    const auto erase = [&](const std::string& id) {
      return std::erase_if(store, [&](const zenmor::WsProduct& p) { return p.id() == id; }) > 0;
    };
    // Shared by SetActive and SetActiveBatch; false means the id is unknown. The update time moves
    // even when the flag already had this value.
    const auto setActive = [&](const std::string& id, bool active) {
      auto* product = catalogue::findBy(store, id, idOf);
      if (!product) return false;
      product->set_is_active(active);
      product->mutable_updated_at()->set_seconds(fakeClockStep(_clock, 1));
      return true;
    };
    if (method == "List") {
      const auto& r = call.requestAs<zenmor::ListProductsRequest>();
      std::vector<zenmor::WsProduct> found;
      for (const auto& p : store) {
        // Filters run before paging, so a page is cut from the matches and not from the whole
        // catalogue.
        if (r.only_active() && !p.is_active()) continue;
        if (catalogue::matches(r.search(), {p.name(), p.full_name(), p.model(), p.article()}))
          found.push_back(p);
      }
      zenmor::ListProductsResponse response;
      catalogue::writePage(response, found, r.page(), r.limit(),
                           [&](const auto& p) { *response.add_products() = p; });
      return FakeReply::message(response);
    }
    if (method == "ListIDs") {
      zenmor::UUIDArrayResponse response;
      for (const auto& p : store) response.add_ids(p.id());
      return FakeReply::message(response);
    }
    if (method == "Get") {
      const std::string id = call.requestAs<zenmor::GetProductRequest>().id();
      const auto* product = catalogue::findBy(store, id, idOf);
      if (!product) return catalogue::notFound("product " + id);
      zenmor::ProductResponse response;
      *response.mutable_product() = *product;
      return FakeReply::message(response);
    }
    if (method == "GetBatch") {
      const auto& asked = call.requestAs<zenmor::GetProductBatchRequest>().ids();
      // First the ids of the chosen order that were asked for, then the rest as asked: with the
      // order c, a and the request a, b, c the answer is c, a, b. An id asked for twice is
      // answered once, and an unknown id is left out without an error.
      std::vector<std::string> order;
      for (const auto& id : _batchOrder)
        if (std::find(asked.begin(), asked.end(), id) != asked.end()) order.push_back(id);
      for (const auto& id : asked)
        if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
      zenmor::GetProductBatchResponse response;
      for (const auto& id : order)
        if (const auto* product = catalogue::findBy(store, id, idOf)) *response.add_products() = *product;
      return FakeReply::message(response);
    }
    if (method == "Create") {
      const auto& r = call.requestAs<zenmor::CreateProductRequest>();
      // Checked before anything is stored, so a refused product leaves the catalogue as it was.
      if (!fakeUnitFactorsAreNumbers(r.units())) return fakeInvalidUnitFactor();
      zenmor::WsProduct product;
      product.set_id(FakeModel::newId());
      product.set_workspace_id(caller->workspaceId);
      product.set_name(r.name());
      product.set_full_name(r.full_name());
      product.set_model(r.model());
      product.set_article(r.article());
      product.set_description(r.description());
      *product.mutable_units() = r.units();
      product.set_is_active(true);
      // Left unset without an INN, so that the product has no manufacturer rather than one with an
      // empty INN.
      if (!r.inn_manufacturer().empty()) product.mutable_manufacturer()->set_inn(r.inn_manufacturer());
      product.mutable_created_at()->set_seconds(fakeClockStep(_clock, 1));
      *product.mutable_updated_at() = product.created_at();
      store.push_back(product);
      zenmor::CreateProductResponse response;
      response.set_id(product.id());
      return FakeReply::message(response);
    }
    if (method == "CreateCSV") {
      // Columns: name, full name, model, article, description, manufacturer INN, unit (ignored).
      _csvUploads[caller->workspaceId].push_back(call.requestAs<zenmor::CreateProductCSVRequest>().data());
      zenmor::ProductBatchResponse response;
      int line = 1;
      for (const auto& row : csvRows(call.requestAs<zenmor::CreateProductCSVRequest>().data())) {
        ++line;
        // A record may be shorter than the column list; the columns it lacks read as empty, and
        // only the name is required.
        const auto column = [&](std::size_t i) { return i < row.size() ? row[i] : std::string(); };
        if (column(0).empty()) {
          response.add_errors(fakeText("Line ", "Строка ") + std::to_string(line) +
                              fakeText(": no name given", ": не указано наименование"));
          continue;
        }
        zenmor::WsProduct product;
        product.set_id(FakeModel::newId());
        product.set_workspace_id(caller->workspaceId);
        product.set_name(column(0));
        product.set_full_name(column(1));
        product.set_model(column(2));
        product.set_article(column(3));
        product.set_description(column(4));
        if (!column(5).empty()) product.mutable_manufacturer()->set_inn(column(5));
        product.set_is_active(true);
        product.mutable_created_at()->set_seconds(fakeClockStep(_clock, 1));
        *product.mutable_updated_at() = product.created_at();
        store.push_back(product);
        response.set_count(response.count() + 1);
      }
      return FakeReply::message(response);
    }
    if (method == "Update") {
      const auto& r = call.requestAs<zenmor::UpdateProductRequest>();
      // The units, the active flag and the manufacturer are not part of this request and stay as
      // they are.
      auto* product = catalogue::findBy(store, r.id(), idOf);
      if (!product) return catalogue::notFound("product " + r.id());
      product->set_name(r.name());
      product->set_full_name(r.full_name());
      product->set_model(r.model());
      product->set_article(r.article());
      product->set_description(r.description());
      product->mutable_updated_at()->set_seconds(fakeClockStep(_clock, 1));
      return fakeMessageReply("Товар обновлён");
    }
    if (method == "UpdateUnits") {
      const auto& r = call.requestAs<zenmor::UpdateProductUnitsRequest>();
      auto* product = catalogue::findBy(store, r.id(), idOf);
      if (!product) return catalogue::notFound("product " + r.id());
      // The id is checked first, so an unknown product is answered with 40400 even when its
      // factors are bad.
      if (!fakeUnitFactorsAreNumbers(r.units())) return fakeInvalidUnitFactor();
      *product->mutable_units() = r.units();
      return fakeMessageReply("Единицы обновлены");
    }
    if (method == "SetActive") {
      const auto& r = call.requestAs<zenmor::SetActiveProductRequest>();
      if (!setActive(r.id(), r.active())) return catalogue::notFound("product " + r.id());
      return fakeMessageReply(r.active() ? "Товар активирован" : "Товар деактивирован");
    }
    if (method == "SetActiveBatch") {
      const auto& r = call.requestAs<zenmor::SetActiveBatchProductRequest>();
      return FakeReply::message(
          forEach(r.ids(), _batchFailures, [&](const std::string& id) { return setActive(id, r.active()); }));
    }
    if (method == "Delete") {
      const std::string id = call.requestAs<zenmor::DeleteProductRequest>().id();
      if (!erase(id)) return catalogue::notFound("product " + id);
      return fakeMessageReply("Товар удалён");
    }
    if (method == "DeleteBatch") {
      return FakeReply::message(
          forEach(call.requestAs<zenmor::UUIDArrayRequest>().ids(), _batchFailures, erase));
    }
    return std::nullopt;
  });
}

}  // namespace test
