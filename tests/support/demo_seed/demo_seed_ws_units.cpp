/*
 * Fills the fake backend with measurement units of two kinds: those belonging to the demo
 * workspace and those shared by the whole service. Both kinds are written as DemoUnit rows and
 * turned into the same unit data by unitData; they differ in the record that wraps the data and
 * the area that stores it. One clock runs through both lists, so their order decides the creation
 * dates.
 */
#include "demo_seed/demo_seed.h"

#include <array>
#include <vector>

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_units.h"
#include "fake_backend/fake_ws_units.h"

namespace test {
namespace {

// A unit as the demo tables write it: its own name, a base unit and the units converted to that
// base.
struct DemoUnit {
  const char* name;
  const char* base;
  const char* baseFull;
  int precision;
  // The factor says how many base units one such unit holds: "1000" for a kilometre when the base
  // is the metre. It stays text, so 0.01 is not rounded to a binary fraction.
  std::vector<std::array<const char*, 3>> additional;  // name, full name, to base
};

zenmor::UnitData unitData(const DemoUnit& demo) {
  zenmor::UnitData data;
  data.mutable_base()->set_name(demo.base);
  data.mutable_base()->set_full_name(demo.baseFull);
  data.mutable_base()->set_to_base("1");
  data.set_precision(demo.precision);
  for (const auto& [name, fullName, toBase] : demo.additional) {
    // The entry is keyed by the unit's short name, so the names within one row should differ.
    auto* entry = data.add_additional();
    entry->set_key(name);
    entry->mutable_value()->set_name(name);
    entry->mutable_value()->set_full_name(fullName);
    entry->mutable_value()->set_to_base(toBase);
  }
  return data;
}

}  // namespace

// The workspace's own units (what "/app/ws/units" lists) and the service's global units that its copy
// dialog offers.
void seedDemoWsUnits(FakeBackend& backend, DemoSeed& seed) {
  const std::vector<DemoUnit> own{
      {"Длина", "м", "метр", 2, {{"см", "сантиметр", "0.01"}, {"км", "километр", "1000"}}},
      {"Масса", "кг", "килограмм", 3, {{"г", "грамм", "0.001"}, {"т", "тонна", "1000"}}},
      {"Штуки", "шт", "штука", 0, {{"уп", "упаковка", "10"}}},
      {"Объём", "л", "литр", 2, {{"мл", "миллилитр", "0.001"}}},
      {"Площадь", "м²", "квадратный метр", 2, {}},
  };
  // The workspace's five units take 2 to 6 January, a day apart, each updated an hour after its
  // creation. The clock then stands at 7 January, which the global units share, as their loop does
  // not move it.
  int64_t clock = 1767312000;  // 2026-01-02
  for (const DemoUnit& demo : own) {
    zenmor::WsUnit unit;
    unit.set_name(demo.name);
    *unit.mutable_units() = unitData(demo);
    unit.mutable_created_at()->set_seconds(clock);
    unit.mutable_updated_at()->set_seconds(clock + 3600);
    clock += 86400;
    backend.state().area<FakeWsUnits>().seedUnit(seed.workspaceId, unit);
  }
  const std::vector<DemoUnit> global{
      {"Длина (СИ)", "м", "метр", 3, {{"мм", "миллиметр", "0.001"}, {"см", "сантиметр", "0.01"}}},
      {"Время", "с", "секунда", 0, {{"мин", "минута", "60"}, {"ч", "час", "3600"}}},
      {"Энергия", "кВт·ч", "", 2, {}},
  };
  for (const DemoUnit& demo : global) {
    zenmor::Unit unit;
    unit.set_name(demo.name);
    *unit.mutable_units() = unitData(demo);
    unit.mutable_created_at()->set_seconds(clock);
    backend.state().area<FakeUnits>().seedUnit(unit);
  }
}

}  // namespace test
