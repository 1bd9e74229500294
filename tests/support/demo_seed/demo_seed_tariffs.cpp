// Demo tariff plans: the catalogue the administrators keep, active and retired plans of every shape. The
// workspaces subscribe to these (DemoSeed::tariffIds); no other area adds a plan of the same name.
#include "demo_seed/demo_seed.h"

#include "api/pb/billing.pb.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_billing.h"

#include <optional>

namespace test {

void seedDemoTariffs(FakeBackend& backend, DemoSeed& seed) {
  struct Plan {
    const char* name;
    const char* description;
    const char* price;
    std::optional<int> periodDays;
    std::optional<int> maxMembers;
    bool active;
    int64_t createdAt;  // seconds since the epoch
  };
  const Plan plans[] = {
      {"Пробный", "Две недели на знакомство", "0.00", 14, 2, true, 1704103200},
      {"Старт", "Для небольшой лавки: один склад, трое сотрудников", "490.00", 30, 3, true, 1704967200},
      {"Бизнес", "Несколько складов и отчёты", "4990.00", 30, 25, true, 1706868000},
      {"Бизнес год", "Тариф «Бизнес» со скидкой при оплате за год", "49900.00", 365, 25, true, 1706871600},
      {"Корпоративный", "Без ограничения числа сотрудников", "14990.00", 30, std::nullopt, true, 1709287200},
      {"Сезонный", "Для сезонной торговли, без периода", "2500.00", std::nullopt, 10, false, 1711965600},
      {"Архив 2023", "Снят с продажи", "1290.00", 30, 5, false, 1672567200},
  };
  FakeBilling& billing = backend.state().area<FakeBilling>();
  for (const Plan& p : plans) {
    zenmor::BillingPlan plan;
    plan.set_name(p.name);
    plan.set_description(p.description);
    plan.set_price(p.price);
    if (p.periodDays) plan.set_period_days(*p.periodDays);
    if (p.maxMembers) plan.set_max_members(*p.maxMembers);
    plan.set_is_active(p.active);
    plan.mutable_created_at()->set_seconds(p.createdAt);
    seed.tariffIds[p.name] = billing.addPlan(plan);
  }
}

}  // namespace test
