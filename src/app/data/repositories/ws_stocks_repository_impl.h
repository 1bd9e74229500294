/*
 * Declares the repository that puts the API client behind the domain's stocks interface. Callers
 * hold the interface, and the locator builds this class on first use and hands it the shared
 * authorised client. Reads, journal changes and stock changes all return a QCoro task, so a caller
 * has to await the result before using it. The object keeps no state besides the client, so no
 * method has to be called before another.
 */
#pragma once

#include <memory>

#include "domain/repositories/ws_stocks_repository.h"

// A forward declaration is enough because the header only stores and moves a shared pointer to the
// client; the source file includes the full type to call it.
class WsStocksApiClient;

// Through the authorised client, which chooses and checks the token: the repository passes none.
class WsStocksRepositoryImpl : public WsStocksRepository {
 public:
  // The client must not be null, since the methods dereference it without a check. The locator
  // passes an ApiClient pointer, which converts implicitly to this narrower interface.
  explicit WsStocksRepositoryImpl(std::shared_ptr<WsStocksApiClient> client) : _client(std::move(client)) {}

  QCoro::Task<QList<Stock>> listTopLevelStocks() override;
  QCoro::Task<QList<Stock>> listNextLevelStocks(QString parentId) override;
  QCoro::Task<QList<Stock>> listStockSubtree(QString parentId) override;
  QCoro::Task<QList<StockProductEntry>> getStockBalances(QString stockId) override;
  QCoro::Task<PaginatedStockProducts> listProductsPaginated(qint64 limit, qint64 page,
                                                            std::optional<QString> search,
                                                            std::optional<QString> sortBy,
                                                            std::optional<QString> sortOrder,
                                                            QString stockId) override;
  QCoro::Task<PaginatedJournalFull> listJournalFull(qint64 limit, qint64 page, std::optional<QString> search,
                                                    std::optional<QString> sortBy,
                                                    std::optional<QString> sortOrder) override;
  // Sorting is required here, while listJournalFull lets the caller leave it out.
  QCoro::Task<PaginatedJournal> listJournal(qint64 limit, qint64 page, std::optional<QString> productId,
                                            QString sortBy, QString sortOrder, std::optional<QString> stockId,
                                            std::optional<QString> supplyPlanId,
                                            std::optional<QString> userId) override;
  QCoro::Task<QStringList> listJournalIDs() override;
  QCoro::Task<QString> deleteJournalEntry(QString id) override;
  QCoro::Task<MoveProductResult> deleteJournalBatch(QStringList ids) override;
  QCoro::Task<StockJournal> stornoJournalEntry(std::optional<QStringList> documentIds, QString entryId,
                                               std::optional<QString> note, QString userId) override;
  QCoro::Task<QString> createJournalEntry(std::optional<QStringList> documentIds, std::optional<QString> note,
                                          QString productId, QString quantity, QString stockId,
                                          QString userId) override;
  // The map goes from product id to quantity, with the quantity as text.
  QCoro::Task<MoveProductResult> inventoryStock(std::optional<QStringList> documentIds,
                                                std::optional<QString> note, OrderedMap<QString> quantities,
                                                QString stockId, QString userId) override;
  QCoro::Task<MoveProductResult> moveProduct(std::optional<QStringList> documentIds, QString fromStockId,
                                             std::optional<QString> note, OrderedMap<QString> quantities,
                                             QString toStockId, QString userId) override;
  QCoro::Task<MoveProductResult> inventoryCSV(QByteArray data, std::optional<QStringList> documentIds,
                                              QString stockId, QString userId) override;
  QCoro::Task<MoveProductResult> addProductCSV(QByteArray data, std::optional<QStringList> documentIds,
                                               QString stockId, QString userId) override;
  QCoro::Task<QString> createStock(QString inn, bool isProvider, QString name, QString path) override;
  QCoro::Task<QString> updateStock(QString id, QString name) override;
  QCoro::Task<QString> moveStock(QString id, QString newParentId) override;
  QCoro::Task<QString> deleteStock(QString id) override;
  QCoro::Task<QString> blockStock(QString id) override;
  QCoro::Task<QString> unblockStock(QString id) override;

 private:
  // Shared with the other repositories built over the authorised client. The coroutines do not
  // take their own copy of this pointer, so the repository, or another owner, must keep the client
  // alive until a running task has finished.
  std::shared_ptr<WsStocksApiClient> _client;
};
