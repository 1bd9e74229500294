/*
 * Keeps measurement units in memory and answers the calls that list, fetch, create, import, change
 * and delete them. Requests pass through FakeUnits::answer, which checks the conversion factors
 * before it stores anything, while tests put units in and read them back directly. The unit list,
 * the next id and the clock are shared between these ways in, and they are used under the state's
 * lock.
 */
#include "fake_backend/fake_units.h"

#include "api/pb/common.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_catalogue_records.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"
#include "helpers/utils/decimal_text.h"

#include <nlohmann/json.hpp>

namespace test {
namespace {

const std::string unitsPrefix = "/zenmor.UnitsService/";

// The pointer leads into the vector, so use it under the lock and before units are added or
// removed. Null when no unit has the id.
zenmor::Unit* findUnit(std::vector<zenmor::Unit>& units, int id) {
  for (auto& unit : units)
    if (unit.id() == id) return &unit;
  return nullptr;
}

// One unit object of a units file, or nothing when its structure is not a unit's.
std::optional<zenmor::Unit> unitFromJson(const nlohmann::json& object) {
  // Reads a text field, giving none for a wrong kind of owner, a missing key or a value that is no
  // string. `contains` has to come first, because operator[] on a const object requires the key to
  // exist.
  const auto text = [](const nlohmann::json& owner, const char* key) -> std::optional<std::string> {
    if (!owner.is_object() || !owner.contains(key) || !owner[key].is_string()) return std::nullopt;
    return owner[key].get<std::string>();
  };
  if (!object.is_object() || !text(object, "name") || !object.contains("units")) return std::nullopt;
  const nlohmann::json& units = object["units"];
  // The precision must be written as an integer: 2 is accepted, 2.0 and "2" are not.
  if (!units.is_object() || !units.contains("base") || !units.contains("precision") ||
      !units["precision"].is_number_integer())
    return std::nullopt;
  const auto baseName = text(units["base"], "name");
  const auto baseFullName = text(units["base"], "full_name");
  if (!baseName || !baseFullName) return std::nullopt;
  zenmor::Unit unit;
  unit.set_name(*text(object, "name"));
  unit.mutable_units()->mutable_base()->set_name(*baseName);
  unit.mutable_units()->mutable_base()->set_full_name(*baseFullName);
  // The base unit converts to itself by a factor of 1, so a "to_base" given for it in the file is
  // not read.
  unit.mutable_units()->mutable_base()->set_to_base("1");
  unit.mutable_units()->set_precision(units["precision"].get<int>());
  // May be absent, which gives a unit with its base alone; if present it must be an object, so
  // null is refused.
  if (units.contains("additional")) {
    if (!units["additional"].is_object()) return std::nullopt;
    // nlohmann::json holds object keys sorted, so the entries are added in key order and not in
    // the order of the file.
    for (const auto& [key, item] : units["additional"].items()) {
      const auto name = text(item, "name");
      const auto fullName = text(item, "full_name");
      const auto toBase = text(item, "to_base");
      // One bad entry refuses the whole unit. The factor is parsed just as a test; the text is
      // stored as it was written.
      if (!name || !fullName || !toBase || !decimal_text::parse(QString::fromStdString(*toBase)))
        return std::nullopt;
      auto* entry = unit.mutable_units()->add_additional();
      entry->set_key(key);
      entry->mutable_value()->set_name(*name);
      entry->mutable_value()->set_full_name(*fullName);
      entry->mutable_value()->set_to_base(*toBase);
    }
  }
  return unit;
}

}  // namespace

// Looks at the additional units and not at the base's own factor. Units without additional ones
// pass.
bool fakeUnitFactorsAreNumbers(const zenmor::UnitData& units) {
  return std::all_of(units.additional().begin(), units.additional().end(), [](const auto& entry) {
    return decimal_text::parse(QString::fromStdString(entry.value().to_base())).has_value();
  });
}

FakeReply fakeInvalidUnitFactor() {
  return fakeBadRequest("Invalid conversion factor", "Некорректный коэффициент пересчёта");
}

// A unit with id 0 gets the next free id; another id is kept and the counter moves past it. With
// the counter at 5, seeding id 9 makes it 10, and seeding id 3 leaves it at 5. Factors aren't
// checked and no times are set, so the test supplies what it needs.
int FakeUnits::seedUnit(zenmor::Unit unit) {
  return state.locked([&](FakeModel&) {
    if (unit.id() == 0) unit.set_id(_nextId);
    _nextId = std::max(_nextId, unit.id() + 1);
    _units.push_back(unit);
    return unit.id();
  });
}

// Returns a copy, which stays usable after the lock is released and doesn't follow later changes.
std::optional<zenmor::Unit> FakeUnits::unit(int id) {
  return state.locked([&](FakeModel&) -> std::optional<zenmor::Unit> {
    if (const auto* stored = findUnit(_units, id)) return *stored;
    return std::nullopt;
  });
}

std::optional<FakeReply> FakeUnits::answer(const FakeCall& call, const FakeCaller* caller) {
  // Calls to other services, and calls without a caller, get no value so that they can be answered
  // elsewhere.
  if (call.path.compare(0, unitsPrefix.size(), unitsPrefix) != 0 || !caller) return std::nullopt;
  const std::string method = call.path.substr(unitsPrefix.size());
  return state.locked([&](FakeModel&) -> std::optional<FakeReply> {
    if (method == "List") {
      const auto& r = call.requestAs<zenmor::ListUnitsRequest>();
      std::vector<zenmor::Unit> found;
      // The search text is held against the unit's name and its base's short name; the full name
      // isn't offered.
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
      // Units come back in the order of the requested ids. An unknown id is skipped without an
      // error, and a repeated one gives its unit again.
      for (const int id : call.requestAs<zenmor::GetUnitBatchRequest>().ids())
        if (const auto* unit = findUnit(_units, id)) *response.add_units() = *unit;
      return FakeReply::message(response);
    }
    if (method == "Create") {
      const auto& r = call.requestAs<zenmor::CreateUnitRequest>();
      // Checked before an id is taken, so a refused request uses up neither an id nor a clock
      // step.
      if (!fakeUnitFactorsAreNumbers(r.units())) return fakeInvalidUnitFactor();
      zenmor::Unit unit;
      unit.set_id(_nextId++);
      unit.set_name(r.name());
      *unit.mutable_units() = r.units();
      unit.mutable_created_at()->set_seconds(fakeClockStep(_clock, 1));
      *unit.mutable_updated_at() = unit.created_at();
      _units.push_back(unit);
      zenmor::UnitResponse response;
      *response.mutable_unit() = unit;
      return FakeReply::message(response);
    }
    if (method == "CreateJSON") {
      // One unit object or an array of them; anything else is refused before a unit is stored.
      const nlohmann::json file =
          nlohmann::json::parse(call.requestAs<zenmor::CreateUnitJSONRequest>().data(), nullptr, false);
      // Units are gathered here first and stored in a second pass, so an import is all or nothing:
      // if the third of three objects is bad, the first two aren't stored and no ids are used.
      std::vector<zenmor::Unit> read;
      // A single object is wrapped as a list of one. Text that didn't parse arrives as a discarded
      // value, which is wrapped too and then refused by unitFromJson. An empty array passes and
      // imports nothing.
      for (const auto& object : file.is_array() ? file : nlohmann::json::array({file})) {
        auto unit = unitFromJson(object);
        if (!unit) return fakeBadRequest("Invalid units file", "Неверный формат файла единиц измерения");
        read.push_back(std::move(*unit));
      }
      for (zenmor::Unit& unit : read) {
        unit.set_id(_nextId++);
        unit.mutable_created_at()->set_seconds(fakeClockStep(_clock, 1));
        *unit.mutable_updated_at() = unit.created_at();
        _units.push_back(std::move(unit));
      }
      // The units have been moved out, but `read` still has its elements, so its size is the
      // number imported.
      return fakeMessageReply("Импортировано единиц: " + std::to_string(read.size()));
    }
    if (method == "Update") {
      const auto& r = call.requestAs<zenmor::UpdateUnitRequest>();
      auto* unit = findUnit(_units, r.id());
      // An unknown id is reported ahead of a bad factor, and both checks come before the stored
      // unit is touched.
      if (!unit) return catalogue::notFound("unit " + std::to_string(r.id()));
      if (!fakeUnitFactorsAreNumbers(r.units())) return fakeInvalidUnitFactor();
      // Name and unit data are replaced as a whole, so additional units missing from the request
      // are gone afterwards. The id and the creation time stay.
      unit->set_name(r.name());
      *unit->mutable_units() = r.units();
      unit->mutable_updated_at()->set_seconds(fakeClockStep(_clock, 1));
      return fakeMessageReply("Единица обновлена");
    }
    if (method == "Delete") {
      const int id = call.requestAs<zenmor::DeleteUnitRequest>().id();
      // erase_if gives the number removed, so zero means the id was unknown. The id counter isn't
      // lowered, so Create doesn't hand the id out again.
      if (std::erase_if(_units, [&](const zenmor::Unit& u) { return u.id() == id; }) == 0)
        return catalogue::notFound("unit " + std::to_string(id));
      return fakeMessageReply("Единица удалена");
    }
    if (method == "DeleteBatch") {
      zenmor::DeleteUnitBatchResponse response;
      // Each id stands on its own: a failure is noted and the rest go on. With just unit 4 stored,
      // the ids 4, 4, 9 give one deletion and two errors, as the second 4 is already gone.
      for (const int id : call.requestAs<zenmor::DeleteUnitBatchRequest>().ids()) {
        if (std::erase_if(_units, [&](const zenmor::Unit& u) { return u.id() == id; }) == 0) {
          response.add_errors(fakeText("Unit not found: ", "Единица не найдена: ") + std::to_string(id));
        } else {
          response.set_deleted(response.deleted() + 1);
        }
      }
      return FakeReply::message(response);
    }
    // The service's prefix matched but the method isn't one of those above, so the call stays
    // unanswered here.
    return std::nullopt;
  });
}

}  // namespace test
