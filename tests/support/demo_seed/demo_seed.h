#pragma once

// The demo data: what `scripts/run --demo` serves from the fake service and what the demo's display test
// signs in with. One function per area fills the fake back end (demo_seed_<area>.cpp); the areas run in
// the order of seedDemo, and a later area finds what the earlier ones made in DemoSeed.
//
//   test::FakeBackend backend;
//   const test::DemoSeed seed = test::seedDemo(backend);
//   signIn(seed.member.email, seed.member.password);  // lands on the workspace list

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test {

class FakeBackend;

struct DemoAccount {
  std::string id{};
  std::string email{};
  std::string password{};
  std::string name{};
  std::string role{};  // what the account is for, as the demo prints it
};

struct DemoSeed {
  // Accounts: a member of the demo workspace, an administrator and a root user of the service.
  DemoAccount member{};
  DemoAccount admin{};
  DemoAccount root{};
  // Workspaces: the one the member works in.
  std::string workspaceId{};
  std::string workspaceName{};
  // The service's tariff plans, by name (each name once).
  std::map<std::string, std::string> tariffIds{};

  // The accounts in the order the demo prints them.
  std::vector<DemoAccount> accounts() const { return {member, admin, root}; }
};

// The products that the demo workspace's stocks, journal and plans deal in: ids of its catalogue.
inline constexpr const char* kDemoBoltId = "6f9c0a10-0000-4000-8000-000000000001";
inline constexpr const char* kDemoNutId = "6f9c0a10-0000-4000-8000-000000000002";
inline constexpr const char* kDemoWasherId = "6f9c0a10-0000-4000-8000-000000000003";
inline constexpr const char* kDemoScrewId = "6f9c0a10-0000-4000-8000-000000000004";

// The member's own company: the organisation of the demo workspace's stocks, one of its organisations.
inline constexpr const char* kDemoCompanyInn = "7725018625";

// A moment of the demo's history: `days` before today at the local time given, in seconds since the
// epoch. The history ends before today, so that the reports' default period (the last 30 days) holds it.
int64_t demoDaysAgo(int days, int hour, int minute = 0);

// The demo journal's waybill: a one-page PDF dated with its entry (`at`, seconds since the epoch).
std::string demoWaybillPdf(int64_t at);

// Fills the fake back end with every area's demo data.
DemoSeed seedDemo(FakeBackend& backend);

// The areas, in the order seedDemo runs them.
void seedDemoAccounts(FakeBackend& backend, DemoSeed& seed);
void seedDemoWorkspaces(FakeBackend& backend, DemoSeed& seed);
void seedDemoTariffs(FakeBackend& backend, DemoSeed& seed);
void seedDemoCatalogue(FakeBackend& backend, DemoSeed& seed);
void seedDemoWsStocks(FakeBackend& backend, DemoSeed& seed);
void seedDemoWsJournal(FakeBackend& backend, DemoSeed& seed);
void seedDemoWsReports(FakeBackend& backend, DemoSeed& seed);
void seedDemoWsSupplyPlans(FakeBackend& backend, DemoSeed& seed);
void seedDemoWsCatalogue(FakeBackend& backend, DemoSeed& seed);
void seedDemoWsUnits(FakeBackend& backend, DemoSeed& seed);
void seedDemoBilling(FakeBackend& backend, DemoSeed& seed);
void seedDemoWorkspaceList(FakeBackend& backend, DemoSeed& seed);
void seedDemoSupport(FakeBackend& backend, DemoSeed& seed);
void seedDemoAdminInbox(FakeBackend& backend, DemoSeed& seed);
void seedDemoIssueLists(FakeBackend& backend, DemoSeed& seed);
void seedDemoNotifications(FakeBackend& backend, DemoSeed& seed);
void seedDemoProfile(FakeBackend& backend, DemoSeed& seed);
void seedDemoAdminUsers(FakeBackend& backend, DemoSeed& seed);
void seedDemoBroadcasts(FakeBackend& backend, DemoSeed& seed);

}  // namespace test
