/*
 * Passes product and analogue operations to the API client, one client call per method, and turns
 * the replies into domain types. Unit data is converted with UnitDataModel::fromDomain on the way
 * out; batch replies are copied field by field into their domain counterparts. Nothing is
 * validated, cached or caught on the way, so a failing client call ends the task with the same
 * exception.
 */
#include "data/repositories/products_repository_impl.h"

#include "data/api_client_ws_products.h"
#include "data/models/batch_result_models.h"
#include "data/models/product_models.h"
#include "data/models/unit_models.h"

// Sorting and the activity filter go through untouched, unset values included. The result also
// holds the limit, placed between page and total; as the braces fill PaginatedProducts by
// position, that order has to match its declaration.
QCoro::Task<PaginatedProducts> ProductsRepositoryImpl::listProducts(
    qint64 limit, std::optional<bool> onlyActive, qint64 page, std::optional<QString> search,
    std::optional<QString> sortBy, std::optional<QString> sortOrder) {
  const ProductsListPaginatedDto dto =
      co_await _client->listProducts(QString(), limit, onlyActive, page, search, sortBy, sortOrder);
  co_return PaginatedProducts{toDomainList(dto.items), dto.page, dto.limit, dto.total, dto.totalPages};
}

QCoro::Task<QStringList> ProductsRepositoryImpl::listProductIDs() {
  co_return co_await _client->listProductIDs(QString());
}

QCoro::Task<Product> ProductsRepositoryImpl::getProduct(QString id) {
  const ProductModel model = co_await _client->getProduct(QString(), id);
  co_return model.toDomain();
}

// The client's list is returned with no conversion step, unlike the single model in getProduct.
QCoro::Task<QList<Product>> ProductsRepositoryImpl::getProductBatch(QStringList ids) {
  co_return co_await _client->getProductBatch(QString(), ids);
}

// Several neighbouring arguments are QStrings, so their order must be checked by eye against the
// client's whenever either signature changes.
QCoro::Task<QString> ProductsRepositoryImpl::createProduct(QString article, QString description,
                                                           QString fullName,
                                                           std::optional<QString> innManufacturer,
                                                           QString model, QString name, UnitData units) {
  co_return co_await _client->createProduct(QString(), article, description, fullName, innManufacturer, model,
                                            name, UnitDataModel::fromDomain(units));
}

// Takes neither units nor innManufacturer. Changing the units as well needs a separate
// updateProductUnits call, and if that one fails, nothing here undoes the first.
QCoro::Task<QString> ProductsRepositoryImpl::updateProduct(QString article, QString description,
                                                           QString fullName, QString id, QString model,
                                                           QString name) {
  co_return co_await _client->updateProduct(QString(), article, description, fullName, id, model, name);
}

QCoro::Task<QString> ProductsRepositoryImpl::updateProductUnits(QString id, UnitData units) {
  co_return co_await _client->updateProductUnits(QString(), id, UnitDataModel::fromDomain(units));
}

// The bytes are handed over unparsed, so problems in the content do not show up here. Whatever the
// reply lists in errors is returned beside created and needs checking even after a normal finish.
QCoro::Task<CreateProductCSVResult> ProductsRepositoryImpl::createProductCSV(QByteArray data) {
  const CreateProductCSVResultDto dto = co_await _client->createProductCSV(QString(), data);
  co_return CreateProductCSVResult{dto.created, dto.errors};
}

QCoro::Task<QString> ProductsRepositoryImpl::activateProduct(QString id) {
  co_return co_await _client->activateProduct(QString(), id);
}

QCoro::Task<QString> ProductsRepositoryImpl::deactivateProduct(QString id) {
  co_return co_await _client->deactivateProduct(QString(), id);
}

QCoro::Task<QString> ProductsRepositoryImpl::deleteProduct(QString id) {
  co_return co_await _client->deleteProduct(QString(), id);
}

// As in the other two batch methods below, errors come back as part of the result, next to the ids
// or counts of what was done, and are not turned into an exception.
QCoro::Task<ActivateProductBatchResult> ProductsRepositoryImpl::activateProductBatch(QStringList ids) {
  const ActivateProductBatchResultDto dto = co_await _client->activateProductBatch(QString(), ids);
  co_return ActivateProductBatchResult{dto.activated, dto.errors};
}

QCoro::Task<DeactivateProductBatchResult> ProductsRepositoryImpl::deactivateProductBatch(QStringList ids) {
  const DeactivateProductBatchResultDto dto = co_await _client->deactivateProductBatch(QString(), ids);
  co_return DeactivateProductBatchResult{dto.deactivated, dto.errors};
}

QCoro::Task<DeleteProductBatchResult> ProductsRepositoryImpl::deleteProductBatch(QStringList ids) {
  const DeleteProductBatchResultDto dto = co_await _client->deleteProductBatch(QString(), ids);
  co_return DeleteProductBatchResult{dto.deleted, dto.errors};
}

QCoro::Task<QList<ProductAnalog>> ProductsRepositoryImpl::listAnalogs(QString productId) {
  co_return co_await _client->listAnalogs(QString(), productId);
}

// The ratio stays text all the way, so no number parsing or rounding happens here. The order is
// the client's own: the analogue's id comes first and the product's id only after the note.
QCoro::Task<ProductAnalog> ProductsRepositoryImpl::createAnalog(QString analogProductId, bool isBidirectional,
                                                                std::optional<QString> note,
                                                                QString productId, QString ratio) {
  const ProductAnalogModel model =
      co_await _client->createAnalog(QString(), analogProductId, isBidirectional, note, productId, ratio);
  co_return model.toDomain();
}

// Finishing without an exception is the only sign of success, as there is no value to return.
QCoro::Task<void> ProductsRepositoryImpl::deleteAnalog(QString id) {
  co_await _client->deleteAnalog(QString(), id);
}
