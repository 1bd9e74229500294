#include "demo_seed/demo_seed.h"

namespace test {

DemoSeed seedDemo(FakeBackend& backend) {
  DemoSeed seed;
  seedDemoAccounts(backend, seed);
  seedDemoWorkspaces(backend, seed);
  seedDemoCatalogue(backend, seed);
  seedDemoWsStocks(backend, seed);
  seedDemoWsJournal(backend, seed);
  seedDemoWsReports(backend, seed);
  seedDemoWsSupplyPlans(backend, seed);
  seedDemoWsCatalogue(backend, seed);
  seedDemoWsUnits(backend, seed);
  seedDemoBilling(backend, seed);
  seedDemoWorkspaceList(backend, seed);
  seedDemoSupport(backend, seed);
  seedDemoTariffs(backend, seed);
  seedDemoProfile(backend, seed);
  seedDemoAdminUsers(backend, seed);
  return seed;
}

}  // namespace test
