#include "fake_backend/fake_units.h"

#include "api/pb/common.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_catalogue_records.h"
#include "fake_backend/fake_service_state.h"

namespace test {
namespace {

const std::string prefix = "/zenmor.UnitsService/";

zenmor::Unit* findUnit(std::vector<zenmor::Unit>& units, int id) {
  for (auto& unit : units)
    if (unit.id() == id) return &unit;
  return nullptr;
}

}  // namespace

int FakeUnits::seedUnit(zenmor::Unit unit) {
  return state.locked([&](FakeModel&) {
    if (unit.id() == 0) unit.set_id(_nextId);
    _nextId = std::max(_nextId, unit.id() + 1);
    _units.push_back(unit);
    return unit.id();
  });
}

std::optional<zenmor::Unit> FakeUnits::unit(int id) {
  return state.locked([&](FakeModel&) -> std::optional<zenmor::Unit> {
    if (const auto* stored = findUnit(_units, id)) return *stored;
    return std::nullopt;
  });
}

std::optional<FakeReply> FakeUnits::answer(const FakeCall& call, const FakeCaller* caller) {
  if (call.path.compare(0, prefix.size(), prefix) != 0 || !caller) return std::nullopt;
  const std::string method = call.path.substr(prefix.size());
  return state.locked([&](FakeModel&) -> std::optional<FakeReply> {
    if (method == "List") {
      const auto& r = call.requestAs<zenmor::ListUnitsRequest>();
      std::vector<zenmor::Unit> found;
      for (const auto& unit : _units)
        if (catalogue::matches(r.search(), {unit.name(), unit.units().base().name()})) found.push_back(unit);
      zenmor::UnitsListResponse response;
      catalogue::writePage(response, found, r.page(), r.limit(),
                           [&](const auto& u) { *response.add_units() = u; });
      return FakeReply::message(response);
    }
    if (method == "ListID") {
      zenmor::ListUnitIDResponse response;
      for (const auto& unit : _units) response.add_ids(unit.id());
      return FakeReply::message(response);
    }
    if (method == "GetBatch") {
      zenmor::GetUnitBatchResponse response;
      for (const int id : call.requestAs<zenmor::GetUnitBatchRequest>().ids())
        if (const auto* unit = findUnit(_units, id)) *response.add_units() = *unit;
      return FakeReply::message(response);
    }
    if (method == "Create") {
      const auto& r = call.requestAs<zenmor::CreateUnitRequest>();
      zenmor::Unit unit;
      unit.set_id(_nextId++);
      unit.set_name(r.name());
      *unit.mutable_units() = r.units();
      unit.mutable_created_at()->set_seconds(++_clock);
      *unit.mutable_updated_at() = unit.created_at();
      _units.push_back(unit);
      zenmor::UnitResponse response;
      *response.mutable_unit() = unit;
      return FakeReply::message(response);
    }
    if (method == "Update") {
      const auto& r = call.requestAs<zenmor::UpdateUnitRequest>();
      auto* unit = findUnit(_units, r.id());
      if (!unit) return catalogue::notFound("unit " + std::to_string(r.id()));
      unit->set_name(r.name());
      *unit->mutable_units() = r.units();
      unit->mutable_updated_at()->set_seconds(++_clock);
      return fakeMessageReply("Единица обновлена");
    }
    if (method == "Delete") {
      const int id = call.requestAs<zenmor::DeleteUnitRequest>().id();
      if (std::erase_if(_units, [&](const zenmor::Unit& u) { return u.id() == id; }) == 0)
        return catalogue::notFound("unit " + std::to_string(id));
      return fakeMessageReply("Единица удалена");
    }
    if (method == "DeleteBatch") {
      zenmor::DeleteUnitBatchResponse response;
      for (const int id : call.requestAs<zenmor::DeleteUnitBatchRequest>().ids()) {
        if (std::erase_if(_units, [&](const zenmor::Unit& u) { return u.id() == id; }) == 0) {
          response.add_errors("Единица не найдена: " + std::to_string(id));
        } else {
          response.set_deleted(response.deleted() + 1);
        }
      }
      return FakeReply::message(response);
    }
    return std::nullopt;
  });
}

}  // namespace test
