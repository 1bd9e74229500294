// The operation table: the workspace reports. They run with the workspace token only.
#include "data/api_client.h"
#include "data/models/ws_reports_models.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
// The two stock ids differ in the last digit only, 11 and 12, so that a call taking two stocks
// gets distinct values.
const QString wsReportsStockId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000011");
const QString wsReportsOtherStockId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000012");
const QString wsReportsProductId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000021");
// The period is passed as two texts in year-month-day form, the start before the end. The reports
// that take a period get both, in that order, right after the first argument.
const QString from = test::heapText(u"2026-01-01");
const QString to = test::heapText(u"2026-01-31");

// In workspace mode the user token is never a substitute. Signed out, the row must fail asking for
// sign-in; with the user pair alone, it must fail asking for a workspace connection; in neither
// case may a call reach the fake. With both pairs held, exactly one call goes out, carrying the
// workspace token and a deadline of 20.
const test::ApiRowGroup wsReports(
    "WsReportsService",
    {
        {"GetAbcAnalysis", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.getAbcAnalysis(QString(), from, to, wsReportsStockId);
         }},
        {"GetUserActivity", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getUserActivity(QString(), from, to); }},
        {"GetStornoReport", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getStornoReport(QString(), from, to); }},
        {"GetInventoryReport", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.getInventoryReport(QString(), from, to, wsReportsStockId);
         }},
        {"GetOrganizationDebts", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Takes two stocks and no period. SettlementByTarget below gets the second of them and
           // SettlementByProvider the first.
           co_await c.getOrganizationDebts(QString(), wsReportsStockId, wsReportsOtherStockId);
         }},
        {"GetSettlementSummary", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getSettlementSummary(QString()); }},
        {"GetSettlementByTarget", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.getSettlementByTarget(QString(), wsReportsOtherStockId);
         }},
        {"GetSettlementByProvider", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.getSettlementByProvider(QString(), wsReportsStockId);
         }},
        {"GetOutgoing", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.getOutgoing(QString(), from, to, wsReportsStockId);
         }},
        {"GetIncoming", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.getIncoming(QString(), from, to, wsReportsStockId);
         }},
        {"GetStockTransfers", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The other stock comes first here, the reverse of GetOrganizationDebts. Both orders
           // compile, so check the client's signature before changing either.
           co_await c.getStockTransfers(QString(), from, to, wsReportsOtherStockId, wsReportsStockId);
         }},
        {"GetProductMovements", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.getProductMovements(QString(), from, to, wsReportsProductId);
         }},
        {"GetProductCard", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The product stands before the stock. GetProductMovements above takes the same period
           // and product without a stock.
           co_await c.getProductCard(QString(), from, to, wsReportsProductId, wsReportsStockId);
         }},
        {"GetTurnover", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.getTurnover(QString(), from, to, wsReportsStockId);
         }},
        {"GetOrgBalance", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           // This report is asked for by an organisation number, not by a stock id, and takes no
           // period.
           co_await c.getOrgBalance(QString(), test::heapText(u"7707083893"));
         }},
        {"GetMultiStockBalance", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Named before the co_await because GCC 12 destroys a braced temporary inside it twice.
           // Two ids make it a real list and not a single value.
           const QStringList ids = QStringList{wsReportsStockId, wsReportsOtherStockId};
           co_await c.getMultiStockBalance(QString(), ids);
         }},
        {"GetSupplyStatement", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The other stock is passed twice, once inside the list and once alone as the last
           // argument. That is harmless here, since the empty reply does not depend on the
           // arguments.
           const QStringList ids = QStringList{wsReportsStockId, wsReportsOtherStockId};
           co_await c.getSupplyStatement(QString(), ids, wsReportsOtherStockId);
         }},
        {"GetOverSupply", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getOverSupply(QString(), wsReportsStockId); }},
        {"GetSupplyFulfillment", TokenMode::workspace, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.getSupplyFulfillment(QString(), wsReportsStockId);
         }},
    });

}  // namespace
