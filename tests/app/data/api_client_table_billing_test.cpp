// The operation table: billing, all with the user's token, also for a workspace's balance.
#include "data/api_client.h"
#include "data/models/batch_result_models.h"
#include "data/models/billing_models.h"
#include "fake_backend/fake_billing.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
// Latin-1 conversion maps one byte to one character. The plan id comes from the fake backend's own
// constant, so the rows that need an existing plan keep naming the right one if that constant
// changes.
const QString billingPlanId = QString::fromLatin1(test::FakeBilling::basicPlanId);
// The deactivating and deleting rows aim at this second id, so no row here asks to switch off or
// remove the basic plan that GetPlan, UpdatePlan and Subscribe name.
const QString otherPlan = test::heapText(u"7f1c2d9e-0000-4000-8000-0000000000b9");
// Named here: GCC 12 destroys a braced temporary inside a co_await expression twice.
const QStringList plans{billingPlanId};
// Constants at namespace scope in one file are built in the order of their definitions, so this
// list has to stay below otherPlan; placed above it, it would copy a string not yet constructed.
const QStringList otherPlans{otherPlan};

// A row holds the operation name, the token mode, the deadline in seconds and a coroutine that
// makes a single client call and drops its result. The lambdas capture nothing: they use the
// constants above directly and take the client and context by reference, so both must outlive the
// returned task.
const test::ApiRowGroup billingRows(
    "BillingService",
    {
        {"GetPlan", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getPlan(QString(), billingPlanId); }},
        {"ListPlans", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The optional arguments stay unset, so the row sends the plain form of the request.
           co_await c.listPlans(QString(), 20, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"CreatePlan", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The price is passed as text, not as a floating-point number, so 1990.00 keeps its two
           // decimals. The argument before the second text is unset here, while UpdatePlan puts 5
           // in that place, so the two rows cover both forms.
           co_await c.createPlan(QString(), test::heapText(u"Два склада"), std::nullopt,
                                 test::heapText(u"Расширенный"), 30, test::heapText(u"1990.00"));
         }},
        {"UpdatePlan", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The plan id stands between two other strings, and the compiler would accept them in a
           // wrong order.
           co_await c.updatePlan(QString(), test::heapText(u"Один склад"), billingPlanId, 5,
                                 test::heapText(u"Базовый"), 30, test::heapText(u"990.00"));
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
           // The workspace id travels as an argument and does not change the token: the row still
           // expects the user's.
           co_await c.listSubscriptions(QString(), x.workspaceId);
         }},
        {"Subscribe", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The plan id comes before the workspace id; both are strings, so a swap would compile.
           co_await c.subscribeForWorkspace(QString(), billingPlanId, x.workspaceId);
         }},
        {"EnableAutoRenew", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The row does not subscribe first; it makes just this one call for the workspace.
           co_await c.enableAutoRenew(QString(), x.workspaceId);
         }},
        {"DisableAutoRenew", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Does not rely on the EnableAutoRenew row having run before it.
           co_await c.disableAutoRenew(QString(), x.workspaceId);
         }},
        {"GetBalance", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task { co_await c.getBalance(QString(), x.workspaceId); }},
        {"TopUp", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The amount is text here too, so 100.50 is not rounded on its way into the call.
           co_await c.topUp(QString(), test::heapText(u"100.50"), test::heapText(u"Пополнение"),
                            x.workspaceId);
         }},
        {"TopDown", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The amount is positive, as in TopUp: the method chosen, not a sign, tells the
           // direction. No top-up is made in this row.
           co_await c.topDown(QString(), test::heapText(u"0.50"), test::heapText(u"Списание"), x.workspaceId);
         }},
        {"ListTransactions", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The two numbers are neighbouring integers, so exchanging 50 and 1 would compile and
           // change the request.
           co_await c.listTransactions(QString(), 50, 1, x.workspaceId);
         }},
        {"CreateYooKassaPayment", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Only the amount, the "individual" text and the workspace are given; the two optional
           // arguments between them stay unset.
           co_await c.createYooKassaPayment(QString(), test::heapText(u"500.00"), std::nullopt, std::nullopt,
                                            test::heapText(u"individual"), x.workspaceId);
         }},
        {"CheckYooKassaPayment", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The payment id is a fixed text, not one returned by CreateYooKassaPayment, so neither
           // row depends on the other.
           co_await c.checkYooKassaPayment(QString(), test::heapText(u"payment-1"), x.workspaceId);
         }},
    });

}  // namespace
