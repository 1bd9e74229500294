/*
 * Answers the ListAnalogs, CreateAnalog and DeleteAnalog calls of the products service and returns
 * nullopt for its other methods, which FakeWsProducts answers under the same prefix. Links are
 * stored per workspace by product id; a listing copies them, marks the direction and fills in
 * names from FakeWsProducts, so a renamed product shows its new name. The state's lock is taken in
 * short separate steps, one for the links and one for each product lookup, rather than once around
 * the whole call.
 */
#include "fake_backend/fake_ws_product_analogs.h"

#include "fake_backend/fake_call.h"
#include "fake_backend/fake_catalogue_records.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_products.h"

#include <algorithm>

namespace test {
namespace {

const std::string wsProductAnalogsPrefix = "/zenmor.WsProductsService/";

// Owner, assistant and manager (bits 3, 2 and 1).
constexpr int64_t kWriteBits = (1 << 3) | (1 << 2) | (1 << 1);

// Lets the write through when the workspace or the member's ACL entry is unknown; only an entry
// that is there can refuse. The mask is 8 + 4 + 2 = 14, so an ACL of 4 passes (4 & 14 = 4) and an
// ACL of 1 is refused (1 & 14 = 0). It reads the model, so call it under the lock.
bool mayWrite(const FakeModel& model, const FakeCaller& caller) {
  const auto workspace = model.workspaces.find(caller.workspaceId);
  if (workspace == model.workspaces.end()) return true;
  const auto acl = workspace->second.memberAcls.find(caller.userId);
  return acl == workspace->second.memberAcls.end() || (acl->second & kWriteBits) != 0;
}

FakeReply refused() {
  return FakeReply::serviceError({.code = 40300,
                                  .http = 403,
                                  .grpc = grpc::StatusCode::PERMISSION_DENIED,
                                  .messageEn = "Insufficient rights",
                                  .messageRu = "Недостаточно прав"});
}

}  // namespace

std::string FakeWsProductAnalogs::seedAnalog(const std::string& workspaceId, zenmor::ProductAnalog analog) {
  return state.locked([&](FakeModel&) {
    if (analog.id().empty()) analog.set_id(FakeModel::newId());
    // A creation time the test gave is kept; CreateAnalog sends none and gets the next step of the
    // clock.
    if (!analog.has_created_at()) analog.mutable_created_at()->set_seconds(fakeClockStep(_clock, 1));
    _links[workspaceId].push_back(analog);
    return analog.id();
  });
}

std::vector<zenmor::ProductAnalog> FakeWsProductAnalogs::analogs(const std::string& workspaceId) {
  // The caller gets a copy, so ListAnalogs can alter the links it returns without touching the
  // stored ones.
  return state.locked([&](FakeModel&) { return _links[workspaceId]; });
}

std::optional<FakeReply> FakeWsProductAnalogs::answer(const FakeCall& call, const FakeCaller* caller) {
  if (call.path.compare(0, wsProductAnalogsPrefix.size(), wsProductAnalogsPrefix) != 0 || !caller)
    return std::nullopt;
  const std::string method = call.path.substr(wsProductAnalogsPrefix.size());
  if (method != "ListAnalogs" && method != "CreateAnalog" && method != "DeleteAnalog") return std::nullopt;
  if (caller->workspaceId.empty()) return catalogue::workspaceContextRequired();
  FakeWsProducts& products = state.area<FakeWsProducts>();
  const std::string& ws = caller->workspaceId;

  if (method == "ListAnalogs") {
    const std::string id = call.requestAs<zenmor::ListProductAnalogsRequest>().product_id();
    std::vector<zenmor::ProductAnalog> found;
    for (zenmor::ProductAnalog link : analogs(ws)) {
      if (link.product_id() != id && link.analog_product_id() != id) continue;
      // Asked for Q, a link P → Q comes back with `inverted` true; asked for P, with false.
      link.set_inverted(link.product_id() != id);
      found.push_back(std::move(link));
    }
    // The products are read outside the lock that `analogs` took.
    zenmor::ListProductAnalogsResponse response;
    for (zenmor::ProductAnalog& link : found) {
      // A product deleted since does not hide the link: it is listed with whatever name and model
      // it was stored with.
      if (const auto product = products.product(ws, link.product_id())) {
        link.set_product_name(product->name());
        link.set_product_model(product->model());
      }
      if (const auto analog = products.product(ws, link.analog_product_id())) {
        link.set_analog_product_name(analog->name());
        link.set_analog_product_model(analog->model());
      }
      *response.add_analogs() = std::move(link);
    }
    return FakeReply::message(response);
  }

  // Listing has returned by now, so only the writing methods need the right. The check precedes
  // the product lookups, so a refused member gets 40300 even for an unknown id.
  if (!state.locked([&](FakeModel& model) { return mayWrite(model, *caller); })) return refused();
  if (method == "CreateAnalog") {
    const auto& r = call.requestAs<zenmor::CreateProductAnalogRequest>();
    if (!products.product(ws, r.product_id())) return catalogue::notFound("product " + r.product_id());
    if (!products.product(ws, r.analog_product_id()))
      return catalogue::notFound("product " + r.analog_product_id());
    zenmor::ProductAnalog link;
    link.set_product_id(r.product_id());
    link.set_analog_product_id(r.analog_product_id());
    link.set_ratio(r.ratio());
    link.set_is_bidirectional(r.is_bidirectional());
    link.set_note(r.note());
    // seedAnalog stores its own copy, so the id it makes up has to be put into `link` for the
    // answer.
    link.set_id(seedAnalog(ws, link));
    zenmor::ProductAnalogResponse response;
    *response.mutable_analog() = link;
    return FakeReply::message(response);
  }
  // DeleteAnalog
  const std::string id = call.requestAs<zenmor::DeleteProductAnalogRequest>().id();
  const bool erased = state.locked([&](FakeModel&) {
    // Only the caller's workspace is searched, so the id of a link in another workspace is
    // answered as not found.
    return std::erase_if(_links[ws], [&](const zenmor::ProductAnalog& link) { return link.id() == id; }) > 0;
  });
  if (!erased) return catalogue::notFound("analog " + id);
  return fakeMessageReply("Аналог удалён");
}

}  // namespace test
