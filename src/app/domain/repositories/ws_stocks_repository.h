/*
 * Abstract asynchronous access to a tree of stocks and the product quantities booked in them. A
 * caller can walk the tree from listTopLevelStocks through listNextLevelStocks, or request a
 * subtree by its parent id, and then pass a stock id to the balance and booking calls. Bookings by
 * hand, by map or by CSV carry a user id and optional document ids. The journal calls list,
 * reverse and delete entries.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/ordered_map.h"
#include "domain/entities/ws_stock.h"

// The stock tree, the balances of a stock, the stock operations and the journal.
class WsStocksRepository {
 public:
  virtual ~WsStocksRepository() = default;

  virtual QCoro::Task<QList<Stock>> listTopLevelStocks() = 0;
  virtual QCoro::Task<QList<Stock>> listNextLevelStocks(QString parentId) = 0;
  virtual QCoro::Task<QList<Stock>> listStockSubtree(QString parentId) = 0;
  virtual QCoro::Task<QList<StockProductEntry>> getStockBalances(QString stockId) = 0;
  virtual QCoro::Task<PaginatedStockProducts> listProductsPaginated(qint64 limit, qint64 page,
                                                                    std::optional<QString> search,
                                                                    std::optional<QString> sortBy,
                                                                    std::optional<QString> sortOrder,
                                                                    QString stockId) = 0;
  // Sorting is optional and a search text is accepted, but there are no filters by product, stock,
  // plan or user; listJournal has those.
  virtual QCoro::Task<PaginatedJournalFull> listJournalFull(qint64 limit, qint64 page,
                                                            std::optional<QString> search,
                                                            std::optional<QString> sortBy,
                                                            std::optional<QString> sortOrder) = 0;
  // Sort column and order are required here, unlike in the other paged lists. The four filters are
  // separate optionals, and an absent one is distinct from an empty string.
  virtual QCoro::Task<PaginatedJournal> listJournal(qint64 limit, qint64 page,
                                                    std::optional<QString> productId, QString sortBy,
                                                    QString sortOrder, std::optional<QString> stockId,
                                                    std::optional<QString> supplyPlanId,
                                                    std::optional<QString> userId) = 0;
  virtual QCoro::Task<QStringList> listJournalIDs() = 0;
  virtual QCoro::Task<QString> deleteJournalEntry(QString id) = 0;
  // Yields the result type of the bulk stock operations, while deleting a single entry yields a
  // text.
  virtual QCoro::Task<MoveProductResult> deleteJournalBatch(QStringList ids) = 0;
  // Takes the id of an existing entry and no quantity or product, and yields a StockJournal
  // instead of the text that createJournalEntry returns.
  virtual QCoro::Task<StockJournal> stornoJournalEntry(std::optional<QStringList> documentIds,
                                                       QString entryId, std::optional<QString> note,
                                                       QString userId) = 0;
  // Books one product in one stock. The quantity is text, so passing it involves no binary
  // floating-point rounding.
  virtual QCoro::Task<QString> createJournalEntry(std::optional<QStringList> documentIds,
                                                  std::optional<QString> note, QString productId,
                                                  QString quantity, QString stockId, QString userId) = 0;
  // One call carries a whole map of quantities for a single stock, so there is no separate product
  // parameter as in createJournalEntry.
  virtual QCoro::Task<MoveProductResult> inventoryStock(std::optional<QStringList> documentIds,
                                                        std::optional<QString> note,
                                                        OrderedMap<QString> quantities, QString stockId,
                                                        QString userId) = 0;
  // The source is the second argument and the destination the fifth. Both are strings, so
  // exchanging them compiles and asks for a move in the opposite direction.
  virtual QCoro::Task<MoveProductResult> moveProduct(std::optional<QStringList> documentIds,
                                                     QString fromStockId, std::optional<QString> note,
                                                     OrderedMap<QString> quantities, QString toStockId,
                                                     QString userId) = 0;
  // Takes the CSV content as bytes, not a file name, so the caller must have read the file first.
  // Unlike inventoryStock, it accepts no note.
  virtual QCoro::Task<MoveProductResult> inventoryCSV(QByteArray data, std::optional<QStringList> documentIds,
                                                      QString stockId, QString userId) = 0;
  virtual QCoro::Task<MoveProductResult> addProductCSV(QByteArray data,
                                                       std::optional<QStringList> documentIds,
                                                       QString stockId, QString userId) = 0;
  // The place in the tree is given as a path here, whereas moveStock takes the id of the new
  // parent.
  virtual QCoro::Task<QString> createStock(QString inn, bool isProvider, QString name, QString path) = 0;
  // Only the name can be changed here; a new parent goes through moveStock and blocking through
  // blockStock and unblockStock.
  virtual QCoro::Task<QString> updateStock(QString id, QString name) = 0;
  virtual QCoro::Task<QString> moveStock(QString id, QString newParentId) = 0;
  virtual QCoro::Task<QString> deleteStock(QString id) = 0;
  virtual QCoro::Task<QString> blockStock(QString id) = 0;
  virtual QCoro::Task<QString> unblockStock(QString id) = 0;
};
