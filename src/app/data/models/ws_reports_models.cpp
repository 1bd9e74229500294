#include "data/models/ws_reports_models.h"

#include "api/pb/ws_reports.pb.h"
#include "data/models/model_rules.h"

namespace {

// The user shown in a report row: the e-mail when the service sent one, else the name.
QString userText(const std::string& email, const std::string& name) {
  // An empty e-mail counts as not sent, since the test is on content and not on presence. With an
  // empty email and the name "Ann" the row shows "Ann"; with both empty it shows an empty text.
  // Both parameters are strings, so swapped arguments would compile and make the name win.
  return textOf(email.empty() ? name : email);
}

}  // namespace

ReportManufacturerDto ReportManufacturerDto::fromProto(const zenmor::ReportManufacturer& message) {
  return ReportManufacturerDto{.inn = textOf(message.inn()), .shortName = textOf(message.short_name())};
}

// The inn stays behind in the transport struct; the entity is built from the short name alone.
ReportManufacturer ReportManufacturerDto::toDomain() const {
  return ReportManufacturer{.shortName = shortName};
}

ReportUnitItemDto ReportUnitItemDto::fromProto(const zenmor::UnitItem& message) {
  return ReportUnitItemDto{
      .name = textOf(message.name()),
      .fullName = textOf(message.full_name()),
      .toBase = textOf(message.to_base()),
  };
}

// fullName and toBase end here; only the name goes on to the domain.
ReportUnitItem ReportUnitItemDto::toDomain() const {
  return ReportUnitItem{.name = name};
}

// Fills the struct step by step, since the additional units need a loop. It starts with no base,
// an empty map and precision 0.
ReportUnitDataDto ReportUnitDataDto::fromProto(const zenmor::UnitData& message) {
  ReportUnitDataDto dto;
  // has_base() travels along with the message because base() on an unset field returns protobuf's
  // default instance, which alone could not be told from a unit sent with empty texts.
  dto.base = presentModel<ReportUnitItemDto>(message.has_base(), message.base());
  // The entries are messages with a key and a value field, not pairs of a protobuf map, so they
  // are visited in the order of the reply and inserted in that order. With no entries the map
  // stays empty.
  for (const auto& entry : message.additional()) {
    // The value is read without a presence check: an entry that came without one still adds its
    // key, with empty texts in the unit item.
    dto.additional.insert(textOf(entry.key()), ReportUnitItemDto::fromProto(entry.value()));
  }
  // A plain assignment also accepts a narrowing conversion, which the braced initialisers used for
  // the counts of other structs do not.
  dto.precision = message.precision();
  return dto;
}

// Reduces the unit data to its optional base unit; the additional units and the precision are not
// handed on.
ReportUnitData ReportUnitDataDto::toDomain() const {
  return ReportUnitData{.base = toDomainOptional(base)};
}

// Shared by the product rows and the product card reply. A missing manufacturer becomes a struct
// of empty texts, so it cannot be told from one sent empty, while the unit is an optional and
// keeps that difference.
ReportProductInfoDto ReportProductInfoDto::fromProto(const zenmor::ReportProductInfo& message) {
  return ReportProductInfoDto{
      .productId = textOf(message.product_id()),
      .productName = textOf(message.product_name()),
      .productFullName = textOf(message.product_full_name()),
      .productModel = textOf(message.product_model()),
      .productArticle = textOf(message.product_article()),
      .productDescription = textOf(message.product_description()),
      .manufacturer = message.has_manufacturer() ? ReportManufacturerDto::fromProto(message.manufacturer())
                                                 : ReportManufacturerDto{},
      .unit = presentModel<ReportUnitDataDto>(message.has_unit(), message.unit()),
  };
}

// The id, full name and description are dropped, so no product id reaches the domain through this
// method. The manufacturer is converted without a test because it is held by value.
ReportProductInfo ReportProductInfoDto::toDomain() const {
  return ReportProductInfo{
      .productName = productName,
      .productModel = productModel,
      .productArticle = productArticle,
      .manufacturer = manufacturer.toDomain(),
      .unit = toDomainOptional(unit),
  };
}

// ABC analysis

AbcAnalysisEntryDto AbcAnalysisEntryDto::fromProto(const zenmor::AbcAnalysisEntry& message) {
  // product() is read without has_product(): for a row without a product protobuf returns its
  // default instance, and the row gets a product with empty texts and no unit. The other rows with
  // a product read it the same way.
  return AbcAnalysisEntryDto{
      .product = ReportProductInfoDto::fromProto(message.product()),
      .totalMovement = textOf(message.total_movement()),
      .operationCount = message.operation_count(),
      .sharePct = textOf(message.share_pct()),
      .cumulativePct = textOf(message.cumulative_pct()),
      .category = textOf(message.category()),
  };
}

AbcAnalysisEntry AbcAnalysisEntryDto::toDomain() const {
  return AbcAnalysisEntry{
      .product = product.toDomain(),
      .totalMovement = totalMovement,
      .operationCount = operationCount,
      .sharePct = sharePct,
      .cumulativePct = cumulativePct,
      .category = category,
  };
}

// entityListOf is named with the transport row type, yet the list it returns must hold domain
// rows, as the type of the entries field requires. The stock name belongs to the reply as a whole
// and not to a row.
AbcAnalysisResponseDto AbcAnalysisResponseDto::fromProto(const zenmor::AbcAnalysisResponse& message) {
  return AbcAnalysisResponseDto{
      .entries = entityListOf<AbcAnalysisEntryDto>(message.entries()),
      .stockName = textOf(message.stock_name()),
  };
}

// stockName is not handed on, so a caller who needs it must read it from this struct. The method
// is const and therefore copies the list, which is cheap because QList shares its data until one
// side changes it.
AbcAnalysisReport AbcAnalysisResponseDto::toDomain() const {
  return AbcAnalysisReport{.entries = entries};
}

// User activity

UserActivityEntryDto UserActivityEntryDto::fromProto(const zenmor::UserActivityEntry& message) {
  // Name and e-mail stay apart here instead of going through userText, so the entity gets both and
  // a missing e-mail remains visible as an empty text.
  return UserActivityEntryDto{
      .userId = textOf(message.user_id()),
      .userName = textOf(message.user_name()),
      .userEmail = textOf(message.user_email()),
      .operationCount = message.operation_count(),
      .totalQuantity = textOf(message.total_quantity()),
      .moveCount = message.move_count(),
      .inventoryCount = message.inventory_count(),
      .stornoCount = message.storno_count(),
  };
}

// Only userId is left out; the counts and the total quantity go on unchanged.
UserActivityEntry UserActivityEntryDto::toDomain() const {
  return UserActivityEntry{
      .userName = userName,
      .userEmail = userEmail,
      .operationCount = operationCount,
      .totalQuantity = totalQuantity,
      .moveCount = moveCount,
      .inventoryCount = inventoryCount,
      .stornoCount = stornoCount,
  };
}

UserActivityResponseDto UserActivityResponseDto::fromProto(const zenmor::UserActivityResponse& message) {
  return UserActivityResponseDto{.entries = entityListOf<UserActivityEntryDto>(message.entries())};
}

UserActivityReport UserActivityResponseDto::toDomain() const {
  return UserActivityReport{.entries = entries};
}

// Storno

StornoReportEntryDto StornoReportEntryDto::fromProto(const zenmor::StornoReportEntry& message) {
  // The two users fall back separately, so one row can show an e-mail for the original user and a
  // name for the storno user. The name fields of the message are original_user and storno_user,
  // without a suffix, and each must be paired with the e-mail of the same person.
  return StornoReportEntryDto{
      .product = ReportProductInfoDto::fromProto(message.product()),
      .originalDate = tsToUtcDate(message.original_date()),
      .stornoDate = tsToUtcDate(message.storno_date()),
      .quantity = textOf(message.quantity()),
      .sourceStockName = textOf(message.source_stock_name()),
      .destStockName = textOf(message.dest_stock_name()),
      .originalUser = userText(message.original_user_email(), message.original_user()),
      .stornoUser = userText(message.storno_user_email(), message.storno_user()),
      .note = textOf(message.note()),
  };
}

// originalUser and stornoUser are single texts by now, so the entity cannot tell whether it holds
// an e-mail or a name.
StornoReportEntry StornoReportEntryDto::toDomain() const {
  return StornoReportEntry{
      .product = product.toDomain(),
      .originalDate = originalDate,
      .stornoDate = stornoDate,
      .quantity = quantity,
      .sourceStockName = sourceStockName,
      .destStockName = destStockName,
      .originalUser = originalUser,
      .stornoUser = stornoUser,
      .note = note,
  };
}

StornoReportResponseDto StornoReportResponseDto::fromProto(const zenmor::StornoReportResponse& message) {
  return StornoReportResponseDto{.entries = entityListOf<StornoReportEntryDto>(message.entries())};
}

StornoReport StornoReportResponseDto::toDomain() const {
  return StornoReport{.entries = entries};
}

// Inventory

InventoryReportEntryDto InventoryReportEntryDto::fromProto(const zenmor::InventoryReportEntry& message) {
  // diffQty is taken from the message and not computed from the quantities before and after. All
  // three are texts, and nothing here checks that they agree.
  return InventoryReportEntryDto{
      .product = ReportProductInfoDto::fromProto(message.product()),
      .date = tsToUtcDate(message.date()),
      .beforeQty = textOf(message.before_qty()),
      .afterQty = textOf(message.after_qty()),
      .diffQty = textOf(message.diff_qty()),
      .user = userText(message.user_email(), message.user_name()),
      .stockName = textOf(message.stock_name()),
  };
}

// The row has no ids of its own to drop, so everything but the reduced product passes unchanged,
// an absent date included.
InventoryReportEntry InventoryReportEntryDto::toDomain() const {
  return InventoryReportEntry{
      .product = product.toDomain(),
      .date = date,
      .beforeQty = beforeQty,
      .afterQty = afterQty,
      .diffQty = diffQty,
      .user = user,
      .stockName = stockName,
  };
}

InventoryReportResponseDto InventoryReportResponseDto::fromProto(
    const zenmor::InventoryReportResponse& message) {
  return InventoryReportResponseDto{.entries = entityListOf<InventoryReportEntryDto>(message.entries())};
}

InventoryReport InventoryReportResponseDto::toDomain() const {
  return InventoryReport{.entries = entries};
}

// Organisation debts

OrganizationDebtEntryDto OrganizationDebtEntryDto::fromProto(const zenmor::OrganizationDebtEntry& message) {
  // The source stock and the debtor come with an id and a path, the target and the creditor with a
  // path only.
  return OrganizationDebtEntryDto{
      .product = ReportProductInfoDto::fromProto(message.product()),
      .targetPath = textOf(message.target_path()),
      .creditorPath = textOf(message.creditor_path()),
      .sourceStockId = textOf(message.source_stock_id()),
      .sourceStockPath = textOf(message.source_stock_path()),
      .debtQty = textOf(message.debt_qty()),
      .debtorId = textOf(message.debtor_id()),
      .debtorPath = textOf(message.debtor_path()),
  };
}

// sourceStockId and debtorId are dropped. From here on only the paths tell stocks and debtors
// apart, so two with equal paths look the same in the report.
OrganizationDebtEntry OrganizationDebtEntryDto::toDomain() const {
  return OrganizationDebtEntry{
      .product = product.toDomain(),
      .targetPath = targetPath,
      .creditorPath = creditorPath,
      .sourceStockPath = sourceStockPath,
      .debtQty = debtQty,
      .debtorPath = debtorPath,
  };
}

OrganizationDebtsResponseDto OrganizationDebtsResponseDto::fromProto(
    const zenmor::OrganizationDebtsResponse& message) {
  return OrganizationDebtsResponseDto{.entries = entityListOf<OrganizationDebtEntryDto>(message.entries())};
}

OrganizationDebtsReport OrganizationDebtsResponseDto::toDomain() const {
  return OrganizationDebtsReport{.entries = entries};
}

// Settlements

SettlementEntryDto SettlementEntryDto::fromProto(const zenmor::SettlementEntry& message) {
  // debtQty is copied as sent, not worked out as planned less delivered, so it may differ from
  // that difference without any notice here.
  return SettlementEntryDto{
      .product = ReportProductInfoDto::fromProto(message.product()),
      .providerId = textOf(message.provider_id()),
      .providerName = textOf(message.provider_name()),
      .targetId = textOf(message.target_id()),
      .targetName = textOf(message.target_name()),
      .plannedQty = textOf(message.planned_qty()),
      .deliveredQty = textOf(message.delivered_qty()),
      .debtQty = textOf(message.debt_qty()),
      .actualSource = textOf(message.actual_source()),
  };
}

// providerId and targetId stay behind; the entity knows both sides by name only.
SettlementEntry SettlementEntryDto::toDomain() const {
  return SettlementEntry{
      .product = product.toDomain(),
      .providerName = providerName,
      .targetName = targetName,
      .plannedQty = plannedQty,
      .deliveredQty = deliveredQty,
      .debtQty = debtQty,
      .actualSource = actualSource,
  };
}

SettlementResponseDto SettlementResponseDto::fromProto(const zenmor::SettlementResponse& message) {
  return SettlementResponseDto{.entries = entityListOf<SettlementEntryDto>(message.entries())};
}

SettlementReport SettlementResponseDto::toDomain() const {
  return SettlementReport{.entries = entries};
}

// Stock transfers

StockTransferEntryDto StockTransferEntryDto::fromProto(const zenmor::StockTransferEntry& message) {
  // The e-mail goes first into userText and the name second, the reverse of the usual
  // name-then-address order, and the compiler cannot catch a swap.
  return StockTransferEntryDto{
      .product = ReportProductInfoDto::fromProto(message.product()),
      .date = tsToUtcDate(message.date()),
      .quantity = textOf(message.quantity()),
      .sourceStockId = textOf(message.source_stock_id()),
      .sourceStockName = textOf(message.source_stock_name()),
      .destStockId = textOf(message.dest_stock_id()),
      .destStockName = textOf(message.dest_stock_name()),
      .note = textOf(message.note()),
      .user = userText(message.user_email(), message.user_name()),
  };
}

// Both stock ids are dropped and the names take their place, with no fallback: a stock sent with
// an id but an empty name reaches the entity with an empty name.
StockTransferEntry StockTransferEntryDto::toDomain() const {
  return StockTransferEntry{
      .product = product.toDomain(),
      .date = date,
      .quantity = quantity,
      .sourceStockName = sourceStockName,
      .destStockName = destStockName,
      .note = note,
      .user = user,
  };
}

StockTransfersResponseDto StockTransfersResponseDto::fromProto(
    const zenmor::StockTransfersResponse& message) {
  return StockTransfersResponseDto{.entries = entityListOf<StockTransferEntryDto>(message.entries())};
}

StockTransfersReport StockTransfersResponseDto::toDomain() const {
  return StockTransfersReport{.entries = entries};
}

// Product card and product movements

ProductCardEntryDto ProductCardEntryDto::fromProto(const zenmor::ProductCardEntry& message) {
  // isIncoming and balanceAfter come from the reply. The direction is not derived from the two
  // stocks and the balance is not a running sum, so each row converts without its neighbours.
  return ProductCardEntryDto{
      .date = tsToUtcDate(message.date()),
      .sourceStockId = textOf(message.source_stock_id()),
      .sourceStockName = textOf(message.source_stock_name()),
      .destStockId = textOf(message.dest_stock_id()),
      .destStockName = textOf(message.dest_stock_name()),
      .quantity = textOf(message.quantity()),
      .isIncoming = message.is_incoming(),
      .balanceAfter = textOf(message.balance_after()),
      .note = textOf(message.note()),
      .user = userText(message.user_email(), message.user_name()),
  };
}

// Drops the two stock ids. The row has no product, because the whole card is about the one product
// held by the reply.
ProductCardEntry ProductCardEntryDto::toDomain() const {
  return ProductCardEntry{
      .date = date,
      .sourceStockName = sourceStockName,
      .destStockName = destStockName,
      .quantity = quantity,
      .isIncoming = isIncoming,
      .balanceAfter = balanceAfter,
      .note = note,
      .user = user,
  };
}

ProductCardResponseDto ProductCardResponseDto::fromProto(const zenmor::ProductCardResponse& message) {
  // The product is read once for the reply. If it was not sent, protobuf's default instance yields
  // empty texts, and the rows are still read.
  return ProductCardResponseDto{
      .entries = entityListOf<ProductCardEntryDto>(message.entries()),
      .product = ReportProductInfoDto::fromProto(message.product()),
      .stockName = textOf(message.stock_name()),
  };
}

ProductCardReport ProductCardResponseDto::toDomain() const {
  return ProductCardReport{.entries = entries, .product = product.toDomain()};
}

// Turnover

TurnoverEntryDto TurnoverEntryDto::fromProto(const zenmor::TurnoverEntry& message) {
  // The closing balance is copied, not computed. Opening "10", incoming "5", outgoing "3" and
  // closing "12" arrive as just these texts, and a closing text of "11" would pass in the same
  // way.
  return TurnoverEntryDto{
      .product = ReportProductInfoDto::fromProto(message.product()),
      .openingBalance = textOf(message.opening_balance()),
      .incoming = textOf(message.incoming()),
      .outgoing = textOf(message.outgoing()),
      .closingBalance = textOf(message.closing_balance()),
  };
}

TurnoverEntry TurnoverEntryDto::toDomain() const {
  return TurnoverEntry{
      .product = product.toDomain(),
      .openingBalance = openingBalance,
      .incoming = incoming,
      .outgoing = outgoing,
      .closingBalance = closingBalance,
  };
}

TurnoverResponseDto TurnoverResponseDto::fromProto(const zenmor::TurnoverResponse& message) {
  return TurnoverResponseDto{
      .entries = entityListOf<TurnoverEntryDto>(message.entries()),
      .stockName = textOf(message.stock_name()),
  };
}

// The report gets the rows without stockName, as in the ABC analysis.
TurnoverReport TurnoverResponseDto::toDomain() const {
  return TurnoverReport{.entries = entries};
}

// Stock balances

ReportStockBalanceEntryDto ReportStockBalanceEntryDto::fromProto(
    const zenmor::ReportStockBalanceEntry& message) {
  return ReportStockBalanceEntryDto{
      .product = ReportProductInfoDto::fromProto(message.product()),
      .balance = textOf(message.balance()),
  };
}

// Builds the row entity that the single and the multi-stock reply both use, so a change here
// reaches both reports.
StockBalanceEntry ReportStockBalanceEntryDto::toDomain() const {
  return StockBalanceEntry{.product = product.toDomain(), .balance = balance};
}

ReportStockBalanceResponseDto ReportStockBalanceResponseDto::fromProto(
    const zenmor::ReportStockBalanceResponse& message) {
  return ReportStockBalanceResponseDto{
      .entries = entityListOf<ReportStockBalanceEntryDto>(message.entries()),
      .stockName = textOf(message.stock_name()),
  };
}

StockBalanceReport ReportStockBalanceResponseDto::toDomain() const {
  return StockBalanceReport{.entries = entries};
}

// Reuses the row type of the single reply. The stock ids form a separate list, and nothing here
// links an id to a row.
MultiStockBalanceResponseDto MultiStockBalanceResponseDto::fromProto(
    const zenmor::ReportMultiStockBalanceResponse& message) {
  return MultiStockBalanceResponseDto{
      .entries = entityListOf<ReportStockBalanceEntryDto>(message.entries()),
      .stockIdsWithEntries = textList(message.stock_ids_with_entries()),
  };
}

// The map is ignored, so an empty one gives the same report. stockIdsWithEntries is not handed on
// either.
StockBalanceReport MultiStockBalanceResponseDto::toDomain(const StockNamesById& /*stockNames*/) const {
  return StockBalanceReport{.entries = entries};
}

// Supply statement

SupplyStatementEntryDto SupplyStatementEntryDto::fromProto(const zenmor::SupplyStatementEntry& message) {
  // The five quantities are independent copies from the message; remainingQty and needQty are not
  // derived from the others.
  return SupplyStatementEntryDto{
      .product = ReportProductInfoDto::fromProto(message.product()),
      .plannedQty = textOf(message.planned_qty()),
      .deliveredQty = textOf(message.delivered_qty()),
      .remainingQty = textOf(message.remaining_qty()),
      .onStocksQty = textOf(message.on_stocks_qty()),
      .needQty = textOf(message.need_qty()),
  };
}

SupplyStatementEntry SupplyStatementEntryDto::toDomain() const {
  return SupplyStatementEntry{
      .product = product.toDomain(),
      .plannedQty = plannedQty,
      .deliveredQty = deliveredQty,
      .remainingQty = remainingQty,
      .onStocksQty = onStocksQty,
      .needQty = needQty,
  };
}

SupplyStatementResponseDto SupplyStatementResponseDto::fromProto(
    const zenmor::SupplyStatementResponse& message) {
  return SupplyStatementResponseDto{
      .entries = entityListOf<SupplyStatementEntryDto>(message.entries()),
      .stockIdsWithEntries = textList(message.stock_ids_with_entries()),
  };
}

// Joins the reply with two values the caller brings. The name map must be filled before the call,
// because unknown ids are skipped without a signal: an empty map gives an empty name list while
// the entries stay whole. supplyStockName passes through unchanged, even when empty.
SupplyStatementReport SupplyStatementResponseDto::toDomain(const StockNamesById& stockNames,
                                                           const QString& supplyStockName) const {
  QStringList names;
  for (const QString& id : stockIdsWithEntries) {
    // The comparison with cend() must come before the dereference. With ids "a", "b", "c" and a
    // map that knows "a" as "North" and "c" as "South", the result is "North", "South". Index 1
    // then belongs to "c", so names must not be matched to ids by position. A repeated id repeats
    // its name.
    if (const auto found = stockNames.constFind(id); found != stockNames.cend()) names.append(*found);
  }
  return SupplyStatementReport{
      .entries = entries,
      .supplyStockName = supplyStockName,
      .stockNames = names,
  };
}

// Supply fulfilment

SupplyFulfillmentEntryDto SupplyFulfillmentEntryDto::fromProto(
    const zenmor::SupplyFulfillmentEntry& message) {
  // diffQty and fulfillmentPct arrive ready as texts. No division happens here, so a planned
  // quantity of zero needs no special case.
  return SupplyFulfillmentEntryDto{
      .product = ReportProductInfoDto::fromProto(message.product()),
      .plannedQty = textOf(message.planned_qty()),
      .balanceQty = textOf(message.balance_qty()),
      .diffQty = textOf(message.diff_qty()),
      .fulfillmentPct = textOf(message.fulfillment_pct()),
  };
}

SupplyFulfillmentEntry SupplyFulfillmentEntryDto::toDomain() const {
  return SupplyFulfillmentEntry{
      .product = product.toDomain(),
      .plannedQty = plannedQty,
      .balanceQty = balanceQty,
      .diffQty = diffQty,
      .fulfillmentPct = fulfillmentPct,
  };
}

SupplyFulfillmentResponseDto SupplyFulfillmentResponseDto::fromProto(
    const zenmor::SupplyFulfillmentResponse& message) {
  return SupplyFulfillmentResponseDto{.entries = entityListOf<SupplyFulfillmentEntryDto>(message.entries())};
}

SupplyFulfillmentReport SupplyFulfillmentResponseDto::toDomain() const {
  return SupplyFulfillmentReport{.entries = entries};
}
