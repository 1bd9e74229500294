// RefreshingApiClient: WsStocksService.
#include "data/refreshing_api_client_ws_stocks.h"
#include "data/models/stock_models.h"
#include "data/refreshing_api_client_modes.h"
#include "domain/entities/ws_stock.h"

// Forwards stock, balance and journal operations to the `Api` interface through the `active`
// helper, where the report operations use `workspace`. The caller's token is dropped in each
// method, and the other arguments travel on in the interface's order, strings and lists by move
// and plain numbers and flags by value. The helper's task is returned as it is, so results and
// exceptions pass through untouched. Reads and writes take the same path, and nothing is
// validated, cached or combined here. Changing an argument list therefore means changing the
// interface's operation along with it.
QCoro::Task<QList<Stock>> RefreshingWsStocksApi::listTopLevelStocks(QString) {
  return active(&Api::listTopLevelStocks);
}

QCoro::Task<QList<Stock>> RefreshingWsStocksApi::listNextLevelStocks(QString, QString parentId) {
  return active(&Api::listNextLevelStocks, std::move(parentId));
}

// Takes the same parent id and returns the same list type as listNextLevelStocks; the member
// pointer alone selects the subtree query instead of the next level.
QCoro::Task<QList<Stock>> RefreshingWsStocksApi::listStockSubtree(QString, QString parentId) {
  return active(&Api::listStockSubtree, std::move(parentId));
}

QCoro::Task<QString> RefreshingWsStocksApi::createStock(QString, QString inn, bool isProvider, QString name,
                                                        QString path) {
  // `isProvider` is a bool, so moving it would gain nothing; it is copied between the moved
  // strings and must stay in second place.
  return active(&Api::createStock, std::move(inn), isProvider, std::move(name), std::move(path));
}

QCoro::Task<QString> RefreshingWsStocksApi::updateStock(QString, QString id, QString name) {
  return active(&Api::updateStock, std::move(id), std::move(name));
}

// The stock being moved comes first and its new parent second. Reversed, the call would still
// compile but would ask to move the parent under the stock.
QCoro::Task<QString> RefreshingWsStocksApi::moveStock(QString, QString id, QString newParentId) {
  return active(&Api::moveStock, std::move(id), std::move(newParentId));
}

QCoro::Task<QString> RefreshingWsStocksApi::blockStock(QString, QString id) {
  return active(&Api::blockStock, std::move(id));
}

// Differs from blockStock in the member pointer alone. deleteStock has this signature too, so a
// wrong name in any of the three would compile and run a different write.
QCoro::Task<QString> RefreshingWsStocksApi::unblockStock(QString, QString id) {
  return active(&Api::unblockStock, std::move(id));
}

QCoro::Task<QString> RefreshingWsStocksApi::deleteStock(QString, QString id) {
  return active(&Api::deleteStock, std::move(id));
}

QCoro::Task<ListStockProductsResponseDto> RefreshingWsStocksApi::listProductsPaginated(
    QString, qint64 limit, qint64 page, std::optional<QString> search, std::optional<QString> sortBy,
    std::optional<QString> sortOrder, QString stockId) {
  // `limit` and `page` are both qint64, so their order matters: 50 and 2 mean 50 entries per page
  // and page 2, while reversed they mean 2 entries and page 50. The stock id is required but comes
  // last, after the optional search and sorting.
  return active(&Api::listProductsPaginated, limit, page, std::move(search), std::move(sortBy),
                std::move(sortOrder), std::move(stockId));
}

QCoro::Task<QList<StockProductEntry>> RefreshingWsStocksApi::getStockBalances(QString, QString stockId) {
  return active(&Api::getStockBalances, std::move(stockId));
}

// An absent `documentIds` and an empty list stay two different values on the way through, as do an
// absent note and an empty one. `quantity` remains text; it is not parsed or rounded here.
QCoro::Task<QString> RefreshingWsStocksApi::createJournalEntry(QString,
                                                               std::optional<QStringList> documentIds,
                                                               std::optional<QString> note, QString productId,
                                                               QString quantity, QString stockDtId,
                                                               QString userId) {
  return active(&Api::createJournalEntry, std::move(documentIds), std::move(note), std::move(productId),
                std::move(quantity), std::move(stockDtId), std::move(userId));
}

// The two stock ids do not stand side by side: the source precedes the items and the destination
// follows the note. When editing the call, check them by name, as both are QString.
QCoro::Task<MoveProductResult> RefreshingWsStocksApi::moveProduct(
    QString, std::optional<QStringList> documentIds, QString fromStockId, QList<MoveProductItemDto> items,
    std::optional<QString> note, QString toStockId, QString userId) {
  return active(&Api::moveProduct, std::move(documentIds), std::move(fromStockId), std::move(items),
                std::move(note), std::move(toStockId), std::move(userId));
}

// Takes a single stock and a list of `InventoryItemDto`, whereas moveProduct takes two stocks and
// `MoveProductItemDto`; the two share their result type.
QCoro::Task<MoveProductResult> RefreshingWsStocksApi::inventoryStock(QString,
                                                                     std::optional<QStringList> documentIds,
                                                                     QList<InventoryItemDto> items,
                                                                     std::optional<QString> note,
                                                                     QString stockId, QString userId) {
  return active(&Api::inventoryStock, std::move(documentIds), std::move(items), std::move(note),
                std::move(stockId), std::move(userId));
}

// The CSV is handed on as raw bytes. No decoding or row check happens here, so malformed content
// is not rejected by this method.
QCoro::Task<MoveProductResult> RefreshingWsStocksApi::addProductCSV(QString, QByteArray data,
                                                                    std::optional<QStringList> documentIds,
                                                                    QString stockId, QString userId) {
  return active(&Api::addProductCSV, std::move(data), std::move(documentIds), std::move(stockId),
                std::move(userId));
}

// Has the same signature as addProductCSV, so the member pointer alone decides whether the bytes
// are sent as an addition or as an inventory.
QCoro::Task<MoveProductResult> RefreshingWsStocksApi::inventoryCSV(QString, QByteArray data,
                                                                   std::optional<QStringList> documentIds,
                                                                   QString stockId, QString userId) {
  return active(&Api::inventoryCSV, std::move(data), std::move(documentIds), std::move(stockId),
                std::move(userId));
}

// Here the sort field and direction are required strings while the filters are optional, the
// reverse of listJournalFull. An absent filter is passed on as nullopt, not turned into an empty
// string.
QCoro::Task<ListJournalResponseDto> RefreshingWsStocksApi::listJournal(
    QString, qint64 limit, qint64 page, std::optional<QString> productId, QString sortBy, QString sortOrder,
    std::optional<QString> stockId, std::optional<QString> supplyPlanId, std::optional<QString> userId) {
  return active(&Api::listJournal, limit, page, std::move(productId), std::move(sortBy), std::move(sortOrder),
                std::move(stockId), std::move(supplyPlanId), std::move(userId));
}

QCoro::Task<ListJournalFullResponseDto> RefreshingWsStocksApi::listJournalFull(
    QString, qint64 limit, qint64 page, std::optional<QString> search, std::optional<QString> sortBy,
    std::optional<QString> sortOrder) {
  return active(&Api::listJournalFull, limit, page, std::move(search), std::move(sortBy),
                std::move(sortOrder));
}

QCoro::Task<QStringList> RefreshingWsStocksApi::listJournalIDs(QString) {
  return active(&Api::listJournalIDs);
}

// The entry id is the required second argument, between the optional documents and the optional
// note. The reversal yields a journal model, while deleteJournalEntry yields a string.
QCoro::Task<StockJournalModel> RefreshingWsStocksApi::stornoJournalEntry(
    QString, std::optional<QStringList> documentIds, QString entryId, std::optional<QString> note,
    QString userId) {
  return active(&Api::stornoJournalEntry, std::move(documentIds), std::move(entryId), std::move(note),
                std::move(userId));
}

QCoro::Task<QString> RefreshingWsStocksApi::deleteJournalEntry(QString, QString id) {
  return active(&Api::deleteJournalEntry, std::move(id));
}

// The ids go out in one call rather than one call per id, and the outcome is a single
// `MoveProductResult` for the whole list.
QCoro::Task<MoveProductResult> RefreshingWsStocksApi::deleteJournalBatch(QString, QStringList ids) {
  return active(&Api::deleteJournalBatch, std::move(ids));
}
