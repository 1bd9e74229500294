/*
 * Abstract asynchronous queries, each yielding one typed report for the period, stock, product or
 * organisation named in its arguments. Several queries share a result type, such as the three
 * settlement calls and the three stock transfer calls, so a consumer can handle their results with
 * the same code. Dates and ids are plain strings, which leaves the compiler unable to tell them
 * apart.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/ws_report.h"

// The workspace reports, read-only. They need a connected workspace.
class WsReportsRepository {
 public:
  virtual ~WsReportsRepository() = default;

  // Both period bounds are required strings, with the start before the end. The type enforces
  // neither a date format nor the order of the two dates.
  virtual QCoro::Task<AbcAnalysisReport> getAbcAnalysis(QString dateFrom, QString dateTo,
                                                        QString stockId) = 0;
  virtual QCoro::Task<UserActivityReport> getUserActivity(QString dateFrom, QString dateTo) = 0;
  virtual QCoro::Task<StornoReport> getStornoReport(QString dateFrom, QString dateTo) = 0;
  virtual QCoro::Task<InventoryReport> getInventoryReport(QString dateFrom, QString dateTo,
                                                          QString stockId) = 0;
  // The creditor comes first. Exchanging the two ids compiles and asks about the opposite pair.
  virtual QCoro::Task<OrganizationDebtsReport> getOrganizationDebts(QString creditorId, QString targetId) = 0;
  virtual QCoro::Task<SettlementReport> getSettlementSummary() = 0;
  virtual QCoro::Task<SettlementReport> getSettlementByTarget(QString targetId) = 0;
  virtual QCoro::Task<SettlementReport> getSettlementByProvider(QString providerId) = 0;
  virtual QCoro::Task<StockTransfersReport> getOutgoing(QString dateFrom, QString dateTo,
                                                        QString stockId) = 0;
  virtual QCoro::Task<StockTransfersReport> getIncoming(QString dateFrom, QString dateTo,
                                                        QString stockId) = 0;
  // The destination precedes the source, against the usual from-to reading. getOutgoing and
  // getIncoming take a single stock and yield the same report type.
  virtual QCoro::Task<StockTransfersReport> getStockTransfers(QString dateFrom, QString dateTo,
                                                              QString destStockId, QString sourceStockId) = 0;
  // Yields the same type as getProductCard but takes no stock id, so the request cannot be
  // narrowed to one stock.
  virtual QCoro::Task<ProductCardReport> getProductMovements(QString dateFrom, QString dateTo,
                                                             QString productId) = 0;
  virtual QCoro::Task<ProductCardReport> getProductCard(QString dateFrom, QString dateTo, QString productId,
                                                        QString stockId) = 0;
  virtual QCoro::Task<TurnoverReport> getTurnover(QString dateFrom, QString dateTo, QString stockId) = 0;
  virtual QCoro::Task<StockBalanceReport> getOrgBalance(QString inn) = 0;
  // The caller supplies the names beside the ids, so both arguments should be built from the same
  // set of stocks.
  virtual QCoro::Task<StockBalanceReport> getMultiStockBalance(QStringList stockIds,
                                                               StockNamesById stockNames) = 0;
  // The supply stock is given separately from the stockIds list, with its own id and name.
  virtual QCoro::Task<SupplyStatementReport> getSupplyStatement(QStringList stockIds,
                                                                StockNamesById stockNames,
                                                                QString supplyStockId,
                                                                QString supplyStockName) = 0;
  virtual QCoro::Task<SupplyFulfillmentReport> getOverSupply(QString stockId) = 0;
  virtual QCoro::Task<SupplyFulfillmentReport> getSupplyFulfillment(QString stockId) = 0;
};
