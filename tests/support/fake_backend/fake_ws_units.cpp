/*
 * Answers the calls on a workspace's units of measure from memory, keeping a list of unit messages
 * for each workspace. After checking path and caller, answer does all its work under the state's
 * lock, choosing the branch by method name; Create and CreateJSON share one helper that stamps and
 * stores the unit. The id counter, the clock and the last JSON upload are shared by all
 * workspaces. Seeding writes to the same lists, and the readers for tests return copies.
 */
#include "fake_backend/fake_ws_units.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "api/pb/common.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_catalogue_records.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_units.h"

namespace test {
namespace {

const std::string wsUnitsPrefix = "/zenmor.WsUnitsService/";

// The pointer leads into the list and holds only until a unit is added or erased; null when the id
// is not there.
zenmor::WsUnit* findUnit(std::vector<zenmor::WsUnit>& units, int id) {
  for (auto& unit : units)
    if (unit.id() == id) return &unit;
  return nullptr;
}

}  // namespace

int FakeWsUnits::seedUnit(const std::string& workspaceId, zenmor::WsUnit unit) {
  return state.locked([&](FakeModel&) {
    // An id of 0 means none was given, so the next free one is taken.
    if (unit.id() == 0) unit.set_id(_nextId);
    // Keeps the counter above every seeded id, so units created later do not collide with them.
    // With the counter at 3, seeding id 10 moves it to 11, while seeding id 2 leaves it at 3.
    _nextId = std::max(_nextId, unit.id() + 1);
    unit.set_workspace_id(workspaceId);
    _stores[workspaceId].push_back(unit);
    return unit.id();
  });
}

std::optional<zenmor::WsUnit> FakeWsUnits::unit(const std::string& workspaceId, int id) {
  return state.locked([&](FakeModel&) -> std::optional<zenmor::WsUnit> {
    // Copied out, so the result stays valid after the lock is released.
    if (const auto* stored = findUnit(_stores[workspaceId], id)) return *stored;
    return std::nullopt;
  });
}

std::vector<zenmor::WsUnit> FakeWsUnits::units(const std::string& workspaceId) {
  return state.locked([&](FakeModel&) { return _stores[workspaceId]; });
}

// The text of the latest CreateJSON from any workspace, even a refused one; none before the first.
std::optional<std::string> FakeWsUnits::lastJson() {
  return state.locked([&](FakeModel&) { return _lastJson; });
}

std::optional<FakeReply> FakeWsUnits::answer(const FakeCall& call, const FakeCaller* caller) {
  if (call.path.compare(0, wsUnitsPrefix.size(), wsUnitsPrefix) != 0 || !caller) return std::nullopt;
  if (caller->workspaceId.empty()) return catalogue::workspaceContextRequired();
  const std::string method = call.path.substr(wsUnitsPrefix.size());
  return state.locked([&](FakeModel&) -> std::optional<FakeReply> {
    auto& store = _stores[caller->workspaceId];
    // Tells whether anything was removed, which Delete and DeleteBatch turn into their not-found
    // answers.
    const auto erase = [&](int id) {
      return std::erase_if(store, [&](const zenmor::WsUnit& u) { return u.id() == id; }) > 0;
    };
    const auto add = [&](const std::string& name, const zenmor::UnitData& units) {
      zenmor::WsUnit unit;
      unit.set_id(_nextId++);
      unit.set_workspace_id(caller->workspaceId);
      unit.set_name(name);
      *unit.mutable_units() = units;
      // The clock is stepped once and the result copied, so a new unit has equal creation and
      // update times.
      unit.mutable_created_at()->set_seconds(fakeClockStep(_clock, 1));
      *unit.mutable_updated_at() = unit.created_at();
      store.push_back(unit);
    };
    if (method == "List") {
      const auto& r = call.requestAs<zenmor::ListWsUnitsRequest>();
      std::vector<zenmor::WsUnit> found;
      for (const auto& unit : store)
        if (catalogue::matches(r.search(), {unit.name(), unit.units().base().name()})) found.push_back(unit);
      zenmor::ListWsUnitsResponse response;
      catalogue::writePage(response, found, r.page(), r.limit(),
                           [&](const auto& u) { *response.add_units() = u; });
      return FakeReply::message(response);
    }
    if (method == "ListID") {
      zenmor::ListWsUnitIDResponse response;
      for (const auto& unit : store) response.add_ids(unit.id());
      return FakeReply::message(response);
    }
    // Units come in the order of the ids asked for; an unknown id is left out without an error.
    if (method == "GetBatch") {
      zenmor::GetWsUnitBatchResponse response;
      for (const int id : call.requestAs<zenmor::GetWsUnitBatchRequest>().ids())
        if (const auto* unit = findUnit(store, id)) *response.add_units() = *unit;
      return FakeReply::message(response);
    }
    if (method == "Create") {
      const auto& r = call.requestAs<zenmor::CreateWsUnitRequest>();
      // Checked before add, so a refused call uses up no id.
      if (!fakeUnitFactorsAreNumbers(r.units())) return fakeInvalidUnitFactor();
      add(r.name(), r.units());
      return fakeMessageReply("Единица создана");
    }
    if (method == "CreateJSON") {
      const std::string& data = call.requestAs<zenmor::CreateWsUnitJSONRequest>().data();
      // Kept before parsing, so a test can see what was sent even when it is refused.
      _lastJson = data;
      const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(data));
      const QString name = document.object().value(QStringLiteral("name")).toString();
      // Malformed JSON gives a document that is no object, and a name that is missing or not a
      // string reads as empty; both are refused here.
      if (!document.isObject() || name.isEmpty())
        return fakeBadRequest("invalid units file", "Неверный файл единиц измерения");
      // Only the name is taken from the upload; the unit is stored with empty unit data.
      add(name.toStdString(), zenmor::UnitData());
      return fakeMessageReply("Единицы импортированы");
    }
    if (method == "Update") {
      const auto& r = call.requestAs<zenmor::UpdateWsUnitRequest>();
      auto* unit = findUnit(store, r.id());
      if (!unit) return catalogue::notFound("unit " + std::to_string(r.id()));
      if (!fakeUnitFactorsAreNumbers(r.units())) return fakeInvalidUnitFactor();
      // Name and unit data are replaced whole, while the id, the workspace and the creation time
      // stay.
      unit->set_name(r.name());
      *unit->mutable_units() = r.units();
      unit->mutable_updated_at()->set_seconds(fakeClockStep(_clock, 1));
      return fakeMessageReply("Единица обновлена");
    }
    if (method == "Delete") {
      const int id = call.requestAs<zenmor::DeleteWsUnitRequest>().id();
      if (!erase(id)) return catalogue::notFound("unit " + std::to_string(id));
      return fakeMessageReply("Единица удалена");
    }
    if (method == "DeleteBatch") {
      zenmor::DeleteWsUnitBatchResponse response;
      // Each id succeeds or fails alone; a repeated id is deleted once and then reported as not
      // found.
      for (const int id : call.requestAs<zenmor::DeleteWsUnitBatchRequest>().ids()) {
        if (erase(id)) {
          response.set_deleted(response.deleted() + 1);
        } else {
          response.add_errors(fakeText("Unit not found: ", "Единица не найдена: ") + std::to_string(id));
        }
      }
      return FakeReply::message(response);
    }
    return std::nullopt;
  });
}

}  // namespace test
