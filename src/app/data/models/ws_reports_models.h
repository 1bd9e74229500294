#pragma once

// Transport models of the workspace report service. Report models have no JSON form; their dates
// are UTC date-times. A report's entries are a list no count names: each is read straight into its
// entity where the answer is decoded (entityListOf), and the report's toDomain hands the list on whole.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "domain/entities/micro_date_time.h"
#include "domain/entities/ordered_map.h"
#include "domain/entities/ws_report.h"

namespace zenmor {
// Forward declarations suffice because the messages appear below only as const references, and
// they keep the generated protobuf header out of the code that includes this one. Many of these
// names also exist as domain entities in the global namespace, so the zenmor:: prefix decides
// which type is meant: zenmor::TurnoverEntry is the message, TurnoverEntry the entity.
class ReportManufacturer;
class ReportProductInfo;
class UnitData;
class UnitItem;
class AbcAnalysisEntry;
class AbcAnalysisResponse;
class UserActivityEntry;
class UserActivityResponse;
class StornoReportEntry;
class StornoReportResponse;
class InventoryReportEntry;
class InventoryReportResponse;
class OrganizationDebtEntry;
class OrganizationDebtsResponse;
class SettlementEntry;
class SettlementResponse;
class StockTransferEntry;
class StockTransfersResponse;
class ProductCardEntry;
class ProductCardResponse;
class TurnoverEntry;
class TurnoverResponse;
class ReportStockBalanceEntry;
class ReportStockBalanceResponse;
class ReportMultiStockBalanceResponse;
class SupplyStatementEntry;
class SupplyStatementResponse;
class SupplyFulfillmentEntry;
class SupplyFulfillmentResponse;
}  // namespace zenmor

// Held by value in the product, where a default-made object also stands for a manufacturer that
// was not sent.
struct ReportManufacturerDto {
  QString inn;
  QString shortName;

  static ReportManufacturerDto fromProto(const zenmor::ReportManufacturer& message);
  ReportManufacturer toDomain() const;
};

// Serves both as the base unit and as the value of an additional unit.
struct ReportUnitItemDto {
  QString name;
  QString fullName;
  QString toBase;

  static ReportUnitItemDto fromProto(const zenmor::UnitItem& message);
  ReportUnitItem toDomain() const;
};

struct ReportUnitDataDto {
  // Empty when the message has no base unit, which differs from a base unit with empty texts.
  std::optional<ReportUnitItemDto> base;
  // Keyed by the text key of the message entry. The map is read but does not reach the domain.
  OrderedMap<ReportUnitItemDto> additional;
  // Starts at 0 because a plain integer has no value of its own in a default-made struct. It is
  // not handed to the domain and is not applied to any quantity here.
  qint64 precision = 0;

  static ReportUnitDataDto fromProto(const zenmor::UnitData& message);
  ReportUnitData toDomain() const;
};

// The product part shared by the report rows and the product card. Its id, full name and
// description are available only on this struct.
struct ReportProductInfoDto {
  QString productId;
  QString productName;
  QString productFullName;
  QString productModel;
  QString productArticle;
  QString productDescription;
  ReportManufacturerDto manufacturer;  // empty texts when the message carries none
  // An optional, so code that reads it must test for a value first.
  std::optional<ReportUnitDataDto> unit;

  static ReportProductInfoDto fromProto(const zenmor::ReportProductInfo& message);
  ReportProductInfo toDomain() const;
};

// ABC analysis
struct AbcAnalysisEntryDto {
  ReportProductInfoDto product;
  // This and the two percentages are unparsed texts. Sorting or adding them needs a conversion
  // first, since as texts "9" comes after "10".
  QString totalMovement;
  qint64 operationCount = 0;
  QString sharePct;
  QString cumulativePct;
  QString category;

  static AbcAnalysisEntryDto fromProto(const zenmor::AbcAnalysisEntry& message);
  AbcAnalysisEntry toDomain() const;
};
struct AbcAnalysisResponseDto {
  // Domain rows, not AbcAnalysisEntryDto. A new row field therefore has to pass through the row
  // struct, both of its conversions and the entity before it shows up here.
  QList<AbcAnalysisEntry> entries;
  QString stockName;

  static AbcAnalysisResponseDto fromProto(const zenmor::AbcAnalysisResponse& message);
  AbcAnalysisReport toDomain() const;
};

// User activity
struct UserActivityEntryDto {
  // Kept only in the transport row, so the domain entry is known by name and e-mail.
  QString userId;
  QString userName;
  QString userEmail;
  qint64 operationCount = 0;
  QString totalQuantity;
  qint64 moveCount = 0;
  qint64 inventoryCount = 0;
  qint64 stornoCount = 0;

  static UserActivityEntryDto fromProto(const zenmor::UserActivityEntry& message);
  UserActivityEntry toDomain() const;
};
struct UserActivityResponseDto {
  QList<UserActivityEntry> entries;

  static UserActivityResponseDto fromProto(const zenmor::UserActivityResponse& message);
  UserActivityReport toDomain() const;
};

// Storno
struct StornoReportEntryDto {
  ReportProductInfoDto product;
  // Both dates are optional and independent of each other, so a reader has to test each one.
  std::optional<MicroDateTime> originalDate;
  std::optional<MicroDateTime> stornoDate;
  QString quantity;
  QString sourceStockName;
  QString destStockName;
  // Holds the e-mail, or the name when the e-mail was empty; both empty leaves it empty.
  // stornoUser follows the same rule.
  QString originalUser;
  QString stornoUser;
  QString note;

  static StornoReportEntryDto fromProto(const zenmor::StornoReportEntry& message);
  StornoReportEntry toDomain() const;
};
struct StornoReportResponseDto {
  QList<StornoReportEntry> entries;

  static StornoReportResponseDto fromProto(const zenmor::StornoReportResponse& message);
  StornoReport toDomain() const;
};

// Inventory
struct InventoryReportEntryDto {
  ReportProductInfoDto product;
  std::optional<MicroDateTime> date;
  QString beforeQty;
  QString afterQty;
  // The difference as sent by the service, not recalculated from the two quantities above.
  QString diffQty;
  QString user;
  QString stockName;

  static InventoryReportEntryDto fromProto(const zenmor::InventoryReportEntry& message);
  InventoryReportEntry toDomain() const;
};
struct InventoryReportResponseDto {
  QList<InventoryReportEntry> entries;

  static InventoryReportResponseDto fromProto(const zenmor::InventoryReportResponse& message);
  InventoryReport toDomain() const;
};

// Organisation debts
struct OrganizationDebtEntryDto {
  ReportProductInfoDto product;
  QString targetPath;
  QString creditorPath;
  // This id and debtorId stop at the transport row; the entity gets the paths.
  QString sourceStockId;
  QString sourceStockPath;
  QString debtQty;
  QString debtorId;
  QString debtorPath;

  static OrganizationDebtEntryDto fromProto(const zenmor::OrganizationDebtEntry& message);
  OrganizationDebtEntry toDomain() const;
};
struct OrganizationDebtsResponseDto {
  QList<OrganizationDebtEntry> entries;

  static OrganizationDebtsResponseDto fromProto(const zenmor::OrganizationDebtsResponse& message);
  OrganizationDebtsReport toDomain() const;
};

// Settlements
struct SettlementEntryDto {
  ReportProductInfoDto product;
  // providerId and targetId are not passed to the entity, which receives the matching names.
  QString providerId;
  QString providerName;
  QString targetId;
  QString targetName;
  QString plannedQty;
  QString deliveredQty;
  QString debtQty;
  QString actualSource;

  static SettlementEntryDto fromProto(const zenmor::SettlementEntry& message);
  SettlementEntry toDomain() const;
};
struct SettlementResponseDto {
  QList<SettlementEntry> entries;

  static SettlementResponseDto fromProto(const zenmor::SettlementResponse& message);
  SettlementReport toDomain() const;
};

// Stock transfers: incoming, outgoing and stock to stock
struct StockTransferEntryDto {
  ReportProductInfoDto product;
  std::optional<MicroDateTime> date;
  QString quantity;
  // The ids of both stocks stay in this struct, and the entity receives only their names.
  QString sourceStockId;
  QString sourceStockName;
  QString destStockId;
  QString destStockName;
  QString note;
  QString user;

  static StockTransferEntryDto fromProto(const zenmor::StockTransferEntry& message);
  StockTransferEntry toDomain() const;
};
struct StockTransfersResponseDto {
  QList<StockTransferEntry> entries;

  static StockTransfersResponseDto fromProto(const zenmor::StockTransfersResponse& message);
  StockTransfersReport toDomain() const;
};

// Product card and product movements
struct ProductCardEntryDto {
  // The row names no product; it belongs to the one product of the reply.
  std::optional<MicroDateTime> date;
  QString sourceStockId;
  QString sourceStockName;
  QString destStockId;
  QString destStockName;
  QString quantity;
  // Taken from the message as a flag of its own; false is also what an unset flag reads as.
  bool isIncoming = false;
  // The balance text sent with this row, so it does not depend on the rows before it.
  QString balanceAfter;
  QString note;
  QString user;

  static ProductCardEntryDto fromProto(const zenmor::ProductCardEntry& message);
  ProductCardEntry toDomain() const;
};
struct ProductCardResponseDto {
  QList<ProductCardEntry> entries;
  ReportProductInfoDto product;  // read even when the reply carries none
  QString stockName;

  static ProductCardResponseDto fromProto(const zenmor::ProductCardResponse& message);
  ProductCardReport toDomain() const;
};

// Turnover
struct TurnoverEntryDto {
  ReportProductInfoDto product;
  QString openingBalance;
  QString incoming;
  QString outgoing;
  // Sent by the service next to the other three amounts and not checked against them.
  QString closingBalance;

  static TurnoverEntryDto fromProto(const zenmor::TurnoverEntry& message);
  TurnoverEntry toDomain() const;
};
struct TurnoverResponseDto {
  QList<TurnoverEntry> entries;
  QString stockName;

  static TurnoverResponseDto fromProto(const zenmor::TurnoverResponse& message);
  TurnoverReport toDomain() const;
};

// Balance of one organisation's stocks, and of several stocks
struct ReportStockBalanceEntryDto {
  // Together with the balance this is the whole row: it carries no stock id, so the multi-stock
  // reply cannot assign its rows to stocks through it.
  ReportProductInfoDto product;
  QString balance;

  static ReportStockBalanceEntryDto fromProto(const zenmor::ReportStockBalanceEntry& message);
  StockBalanceEntry toDomain() const;
};
struct ReportStockBalanceResponseDto {
  QList<StockBalanceEntry> entries;
  QString stockName;

  static ReportStockBalanceResponseDto fromProto(const zenmor::ReportStockBalanceResponse& message);
  StockBalanceReport toDomain() const;
};
struct MultiStockBalanceResponseDto {
  QList<StockBalanceEntry> entries;
  // Kept for callers that read this struct; the balance report does not receive it.
  QStringList stockIdsWithEntries;

  static MultiStockBalanceResponseDto fromProto(const zenmor::ReportMultiStockBalanceResponse& message);
  // Takes the stock names as the supply statement does; the balance report keeps none of them.
  StockBalanceReport toDomain(const StockNamesById& stockNames) const;
};

// Supply statement
struct SupplyStatementEntryDto {
  ReportProductInfoDto product;
  QString plannedQty;
  QString deliveredQty;
  QString remainingQty;
  QString onStocksQty;
  QString needQty;

  static SupplyStatementEntryDto fromProto(const zenmor::SupplyStatementEntry& message);
  SupplyStatementEntry toDomain() const;
};
struct SupplyStatementResponseDto {
  QList<SupplyStatementEntry> entries;
  QStringList stockIdsWithEntries;

  static SupplyStatementResponseDto fromProto(const zenmor::SupplyStatementResponse& message);
  // stockNames of the report: the names of stockIdsWithEntries in the reply's order, skipping ids the
  // map does not know.
  SupplyStatementReport toDomain(const StockNamesById& stockNames, const QString& supplyStockName) const;
};

// Supply fulfilment, under-fulfilment and over-supply
struct SupplyFulfillmentEntryDto {
  ReportProductInfoDto product;
  QString plannedQty;
  QString balanceQty;
  // Both this and fulfillmentPct are copied texts, so their sign and format are whatever the
  // service sent.
  QString diffQty;
  QString fulfillmentPct;

  static SupplyFulfillmentEntryDto fromProto(const zenmor::SupplyFulfillmentEntry& message);
  SupplyFulfillmentEntry toDomain() const;
};
struct SupplyFulfillmentResponseDto {
  QList<SupplyFulfillmentEntry> entries;

  static SupplyFulfillmentResponseDto fromProto(const zenmor::SupplyFulfillmentResponse& message);
  SupplyFulfillmentReport toDomain() const;
};
