// Demo reports: every report of the member's workspace is worked out from its stocks, journal, plans and
// catalogue when asked, as the service does, so the reports say what the other screens show, also after
// the user has booked something.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_reports.h"

namespace test {

void seedDemoWsReports(FakeBackend& backend, DemoSeed& seed) {
  backend.state().area<FakeWsReports>().deriveFromStocks(seed.workspaceId);
}

}  // namespace test
