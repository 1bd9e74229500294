/*
 * Carries the product operations of ProductsApiClient over gRPC: each override builds a request,
 * sends it through the inherited _grpc() helper and yields the converted reply from a QCoro task.
 * The token comes first and the other arguments follow in alphabetical order, so position says
 * nothing about importance. The class adds no fields, so calls share no state of its own. GrpcArea
 * is a protected base, which keeps the transport helper out of reach of outside callers.
 */
#pragma once

#include "data/api_client_ws_products.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's WsProductsService operations, one block each in grpc_api_client_ws_products.cpp.
class GrpcWsProductsApi : public virtual ProductsApiClient, protected GrpcArea {
 public:
  // Arguments are taken by value here and in the other overrides because a coroutine keeps its own
  // copies while suspended; a reference could outlive the caller's string.
  QCoro::Task<ProductsListPaginatedDto> listProducts(QString token, qint64 limit,
                                                     std::optional<bool> onlyActive, qint64 page,
                                                     std::optional<QString> search,
                                                     std::optional<QString> sortBy,
                                                     std::optional<QString> sortOrder) override;
  QCoro::Task<QStringList> listProductIDs(QString token) override;
  QCoro::Task<ProductModel> getProduct(QString token, QString id) override;
  // Yields a list of Product, while getProduct yields a ProductModel, so the two results are not
  // interchangeable without conversion.
  QCoro::Task<QList<Product>> getProductBatch(QString token, QStringList ids) override;
  QCoro::Task<QString> createProduct(QString token, QString article, QString description, QString fullName,
                                     std::optional<QString> innManufacturer, QString model, QString name,
                                     UnitDataModel units) override;
  QCoro::Task<CreateProductCSVResultDto> createProductCSV(QString token, QByteArray data) override;
  // Neither units nor the manufacturer argument of createProduct appears here; units have their
  // own operation below.
  QCoro::Task<QString> updateProduct(QString token, QString article, QString description, QString fullName,
                                     QString id, QString model, QString name) override;
  QCoro::Task<QString> updateProductUnits(QString token, QString id, UnitDataModel units) override;
  QCoro::Task<QString> activateProduct(QString token, QString id) override;
  QCoro::Task<QString> deactivateProduct(QString token, QString id) override;
  QCoro::Task<ActivateProductBatchResultDto> activateProductBatch(QString token, QStringList ids) override;
  QCoro::Task<DeactivateProductBatchResultDto> deactivateProductBatch(QString token,
                                                                      QStringList ids) override;
  QCoro::Task<QString> deleteProduct(QString token, QString id) override;
  QCoro::Task<DeleteProductBatchResultDto> deleteProductBatch(QString token, QStringList ids) override;
  QCoro::Task<QList<ProductAnalog>> listAnalogs(QString token, QString productId) override;
  QCoro::Task<ProductAnalogModel> createAnalog(QString token, QString analogProductId, bool isBidirectional,
                                               std::optional<QString> note, QString productId,
                                               QString ratio) override;
  QCoro::Task<QString> deleteAnalog(QString token, QString id) override;
};
