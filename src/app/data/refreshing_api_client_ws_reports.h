/*
 * Declares the report operations as overrides of the interface, so code that holds a
 * `WsReportsApiClient` can use this class without knowing about it. The interface is a virtual
 * base, which lets a class combining several such parts share one copy of it. `RefreshingArea` is
 * inherited as protected, so the forwarding helpers stay usable in the methods but are not offered
 * to callers. The operations return tasks, and their outcome is seen when the task is awaited.
 */
#pragma once

#include "data/api_client_ws_reports.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's WsReportsService operations, one block each in refreshing_api_client_ws_reports.cpp.
class RefreshingWsReportsApi : public virtual WsReportsApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = WsReportsApiClient;

 public:
  // The token parameter, here and in the operations below, exists to match the interface; the
  // definitions ignore its value.
  QCoro::Task<AbcAnalysisResponseDto> getAbcAnalysis(QString token, QString dateFrom, QString dateTo,
                                                     QString stockId) override;
  QCoro::Task<UserActivityResponseDto> getUserActivity(QString token, QString dateFrom,
                                                       QString dateTo) override;
  QCoro::Task<StornoReportResponseDto> getStornoReport(QString token, QString dateFrom,
                                                       QString dateTo) override;
  QCoro::Task<InventoryReportResponseDto> getInventoryReport(QString token, QString dateFrom, QString dateTo,
                                                             QString stockId) override;
  // The two ids identify different parties and are not interchangeable: creditor first, target
  // second.
  QCoro::Task<OrganizationDebtsResponseDto> getOrganizationDebts(QString token, QString creditorId,
                                                                 QString targetId) override;
  // The three settlement queries return the same DTO and differ in their scope: no id, a target id
  // or a provider id.
  QCoro::Task<SettlementResponseDto> getSettlementSummary(QString token) override;
  QCoro::Task<SettlementResponseDto> getSettlementByTarget(QString token, QString targetId) override;
  QCoro::Task<SettlementResponseDto> getSettlementByProvider(QString token, QString providerId) override;
  QCoro::Task<StockTransfersResponseDto> getOutgoing(QString token, QString dateFrom, QString dateTo,
                                                     QString stockId) override;
  QCoro::Task<StockTransfersResponseDto> getIncoming(QString token, QString dateFrom, QString dateTo,
                                                     QString stockId) override;
  // Mind the order of the last two parameters: destination, then source.
  QCoro::Task<StockTransfersResponseDto> getStockTransfers(QString token, QString dateFrom, QString dateTo,
                                                           QString destStockId,
                                                           QString sourceStockId) override;
  QCoro::Task<ProductCardResponseDto> getProductMovements(QString token, QString dateFrom, QString dateTo,
                                                          QString productId) override;
  // Unlike getProductMovements, this one also takes a stock, placed after the product.
  QCoro::Task<ProductCardResponseDto> getProductCard(QString token, QString dateFrom, QString dateTo,
                                                     QString productId, QString stockId) override;
  QCoro::Task<TurnoverResponseDto> getTurnover(QString token, QString dateFrom, QString dateTo,
                                               QString stockId) override;
  QCoro::Task<ReportStockBalanceResponseDto> getOrgBalance(QString token, QString inn) override;
  QCoro::Task<MultiStockBalanceResponseDto> getMultiStockBalance(QString token,
                                                                 QStringList stockIds) override;
  // `stockIds` and `supplyStockId` are separate inputs; the definition does not add the supply
  // stock to the list.
  QCoro::Task<SupplyStatementResponseDto> getSupplyStatement(QString token, QStringList stockIds,
                                                             QString supplyStockId) override;
  QCoro::Task<SupplyFulfillmentResponseDto> getOverSupply(QString token, QString stockId) override;
  QCoro::Task<SupplyFulfillmentResponseDto> getSupplyFulfillment(QString token, QString stockId) override;
};
