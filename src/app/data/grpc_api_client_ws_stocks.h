/*
 * Declares the stock operations as coroutines that turn plain Qt arguments into a protobuf
 * request, send it through the shared _grpc() caller and convert the reply into entities, DTOs or
 * a message text. Each method takes the token first and sends it with the call options, apart from
 * the request. The class declares no fields, so the methods share no state of their own and need
 * no order between them. GrpcArea is a protected base, which hides the calling machinery from
 * users of the class, while the virtual interface base stays a single subobject when several
 * classes are combined.
 */
#pragma once

#include "data/api_client_ws_stocks.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's WsStocksService operations, one block each in grpc_api_client_ws_stocks.cpp.
class GrpcWsStocksApi : public virtual WsStocksApiClient, protected GrpcArea {
 public:
  QCoro::Task<QList<Stock>> listTopLevelStocks(QString token) override;
  QCoro::Task<QList<Stock>> listNextLevelStocks(QString token, QString parentId) override;
  QCoro::Task<QList<Stock>> listStockSubtree(QString token, QString parentId) override;
  QCoro::Task<QString> createStock(QString token, QString inn, bool isProvider, QString name,
                                   QString path) override;
  QCoro::Task<QString> updateStock(QString token, QString id, QString name) override;
  QCoro::Task<QString> moveStock(QString token, QString id, QString newParentId) override;
  QCoro::Task<QString> blockStock(QString token, QString id) override;
  QCoro::Task<QString> unblockStock(QString token, QString id) override;
  QCoro::Task<QString> deleteStock(QString token, QString id) override;
  // The sorting arguments are accepted for the interface only and are not sent. A missing search
  // equals an empty one.
  QCoro::Task<ListStockProductsResponseDto> listProductsPaginated(QString token, qint64 limit, qint64 page,
                                                                  std::optional<QString> search,
                                                                  std::optional<QString> sortBy,
                                                                  std::optional<QString> sortOrder,
                                                                  QString stockId) override;
  QCoro::Task<QList<StockProductEntry>> getStockBalances(QString token, QString stockId) override;
  // Books onto stockDtId. An absent note or document list is simply left out of the request.
  QCoro::Task<QString> createJournalEntry(QString token, std::optional<QStringList> documentIds,
                                          std::optional<QString> note, QString productId, QString quantity,
                                          QString stockDtId, QString userId) override;
  // Check the errors of the result as well as its count, since failed lines are reported there.
  QCoro::Task<MoveProductResult> moveProduct(QString token, std::optional<QStringList> documentIds,
                                             QString fromStockId, QList<MoveProductItemDto> items,
                                             std::optional<QString> note, QString toStockId,
                                             QString userId) override;
  QCoro::Task<MoveProductResult> inventoryStock(QString token, std::optional<QStringList> documentIds,
                                                QList<InventoryItemDto> items, std::optional<QString> note,
                                                QString stockId, QString userId) override;
  // The data is the raw content of the CSV, not a path; it is sent unparsed.
  QCoro::Task<MoveProductResult> addProductCSV(QString token, QByteArray data,
                                               std::optional<QStringList> documentIds, QString stockId,
                                               QString userId) override;
  QCoro::Task<MoveProductResult> inventoryCSV(QString token, QByteArray data,
                                              std::optional<QStringList> documentIds, QString stockId,
                                              QString userId) override;
  // Empty filter texts count as absent, and userId does not narrow the listing.
  QCoro::Task<ListJournalResponseDto> listJournal(QString token, qint64 limit, qint64 page,
                                                  std::optional<QString> productId, QString sortBy,
                                                  QString sortOrder, std::optional<QString> stockId,
                                                  std::optional<QString> supplyPlanId,
                                                  std::optional<QString> userId) override;
  // The limit and both sorting arguments have no effect; only page and search shape the request.
  QCoro::Task<ListJournalFullResponseDto> listJournalFull(QString token, qint64 limit, qint64 page,
                                                          std::optional<QString> search,
                                                          std::optional<QString> sortBy,
                                                          std::optional<QString> sortOrder) override;
  QCoro::Task<QStringList> listJournalIDs(QString token) override;
  // Returns the entry the service answers with, so no further listing is needed to show it.
  QCoro::Task<StockJournalModel> stornoJournalEntry(QString token, std::optional<QStringList> documentIds,
                                                    QString entryId, std::optional<QString> note,
                                                    QString userId) override;
  QCoro::Task<QString> deleteJournalEntry(QString token, QString id) override;
  QCoro::Task<MoveProductResult> deleteJournalBatch(QString token, QStringList ids) override;
};
