// GrpcApiClient: WsStocksService.
#include "data/grpc_api_client_ws_stocks.h"
#include "api/pb/ws_stocks.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/stock_models.h"
#include "domain/entities/ws_stock.h"

using namespace grpc_api_detail;

namespace {

// The journal of the whole workspace always comes in pages of 20.
constexpr qint32 journalFullPageLimit = 20;

// Shared converter of the three stock listings: they are answered with the same message type, so
// only their requests differ. It hands back Stock entities built through StockModel, which keeps
// callers free of the generated message types.
QList<Stock> stocksOf(const zenmor::ListStocksArrayResponse& reply) {
  return entityListOf<StockModel>(reply.stocks());
}

// Accepts a reply type that has count() and errors(), which lets the move, inventory and journal
// batch replies end in one result type. The two values are matched by position: a reply with count
// 3 and two error texts becomes a result holding 3 and a list of those two texts.
template <typename Reply>
MoveProductResult batchOf(const Reply& reply) {
  return MoveProductResult{reply.count(), textList(reply.errors())};
}

// The batch answers whose failure for an expired token is repeated after a renewal.
template <typename Reply>
MoveProductResult checkedBatchOf(const Reply& reply) {
  // The check works on the converted result, so batchOf has to run first. Because this function is
  // passed to call as the converter, the check happens while call is still handling the reply and
  // not after the co_await in the method.
  return GrpcApiCalls::checkBatchAuthErrors(batchOf(reply));
}

// Here field points into the request that owns it, so this must run before that request is moved
// into the call.
void addDocumentIds(const std::optional<QStringList>& documentIds,
                    google::protobuf::RepeatedPtrField<std::string>* field) {
  // A missing list and an empty one lead to the same request, because a protobuf repeated field
  // cannot record that it was set without elements.
  if (!documentIds) return;
  // Order and duplicates are kept: the ids a, b, a are appended as three elements.
  for (const QString& id : *documentIds) field->Add(utf8(id));
}

// Builds the one request type that addProductCSV and inventoryCSV share. What happens to the rows
// is therefore decided by the service method the request is passed to, not by anything in the
// request.
zenmor::StockCSVRequest csvRequest(const QByteArray& data, const std::optional<QStringList>& documentIds,
                                   const QString& stockId, const QString& userId) {
  zenmor::StockCSVRequest request;
  request.set_stock_id(utf8(stockId));
  request.set_user_id(utf8(userId));
  // The bytes are copied as they are, with no parsing or change of encoding. Passing the length
  // keeps a zero byte from ending the data early: five bytes with a zero in third place are still
  // sent as five.
  request.set_data(data.constData(), static_cast<std::size_t>(data.size()));
  addDocumentIds(documentIds, request.mutable_document_ids());
  return request;
}

}  // namespace

// The token is taken by value because this is a coroutine: a reference parameter could dangle once
// the body is suspended at the co_await. The same holds for the arguments of the other methods
// here.
QCoro::Task<QList<Stock>> GrpcWsStocksApi::listTopLevelStocks(QString token) {
  // The token travels in the call options and is not part of the request message, so the request
  // types have no field filled from it.
  const GrpcCallOptions options = _grpc().bearer(token);
  // The text label, the request type, the client method and the converter belong together. When
  // copying this block for a new operation, change all four; the label is plain text, so the
  // compiler cannot notice a stale one.
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.ListTopLevelStocks"),
                                  zenmor::ListTopLevelStocksRequest(),
                                  &zenmor::WsStocksServiceClient::listTopLevelStocks, options, stocksOf);
}

// Differs from listStockSubtree only in the request type and the client method. Both answers pass
// through stocksOf and come back as a flat list, so the return type does not tell the two apart.
QCoro::Task<QList<Stock>> GrpcWsStocksApi::listNextLevelStocks(QString token, QString parentId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListNextLevelStocksRequest request;
  // An empty parent id gets no special treatment and is sent as given; the top level has its own
  // operation, listTopLevelStocks.
  request.set_parent_id(utf8(parentId));
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.ListNextLevelStocks"), std::move(request),
                                  &zenmor::WsStocksServiceClient::listNextLevelStocks, options, stocksOf);
}

// The answer is not paged: the request carries the parent id alone, and the whole reply becomes
// one list.
QCoro::Task<QList<Stock>> GrpcWsStocksApi::listStockSubtree(QString token, QString parentId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListStockSubtreeRequest request;
  request.set_parent_id(utf8(parentId));
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.ListStockSubtree"), std::move(request),
                                  &zenmor::WsStocksServiceClient::listStockSubtree, options, stocksOf);
}

// Yields the text that messageOf takes from the reply and not a Stock, so a caller that wants to
// show the new stock has to list the stocks again.
QCoro::Task<QString> GrpcWsStocksApi::createStock(QString token, QString inn, bool isProvider, QString name,
                                                  QString path) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateStockRequest request;
  request.set_inn(utf8(inn));
  request.set_name(utf8(name));
  request.set_path(utf8(path));
  // The flag is written on each call, for false as well as for true.
  request.set_is_provider(isProvider);
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.CreateStock"), std::move(request),
                                  &zenmor::WsStocksServiceClient::createStock, options,
                                  GrpcApiCalls::messageOf);
}

// Only the name can change here. A new parent goes through moveStock, and blocking has its own
// pair of methods.
QCoro::Task<QString> GrpcWsStocksApi::updateStock(QString token, QString id, QString name) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateStockRequest request;
  request.set_id(utf8(id));
  request.set_name(utf8(name));
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.UpdateStock"), std::move(request),
                                  &zenmor::WsStocksServiceClient::updateStock, options,
                                  GrpcApiCalls::messageOf);
}

// Places an existing stock under another parent. This is not moveProduct, which shifts quantities
// of products between two stocks.
QCoro::Task<QString> GrpcWsStocksApi::moveStock(QString token, QString id, QString newParentId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::MoveStockRequest request;
  request.set_id(utf8(id));
  // No check is made here that the new parent differs from the stock itself or exists; both ids go
  // to the service as given.
  request.set_new_parent_id(utf8(newParentId));
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.MoveStock"), std::move(request),
                                  &zenmor::WsStocksServiceClient::moveStock, options,
                                  GrpcApiCalls::messageOf);
}

// Blocking and unblocking are two service methods with separate request types, not one call with a
// flag, so mixing up the request and the client method of the pair does not compile.
QCoro::Task<QString> GrpcWsStocksApi::blockStock(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::BlockStockRequest request;
  request.set_id(utf8(id));
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.BlockStock"), std::move(request),
                                  &zenmor::WsStocksServiceClient::blockStock, options,
                                  GrpcApiCalls::messageOf);
}

// Counterpart of blockStock. The current state of the stock is not looked up first, so the call
// goes out whether or not the stock is blocked.
QCoro::Task<QString> GrpcWsStocksApi::unblockStock(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UnblockStockRequest request;
  request.set_id(utf8(id));
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.UnblockStock"), std::move(request),
                                  &zenmor::WsStocksServiceClient::unblockStock, options,
                                  GrpcApiCalls::messageOf);
}

// Sends the id at once: there is no confirmation and no check for remaining balances on this side,
// so a caller that wants either must do it before calling.
QCoro::Task<QString> GrpcWsStocksApi::deleteStock(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteStockRequest request;
  request.set_id(utf8(id));
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.DeleteStock"), std::move(request),
                                  &zenmor::WsStocksServiceClient::deleteStock, options,
                                  GrpcApiCalls::messageOf);
}

// The two unnamed parameters keep the signature of the interface but never reach the request, so
// the caller's choice of sorting has no effect on this listing.
QCoro::Task<ListStockProductsResponseDto> GrpcWsStocksApi::listProductsPaginated(
    QString token, qint64 limit, qint64 page, std::optional<QString> search, std::optional<QString>,
    std::optional<QString>, QString stockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListStockProductsRequest request;
  request.set_stock_id(utf8(stockId));
  // Page and limit arrive as 64-bit numbers and the message holds 32-bit ones, so both must fit
  // into qint32.
  request.set_page(static_cast<qint32>(page));
  request.set_limit(static_cast<qint32>(limit));
  // No search and an empty search text produce the same request.
  request.set_search(utf8(search.value_or(QString())));
  request.set_sort_by("");
  request.set_sort_order("");
  // The reply is converted as a whole by the DTO, so whatever it carries besides the products is
  // for fromProto to pick up, not for this method.
  auto convert = [](const zenmor::ListStockProductsResponse& reply) {
    return ListStockProductsResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsStocksService.ListProductsPaginated"), std::move(request),
                           &zenmor::WsStocksServiceClient::listProductsPaginated, options, convert);
  co_return co_await std::move(call);
}

// Unlike listProductsPaginated, this takes neither page nor search: the request names the stock,
// and the entries of the reply are returned as one list.
QCoro::Task<QList<StockProductEntry>> GrpcWsStocksApi::getStockBalances(QString token, QString stockId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::GetStockBalancesRequest request;
  request.set_stock_id(utf8(stockId));
  auto convert = [](const zenmor::BalanceEntriesResponse& reply) {
    return entityListOf<StockProductEntryModel>(reply.entries());
  };
  auto call = _grpc().call(QStringLiteral("WsStocksService.GetStockBalances"), std::move(request),
                           &zenmor::WsStocksServiceClient::getStockBalances, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<QString> GrpcWsStocksApi::createJournalEntry(QString token,
                                                         std::optional<QStringList> documentIds,
                                                         std::optional<QString> note, QString productId,
                                                         QString quantity, QString stockDtId,
                                                         QString userId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // A receipt: the stock is the debit side, and no credit stock is ever named.
  zenmor::CreateJournalEntryRequest request;
  request.set_product_id(utf8(productId));
  // The quantity stays text from the caller to the message and never becomes a floating-point
  // number, so "0.1" is sent as exactly "0.1".
  request.set_quantity(utf8(quantity));
  request.set_stock_dt_id(utf8(stockDtId));
  request.set_user_id(utf8(userId));
  // Without a note the setter is not called at all. A note that is present but empty is still
  // written, so the two cases take different paths.
  if (note) request.set_note(utf8(*note));
  addDocumentIds(documentIds, request.mutable_document_ids());
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.CreateJournalEntry"), std::move(request),
                                  &zenmor::WsStocksServiceClient::createJournalEntry, options,
                                  GrpcApiCalls::messageOf);
}

// Sends the lines together in one request, and the answer is one count with a list of error texts.
// A call that completes can therefore still report failed lines, so callers must look at the
// errors too.
QCoro::Task<MoveProductResult> GrpcWsStocksApi::moveProduct(
    QString token, std::optional<QStringList> documentIds, QString fromStockId,
    QList<MoveProductItemDto> items, std::optional<QString> note, QString toStockId, QString userId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::MoveProductRequest request;
  request.set_from_stock_id(utf8(fromStockId));
  request.set_to_stock_id(utf8(toStockId));
  for (const MoveProductItemDto& item : items) {
    // The new line belongs to the request and is filled in place, so the pointer must not be kept
    // after the request is moved. Two items with the same product stay two lines; their quantities
    // are not added up.
    zenmor::MoveProductItem* line = request.add_items();
    line->set_product_id(utf8(item.productId));
    line->set_quantity(utf8(item.quantity));
  }
  request.set_user_id(utf8(userId));
  if (note) request.set_note(utf8(*note));
  addDocumentIds(documentIds, request.mutable_document_ids());
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.MoveProduct"), std::move(request),
                                  &zenmor::WsStocksServiceClient::moveProduct, options,
                                  checkedBatchOf<zenmor::MoveProductResponse>);
}

// Names a single stock, while moveProduct names a source and a target. The result type is the
// same, so its count and errors are read in the same way.
QCoro::Task<MoveProductResult> GrpcWsStocksApi::inventoryStock(QString token,
                                                               std::optional<QStringList> documentIds,
                                                               QList<InventoryItemDto> items,
                                                               std::optional<QString> note, QString stockId,
                                                               QString userId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::InventoryStockRequest request;
  request.set_stock_id(utf8(stockId));
  // An empty list adds no lines, and the request is sent all the same.
  for (const InventoryItemDto& item : items) {
    zenmor::InventoryItem* line = request.add_items();
    line->set_product_id(utf8(item.productId));
    line->set_quantity(utf8(item.quantity));
  }
  request.set_user_id(utf8(userId));
  if (note) request.set_note(utf8(*note));
  addDocumentIds(documentIds, request.mutable_document_ids());
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.InventoryStock"), std::move(request),
                                  &zenmor::WsStocksServiceClient::inventoryStock, options,
                                  checkedBatchOf<zenmor::InventoryStockResponse>);
}

// Takes the same request and reply types as inventoryCSV, so the compiler would accept either
// client method in either place. Keep the label and the method pointer in step when editing one of
// them.
QCoro::Task<MoveProductResult> GrpcWsStocksApi::addProductCSV(QString token, QByteArray data,
                                                              std::optional<QStringList> documentIds,
                                                              QString stockId, QString userId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(
      QStringLiteral("WsStocksService.AddProductCSV"), csvRequest(data, documentIds, stockId, userId),
      &zenmor::WsStocksServiceClient::addProductCSV, options, checkedBatchOf<zenmor::InventoryStockResponse>);
}

// The argument order of csvRequest is data, documents, stock, user. The last two are both QString,
// so swapping them would compile and put each id into the other's field.
QCoro::Task<MoveProductResult> GrpcWsStocksApi::inventoryCSV(QString token, QByteArray data,
                                                             std::optional<QStringList> documentIds,
                                                             QString stockId, QString userId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(
      QStringLiteral("WsStocksService.InventoryCSV"), csvRequest(data, documentIds, stockId, userId),
      &zenmor::WsStocksServiceClient::inventoryCSV, options, checkedBatchOf<zenmor::InventoryStockResponse>);
}

// The only listing in this class that passes the caller's sorting on. The unnamed last parameter
// is the user id of the interface.
QCoro::Task<ListJournalResponseDto> GrpcWsStocksApi::listJournal(QString token, qint64 limit, qint64 page,
                                                                 std::optional<QString> productId,
                                                                 QString sortBy, QString sortOrder,
                                                                 std::optional<QString> stockId,
                                                                 std::optional<QString> supplyPlanId,
                                                                 std::optional<QString>) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListJournalRequest request;
  request.set_page(static_cast<qint32>(page));
  request.set_limit(static_cast<qint32>(limit));
  request.set_sort_by(utf8(sortBy));
  request.set_sort_order(utf8(sortOrder));
  // Each filter only when given and not empty; the user is never a filter.
  if (productId && !productId->isEmpty()) request.set_product_id(utf8(*productId));
  // With a stock id of "" and a plan id of "p1", only the plan filter is written. This lets a
  // cleared input field mean the same as no filter.
  if (stockId && !stockId->isEmpty()) request.set_stock_id(utf8(*stockId));
  if (supplyPlanId && !supplyPlanId->isEmpty()) request.set_supply_plan_id(utf8(*supplyPlanId));
  auto convert = [](const zenmor::ListJournalResponse& reply) {
    return ListJournalResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsStocksService.ListJournal"), std::move(request),
                           &zenmor::WsStocksServiceClient::listJournal, options, convert);
  co_return co_await std::move(call);
}

// The unnamed qint64 is the caller's limit, which is dropped in favour of journalFullPageLimit.
// Someone who asks for 50 rows still requests 20, so page numbers must be worked out in steps of
// 20.
QCoro::Task<ListJournalFullResponseDto> GrpcWsStocksApi::listJournalFull(QString token, qint64, qint64 page,
                                                                         std::optional<QString> search,
                                                                         std::optional<QString>,
                                                                         std::optional<QString>) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListJournalFullRequest request;
  request.set_page(static_cast<qint32>(page));
  request.set_limit(journalFullPageLimit);
  request.set_sort_by("");
  request.set_sort_order("");
  request.set_search(utf8(search.value_or(QString())));
  auto convert = [](const zenmor::ListJournalFullResponse& reply) {
    return ListJournalFullResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsStocksService.ListJournalFull"), std::move(request),
                           &zenmor::WsStocksServiceClient::listJournalFull, options, convert);
  co_return co_await std::move(call);
}

// Fetches the ids alone, without paging or filters, so the list is not limited to the entries of a
// page loaded through listJournal.
QCoro::Task<QStringList> GrpcWsStocksApi::listJournalIDs(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::UUIDArrayResponse& reply) { return textList(reply.ids()); };
  auto call = _grpc().call(QStringLiteral("WsStocksService.ListJournalIDs"), zenmor::ListJournalIDsRequest(),
                           &zenmor::WsStocksServiceClient::listJournalIDs, options, convert);
  co_return co_await std::move(call);
}

// Returns the entry from the reply as a model, unlike createJournalEntry, which yields only a
// message text, so the caller can use the entry without a new listing.
QCoro::Task<StockJournalModel> GrpcWsStocksApi::stornoJournalEntry(QString token,
                                                                   std::optional<QStringList> documentIds,
                                                                   QString entryId,
                                                                   std::optional<QString> note,
                                                                   QString userId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::StornoJournalEntryRequest request;
  request.set_entry_id(utf8(entryId));
  request.set_user_id(utf8(userId));
  if (note) request.set_note(utf8(*note));
  addDocumentIds(documentIds, request.mutable_document_ids());
  auto convert = [](const zenmor::StockJournalResponse& reply) {
    // If the reply has no entry, protobuf hands out a default instance and not null, so fromProto
    // receives an entry with default fields.
    return StockJournalModel::fromProto(reply.entry());
  };
  auto call = _grpc().call(QStringLiteral("WsStocksService.StornoJournalEntry"), std::move(request),
                           &zenmor::WsStocksServiceClient::stornoJournalEntry, options, convert);
  co_return co_await std::move(call);
}

// Takes the id of an entry and nothing else. A storno differs in that it also sends the user and
// can carry a note and documents.
QCoro::Task<QString> GrpcWsStocksApi::deleteJournalEntry(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteJournalEntryRequest request;
  request.set_id(utf8(id));
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.DeleteJournalEntry"), std::move(request),
                                  &zenmor::WsStocksServiceClient::deleteJournalEntry, options,
                                  GrpcApiCalls::messageOf);
}

// Deletes several entries with one request and reports through a count and error texts, where
// deleteJournalEntry returns a message.
QCoro::Task<MoveProductResult> GrpcWsStocksApi::deleteJournalBatch(QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UUIDArrayRequest request;
  // The ids are copied in order without removing duplicates. There is no early return for an empty
  // list, so that also costs a call.
  for (const QString& id : ids) request.add_ids(utf8(id));
  co_return co_await _grpc().call(QStringLiteral("WsStocksService.DeleteJournalBatch"), std::move(request),
                                  &zenmor::WsStocksServiceClient::deleteJournalBatch, options,
                                  checkedBatchOf<zenmor::JournalBatchResponse>);
}
