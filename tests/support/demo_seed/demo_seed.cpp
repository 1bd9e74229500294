#include "demo_seed/demo_seed.h"

namespace test {

DemoSeed seedDemo(FakeBackend& backend) {
  DemoSeed seed;
  seedDemoAccounts(backend, seed);
  seedDemoWorkspaces(backend, seed);
  seedDemoWsStocks(backend, seed);
  seedDemoWsJournal(backend, seed);
  seedDemoBilling(backend, seed);
  return seed;
}

}  // namespace test
