// RefreshingApiClient: WsReportsService.
#include "data/refreshing_api_client_ws_reports.h"
#include "data/models/ws_reports_models.h"
#include "data/refreshing_api_client_modes.h"

// Passes each report request on to the same-named operation of the `Api` interface through the
// inherited `workspace` helper. A method leaves the caller's token unnamed, so it is dropped, and
// hands the helper a member pointer with the remaining arguments in interface order. Since those
// operations take a token as their first parameter, the helper has to supply one before it can
// call them. The methods are plain functions rather than coroutines: they return the helper's task
// directly, so its result or exception reaches whoever awaits it. They check no argument and keep
// no state between calls.
QCoro::Task<AbcAnalysisResponseDto> RefreshingWsReportsApi::getAbcAnalysis(QString, QString dateFrom,
                                                                           QString dateTo, QString stockId) {
  // Dates and stock are all QString, so two swapped arguments would still compile and would ask
  // for the wrong period or stock.
  return workspace(&Api::getAbcAnalysis, std::move(dateFrom), std::move(dateTo), std::move(stockId));
}

QCoro::Task<UserActivityResponseDto> RefreshingWsReportsApi::getUserActivity(QString, QString dateFrom,
                                                                             QString dateTo) {
  // The parameters are this call's own copies, so they can be moved out; nothing here reads them
  // afterwards.
  return workspace(&Api::getUserActivity, std::move(dateFrom), std::move(dateTo));
}

QCoro::Task<StornoReportResponseDto> RefreshingWsReportsApi::getStornoReport(QString, QString dateFrom,
                                                                             QString dateTo) {
  return workspace(&Api::getStornoReport, std::move(dateFrom), std::move(dateTo));
}

// Takes the same arguments as getAbcAnalysis; the member pointer decides which report is asked for
// and which DTO comes back.
QCoro::Task<InventoryReportResponseDto> RefreshingWsReportsApi::getInventoryReport(QString, QString dateFrom,
                                                                                   QString dateTo,
                                                                                   QString stockId) {
  return workspace(&Api::getInventoryReport, std::move(dateFrom), std::move(dateTo), std::move(stockId));
}

// The creditor goes before the target. Both are plain strings, so the compiler cannot notice a
// reversal.
QCoro::Task<OrganizationDebtsResponseDto> RefreshingWsReportsApi::getOrganizationDebts(QString,
                                                                                       QString creditorId,
                                                                                       QString targetId) {
  return workspace(&Api::getOrganizationDebts, std::move(creditorId), std::move(targetId));
}

QCoro::Task<SettlementResponseDto> RefreshingWsReportsApi::getSettlementSummary(QString) {
  // With the token dropped there is nothing left to forward, so the helper gets the member pointer
  // alone.
  return workspace(&Api::getSettlementSummary);
}

QCoro::Task<SettlementResponseDto> RefreshingWsReportsApi::getSettlementByTarget(QString, QString targetId) {
  return workspace(&Api::getSettlementByTarget, std::move(targetId));
}

// Has the same parameter and result types as getSettlementByTarget, so only the member pointer
// keeps a provider id from being looked up as a target id.
QCoro::Task<SettlementResponseDto> RefreshingWsReportsApi::getSettlementByProvider(QString,
                                                                                   QString providerId) {
  return workspace(&Api::getSettlementByProvider, std::move(providerId));
}

QCoro::Task<StockTransfersResponseDto> RefreshingWsReportsApi::getOutgoing(QString, QString dateFrom,
                                                                           QString dateTo, QString stockId) {
  return workspace(&Api::getOutgoing, std::move(dateFrom), std::move(dateTo), std::move(stockId));
}

// The signature matches getOutgoing exactly. Naming the wrong operation in the member pointer
// would compile and report the opposite direction.
QCoro::Task<StockTransfersResponseDto> RefreshingWsReportsApi::getIncoming(QString, QString dateFrom,
                                                                           QString dateTo, QString stockId) {
  return workspace(&Api::getIncoming, std::move(dateFrom), std::move(dateTo), std::move(stockId));
}

// The destination stock comes before the source stock, against the usual from-to reading. For a
// transfer from A to B the arguments after the dates are B, then A.
QCoro::Task<StockTransfersResponseDto> RefreshingWsReportsApi::getStockTransfers(QString, QString dateFrom,
                                                                                 QString dateTo,
                                                                                 QString destStockId,
                                                                                 QString sourceStockId) {
  return workspace(&Api::getStockTransfers, std::move(dateFrom), std::move(dateTo), std::move(destStockId),
                   std::move(sourceStockId));
}

QCoro::Task<ProductCardResponseDto> RefreshingWsReportsApi::getProductMovements(QString, QString dateFrom,
                                                                                QString dateTo,
                                                                                QString productId) {
  return workspace(&Api::getProductMovements, std::move(dateFrom), std::move(dateTo), std::move(productId));
}

// Shares its result type with getProductMovements but needs a stock as well, which goes last,
// after the product.
QCoro::Task<ProductCardResponseDto> RefreshingWsReportsApi::getProductCard(QString, QString dateFrom,
                                                                           QString dateTo, QString productId,
                                                                           QString stockId) {
  return workspace(&Api::getProductCard, std::move(dateFrom), std::move(dateTo), std::move(productId),
                   std::move(stockId));
}

QCoro::Task<TurnoverResponseDto> RefreshingWsReportsApi::getTurnover(QString, QString dateFrom,
                                                                     QString dateTo, QString stockId) {
  return workspace(&Api::getTurnover, std::move(dateFrom), std::move(dateTo), std::move(stockId));
}

QCoro::Task<ReportStockBalanceResponseDto> RefreshingWsReportsApi::getOrgBalance(QString, QString inn) {
  return workspace(&Api::getOrgBalance, std::move(inn));
}

// The list is forwarded as received: an empty list, duplicates and the order of the ids are
// neither checked nor changed here.
QCoro::Task<MultiStockBalanceResponseDto> RefreshingWsReportsApi::getMultiStockBalance(QString,
                                                                                       QStringList stockIds) {
  return workspace(&Api::getMultiStockBalance, std::move(stockIds));
}

// The list of stocks comes first and the single supply stock second; the differing types keep
// these two from being swapped unnoticed.
QCoro::Task<SupplyStatementResponseDto> RefreshingWsReportsApi::getSupplyStatement(QString,
                                                                                   QStringList stockIds,
                                                                                   QString supplyStockId) {
  return workspace(&Api::getSupplyStatement, std::move(stockIds), std::move(supplyStockId));
}

QCoro::Task<SupplyFulfillmentResponseDto> RefreshingWsReportsApi::getOverSupply(QString, QString stockId) {
  return workspace(&Api::getOverSupply, std::move(stockId));
}

// Same parameter and result types as getOverSupply, so check the member pointer when copying one
// block to make the other.
QCoro::Task<SupplyFulfillmentResponseDto> RefreshingWsReportsApi::getSupplyFulfillment(QString,
                                                                                       QString stockId) {
  return workspace(&Api::getSupplyFulfillment, std::move(stockId));
}
