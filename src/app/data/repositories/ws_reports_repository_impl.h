/*
 * Declares the client-backed implementation of the workspace reports interface. A caller awaits a
 * method and receives a finished domain report, without seeing the transport types. The client is
 * the only member, so the repository keeps no report between calls.
 */
#pragma once

#include <memory>

#include "domain/repositories/ws_reports_repository.h"

// Declared rather than included: the header needs only a pointer to the client, and its users then
// do not depend on the client's header.
class WsReportsApiClient;

// Through the authorised client, which chooses and checks the token: the repository passes none.
class WsReportsRepositoryImpl : public WsReportsRepository {
 public:
  // Moves the pointer in, so the repository shares ownership of the client. It must not be null,
  // as each method uses it without a check.
  explicit WsReportsRepositoryImpl(std::shared_ptr<WsReportsApiClient> client) : _client(std::move(client)) {}

  // By-value strings are copied into the task, so they outlive the caller's own variables during
  // the wait.
  QCoro::Task<AbcAnalysisReport> getAbcAnalysis(QString dateFrom, QString dateTo, QString stockId) override;
  QCoro::Task<UserActivityReport> getUserActivity(QString dateFrom, QString dateTo) override;
  QCoro::Task<StornoReport> getStornoReport(QString dateFrom, QString dateTo) override;
  QCoro::Task<InventoryReport> getInventoryReport(QString dateFrom, QString dateTo, QString stockId) override;
  QCoro::Task<OrganizationDebtsReport> getOrganizationDebts(QString creditorId, QString targetId) override;
  QCoro::Task<SettlementReport> getSettlementSummary() override;
  QCoro::Task<SettlementReport> getSettlementByTarget(QString targetId) override;
  QCoro::Task<SettlementReport> getSettlementByProvider(QString providerId) override;
  QCoro::Task<StockTransfersReport> getOutgoing(QString dateFrom, QString dateTo, QString stockId) override;
  QCoro::Task<StockTransfersReport> getIncoming(QString dateFrom, QString dateTo, QString stockId) override;
  // The destination stock comes before the source stock.
  QCoro::Task<StockTransfersReport> getStockTransfers(QString dateFrom, QString dateTo, QString destStockId,
                                                      QString sourceStockId) override;
  QCoro::Task<ProductCardReport> getProductMovements(QString dateFrom, QString dateTo,
                                                     QString productId) override;
  QCoro::Task<ProductCardReport> getProductCard(QString dateFrom, QString dateTo, QString productId,
                                                QString stockId) override;
  QCoro::Task<TurnoverReport> getTurnover(QString dateFrom, QString dateTo, QString stockId) override;
  QCoro::Task<StockBalanceReport> getOrgBalance(QString inn) override;
  // The caller supplies the names by id, as the request sends only the ids.
  QCoro::Task<StockBalanceReport> getMultiStockBalance(QStringList stockIds,
                                                       StockNamesById stockNames) override;
  // Needs names for the listed stocks and, separately, the supply stock's own name.
  QCoro::Task<SupplyStatementReport> getSupplyStatement(QStringList stockIds, StockNamesById stockNames,
                                                        QString supplyStockId,
                                                        QString supplyStockName) override;
  QCoro::Task<SupplyFulfillmentReport> getOverSupply(QString stockId) override;
  QCoro::Task<SupplyFulfillmentReport> getSupplyFulfillment(QString stockId) override;

 private:
  // Used through `this` when a task runs, so the repository should outlive its pending tasks.
  std::shared_ptr<WsReportsApiClient> _client;
};
