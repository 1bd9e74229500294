/*
 * Fetches workspace reports, each through one client call whose reply is converted into a domain
 * report. Filters such as dates and ids are forwarded as text without checks, and nothing is
 * stored between calls. Several methods share a report type, so one view can show replies from
 * different calls. Two reports also need stock names supplied by the caller, which are applied
 * during conversion rather than sent. If a call throws, conversion is skipped and the exception
 * reaches the caller.
 */
#include "data/repositories/ws_reports_repository_impl.h"

#include "data/api_client_ws_reports.h"
#include "data/models/ws_reports_models.h"

// Dates are handed on as strings; neither their format nor the order of `dateFrom` and `dateTo` is
// checked here.
QCoro::Task<AbcAnalysisReport> WsReportsRepositoryImpl::getAbcAnalysis(QString dateFrom, QString dateTo,
                                                                       QString stockId) {
  const AbcAnalysisResponseDto dto = co_await _client->getAbcAnalysis(QString(), dateFrom, dateTo, stockId);
  co_return dto.toDomain();
}

// Covers a date range only, with no stock filter.
QCoro::Task<UserActivityReport> WsReportsRepositoryImpl::getUserActivity(QString dateFrom, QString dateTo) {
  const UserActivityResponseDto dto = co_await _client->getUserActivity(QString(), dateFrom, dateTo);
  co_return dto.toDomain();
}

QCoro::Task<StornoReport> WsReportsRepositoryImpl::getStornoReport(QString dateFrom, QString dateTo) {
  const StornoReportResponseDto dto = co_await _client->getStornoReport(QString(), dateFrom, dateTo);
  co_return dto.toDomain();
}

// The reply is kept in a local and converted after the wait, so the returned report is a domain
// object rather than the transport type.
QCoro::Task<InventoryReport> WsReportsRepositoryImpl::getInventoryReport(QString dateFrom, QString dateTo,
                                                                         QString stockId) {
  const InventoryReportResponseDto dto =
      co_await _client->getInventoryReport(QString(), dateFrom, dateTo, stockId);
  co_return dto.toDomain();
}

// The creditor comes first and the target second; both are strings, so swapping them would compile
// and ask a different question.
QCoro::Task<OrganizationDebtsReport> WsReportsRepositoryImpl::getOrganizationDebts(QString creditorId,
                                                                                   QString targetId) {
  const OrganizationDebtsResponseDto dto =
      co_await _client->getOrganizationDebts(QString(), creditorId, targetId);
  co_return dto.toDomain();
}

// Takes no filter. It shares its reply and report types with the two methods below, which narrow
// the request by target or by provider.
QCoro::Task<SettlementReport> WsReportsRepositoryImpl::getSettlementSummary() {
  const SettlementResponseDto dto = co_await _client->getSettlementSummary(QString());
  co_return dto.toDomain();
}

QCoro::Task<SettlementReport> WsReportsRepositoryImpl::getSettlementByTarget(QString targetId) {
  const SettlementResponseDto dto = co_await _client->getSettlementByTarget(QString(), targetId);
  co_return dto.toDomain();
}

// The same string passed to `getSettlementByTarget` would also compile, so the method chosen
// decides how the id is used.
QCoro::Task<SettlementReport> WsReportsRepositoryImpl::getSettlementByProvider(QString providerId) {
  const SettlementResponseDto dto = co_await _client->getSettlementByProvider(QString(), providerId);
  co_return dto.toDomain();
}

// Has the same parameters and result type as `getIncoming`; only the client call differs, and the
// report type alone does not tell the two apart.
QCoro::Task<StockTransfersReport> WsReportsRepositoryImpl::getOutgoing(QString dateFrom, QString dateTo,
                                                                       QString stockId) {
  const StockTransfersResponseDto dto = co_await _client->getOutgoing(QString(), dateFrom, dateTo, stockId);
  co_return dto.toDomain();
}

QCoro::Task<StockTransfersReport> WsReportsRepositoryImpl::getIncoming(QString dateFrom, QString dateTo,
                                                                       QString stockId) {
  const StockTransfersResponseDto dto = co_await _client->getIncoming(QString(), dateFrom, dateTo, stockId);
  co_return dto.toDomain();
}

// Takes both ends of a transfer, destination before source. For goods moved from "S1" to "S2",
// pass "S2" and then "S1" after the dates.
QCoro::Task<StockTransfersReport> WsReportsRepositoryImpl::getStockTransfers(QString dateFrom, QString dateTo,
                                                                             QString destStockId,
                                                                             QString sourceStockId) {
  const StockTransfersResponseDto dto =
      co_await _client->getStockTransfers(QString(), dateFrom, dateTo, destStockId, sourceStockId);
  co_return dto.toDomain();
}

// Yields the same report type as `getProductCard`, but without a stock filter.
QCoro::Task<ProductCardReport> WsReportsRepositoryImpl::getProductMovements(QString dateFrom, QString dateTo,
                                                                            QString productId) {
  const ProductCardResponseDto dto =
      co_await _client->getProductMovements(QString(), dateFrom, dateTo, productId);
  co_return dto.toDomain();
}

// Adds the stock id as the last argument, after the product.
QCoro::Task<ProductCardReport> WsReportsRepositoryImpl::getProductCard(QString dateFrom, QString dateTo,
                                                                       QString productId, QString stockId) {
  const ProductCardResponseDto dto =
      co_await _client->getProductCard(QString(), dateFrom, dateTo, productId, stockId);
  co_return dto.toDomain();
}

QCoro::Task<TurnoverReport> WsReportsRepositoryImpl::getTurnover(QString dateFrom, QString dateTo,
                                                                 QString stockId) {
  const TurnoverResponseDto dto = co_await _client->getTurnover(QString(), dateFrom, dateTo, stockId);
  co_return dto.toDomain();
}

// Selected by `inn` rather than by stock, and without dates. The result type is the one
// `getMultiStockBalance` also returns.
QCoro::Task<StockBalanceReport> WsReportsRepositoryImpl::getOrgBalance(QString inn) {
  const ReportStockBalanceResponseDto dto = co_await _client->getOrgBalance(QString(), inn);
  co_return dto.toDomain();
}

// Only the ids go to the service. The names stay on this side until the reply is converted.
QCoro::Task<StockBalanceReport> WsReportsRepositoryImpl::getMultiStockBalance(QStringList stockIds,
                                                                              StockNamesById stockNames) {
  const MultiStockBalanceResponseDto dto = co_await _client->getMultiStockBalance(QString(), stockIds);
  // The names are passed in at this point because the request did not carry them. Being a by-value
  // parameter, the map is still valid after the wait.
  co_return dto.toDomain(stockNames);
}

// Four arguments serve two steps: `stockIds` and `supplyStockId` form the request, while
// `stockNames` and `supplyStockName` are used for the conversion.
QCoro::Task<SupplyStatementReport> WsReportsRepositoryImpl::getSupplyStatement(QStringList stockIds,
                                                                               StockNamesById stockNames,
                                                                               QString supplyStockId,
                                                                               QString supplyStockName) {
  const SupplyStatementResponseDto dto =
      co_await _client->getSupplyStatement(QString(), stockIds, supplyStockId);
  // The supply stock's name is passed apart from the map, so the caller must give it even if the
  // map already holds it.
  co_return dto.toDomain(stockNames, supplyStockName);
}

// Shares its reply and report types with `getSupplyFulfillment`; the two differ in the client
// call.
QCoro::Task<SupplyFulfillmentReport> WsReportsRepositoryImpl::getOverSupply(QString stockId) {
  const SupplyFulfillmentResponseDto dto = co_await _client->getOverSupply(QString(), stockId);
  co_return dto.toDomain();
}

QCoro::Task<SupplyFulfillmentReport> WsReportsRepositoryImpl::getSupplyFulfillment(QString stockId) {
  const SupplyFulfillmentResponseDto dto = co_await _client->getSupplyFulfillment(QString(), stockId);
  co_return dto.toDomain();
}
