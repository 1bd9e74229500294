// The operation table: billing, all with the user's token, also for a workspace's balance.
#include "data/api_client.h"
#include "data/models/batch_result_models.h"
#include "data/models/billing_models.h"
#include "fake_backend/fake_billing.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
const QString billingPlanId = QString::fromLatin1(test::FakeBilling::basicPlanId);
const QString otherPlan = QStringLiteral("7f1c2d9e-0000-4000-8000-0000000000b9");
// Named here: GCC 12 destroys a braced temporary inside a co_await expression twice.
const QStringList plans{billingPlanId};
const QStringList otherPlans{otherPlan};

const test::ApiRowGroup billingRows(
    "BillingService",
    {
        {"GetPlan", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getPlan(QString(), billingPlanId); }},
        {"ListPlans", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listPlans(QString(), 20, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"CreatePlan", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createPlan(QString(), QStringLiteral("Два склада"), std::nullopt,
                                 QStringLiteral("Расширенный"), 30, QStringLiteral("1990.00"));
         }},
        {"UpdatePlan", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.updatePlan(QString(), QStringLiteral("Один склад"), billingPlanId, 5,
                                 QStringLiteral("Базовый"), 30, QStringLiteral("990.00"));
         }},
        {"ActivatePlan", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.activatePlan(QString(), billingPlanId); }},
        {"ActivatePlanBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.activatePlanBatch(QString(), plans); }},
        {"DeActivatePlan", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deActivatePlan(QString(), otherPlan); }},
        {"DeActivatePlanBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deActivatePlanBatch(QString(), otherPlans); }},
        {"DeletePlan", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deletePlan(QString(), otherPlan); }},
        {"DeletePlanBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deletePlanBatch(QString(), otherPlans); }},
        {"ListSubscriptions", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.listSubscriptions(QString(), x.workspaceId);
         }},
        {"Subscribe", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.subscribeForWorkspace(QString(), billingPlanId, x.workspaceId);
         }},
        {"EnableAutoRenew", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.enableAutoRenew(QString(), x.workspaceId);
         }},
        {"DisableAutoRenew", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.disableAutoRenew(QString(), x.workspaceId);
         }},
        {"GetBalance", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task { co_await c.getBalance(QString(), x.workspaceId); }},
        {"TopUp", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.topUp(QString(), QStringLiteral("100.50"), QString(), x.workspaceId);
         }},
        {"TopDown", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.topDown(QString(), QStringLiteral("0.50"), QString(), x.workspaceId);
         }},
        {"ListTransactions", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.listTransactions(QString(), 50, 1, x.workspaceId);
         }},
        {"CreateYooKassaPayment", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.createYooKassaPayment(QString(), QStringLiteral("500.00"), std::nullopt, std::nullopt,
                                            QString(), x.workspaceId);
         }},
        {"CheckYooKassaPayment", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.checkYooKassaPayment(QString(), QStringLiteral("payment-1"), x.workspaceId);
         }},
    });

}  // namespace
