#pragma once

// The workspace reports as the report screens turn them into tables. A report carries its rows in the
// service's order; quantities, balances and percentages are decimal texts exactly as sent, and the
// dates are UTC date-times.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

#include "domain/entities/micro_date_time.h"

// Display names of stocks by stock id, as the report screen knows them.
using StockNamesById = QHash<QString, QString>;

struct ReportManufacturer {
  QString shortName;
};

struct ReportUnitItem {
  QString name;
};

struct ReportUnitData {
  std::optional<ReportUnitItem> base;
};

// The product block of a report row.
struct ReportProductInfo {
  QString productName;
  QString productModel;
  QString productArticle;
  ReportManufacturer manufacturer;  // empty texts when the service sent none
  std::optional<ReportUnitData> unit;

  // The name of the base unit; empty when the unit or its base is absent.
  QString unitName() const { return unit && unit->base ? unit->base->name : QString(); }
};

struct AbcAnalysisEntry {
  ReportProductInfo product;
  QString totalMovement;
  qint64 operationCount = 0;
  QString sharePct;
  QString cumulativePct;
  QString category;
};
struct AbcAnalysisReport {
  QList<AbcAnalysisEntry> entries;
};

struct UserActivityEntry {
  QString userName;
  QString userEmail;
  qint64 operationCount = 0;
  QString totalQuantity;
  qint64 moveCount = 0;
  qint64 inventoryCount = 0;
  qint64 stornoCount = 0;
};
struct UserActivityReport {
  QList<UserActivityEntry> entries;
};

struct StornoReportEntry {
  ReportProductInfo product;
  std::optional<MicroDateTime> originalDate;
  std::optional<MicroDateTime> stornoDate;
  QString quantity;
  QString sourceStockName;
  QString destStockName;
  QString originalUser;  // e-mail, else name
  QString stornoUser;    // e-mail, else name
  QString note;
};
struct StornoReport {
  QList<StornoReportEntry> entries;
};

struct InventoryReportEntry {
  ReportProductInfo product;
  std::optional<MicroDateTime> date;
  QString beforeQty;
  QString afterQty;
  QString diffQty;
  QString user;  // e-mail, else name
  QString stockName;
};
struct InventoryReport {
  QList<InventoryReportEntry> entries;
};

struct OrganizationDebtEntry {
  ReportProductInfo product;
  QString targetPath;
  QString creditorPath;
  QString sourceStockPath;
  QString debtQty;
  QString debtorPath;
};
struct OrganizationDebtsReport {
  QList<OrganizationDebtEntry> entries;
};

struct SettlementEntry {
  ReportProductInfo product;
  QString providerName;
  QString targetName;
  QString plannedQty;
  QString deliveredQty;
  QString debtQty;
  QString actualSource;
};
struct SettlementReport {
  QList<SettlementEntry> entries;
};

struct StockTransferEntry {
  ReportProductInfo product;
  std::optional<MicroDateTime> date;
  QString quantity;
  QString sourceStockName;
  QString destStockName;
  QString note;
  QString user;  // e-mail, else name
};
struct StockTransfersReport {
  QList<StockTransferEntry> entries;
};

// A movement of the report's one product.
struct ProductCardEntry {
  std::optional<MicroDateTime> date;
  QString sourceStockName;
  QString destStockName;
  QString quantity;
  bool isIncoming = false;
  QString balanceAfter;
  QString note;
  QString user;  // e-mail, else name
};
struct ProductCardReport {
  QList<ProductCardEntry> entries;
  ReportProductInfo product;
};

struct TurnoverEntry {
  ReportProductInfo product;
  QString openingBalance;
  QString incoming;
  QString outgoing;
  QString closingBalance;
};
struct TurnoverReport {
  QList<TurnoverEntry> entries;
};

// Serves both the balance of one organisation's stocks and the balance of several stocks.
struct StockBalanceEntry {
  ReportProductInfo product;
  QString balance;
};
struct StockBalanceReport {
  QList<StockBalanceEntry> entries;
};

struct SupplyStatementEntry {
  ReportProductInfo product;
  QString plannedQty;
  QString deliveredQty;
  QString remainingQty;
  QString onStocksQty;
  QString needQty;
};
struct SupplyStatementReport {
  QList<SupplyStatementEntry> entries;
  QString supplyStockName;
  QStringList stockNames;  // display names of the stocks that have rows, in the reply's order
};

// Serves the fulfilment, under-fulfilment and over-supply views alike.
struct SupplyFulfillmentEntry {
  ReportProductInfo product;
  QString plannedQty;
  QString balanceQty;
  QString diffQty;
  QString fulfillmentPct;
};
struct SupplyFulfillmentReport {
  QList<SupplyFulfillmentEntry> entries;
};

// A report answer of a kind the report screens do not know how to lay out: kept in its text form.
struct UnknownReport {
  QString text;
};

// The answer of one report run, of any of the report kinds.
using WsReportResult = std::variant<AbcAnalysisReport, UserActivityReport, StornoReport, InventoryReport,
                                    OrganizationDebtsReport, SettlementReport, StockTransfersReport,
                                    ProductCardReport, TurnoverReport, StockBalanceReport,
                                    SupplyStatementReport, SupplyFulfillmentReport, UnknownReport>;
