// The operation table: supply-plan positions and their substitutions.
#include "data/api_client.h"
#include "data/models/batch_result_models.h"
#include "data/models/supply_plan_models.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
// These namespace-scope constants have static storage, so the captureless lambdas below can name
// them directly and they stay alive while a call is suspended. The four ids differ in their final
// digits, which keeps swapped arguments distinguishable.
const QString providerId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000011");
const QString targetId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000012");
const QString wsSupplyPlansProductId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000021");
const QString wsSupplyPlansPlanId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000031");

// Each row pairs an operation name with a coroutine that makes one call. The answer is discarded,
// so a row checks nothing about its contents; an exception from the call travels through the task
// to whoever awaits it.
const test::ApiRowGroup wsSupplyPlans(
    "WsSupplyPlansService",
    {
        {"ListPaginated", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listSupplyPlansPaginated(QString(), 1000, std::nullopt, std::nullopt, targetId);
         }},
        {"Create", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createSupplyPlan(QString(), std::nullopt, std::nullopt, test::heapText(u"10"),
                                       wsSupplyPlansProductId, providerId, targetId);
         }},
        {"Update", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The Cyrillic value takes non-ASCII text through the call, and the number 12 goes as
           // text, as 10 does in Create.
           co_await c.updateSupplyPlan(QString(), wsSupplyPlansPlanId, test::heapText(u"срочно"),
                                       test::heapText(u"12"), wsSupplyPlansProductId, providerId, targetId);
         }},
        {"DeleteBatch", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The named list lives in the coroutine frame, so it outlasts any suspension inside the
           // call below.
           const QStringList ids = QStringList{wsSupplyPlansPlanId};
           co_await c.deleteSupplyPlanBatch(QString(), ids);
         }},
        {"CreateCSV", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The CSV holds a header line and no data rows.
           co_await c.createSupplyPlanCSV(QString(), QByteArray("product;qty\n"), std::nullopt, providerId,
                                          targetId);
         }},
        {"ListSubstitutions", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listSubstitutions(QString(), true, 100, wsSupplyPlansPlanId);
         }},
        {"CreateSubstitution", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createSubstitution(QString(), std::nullopt, wsSupplyPlansPlanId, test::heapText(u"2"),
                                         test::heapText(u"3"), std::nullopt, wsSupplyPlansProductId);
         }},
        {"CancelSubstitution", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // No separate substitution id is defined here, so the plan's id fills the argument.
           co_await c.cancelSubstitution(QString(), wsSupplyPlansPlanId);
         }},
    });

}  // namespace
