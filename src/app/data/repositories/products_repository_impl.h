/*
 * Implements the ProductsRepository interface by handing each operation to a shared
 * ProductsApiClient. Single products, batches, CSV import and analogues all go through that one
 * pointer, and no product data is kept here between calls. Results arrive through QCoro tasks, so
 * callers have to await them to get the value or the exception.
 */
#pragma once

#include <memory>

#include "domain/repositories/products_repository.h"

class ProductsApiClient;

// Through the authorised client, which chooses and checks the token: the repository passes none.
class ProductsRepositoryImpl : public ProductsRepository {
 public:
  // Can stay inline although the client is only forward-declared: moving a shared_ptr does not
  // need the complete type, because the deleter was fixed when the pointer was made. A null client
  // would fail only at the first call.
  explicit ProductsRepositoryImpl(std::shared_ptr<ProductsApiClient> client) : _client(std::move(client)) {}

  QCoro::Task<PaginatedProducts> listProducts(qint64 limit, std::optional<bool> onlyActive, qint64 page,
                                              std::optional<QString> search, std::optional<QString> sortBy,
                                              std::optional<QString> sortOrder) override;
  QCoro::Task<QStringList> listProductIDs() override;
  QCoro::Task<Product> getProduct(QString id) override;
  QCoro::Task<QList<Product>> getProductBatch(QStringList ids) override;
  QCoro::Task<QString> createProduct(QString article, QString description, QString fullName,
                                     std::optional<QString> innManufacturer, QString model, QString name,
                                     UnitData units) override;
  // The id sits between fullName and model, all QStrings, so a misplaced one still compiles.
  QCoro::Task<QString> updateProduct(QString article, QString description, QString fullName, QString id,
                                     QString model, QString name) override;
  QCoro::Task<QString> updateProductUnits(QString id, UnitData units) override;
  QCoro::Task<CreateProductCSVResult> createProductCSV(QByteArray data) override;
  QCoro::Task<QString> activateProduct(QString id) override;
  QCoro::Task<QString> deactivateProduct(QString id) override;
  QCoro::Task<QString> deleteProduct(QString id) override;
  QCoro::Task<ActivateProductBatchResult> activateProductBatch(QStringList ids) override;
  QCoro::Task<DeactivateProductBatchResult> deactivateProductBatch(QStringList ids) override;
  QCoro::Task<DeleteProductBatchResult> deleteProductBatch(QStringList ids) override;
  QCoro::Task<QList<ProductAnalog>> listAnalogs(QString productId) override;
  QCoro::Task<ProductAnalog> createAnalog(QString analogProductId, bool isBidirectional,
                                          std::optional<QString> note, QString productId,
                                          QString ratio) override;
  QCoro::Task<void> deleteAnalog(QString id) override;

 private:
  // Read through this when a method runs; keep the repository alive until its tasks have finished.
  std::shared_ptr<ProductsApiClient> _client;
};
