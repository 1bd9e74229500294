#pragma once

#include "fake_backend/fake_area.h"

#include "api/pb/units.pb.h"

#include <optional>
#include <vector>

namespace test {

// UnitsService: the global measurement units with integer ids given in order from 1, their additional
// units in the order sent. Unknown ids are refused with 40400 (one error text each in a batch), a unit
// whose conversion factor is no number with 40000. The JSON import takes a unit object or an array of
// them and refuses any other structure (40000).
class FakeUnits : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  // Seeding (tests and the demo), under the state's lock; the new unit's id (an id of 0 is given one).
  int seedUnit(zenmor::Unit unit);
  std::optional<zenmor::Unit> unit(int id);

 private:
  std::vector<zenmor::Unit> _units;  // under the state's lock
  int _nextId = 1;
  int64_t _clock = 1767225600;  // 2026-01-01
};

// Whether every additional unit converts to the base by a number ("1000", "0.001", "1e3"): the service
// keeps the factors as numbers (the global units, the workspace's units and its products' units).
bool fakeUnitFactorsAreNumbers(const zenmor::UnitData& units);
// Its refusal of a factor that is no number: bad input, 40000.
FakeReply fakeInvalidUnitFactor();

}  // namespace test
