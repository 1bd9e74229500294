// Demo billing: the tariff plans and the demo workspace's balance with its movements.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_billing.h"

namespace test {

void seedDemoBilling(FakeBackend& backend, DemoSeed& seed) {
  FakeBilling& billing = backend.state().area<FakeBilling>();
  billing.addPlan("Расширенный", "1990.00");
  billing.book(seed.workspaceId, "5000.00", "Пополнение по счёту");
  billing.book(seed.workspaceId, "-990.00", "Тариф «Базовый» на 30 дней");
}

}  // namespace test
