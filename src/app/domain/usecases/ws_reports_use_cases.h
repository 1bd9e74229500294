/*
 * Passes report requests on to the repository and returns its tasks without awaiting them. Nothing
 * is calculated, cached or merged here, so the figures are the repository's. Periods travel as two
 * strings, start before end, and are neither parsed nor compared, so their format and order are up
 * to the caller and the repository. Several reports share a result type, and what tells them apart
 * is the repository method that is called.
 */
#pragma once

#include <memory>

#include "domain/repositories/ws_reports_repository.h"

class WsReportsUseCases {
 public:
  /* Must not be null, since every method dereferences it directly. */
  explicit WsReportsUseCases(std::shared_ptr<WsReportsRepository> repository)
      : _repository(std::move(repository)) {}

  /* stockId is a plain string, not an optional, so this signature has no separate value for a
     report without a stock. */
  QCoro::Task<AbcAnalysisReport> getAbcAnalysis(QString dateFrom, QString dateTo, QString stockId) {
    return _repository->getAbcAnalysis(std::move(dateFrom), std::move(dateTo), std::move(stockId));
  }
  QCoro::Task<UserActivityReport> getUserActivity(QString dateFrom, QString dateTo) {
    return _repository->getUserActivity(std::move(dateFrom), std::move(dateTo));
  }
  QCoro::Task<StornoReport> getStornoReport(QString dateFrom, QString dateTo) {
    return _repository->getStornoReport(std::move(dateFrom), std::move(dateTo));
  }
  QCoro::Task<InventoryReport> getInventoryReport(QString dateFrom, QString dateTo, QString stockId) {
    return _repository->getInventoryReport(std::move(dateFrom), std::move(dateTo), std::move(stockId));
  }
  /* Takes no period, only the two parties, creditor first. Reversing them compiles and asks about
     the opposite pair. */
  QCoro::Task<OrganizationDebtsReport> getOrganizationDebts(QString creditorId, QString targetId) {
    return _repository->getOrganizationDebts(std::move(creditorId), std::move(targetId));
  }
  /* Yields the same SettlementReport type as the by-target and by-provider variants but takes no
     filter, so a caller showing all three can share its code for the result. */
  QCoro::Task<SettlementReport> getSettlementSummary() { return _repository->getSettlementSummary(); }
  QCoro::Task<SettlementReport> getSettlementByTarget(QString targetId) {
    return _repository->getSettlementByTarget(std::move(targetId));
  }
  QCoro::Task<SettlementReport> getSettlementByProvider(QString providerId) {
    return _repository->getSettlementByProvider(std::move(providerId));
  }
  /* Mirrors getIncoming in arguments and result type, so the chosen method alone decides the
     direction of the transfers. */
  QCoro::Task<StockTransfersReport> getOutgoing(QString dateFrom, QString dateTo, QString stockId) {
    return _repository->getOutgoing(std::move(dateFrom), std::move(dateTo), std::move(stockId));
  }
  QCoro::Task<StockTransfersReport> getIncoming(QString dateFrom, QString dateTo, QString stockId) {
    return _repository->getIncoming(std::move(dateFrom), std::move(dateTo), std::move(stockId));
  }
  /* The destination comes before the source, the reverse of the usual from-to order. Both ids are
     strings, so the compiler cannot catch a swap. */
  QCoro::Task<StockTransfersReport> getStockTransfers(QString dateFrom, QString dateTo, QString destStockId,
                                                      QString sourceStockId) {
    return _repository->getStockTransfers(std::move(dateFrom), std::move(dateTo), std::move(destStockId),
                                          std::move(sourceStockId));
  }
  /* Yields the same report type as getProductCard, which additionally takes a stock. */
  QCoro::Task<ProductCardReport> getProductMovements(QString dateFrom, QString dateTo, QString productId) {
    return _repository->getProductMovements(std::move(dateFrom), std::move(dateTo), std::move(productId));
  }
  QCoro::Task<ProductCardReport> getProductCard(QString dateFrom, QString dateTo, QString productId,
                                                QString stockId) {
    return _repository->getProductCard(std::move(dateFrom), std::move(dateTo), std::move(productId),
                                       std::move(stockId));
  }
  QCoro::Task<TurnoverReport> getTurnover(QString dateFrom, QString dateTo, QString stockId) {
    return _repository->getTurnover(std::move(dateFrom), std::move(dateTo), std::move(stockId));
  }
  /* Selects by the inn of an organization, whereas getMultiStockBalance takes a list of stock ids;
     both yield a StockBalanceReport. */
  QCoro::Task<StockBalanceReport> getOrgBalance(QString inn) {
    return _repository->getOrgBalance(std::move(inn));
  }
  /* The caller supplies the names along with the ids. Nothing here checks that each id has a name. */
  QCoro::Task<StockBalanceReport> getMultiStockBalance(QStringList stockIds, StockNamesById stockNames) {
    return _repository->getMultiStockBalance(std::move(stockIds), std::move(stockNames));
  }
  /* The supply stock is passed apart from the list, as its own id and name, and is not added to
     stockIds or stockNames here. */
  QCoro::Task<SupplyStatementReport> getSupplyStatement(QStringList stockIds, StockNamesById stockNames,
                                                        QString supplyStockId, QString supplyStockName) {
    return _repository->getSupplyStatement(std::move(stockIds), std::move(stockNames),
                                           std::move(supplyStockId), std::move(supplyStockName));
  }
  /* Shares its argument and result type with getSupplyFulfillment, so mixing up the two would go
     unnoticed by the compiler. */
  QCoro::Task<SupplyFulfillmentReport> getOverSupply(QString stockId) {
    return _repository->getOverSupply(std::move(stockId));
  }
  QCoro::Task<SupplyFulfillmentReport> getSupplyFulfillment(QString stockId) {
    return _repository->getSupplyFulfillment(std::move(stockId));
  }

 private:
  std::shared_ptr<WsReportsRepository> _repository;
};
