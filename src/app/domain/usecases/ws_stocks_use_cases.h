/*
 * Passes calls about stocks, their balances and the journal of product movements on to the
 * repository, returning its tasks without awaiting them. Journal reads come in two forms:
 * listJournalFull pages through everything, while listJournal takes filters and returns a single
 * fixed page. Writes carry the acting userId and optional documentIds, which callers provide with
 * each call because no session is kept here. Quantities travel as strings, so this layer never
 * converts or rounds them.
 */
#pragma once

#include <memory>

#include "domain/repositories/ws_stocks_repository.h"

class WsStocksUseCases {
 public:
  // The whole journal comes in pages of 20; the journal of one product, stock or position is its newest 100
  // entries.
  static constexpr qint64 journalFullPageSize = 20;
  // Applies to listJournal, which has no page parameter; raising it is the only way to get more
  // entries out of that method.
  static constexpr qint64 journalLimit = 100;

  // Must not be null, since every method dereferences it directly.
  explicit WsStocksUseCases(std::shared_ptr<WsStocksRepository> repository)
      : _repository(std::move(repository)) {}

  QCoro::Task<QList<Stock>> listTopLevelStocks() { return _repository->listTopLevelStocks(); }
  // Takes a parent id just as listStockSubtree does, but the two are separate repository calls:
  // one for the next level, the other for the subtree.
  QCoro::Task<QList<Stock>> listNextLevelStocks(QString parentId) {
    return _repository->listNextLevelStocks(std::move(parentId));
  }
  QCoro::Task<QList<Stock>> listStockSubtree(QString parentId) {
    return _repository->listStockSubtree(std::move(parentId));
  }
  QCoro::Task<QList<StockProductEntry>> getStockBalances(QString stockId) {
    return _repository->getStockBalances(std::move(stockId));
  }
  // The caller sets both limit and page here. stockId comes last and is required, while search may
  // be nullopt.
  QCoro::Task<PaginatedStockProducts> listProductsPaginated(qint64 limit, qint64 page,
                                                            std::optional<QString> search, QString stockId) {
    // The two unset arguments sit between search and stockId, so their position matters when the
    // repository's signature changes.
    return _repository->listProductsPaginated(limit, page, std::move(search), std::nullopt, std::nullopt,
                                              std::move(stockId));
  }
  // With 20 entries a page and pages counted from 1, page 2 covers entries 21 to 40.
  QCoro::Task<PaginatedJournalFull> listJournalFull(qint64 page, std::optional<QString> search) {
    return _repository->listJournalFull(journalFullPageSize, page, std::move(search), std::nullopt,
                                        std::nullopt);
  }
  // The three filters are independent optionals and are forwarded in any combination. With only
  // stockId set, for example, productId and supplyPlanId arrive as nullopt. The first two share a
  // type, so their order needs care.
  QCoro::Task<PaginatedJournal> listJournal(std::optional<QString> productId, std::optional<QString> stockId,
                                            std::optional<QString> supplyPlanId) {
    // Page 1 holds the newest entries only because of the descending created_at sort; changing the
    // sort changes which 100 entries are returned.
    return _repository->listJournal(journalLimit, 1, std::move(productId), QStringLiteral("created_at"),
                                    QStringLiteral("desc"), std::move(stockId), std::move(supplyPlanId),
                                    std::nullopt);
  }
  QCoro::Task<QStringList> listJournalIDs() { return _repository->listJournalIDs(); }
  QCoro::Task<QString> deleteJournalEntry(QString id) {
    return _repository->deleteJournalEntry(std::move(id));
  }
  // Yields a MoveProductResult, while deleteJournalEntry yields a string, so code handling one
  // deletion cannot be reused for a batch of one.
  QCoro::Task<MoveProductResult> deleteJournalBatch(QStringList ids) {
    return _repository->deleteJournalBatch(std::move(ids));
  }
  // Yields a StockJournal, unlike deleteJournalEntry, which yields a string. The entry is named by
  // entryId, the second argument, after the documents.
  QCoro::Task<StockJournal> stornoJournalEntry(std::optional<QStringList> documentIds, QString entryId,
                                               std::optional<QString> note, QString userId) {
    return _repository->stornoJournalEntry(std::move(documentIds), std::move(entryId), std::move(note),
                                           std::move(userId));
  }
  // Covers one product in one stock with one quantity; moveProduct and inventoryStock take a map
  // of quantities instead.
  QCoro::Task<QString> createJournalEntry(std::optional<QStringList> documentIds, std::optional<QString> note,
                                          QString productId, QString quantity, QString stockId,
                                          QString userId) {
    return _repository->createJournalEntry(std::move(documentIds), std::move(note), std::move(productId),
                                           std::move(quantity), std::move(stockId), std::move(userId));
  }
  // Names a single stock, whereas moveProduct names two and is otherwise given the same kinds of
  // values.
  QCoro::Task<MoveProductResult> inventoryStock(std::optional<QStringList> documentIds,
                                                std::optional<QString> note, OrderedMap<QString> quantities,
                                                QString stockId, QString userId) {
    return _repository->inventoryStock(std::move(documentIds), std::move(note), std::move(quantities),
                                       std::move(stockId), std::move(userId));
  }
  // The source is the second argument and the destination the fifth, with the note and quantities
  // between them. Whether the two stocks differ is not checked here.
  QCoro::Task<MoveProductResult> moveProduct(std::optional<QStringList> documentIds, QString fromStockId,
                                             std::optional<QString> note, OrderedMap<QString> quantities,
                                             QString toStockId, QString userId) {
    return _repository->moveProduct(std::move(documentIds), std::move(fromStockId), std::move(note),
                                    std::move(quantities), std::move(toStockId), std::move(userId));
  }
  // Has the same parameters and result type as addProductCSV, so only the method name separates
  // the two operations. The bytes are passed on unparsed, and there is no note argument.
  QCoro::Task<MoveProductResult> inventoryCSV(QByteArray data, std::optional<QStringList> documentIds,
                                              QString stockId, QString userId) {
    return _repository->inventoryCSV(std::move(data), std::move(documentIds), std::move(stockId),
                                     std::move(userId));
  }
  QCoro::Task<MoveProductResult> addProductCSV(QByteArray data, std::optional<QStringList> documentIds,
                                               QString stockId, QString userId) {
    return _repository->addProductCSV(std::move(data), std::move(documentIds), std::move(stockId),
                                      std::move(userId));
  }
  // Takes a path, while moveStock takes the id of the new parent, so the two place a stock by
  // different kinds of value.
  QCoro::Task<QString> createStock(QString inn, bool isProvider, QString name, QString path) {
    return _repository->createStock(std::move(inn), isProvider, std::move(name), std::move(path));
  }
  QCoro::Task<QString> updateStock(QString id, QString name) {
    return _repository->updateStock(std::move(id), std::move(name));
  }
  // Only the ids are passed on. A stock given as its own parent is not caught at this level.
  QCoro::Task<QString> moveStock(QString id, QString newParentId) {
    return _repository->moveStock(std::move(id), std::move(newParentId));
  }
  QCoro::Task<QString> deleteStock(QString id) { return _repository->deleteStock(std::move(id)); }
  QCoro::Task<QString> blockStock(QString id) { return _repository->blockStock(std::move(id)); }
  QCoro::Task<QString> unblockStock(QString id) { return _repository->unblockStock(std::move(id)); }

 private:
  std::shared_ptr<WsStocksRepository> _repository;
};
