/*
 * Declares the abstract calls that read and change stocks, their balances and the journal, each
 * returning a QCoro::Task to be awaited. Reads arrive either whole, as a list, or a page at a time
 * through limit and page. Changes to a single stock or entry answer with a QString, except the
 * storno, which returns a journal model; changes that carry several items, a CSV or a list of ids
 * answer with a MoveProductResult. No state is kept between calls.
 */
#pragma once

// WsStocksService: the stock tree, balances, stock operations and the journal. The stock levels, a
// subtree and a stock's balances are lists no count names: they come as their entities, made where the
// answer is decoded.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

// Naming QList of an incomplete type is fine in a declaration, but the element must be defined
// before such a list is built or read, so callers and implementations include the definitions
// themselves.
struct Stock;
struct StockProductEntry;
struct StockJournalModel;
struct MoveProductItemDto;
struct InventoryItemDto;
struct ListStockProductsResponseDto;
struct ListJournalResponseDto;
struct ListJournalFullResponseDto;
struct MoveProductResult;

class WsStocksApiClient {
 public:
  virtual ~WsStocksApiClient() = default;

  virtual QCoro::Task<QList<Stock>> listTopLevelStocks(QString token) = 0;
  virtual QCoro::Task<QList<Stock>> listNextLevelStocks(QString token, QString parentId) = 0;
  virtual QCoro::Task<QList<Stock>> listStockSubtree(QString token, QString parentId) = 0;
  // The answer is a QString and not a Stock, so a caller that needs the whole entity has to read
  // it through another call.
  virtual QCoro::Task<QString> createStock(QString token, QString inn, bool isProvider, QString name,
                                           QString path) = 0;
  // Takes a new name alone; a change of parent goes through moveStock.
  virtual QCoro::Task<QString> updateStock(QString token, QString id, QString name) = 0;
  virtual QCoro::Task<QString> moveStock(QString token, QString id, QString newParentId) = 0;
  virtual QCoro::Task<QString> blockStock(QString token, QString id) = 0;
  virtual QCoro::Task<QString> unblockStock(QString token, QString id) = 0;
  virtual QCoro::Task<QString> deleteStock(QString token, QString id) = 0;
  // limit and page are neighbouring qint64 values, so a swap compiles unnoticed. The optionals
  // keep "not given" (nullopt) apart from an empty text, and the signature lets sortBy be set
  // without sortOrder.
  virtual QCoro::Task<ListStockProductsResponseDto> listProductsPaginated(
      QString token, qint64 limit, qint64 page, std::optional<QString> search, std::optional<QString> sortBy,
      std::optional<QString> sortOrder, QString stockId) = 0;
  virtual QCoro::Task<QList<StockProductEntry>> getStockBalances(QString token, QString stockId) = 0;
  // The quantity travels as text, so this interface forces no rounding through a binary
  // floating-point type: "0.1" is passed on as exactly "0.1".
  virtual QCoro::Task<QString> createJournalEntry(QString token, std::optional<QStringList> documentIds,
                                                  std::optional<QString> note, QString productId,
                                                  QString quantity, QString stockDtId, QString userId) = 0;
  virtual QCoro::Task<MoveProductResult> moveProduct(QString token, std::optional<QStringList> documentIds,
                                                     QString fromStockId, QList<MoveProductItemDto> items,
                                                     std::optional<QString> note, QString toStockId,
                                                     QString userId) = 0;
  virtual QCoro::Task<MoveProductResult> inventoryStock(QString token, std::optional<QStringList> documentIds,
                                                        QList<InventoryItemDto> items,
                                                        std::optional<QString> note, QString stockId,
                                                        QString userId) = 0;
  // The file is passed as raw bytes held whole in memory, so no text encoding is settled at this
  // level.
  virtual QCoro::Task<MoveProductResult> addProductCSV(QString token, QByteArray data,
                                                       std::optional<QStringList> documentIds,
                                                       QString stockId, QString userId) = 0;
  virtual QCoro::Task<MoveProductResult> inventoryCSV(QString token, QByteArray data,
                                                      std::optional<QStringList> documentIds, QString stockId,
                                                      QString userId) = 0;
  // Sorting is required here, unlike in listProductsPaginated and listJournalFull, while the four
  // ids are optional. The ids share one type and stand around the sort arguments, so check their
  // positions when adding one.
  virtual QCoro::Task<ListJournalResponseDto> listJournal(QString token, qint64 limit, qint64 page,
                                                          std::optional<QString> productId, QString sortBy,
                                                          QString sortOrder, std::optional<QString> stockId,
                                                          std::optional<QString> supplyPlanId,
                                                          std::optional<QString> userId) = 0;
  virtual QCoro::Task<ListJournalFullResponseDto> listJournalFull(QString token, qint64 limit, qint64 page,
                                                                  std::optional<QString> search,
                                                                  std::optional<QString> sortBy,
                                                                  std::optional<QString> sortOrder) = 0;
  virtual QCoro::Task<QStringList> listJournalIDs(QString token) = 0;
  virtual QCoro::Task<StockJournalModel> stornoJournalEntry(QString token,
                                                            std::optional<QStringList> documentIds,
                                                            QString entryId, std::optional<QString> note,
                                                            QString userId) = 0;
  virtual QCoro::Task<QString> deleteJournalEntry(QString token, QString id) = 0;
  virtual QCoro::Task<MoveProductResult> deleteJournalBatch(QString token, QStringList ids) = 0;
};
