// The tariff plans controller against the fake service: pages and the untrimmed search, the busy marks
// of single and batch operations, what a batch answered with error texts shows and keeps, and the
// refusal of callers without the administrators' rights.

#include <gtest/gtest.h>

#include "api/pb/billing.pb.h"
#include "controller/apps/admin/tariff_list_controller.h"
#include "fake_backend/fake_billing.h"
#include "support/catalogue_controller_test.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"

namespace {

using test::runTask;

class TariffListControllerTest : public test::CatalogueControllerTest {
 protected:
  void SetUp() override {
    CatalogueControllerTest::SetUp();
    setAcl(int64_t{1} << 2);  // the admin role
  }
  void setAcl(int64_t acl) {
    backend.state().locked([&](test::FakeModel& model) { model.accounts[userId].acl = acl; });
  }
  // Plans "План 01" … named so that the service lists them in this order.
  std::vector<std::string> seedPlans(int count) {
    std::vector<std::string> ids;
    for (int i = 1; i <= count; ++i) {
      zenmor::BillingPlan plan;
      plan.set_name((i < 10 ? "План 0" : "План ") + std::to_string(i));
      plan.set_price("100.00");
      plan.set_is_active(true);
      ids.push_back(billing().addPlan(plan));
    }
    return ids;
  }
  test::FakeBilling& billing() { return backend.state().area<test::FakeBilling>(); }
  QStringList names() const {
    QStringList out;
    for (const BillingPlan& plan : controller.plans()) out << plan.name;
    return out;
  }

  TariffListController controller;
};

TEST_F(TariffListControllerTest, PagesAppendOnceAndTheSearchGoesOutAsTyped) {
  seedPlans(25);
  const auto [first, firstLast] = runTask(controller.fetchPageForScroll(true));
  EXPECT_EQ(first.size(), 20);
  EXPECT_FALSE(firstLast);
  const auto [second, secondLast] = runTask(controller.fetchPageForScroll(false));
  // Page 2 holds the rest of the 25 and the basic plan; nothing of page 1 again.
  EXPECT_EQ(second.size(), 6);
  EXPECT_TRUE(secondLast);
  EXPECT_EQ(controller.plans().size(), 26);
  EXPECT_EQ(names().removeDuplicates(), 0);
  EXPECT_EQ(controller.total, 26);
  const auto& sent = backend.lastCall(rpc::kBillingListPlans)->requestAs<zenmor::ListPlansRequest>();
  EXPECT_EQ(sent.page(), 2);
  EXPECT_EQ(sent.limit(), 20);
  EXPECT_EQ(sent.workspace_id(), "");

  // Blanks are a search of their own: the service gets them as they were typed.
  controller.resetSearchState(QStringLiteral("  "));
  runTask(controller.fetchPageForScroll(true));
  EXPECT_EQ(backend.lastCall(rpc::kBillingListPlans)->requestAs<zenmor::ListPlansRequest>().search(), "  ");
  controller.resetSearchState(QStringLiteral("план 2"));
  runTask(controller.fetchPageForScroll(true));
  EXPECT_EQ(names(), (QStringList{"План 20", "План 21", "План 22", "План 23", "План 24", "План 25"}));
}

TEST_F(TariffListControllerTest, AScreenLeftWhileItsPlansAreOnTheirWayTouchesNothingOfIt) {
  seedPlans(2);
  auto gate = backend.gate(rpc::kBillingListPlans);
  auto* leaving = new TariffListController();
  leaving->loadPlans();
  auto fetching = leaving->fetchPageForScroll(true);
  ASSERT_TRUE(gate.waitForHeld(1));
  delete leaving;
  gate.release();
  test::processEventsFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(fetching.isReady());
}

TEST_F(TariffListControllerTest, SingleOperationsMarkTheirPlanAndAskForAReload) {
  const std::vector<std::string> ids = seedPlans(2);
  runTask(controller.fetchPageForScroll(true));
  const QString id = QString::fromStdString(ids[0]);

  auto gate = backend.gate("/zenmor.BillingService/DeActivatePlan");
  std::optional<bool> done;
  const auto run = [&]() -> QCoro::Task<> {
    auto task = controller.deActivatePlan(id);
    done = co_await std::move(task);
  };
  auto pending = run();
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_TRUE(controller.isPlanBusy(id));
  EXPECT_FALSE(controller.canRefresh());
  controller.setPlanSelected(id, true);
  EXPECT_FALSE(controller.canRunBulk());
  gate.release();
  ASSERT_TRUE(test::waitUntil([&] { return done.has_value(); }));
  EXPECT_TRUE(*done);
  EXPECT_FALSE(controller.hasBusyPlans());
  EXPECT_TRUE(controller.reloadRequested);
  EXPECT_EQ(controller.selectedPlanIds(), QStringList{id});  // a single operation keeps the selection

  // A refusal: shown under the operation's key; the mark goes all the same.
  controller.reloadRequested = false;
  backend.queueReply("/zenmor.BillingService/DeletePlan", refusal());
  EXPECT_FALSE(runTask(controller.deletePlan(id)));
  EXPECT_TRUE(shownFailure(QStringLiteral("root.tariff.delete_failed")));
  EXPECT_FALSE(controller.reloadRequested);
  EXPECT_FALSE(controller.hasBusyPlans());
}

TEST_F(TariffListControllerTest, ACreationHoldsTheCreateMarkAndLimitsAreLeftOutWhenAbsent) {
  auto gate = backend.gate("/zenmor.BillingService/CreatePlan");
  std::optional<bool> done;
  const auto run = [&]() -> QCoro::Task<> {
    auto task =
        controller.createPlan(QStringLiteral("Про"), QString(), QStringLiteral("990.00"), std::nullopt, 0);
    done = co_await std::move(task);
  };
  auto pending = run();
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_TRUE(controller.hasBusyPlans());
  EXPECT_FALSE(controller.isPlanBusy(QString()));
  gate.release();
  ASSERT_TRUE(test::waitUntil([&] { return done.has_value(); }));
  EXPECT_TRUE(*done);
  EXPECT_FALSE(controller.hasBusyPlans());
  const auto& sent =
      backend.lastCall("/zenmor.BillingService/CreatePlan")->requestAs<zenmor::CreatePlanRequest>();
  EXPECT_EQ(sent.name(), "Про");
  EXPECT_EQ(sent.period_days(), 0);
  EXPECT_EQ(sent.max_members(), 0);

  // An update: the table starts again from the first page, which shows the new values.
  runTask(controller.fetchPageForScroll(true));
  const BillingPlan plan = controller.plans().at(1);
  ASSERT_EQ(plan.name, QStringLiteral("Про"));
  controller.reloadRequested = false;
  EXPECT_TRUE(runTask(controller.updatePlan(plan.id, QStringLiteral("Про+"), QStringLiteral("Новое"),
                                            QStringLiteral("1290.00"), 30, 5)));
  EXPECT_TRUE(controller.reloadRequested);
  runTask(controller.fetchPageForScroll(true));
  const std::optional<BillingPlan> updated = controller.findPlanById(plan.id);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->name, QStringLiteral("Про+"));
  EXPECT_EQ(updated->price, QStringLiteral("1290.00"));
  EXPECT_EQ(updated->periodDays, 30);
  EXPECT_EQ(updated->maxMembers, 5);
}

TEST_F(TariffListControllerTest, ABatchWithErrorTextsWarnsWithTheirNumberClearsItsIdsAndReloads) {
  const std::vector<std::string> ids = seedPlans(3);
  runTask(controller.fetchPageForScroll(true));
  const QString a = QString::fromStdString(ids[0]);
  const QString b = QString::fromStdString(ids[1]);
  const QString gone = QStringLiteral("7f1c2d9e-0000-4000-8000-00000000dead");
  controller.setPlanSelected(a, true);
  controller.setPlanSelected(gone, true);
  controller.setPlanSelected(b, true);

  // The batch runs on the ids of the click; one the service does not know comes back as an error text.
  const QStringList clicked{a, gone};
  EXPECT_TRUE(runTask(controller.deletePlanBatch(clicked)));
  const auto& sent =
      backend.lastCall("/zenmor.BillingService/DeletePlanBatch")->requestAs<zenmor::UUIDArrayRequest>();
  ASSERT_EQ(sent.ids_size(), 2);
  EXPECT_EQ(lastShown().status, QStringLiteral("warn"));
  EXPECT_TRUE(lastShown().text.endsWith(QStringLiteral(", errors: 1"))) << lastShown().text.toStdString();
  EXPECT_EQ(controller.selectedPlanIds(), QStringList{b});
  EXPECT_TRUE(controller.reloadRequested);
  EXPECT_FALSE(controller.hasBusyPlans());

  // A clean batch shows nothing; a failing one keeps the selection and removes every mark.
  const std::size_t shownBefore = shown.size();
  EXPECT_TRUE(runTask(controller.activatePlanBatch({b})));
  EXPECT_EQ(shown.size(), shownBefore);
  controller.setPlanSelected(b, true);
  backend.queueReply("/zenmor.BillingService/DeActivatePlanBatch", refusal());
  EXPECT_FALSE(runTask(controller.deActivatePlanBatch({b})));
  EXPECT_TRUE(shownFailure(QStringLiteral("root.tariff.deactivate_batch_failed")));
  EXPECT_EQ(controller.selectedPlanIds(), QStringList{b});
  EXPECT_FALSE(controller.hasBusyPlans());
  // Nothing selected: nothing sent.
  backend.clearCalls();
  EXPECT_FALSE(runTask(controller.deletePlanBatch({})));
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(TariffListControllerTest, TheServiceRefusesPlanChangesToCallersWithoutTheAdministratorsRights) {
  const std::vector<std::string> ids = seedPlans(1);
  setAcl(int64_t{1} << 3);                       // the user role only
  runTask(controller.fetchPageForScroll(true));  // listing stays open to every signed-in user
  EXPECT_EQ(controller.plans().size(), 2);
  EXPECT_FALSE(runTask(controller.activatePlan(QString::fromStdString(ids[0]))));
  EXPECT_EQ(lastShown().status, QStringLiteral("error"));
  EXPECT_EQ(lastShown().text, QStringLiteral("Insufficient rights"));
  EXPECT_FALSE(runTask(controller.deletePlanBatch({QString::fromStdString(ids[0])})));
  EXPECT_EQ(controller.plans().size(), 2);
}

}  // namespace
