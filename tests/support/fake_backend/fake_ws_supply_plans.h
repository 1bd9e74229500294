#pragma once

#include "fake_backend/fake_area.h"

#include <map>
#include <string>
#include <vector>

namespace test {

// WsSupplyPlansService with a store per workspace (the workspace of the bearer token; a user token is
// refused with 21028): positions per target stock, listed in pages with the totals; create, update,
// batch delete and the CSV import (which keeps the bytes it received); substitutions per position,
// created, cancelled and listed with or without the cancelled ones. A position's product is described
// as the workspace's catalogue (FakeWsProducts, its manufacturer from FakeWsOrgs) has it at the time of
// the answer; a product the catalogue does not hold keeps the description the position was given, else
// its name in the stock store (FakeWsStocks). Stock names come from the stock store, user names from the
// accounts. The documents of a position and of a substitution, and a substitution's count of them, are
// those the documents service (FakeDocuments) links to it ("supply_plan" or "supply_plan_substitution"
// and its id); the documents a creation names (one for each position of a CSV import) are linked there.
class FakeWsSupplyPlans : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  struct Position {
    std::string id{}, providerId{}, targetId{}, productId{}, productName{}, productModel{}, productArticle{},
        manufacturerName{}, unitName{}, plannedQty{};
    std::optional<std::string> note{};
  };
  struct Substitution {
    std::string id{}, planId{}, substituteProductId{}, qtyPlanned{}, qtySubstitute{}, userId{};
    std::optional<std::string> reason{};
    int64_t createdAt = 0;    // seconds since the epoch
    int64_t cancelledAt = 0;  // 0 while in force
  };
  struct Store {
    std::vector<Position> positions;  // oldest first
    std::vector<Substitution> substitutions;
    std::vector<std::string> csvUploads;  // the data of every CreateCSV, in order
    int64_t clock = 1767225600;           // 2026-01-01
  };

  // Seeding (tests and the demo), under the state's lock. The position's id is made up when empty;
  // returns it.
  std::string seedPosition(const std::string& workspaceId, Position position);
  std::string seedSubstitution(const std::string& workspaceId, Substitution substitution);
  // A copy of the workspace's store.
  Store store(const std::string& workspaceId);
  // The store of a workspace, for areas that report on its plans; none before the workspace has one.
  // Only under the state's lock.
  const Store* storeOf(const std::string& workspaceId) const;

 private:
  std::map<std::string, Store> _stores;  // by workspace id; reached under the state's lock
};

}  // namespace test
