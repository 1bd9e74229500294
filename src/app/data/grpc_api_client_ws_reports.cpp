// GrpcApiClient: WsReportsService. Reports only read: every answer becomes its report model.
#include "data/grpc_api_client_ws_reports.h"
#include "api/pb/ws_reports.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/ws_reports_models.h"

using namespace grpc_api_detail;

namespace {

// A period as the requests carry it: the two dates unchanged.
void setPeriod(zenmor::DateRange* period, const QString& dateFrom, const QString& dateTo) {
  // Nothing checks that the first date precedes the second or that either is filled in; a reversed
  // or empty pair is written as it stands.
  period->set_date_from(utf8(dateFrom));
  period->set_date_to(utf8(dateTo));
}

}  // namespace

// Shows the path the other reports follow too: turn the token into call options, fill a request,
// name a converter for the reply, then start the call and await it. To add a report, keep that
// order, since the request is given away when the call is made.
QCoro::Task<AbcAnalysisResponseDto> GrpcWsReportsApi::getAbcAnalysis(QString token, QString dateFrom,
                                                                     QString dateTo, QString stockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportAbcAnalysisRequest request;
  request.set_stock_id(utf8(stockId));
  // The mutable accessor creates the nested period inside the request and returns a pointer to it,
  // so the helper never receives null. The request owns that period, so the pointer must not be
  // deleted or used once the request has been moved.
  setPeriod(request.mutable_period(), dateFrom, dateTo);
  // The lambda captures nothing, so it holds no reference to this coroutine's locals and can run
  // whenever the reply arrives.
  auto convert = [](const zenmor::AbcAnalysisResponse& reply) {
    return AbcAnalysisResponseDto::fromProto(reply);
  };
  // The operation text and the client method are given separately, and a mismatch between them
  // would still compile. When copying this block for a new report, change the text, the member
  // pointer, the request type and the converter together.
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetAbcAnalysis"), std::move(request),
                           &zenmor::WsReportsServiceClient::getAbcAnalysis, options, convert);
  // Awaiting hands the converted report to the caller. There is no catch, so a failure in the call
  // or in the conversion surfaces at the caller's own co_await.
  co_return co_await std::move(call);
}

// Limited by period only: no user or stock can be passed, so any narrowing to one user has to be
// done on the returned report.
QCoro::Task<UserActivityResponseDto> GrpcWsReportsApi::getUserActivity(QString token, QString dateFrom,
                                                                       QString dateTo) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportUserActivityRequest request;
  setPeriod(request.mutable_period(), dateFrom, dateTo);
  auto convert = [](const zenmor::UserActivityResponse& reply) {
    return UserActivityResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetUserActivity"), std::move(request),
                           &zenmor::WsReportsServiceClient::getUserActivity, options, convert);
  co_return co_await std::move(call);
}

// Takes a period and nothing else, like getUserActivity, but has its own request and reply types,
// so the two converters cannot be exchanged.
QCoro::Task<StornoReportResponseDto> GrpcWsReportsApi::getStornoReport(QString token, QString dateFrom,
                                                                       QString dateTo) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportStornoRequest request;
  setPeriod(request.mutable_period(), dateFrom, dateTo);
  auto convert = [](const zenmor::StornoReportResponse& reply) {
    return StornoReportResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetStornoReport"), std::move(request),
                           &zenmor::WsReportsServiceClient::getStornoReport, options, convert);
  co_return co_await std::move(call);
}

// Needs both a stock and a period. All four arguments are strings, so a stock id passed where a
// date belongs compiles and is sent unchanged.
QCoro::Task<InventoryReportResponseDto> GrpcWsReportsApi::getInventoryReport(QString token, QString dateFrom,
                                                                             QString dateTo,
                                                                             QString stockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportInventoryRequest request;
  request.set_stock_id(utf8(stockId));
  setPeriod(request.mutable_period(), dateFrom, dateTo);
  auto convert = [](const zenmor::InventoryReportResponse& reply) {
    return InventoryReportResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetInventoryReport"), std::move(request),
                           &zenmor::WsReportsServiceClient::getInventoryReport, options, convert);
  co_return co_await std::move(call);
}

// Has no period to set. The creditor comes before the target in the signature but after it in the
// request code; the setters work by field, so the order of filling does not matter, while the
// order at the call does.
QCoro::Task<OrganizationDebtsResponseDto> GrpcWsReportsApi::getOrganizationDebts(QString token,
                                                                                 QString creditorId,
                                                                                 QString targetId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportOrganizationDebtsRequest request;
  request.set_target_id(utf8(targetId));
  request.set_creditor_id(utf8(creditorId));
  auto convert = [](const zenmor::OrganizationDebtsResponse& reply) {
    return OrganizationDebtsResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetOrganizationDebts"), std::move(request),
                           &zenmor::WsReportsServiceClient::getOrganizationDebts, options, convert);
  co_return co_await std::move(call);
}

// Sends a request with no fields set, so the token in the options is the only thing that varies
// between two calls. The two narrower settlement reports below return the same DTO, which lets a
// caller show all three with the same code.
QCoro::Task<SettlementResponseDto> GrpcWsReportsApi::getSettlementSummary(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportSettlementSummaryRequest request;
  auto convert = [](const zenmor::SettlementResponse& reply) {
    return SettlementResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetSettlementSummary"), std::move(request),
                           &zenmor::WsReportsServiceClient::getSettlementSummary, options, convert);
  co_return co_await std::move(call);
}

// Narrows the settlement report to one target. An empty id is not turned into a summary request
// here; use getSettlementSummary for that.
QCoro::Task<SettlementResponseDto> GrpcWsReportsApi::getSettlementByTarget(QString token, QString targetId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportSettlementTargetRequest request;
  request.set_target_id(utf8(targetId));
  auto convert = [](const zenmor::SettlementResponse& reply) {
    return SettlementResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetSettlementByTarget"), std::move(request),
                           &zenmor::WsReportsServiceClient::getSettlementByTarget, options, convert);
  co_return co_await std::move(call);
}

// Mirrors getSettlementByTarget with the provider as the filter. The ids go into different request
// types, so passing a target id here would compile but ask a different question.
QCoro::Task<SettlementResponseDto> GrpcWsReportsApi::getSettlementByProvider(QString token,
                                                                             QString providerId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportSettlementProviderRequest request;
  request.set_provider_id(utf8(providerId));
  auto convert = [](const zenmor::SettlementResponse& reply) {
    return SettlementResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetSettlementByProvider"), std::move(request),
                           &zenmor::WsReportsServiceClient::getSettlementByProvider, options, convert);
  co_return co_await std::move(call);
}

// Returns the same DTO type as getIncoming and getStockTransfers, so the type does not tell which
// direction was asked for; a caller holding several results must keep track of that itself.
QCoro::Task<StockTransfersResponseDto> GrpcWsReportsApi::getOutgoing(QString token, QString dateFrom,
                                                                     QString dateTo, QString stockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportOutgoingRequest request;
  request.set_stock_id(utf8(stockId));
  setPeriod(request.mutable_period(), dateFrom, dateTo);
  auto convert = [](const zenmor::StockTransfersResponse& reply) {
    return StockTransfersResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetOutgoing"), std::move(request),
                           &zenmor::WsReportsServiceClient::getOutgoing, options, convert);
  co_return co_await std::move(call);
}

// Same arguments and result type as getOutgoing; only the request type and the client method set
// the direction, so both must change if one block is copied from the other.
QCoro::Task<StockTransfersResponseDto> GrpcWsReportsApi::getIncoming(QString token, QString dateFrom,
                                                                     QString dateTo, QString stockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportIncomingRequest request;
  request.set_stock_id(utf8(stockId));
  setPeriod(request.mutable_period(), dateFrom, dateTo);
  auto convert = [](const zenmor::StockTransfersResponse& reply) {
    return StockTransfersResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetIncoming"), std::move(request),
                           &zenmor::WsReportsServiceClient::getIncoming, options, convert);
  co_return co_await std::move(call);
}

// The destination comes before the source in the signature, the reverse of how a transfer is
// usually read. Called with destStockId "B" and sourceStockId "A", it sends source_stock_id "A"
// and dest_stock_id "B"; swapping them compiles and asks for the opposite direction.
QCoro::Task<StockTransfersResponseDto> GrpcWsReportsApi::getStockTransfers(QString token, QString dateFrom,
                                                                           QString dateTo,
                                                                           QString destStockId,
                                                                           QString sourceStockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportStockTransfersRequest request;
  request.set_source_stock_id(utf8(sourceStockId));
  request.set_dest_stock_id(utf8(destStockId));
  // One period applies to the transfer query as a whole; there are no separate dates for the two
  // stocks.
  setPeriod(request.mutable_period(), dateFrom, dateTo);
  auto convert = [](const zenmor::StockTransfersResponse& reply) {
    return StockTransfersResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetStockTransfers"), std::move(request),
                           &zenmor::WsReportsServiceClient::getStockTransfers, options, convert);
  co_return co_await std::move(call);
}

// Follows one product over a period without naming a stock. The result has the same type as
// getProductCard, which takes a stock as well.
QCoro::Task<ProductCardResponseDto> GrpcWsReportsApi::getProductMovements(QString token, QString dateFrom,
                                                                          QString dateTo, QString productId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportProductMovementsRequest request;
  request.set_product_id(utf8(productId));
  setPeriod(request.mutable_period(), dateFrom, dateTo);
  auto convert = [](const zenmor::ProductCardResponse& reply) {
    return ProductCardResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetProductMovements"), std::move(request),
                           &zenmor::WsReportsServiceClient::getProductMovements, options, convert);
  co_return co_await std::move(call);
}

// Adds a stock to the filters of getProductMovements. In the signature the product precedes the
// stock, and both are plain strings, so the compiler will not notice if they are exchanged.
QCoro::Task<ProductCardResponseDto> GrpcWsReportsApi::getProductCard(QString token, QString dateFrom,
                                                                     QString dateTo, QString productId,
                                                                     QString stockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportProductCardRequest request;
  request.set_stock_id(utf8(stockId));
  request.set_product_id(utf8(productId));
  setPeriod(request.mutable_period(), dateFrom, dateTo);
  auto convert = [](const zenmor::ProductCardResponse& reply) {
    return ProductCardResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetProductCard"), std::move(request),
                           &zenmor::WsReportsServiceClient::getProductCard, options, convert);
  co_return co_await std::move(call);
}

// Takes the same period and stock filters as getAbcAnalysis, but the reply becomes a turnover DTO.
QCoro::Task<TurnoverResponseDto> GrpcWsReportsApi::getTurnover(QString token, QString dateFrom,
                                                               QString dateTo, QString stockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportTurnoverRequest request;
  request.set_stock_id(utf8(stockId));
  setPeriod(request.mutable_period(), dateFrom, dateTo);
  auto convert = [](const zenmor::TurnoverResponse& reply) { return TurnoverResponseDto::fromProto(reply); };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetTurnover"), std::move(request),
                           &zenmor::WsReportsServiceClient::getTurnover, options, convert);
  co_return co_await std::move(call);
}

// Selects by inn instead of a stock id and sends no period. The value goes out as given, with no
// check of its length or digits.
QCoro::Task<ReportStockBalanceResponseDto> GrpcWsReportsApi::getOrgBalance(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportOrgBalanceRequest request;
  request.set_inn(utf8(inn));
  auto convert = [](const zenmor::ReportStockBalanceResponse& reply) {
    return ReportStockBalanceResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetOrgBalance"), std::move(request),
                           &zenmor::WsReportsServiceClient::getOrgBalance, options, convert);
  co_return co_await std::move(call);
}

// Asks about several stocks in one call instead of one call for each. The reply becomes a single
// DTO, so this method does not split the answer by stock.
QCoro::Task<MultiStockBalanceResponseDto> GrpcWsReportsApi::getMultiStockBalance(QString token,
                                                                                 QStringList stockIds) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportMultiStockBalanceRequest request;
  // Ids are appended in list order without removing duplicates: {"s1", "s2", "s1"} sends three
  // entries. An empty list leaves the field empty, and the call is still made.
  for (const QString& id : stockIds) request.add_stock_ids(utf8(id));
  auto convert = [](const zenmor::ReportMultiStockBalanceResponse& reply) {
    return MultiStockBalanceResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetMultiStockBalance"), std::move(request),
                           &zenmor::WsReportsServiceClient::getMultiStockBalance, options, convert);
  co_return co_await std::move(call);
}

// Keeps the supply stock apart from the list of other stocks. With supplyStockId "S" and stockIds
// {"A", "B"}, the list sent is just "A" and "B"; "S" is not added to it, so a caller who wants it
// in both places must pass it twice.
QCoro::Task<SupplyStatementResponseDto> GrpcWsReportsApi::getSupplyStatement(QString token,
                                                                             QStringList stockIds,
                                                                             QString supplyStockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportSupplyStatementRequest request;
  request.set_supply_stock_id(utf8(supplyStockId));
  for (const QString& id : stockIds) request.add_stock_ids(utf8(id));
  auto convert = [](const zenmor::SupplyStatementResponse& reply) {
    return SupplyStatementResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetSupplyStatement"), std::move(request),
                           &zenmor::WsReportsServiceClient::getSupplyStatement, options, convert);
  co_return co_await std::move(call);
}

// Shares its argument and its reply type with getSupplyFulfillment, so both results fit the same
// display code; the request type and the client method decide which report comes back.
QCoro::Task<SupplyFulfillmentResponseDto> GrpcWsReportsApi::getOverSupply(QString token, QString stockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportOverSupplyRequest request;
  request.set_stock_id(utf8(stockId));
  auto convert = [](const zenmor::SupplyFulfillmentResponse& reply) {
    return SupplyFulfillmentResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetOverSupply"), std::move(request),
                           &zenmor::WsReportsServiceClient::getOverSupply, options, convert);
  co_return co_await std::move(call);
}

// Differs from getOverSupply only in the request type, the client method and the operation text.
// Keep all three in step, because the identical return type would hide a block that still calls
// the other report.
QCoro::Task<SupplyFulfillmentResponseDto> GrpcWsReportsApi::getSupplyFulfillment(QString token,
                                                                                 QString stockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ReportSupplyFulfillmentRequest request;
  request.set_stock_id(utf8(stockId));
  auto convert = [](const zenmor::SupplyFulfillmentResponse& reply) {
    return SupplyFulfillmentResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsReportsService.GetSupplyFulfillment"), std::move(request),
                           &zenmor::WsReportsServiceClient::getSupplyFulfillment, options, convert);
  co_return co_await std::move(call);
}
