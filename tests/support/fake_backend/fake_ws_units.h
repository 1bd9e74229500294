#pragma once

#include "fake_backend/fake_area.h"

#include "api/pb/ws_units.pb.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

// WsUnitsService with the units of each workspace (the workspace of the bearer token; a user token is
// refused with 21028): integer ids given in order from 1 across workspaces, units in the order created,
// their additional units in the order sent. List searches the name and the base unit's name; GetBatch
// answers in the order of the ids asked (unknown ids left out); DeleteBatch counts the deleted units
// and gives one error text per unknown id. CreateJSON keeps the bytes it received (see lastJson) and
// adds one unit named after the file's "name" when it is a JSON object with one, else refuses with
// 40000; so are units whose conversion factor is no number (fakeUnitFactorsAreNumbers).
class FakeWsUnits : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  // Seeding (tests and the demo), under the state's lock; the unit's id (one is given when 0).
  int seedUnit(const std::string& workspaceId, zenmor::WsUnit unit);
  std::optional<zenmor::WsUnit> unit(const std::string& workspaceId, int id);
  std::vector<zenmor::WsUnit> units(const std::string& workspaceId);
  // The bytes of the last CreateJSON, as received.
  std::optional<std::string> lastJson();

 private:
  std::map<std::string, std::vector<zenmor::WsUnit>> _stores;  // by workspace id, under the lock
  std::optional<std::string> _lastJson;
  int _nextId = 1;
  int64_t _clock = 1767225600;  // 2026-01-01
};

}  // namespace test
