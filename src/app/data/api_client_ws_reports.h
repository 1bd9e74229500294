/*
 * Declares an abstract interface whose pure virtual calls each take a token first and return a
 * QCoro::Task that yields one report when awaited. Callers can work through the base class, so
 * what fetches the reports can be replaced without touching them. The interface keeps no state, so
 * the token goes with each call and no call relies on an earlier one. Arguments are taken by
 * value, which lets an implementation written as a coroutine keep its own copies in its frame
 * while it is suspended.
 */
#pragma once

// WsReportsService: the read-only reports of a workspace. Periods are two dates as "YYYY-MM-DD" texts.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// Declaring the answers is enough to name them in the return types below. Code that implements or
// awaits a call needs the full definition, because the result is handed over by value.
struct AbcAnalysisResponseDto;
struct UserActivityResponseDto;
struct StornoReportResponseDto;
struct InventoryReportResponseDto;
struct OrganizationDebtsResponseDto;
struct SettlementResponseDto;
struct StockTransfersResponseDto;
struct ProductCardResponseDto;
struct TurnoverResponseDto;
struct ReportStockBalanceResponseDto;
struct MultiStockBalanceResponseDto;
struct SupplyStatementResponseDto;
struct SupplyFulfillmentResponseDto;

class WsReportsApiClient {
 public:
  virtual ~WsReportsApiClient() = default;

  // The dates and the id are neighbouring QStrings, so the compiler accepts them in any order;
  // keep the declared one in calls and overrides.
  virtual QCoro::Task<AbcAnalysisResponseDto> getAbcAnalysis(QString token, QString dateFrom, QString dateTo,
                                                             QString stockId) = 0;
  virtual QCoro::Task<UserActivityResponseDto> getUserActivity(QString token, QString dateFrom,
                                                               QString dateTo) = 0;
  virtual QCoro::Task<StornoReportResponseDto> getStornoReport(QString token, QString dateFrom,
                                                               QString dateTo) = 0;
  virtual QCoro::Task<InventoryReportResponseDto> getInventoryReport(QString token, QString dateFrom,
                                                                     QString dateTo, QString stockId) = 0;
  virtual QCoro::Task<OrganizationDebtsResponseDto> getOrganizationDebts(QString token, QString creditorId,
                                                                         QString targetId) = 0;
  // The three settlement calls share one answer type, so the same reading code serves them all,
  // but the type does not tell which call an answer came from.
  virtual QCoro::Task<SettlementResponseDto> getSettlementSummary(QString token) = 0;
  virtual QCoro::Task<SettlementResponseDto> getSettlementByTarget(QString token, QString targetId) = 0;
  virtual QCoro::Task<SettlementResponseDto> getSettlementByProvider(QString token, QString providerId) = 0;
  virtual QCoro::Task<StockTransfersResponseDto> getOutgoing(QString token, QString dateFrom, QString dateTo,
                                                             QString stockId) = 0;
  virtual QCoro::Task<StockTransfersResponseDto> getIncoming(QString token, QString dateFrom, QString dateTo,
                                                             QString stockId) = 0;
  // The destination stock comes before the source, the reverse of moveProduct in
  // WsStocksApiClient, where fromStockId leads. A swap compiles and asks for the opposite
  // direction.
  virtual QCoro::Task<StockTransfersResponseDto> getStockTransfers(QString token, QString dateFrom,
                                                                   QString dateTo, QString destStockId,
                                                                   QString sourceStockId) = 0;
  virtual QCoro::Task<ProductCardResponseDto> getProductMovements(QString token, QString dateFrom,
                                                                  QString dateTo, QString productId) = 0;
  virtual QCoro::Task<ProductCardResponseDto> getProductCard(QString token, QString dateFrom, QString dateTo,
                                                             QString productId, QString stockId) = 0;
  virtual QCoro::Task<TurnoverResponseDto> getTurnover(QString token, QString dateFrom, QString dateTo,
                                                       QString stockId) = 0;
  virtual QCoro::Task<ReportStockBalanceResponseDto> getOrgBalance(QString token, QString inn) = 0;
  virtual QCoro::Task<MultiStockBalanceResponseDto> getMultiStockBalance(QString token,
                                                                         QStringList stockIds) = 0;
  virtual QCoro::Task<SupplyStatementResponseDto> getSupplyStatement(QString token, QStringList stockIds,
                                                                     QString supplyStockId) = 0;
  // This call and the next have the same parameters and answer type, so just the method name tells
  // the two reports apart.
  virtual QCoro::Task<SupplyFulfillmentResponseDto> getOverSupply(QString token, QString stockId) = 0;
  virtual QCoro::Task<SupplyFulfillmentResponseDto> getSupplyFulfillment(QString token, QString stockId) = 0;
};
