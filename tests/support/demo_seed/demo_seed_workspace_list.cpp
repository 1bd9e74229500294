// Demo workspace lists: the member's own workspaces beside the demo one (an owned one with a low
// balance, one of a colleague with a manager's role, one marked deleted), other users' workspaces that
// only the administration sees (one blocked for want of payment, one without a plan), and the demo
// workspace's members, invitations, subscription and activity journal for its edit dialog.
#include "demo_seed/demo_seed.h"

#include <chrono>

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_billing.h"
#include "fake_backend/fake_workspace_admin.h"

namespace test {
namespace {

// Builds the workspace lists around one clock: daysFromNow turns a signed number of days into
// epoch seconds, so subscriptions, invitations and journal entries keep their distance from the
// moment of the run. The seeding first creates three colleagues, then fills in the demo workspace,
// and then adds further workspaces whose members are drawn from the same accounts. Ids returned by
// one step feed the next, so accounts and plans come before the workspaces and subscriptions that
// use them. The member's account, the demo workspace and the tariff plans must already be in the
// seed.
int64_t daysFromNow(int days) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count() + int64_t(days) * 86400;
}

}  // namespace

void seedDemoWorkspaceList(FakeBackend& backend, DemoSeed& seed) {
  FakeServiceState& state = backend.state();
  FakeBilling& billing = state.area<FakeBilling>();
  FakeWorkspaceAdmin& admin = state.area<FakeWorkspaceAdmin>();
  constexpr int64_t manager = int64_t{1} << 1;
  constexpr int64_t assistant = int64_t{1} << 2;
  constexpr int64_t owner = int64_t{1} << 3;
  // The same bit as owner, 8, but in a different set of flags: this one goes into an account's
  // acl, while manager, assistant and owner go into a workspace's member acls. Keep the two apart,
  // although swapping them would compile and give the same number.
  constexpr int64_t userRole = int64_t{1} << 3;

  const std::string pavel = state.addAccount({.email = "pavel@zenmor.test",
                                              .password = "demo-pavel-1",
                                              .name = "Павел Кладовщиков",
                                              .acl = userRole});
  const std::string irina = state.addAccount(
      {.email = "irina@zenmor.test", .password = "demo-irina-1", .name = "Ирина Закупова", .acl = userRole});
  const std::string oleg = state.addAccount(
      {.email = "oleg@zenmor.test", .password = "demo-oleg-1", .name = "Олег Сидоров", .acl = userRole});

  // The demo workspace: its team, its subscription to the wider plan, invitations and a journal.
  const std::string wide = billing.addPlan("Расширенный+", "2990.00", 25);
  // The lookup by at() throws std::out_of_range if the name is absent, so seedDemoTariffs has to
  // run first and keep a plan with exactly this name.
  const std::string tiny = seed.tariffIds.at("Пробный");
  // Two subscriptions in time order: the basic plan with a date 20 days in the past, then the
  // wider one with a date 24 days ahead, which is 24 * 86400 = 2073600 seconds from now.
  billing.subscribe(seed.workspaceId, FakeBilling::basicPlanId, daysFromNow(-20));
  billing.subscribe(seed.workspaceId, wide, daysFromNow(24));
  state.locked([&](FakeModel& model) {
    FakeWorkspace& demo = model.workspaces[seed.workspaceId];
    demo.description = "Основной склад компании: приход, отгрузки, инвентаризация";
    demo.createdAtSeconds = daysFromNow(-180);
    // Just the two colleagues are appended, because seedDemoWorkspaces already put the member in
    // this list; adding the member again would make a duplicate. The member's acl, however, is set
    // below together with theirs.
    demo.memberIds.push_back(pavel);
    demo.memberIds.push_back(irina);
    demo.memberAcls[seed.member.id] = owner;
    demo.memberAcls[pavel] = manager;
    // The roles are bits and can be combined: 2 | 4 gives 6, so Irina is both manager and
    // assistant.
    demo.memberAcls[irina] = manager | assistant;
  });
  // The three invitations differ in state: this one has 3 of its 5 uses left and 21 days to run,
  // the next has spent its single use, and the last is switched off.
  admin.addInvite(seed.workspaceId, {.token = "WLC-7F3K-2Q9D-SKLAD",
                                     .acl = manager,
                                     .maxUses = 5,
                                     .usedCount = 2,
                                     .expiresAtSeconds = daysFromNow(21)});
  admin.addInvite(seed.workspaceId,
                  {.token = "ACC-1B7M-ZAKUPKI", .acl = assistant, .maxUses = 1, .usedCount = 1});
  admin.addInvite(seed.workspaceId, {.token = "OLD-55TR-ARCHIVE", .acl = manager, .isActive = false});
  // The journal is added from the oldest entry to the newest, from 60 days ago to yesterday. Pavel
  // and Irina appear by literal email and name, which must match the accounts created above.
  admin.addEvent(seed.workspaceId, "user_joined", "", "pavel@zenmor.test", "Павел Кладовщиков",
                 daysFromNow(-60));
  admin.addEvent(seed.workspaceId, "member_acl_updated", "", seed.member.email, seed.member.name,
                 daysFromNow(-59));
  admin.addEvent(seed.workspaceId, "create_invite", "", seed.member.email, seed.member.name,
                 daysFromNow(-30));
  admin.addEvent(seed.workspaceId, "user_added", "", "irina@zenmor.test", "Ирина Закупова", daysFromNow(-29));
  admin.addEvent(seed.workspaceId, "billing_auto_renew", "Продление по тарифу", "", "", daysFromNow(-6));
  admin.addEvent(seed.workspaceId, "user_login", "", seed.member.email, seed.member.name, daysFromNow(-1));
  // The description of this payment is JSON, unlike the plain text of the other bookings. The raw
  // strings leave an opening and a closing quote around kDemoCompanyInn, so the number becomes a
  // JSON string; nothing escapes it, so the constant must not contain quotes or backslashes.
  billing.book(
      seed.workspaceId, "1500.00",
      R"({"desc":"Пополнение через YooKassa","paytype":"legal_entity","name":"ООО «Демо-Склад»","inn":")" +
          std::string(kDemoCompanyInn) + R"("})");

  // The member's other workspaces.
  const std::string north = state.addWorkspace({.name = "Оптовый склад «Север»",
                                                .memberIds = {seed.member.id, pavel},
                                                .description = "Отгрузки оптовым покупателям",
                                                .memberAcls = {{seed.member.id, owner}, {pavel, manager}},
                                                .createdAtSeconds = daysFromNow(-90)});
  billing.subscribe(north, wide, daysFromNow(3));
  billing.book(north, "1200.00", "Пополнение вручную");
  // Here the roles are reversed: Irina owns the workspace and the member is a manager in it.
  const std::string shop = state.addWorkspace({.name = "Магазин на Ленина",
                                               .memberIds = {irina, seed.member.id},
                                               .description = "Розница, 2 кассы",
                                               .memberAcls = {{irina, owner}, {seed.member.id, manager}},
                                               .createdAtSeconds = daysFromNow(-45)});
  billing.subscribe(shop, FakeBilling::basicPlanId, daysFromNow(17));
  billing.book(shop, "3000.00", "Пополнение по счёту");
  const std::string archive = state.addWorkspace({.name = "Архив 2023",
                                                  .memberIds = {seed.member.id},
                                                  .description = "Закрытый сезон",
                                                  .isDelete = true,
                                                  .memberAcls = {{seed.member.id, owner}},
                                                  .createdAtSeconds = daysFromNow(-400)});
  billing.subscribe(archive, tiny, daysFromNow(-100));

  // Workspaces of other users, seen by the administration only.
  const std::string blocked = state.addWorkspace({.name = "ООО «Ромашка» — склад",
                                                  .memberIds = {oleg},
                                                  .description = "Не оплачен тариф",
                                                  .isActive = false,
                                                  .billingBlocked = true,
                                                  .createdAtSeconds = daysFromNow(-200)});
  billing.subscribe(blocked, FakeBilling::basicPlanId, daysFromNow(-12));
  // Charges are booked as negative amounts, top-ups as positive ones.
  billing.book(blocked, "-150.00", "Списание за период");
  // No subscribe call follows, which makes this the workspace without a plan, and so the returned
  // id is not kept.
  state.addWorkspace({.name = "ИП Сидоров",
                      .memberIds = {oleg},
                      .description = "Новый клиент",
                      .createdAtSeconds = daysFromNow(-2)});
}

}  // namespace test
