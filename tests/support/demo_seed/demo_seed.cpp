#include "demo_seed/demo_seed.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace test {

int64_t demoDaysAgo(int days, int hour, int minute) {
  return QDateTime(QDate::currentDate().addDays(-days), QTime(hour, minute)).toSecsSinceEpoch();
}

DemoSeed seedDemo(FakeBackend& backend) {
  DemoSeed seed;
  seedDemoAccounts(backend, seed);
  seedDemoWorkspaces(backend, seed);
  // The tariffs before the workspaces' subscriptions, which take them.
  seedDemoTariffs(backend, seed);
  seedDemoCatalogue(backend, seed);
  // The workspace's catalogue before its stocks: the stocks take the products the catalogue has.
  seedDemoWsCatalogue(backend, seed);
  seedDemoWsStocks(backend, seed);
  seedDemoWsJournal(backend, seed);
  seedDemoWsReports(backend, seed);
  seedDemoWsSupplyPlans(backend, seed);
  seedDemoWsUnits(backend, seed);
  seedDemoBilling(backend, seed);
  seedDemoWorkspaceList(backend, seed);
  seedDemoSupport(backend, seed);
  seedDemoAdminInbox(backend, seed);
  seedDemoIssueLists(backend, seed);
  seedDemoNotifications(backend, seed);
  seedDemoProfile(backend, seed);
  seedDemoAdminUsers(backend, seed);
  seedDemoBroadcasts(backend, seed);
  return seed;
}

}  // namespace test
