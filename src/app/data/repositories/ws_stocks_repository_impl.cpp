/*
 * Turns calls on the stocks repository interface into calls on the API client and hands back
 * domain types. Each method is a coroutine that awaits one client call, so nothing is cached here
 * and methods share no state but the client pointer. Where the client already returns the wanted
 * type, the result passes straight through; response DTOs and models are converted after the
 * await. No exception is caught here, so one thrown by the client call reaches whoever awaits the
 * returned task.
 */
#include "data/repositories/ws_stocks_repository_impl.h"

#include "data/api_client_ws_stocks.h"
#include "data/models/stock_models.h"

// The empty first argument fills the token's place in the client call. The same holds in the
// methods below, which therefore depend on being given the authorised client; the base client
// would send that argument as it is.
QCoro::Task<QList<Stock>> WsStocksRepositoryImpl::listTopLevelStocks() {
  co_return co_await _client->listTopLevelStocks(QString());
}

QCoro::Task<QList<Stock>> WsStocksRepositoryImpl::listNextLevelStocks(QString parentId) {
  co_return co_await _client->listNextLevelStocks(QString(), parentId);
}

QCoro::Task<QList<Stock>> WsStocksRepositoryImpl::listStockSubtree(QString parentId) {
  co_return co_await _client->listStockSubtree(QString(), parentId);
}

QCoro::Task<QList<StockProductEntry>> WsStocksRepositoryImpl::getStockBalances(QString stockId) {
  co_return co_await _client->getStockBalances(QString(), stockId);
}

// The parameters are taken by value because they must outlive the suspension: they stay in this
// coroutine's frame until the client call has finished.
QCoro::Task<PaginatedStockProducts> WsStocksRepositoryImpl::listProductsPaginated(
    qint64 limit, qint64 page, std::optional<QString> search, std::optional<QString> sortBy,
    std::optional<QString> sortOrder, QString stockId) {
  const ListStockProductsResponseDto dto =
      co_await _client->listProductsPaginated(QString(), limit, page, search, sortBy, sortOrder, stockId);
  // The fields are filled by position, so this order must follow the declaration of
  // PaginatedStockProducts.
  co_return PaginatedStockProducts{toDomainList(dto.items), dto.total, dto.page, dto.limit, dto.totalPages};
}

QCoro::Task<PaginatedJournalFull> WsStocksRepositoryImpl::listJournalFull(qint64 limit, qint64 page,
                                                                          std::optional<QString> search,
                                                                          std::optional<QString> sortBy,
                                                                          std::optional<QString> sortOrder) {
  const ListJournalFullResponseDto dto =
      co_await _client->listJournalFull(QString(), limit, page, search, sortBy, sortOrder);
  // This page type is built without the limit, unlike PaginatedStockProducts above; a caller that
  // needs it must remember what it asked for.
  co_return PaginatedJournalFull{toDomainList(dto.items), dto.total, dto.page, dto.totalPages};
}

QCoro::Task<PaginatedJournal> WsStocksRepositoryImpl::listJournal(
    qint64 limit, qint64 page, std::optional<QString> productId, QString sortBy, QString sortOrder,
    std::optional<QString> stockId, std::optional<QString> supplyPlanId, std::optional<QString> userId) {
  // Keep the filters in the client's order. A QString converts silently to std::optional<QString>,
  // and the optional filters share one type, so swapping stockId and userId, for example, would
  // still compile and filter by the wrong field.
  const ListJournalResponseDto dto = co_await _client->listJournal(QString(), limit, page, productId, sortBy,
                                                                   sortOrder, stockId, supplyPlanId, userId);
  // Only the rows are carried over, so a caller gets no total or page count from this listing.
  co_return PaginatedJournal{toDomainList(dto.items)};
}

QCoro::Task<QStringList> WsStocksRepositoryImpl::listJournalIDs() {
  co_return co_await _client->listJournalIDs(QString());
}

QCoro::Task<QString> WsStocksRepositoryImpl::deleteJournalEntry(QString id) {
  co_return co_await _client->deleteJournalEntry(QString(), id);
}

// The ids go out in one client call rather than one call per entry, and an empty list is sent as
// well.
QCoro::Task<MoveProductResult> WsStocksRepositoryImpl::deleteJournalBatch(QStringList ids) {
  co_return co_await _client->deleteJournalBatch(QString(), ids);
}

QCoro::Task<StockJournal> WsStocksRepositoryImpl::stornoJournalEntry(std::optional<QStringList> documentIds,
                                                                     QString entryId,
                                                                     std::optional<QString> note,
                                                                     QString userId) {
  const StockJournalModel entry =
      co_await _client->stornoJournalEntry(QString(), documentIds, entryId, note, userId);
  // The conversion keeps the data-layer model from leaking through the domain interface.
  co_return entry.toDomain();
}

QCoro::Task<QString> WsStocksRepositoryImpl::createJournalEntry(std::optional<QStringList> documentIds,
                                                                std::optional<QString> note,
                                                                QString productId, QString quantity,
                                                                QString stockId, QString userId) {
  // The last four arguments are all plain QString, so the compiler cannot catch a swap. The
  // quantity stays text and is neither parsed nor checked here.
  co_return co_await _client->createJournalEntry(QString(), documentIds, note, productId, quantity, stockId,
                                                 userId);
}

QCoro::Task<MoveProductResult> WsStocksRepositoryImpl::inventoryStock(std::optional<QStringList> documentIds,
                                                                      std::optional<QString> note,
                                                                      OrderedMap<QString> quantities,
                                                                      QString stockId, QString userId) {
  QList<InventoryItemDto> items;
  // The map becomes a list in the map's own iteration order. For example, "A" with "5" followed by
  // "B" with "2" gives the items {A, 5} and {B, 2}. An empty map gives an empty list, and the call
  // is still made.
  for (const auto& [productId, quantity] : quantities) items.append(InventoryItemDto{productId, quantity});
  co_return co_await _client->inventoryStock(QString(), documentIds, items, note, stockId, userId);
}

QCoro::Task<MoveProductResult> WsStocksRepositoryImpl::moveProduct(std::optional<QStringList> documentIds,
                                                                   QString fromStockId,
                                                                   std::optional<QString> note,
                                                                   OrderedMap<QString> quantities,
                                                                   QString toStockId, QString userId) {
  QList<MoveProductItemDto> items;
  for (const auto& [productId, quantity] : quantities) items.append(MoveProductItemDto{productId, quantity});
  // The client takes the items between the source stock and the note, which differs from this
  // method's own parameter order. Both stock ids are QString, so exchanging them would compile and
  // reverse the move.
  co_return co_await _client->moveProduct(QString(), documentIds, fromStockId, items, note, toStockId,
                                          userId);
}

QCoro::Task<MoveProductResult> WsStocksRepositoryImpl::inventoryCSV(QByteArray data,
                                                                    std::optional<QStringList> documentIds,
                                                                    QString stockId, QString userId) {
  co_return co_await _client->inventoryCSV(QString(), data, documentIds, stockId, userId);
}

// Has the same signature as inventoryCSV, so calling one in place of the other compiles. Both pass
// the bytes on without parsing them.
QCoro::Task<MoveProductResult> WsStocksRepositoryImpl::addProductCSV(QByteArray data,
                                                                     std::optional<QStringList> documentIds,
                                                                     QString stockId, QString userId) {
  co_return co_await _client->addProductCSV(QString(), data, documentIds, stockId, userId);
}

QCoro::Task<QString> WsStocksRepositoryImpl::createStock(QString inn, bool isProvider, QString name,
                                                         QString path) {
  co_return co_await _client->createStock(QString(), inn, isProvider, name, path);
}

// Carries only a new name; a change of parent goes through moveStock.
QCoro::Task<QString> WsStocksRepositoryImpl::updateStock(QString id, QString name) {
  co_return co_await _client->updateStock(QString(), id, name);
}

QCoro::Task<QString> WsStocksRepositoryImpl::moveStock(QString id, QString newParentId) {
  co_return co_await _client->moveStock(QString(), id, newParentId);
}

QCoro::Task<QString> WsStocksRepositoryImpl::deleteStock(QString id) {
  co_return co_await _client->deleteStock(QString(), id);
}

QCoro::Task<QString> WsStocksRepositoryImpl::blockStock(QString id) {
  co_return co_await _client->blockStock(QString(), id);
}

QCoro::Task<QString> WsStocksRepositoryImpl::unblockStock(QString id) {
  co_return co_await _client->unblockStock(QString(), id);
}
