// RefreshingApiClient: WsProductsService.
#include "data/refreshing_api_client_ws_products.h"
#include "data/models/batch_result_models.h"
#include "data/models/product_models.h"
#include "data/models/unit_models.h"
#include "data/refreshing_api_client_modes.h"

// All product and analog operations go through workspacePair(), and the token passed by the caller
// is dropped in each. Using another helper for one of them would change which credentials it runs
// with.
QCoro::Task<ProductsListPaginatedDto> RefreshingWsProductsApi::listProducts(
    QString, qint64 limit, std::optional<bool> onlyActive, qint64 page, std::optional<QString> search,
    std::optional<QString> sortBy, std::optional<QString> sortOrder) {
  // onlyActive has three states: absent, false and true. An absent one is forwarded as absent and
  // isn't turned into false. Limit and page keep the caller's values.
  return workspacePair(&Api::listProducts, limit, std::move(onlyActive), page, std::move(search),
                       std::move(sortBy), std::move(sortOrder));
}

QCoro::Task<QStringList> RefreshingWsProductsApi::listProductIDs(QString) {
  // Takes no limit or page, so the ids come back as one list; listProducts is the paged way to
  // read products.
  return workspacePair(&Api::listProductIDs);
}

QCoro::Task<ProductModel> RefreshingWsProductsApi::getProduct(QString, QString id) {
  return workspacePair(&Api::getProduct, std::move(id));
}

QCoro::Task<QList<Product>> RefreshingWsProductsApi::getProductBatch(QString, QStringList ids) {
  // One call carries all the ids. Nothing here matches the results to them, so a caller should
  // pair products by id and not by position.
  return workspacePair(&Api::getProductBatch, std::move(ids));
}

QCoro::Task<QString> RefreshingWsProductsApi::createProduct(QString, QString article, QString description,
                                                            QString fullName,
                                                            std::optional<QString> innManufacturer,
                                                            QString model, QString name,
                                                            UnitDataModel units) {
  // innManufacturer is the one value that may be absent. The strings around it are told apart by
  // position alone, for example model before name, so keep the order of the interface.
  return workspacePair(&Api::createProduct, std::move(article), std::move(description), std::move(fullName),
                       std::move(innManufacturer), std::move(model), std::move(name), std::move(units));
}

QCoro::Task<CreateProductCSVResultDto> RefreshingWsProductsApi::createProductCSV(QString, QByteArray data) {
  // The bytes are forwarded untouched: no decoding, header check or line splitting happens on the
  // way, so the caller's encoding and separators are what gets sent.
  return workspacePair(&Api::createProductCSV, std::move(data));
}

QCoro::Task<QString> RefreshingWsProductsApi::updateProduct(QString, QString article, QString description,
                                                            QString fullName, QString id, QString model,
                                                            QString name) {
  // id sits fourth, between fullName and model, and not at the front as in updateProductUnits.
  // Neither units nor innManufacturer is among the arguments; units have their own call below.
  return workspacePair(&Api::updateProduct, std::move(article), std::move(description), std::move(fullName),
                       std::move(id), std::move(model), std::move(name));
}

QCoro::Task<QString> RefreshingWsProductsApi::updateProductUnits(QString, QString id, UnitDataModel units) {
  // Takes a whole UnitDataModel, not a single changed field, so the caller has to build the full
  // value first.
  return workspacePair(&Api::updateProductUnits, std::move(id), std::move(units));
}

QCoro::Task<QString> RefreshingWsProductsApi::activateProduct(QString, QString id) {
  return workspacePair(&Api::activateProduct, std::move(id));
}

QCoro::Task<QString> RefreshingWsProductsApi::deactivateProduct(QString, QString id) {
  return workspacePair(&Api::deactivateProduct, std::move(id));
}

QCoro::Task<ActivateProductBatchResultDto> RefreshingWsProductsApi::activateProductBatch(QString,
                                                                                         QStringList ids) {
  // The batch forms return a result type of their own for activation, deactivation and deletion,
  // where the single forms return a string. Code moving from one form to the other must handle a
  // different result.
  return workspacePair(&Api::activateProductBatch, std::move(ids));
}

QCoro::Task<DeactivateProductBatchResultDto> RefreshingWsProductsApi::deactivateProductBatch(
    QString, QStringList ids) {
  return workspacePair(&Api::deactivateProductBatch, std::move(ids));
}

QCoro::Task<QString> RefreshingWsProductsApi::deleteProduct(QString, QString id) {
  return workspacePair(&Api::deleteProduct, std::move(id));
}

QCoro::Task<DeleteProductBatchResultDto> RefreshingWsProductsApi::deleteProductBatch(QString,
                                                                                     QStringList ids) {
  return workspacePair(&Api::deleteProductBatch, std::move(ids));
}

QCoro::Task<QList<ProductAnalog>> RefreshingWsProductsApi::listAnalogs(QString, QString productId) {
  return workspacePair(&Api::listAnalogs, std::move(productId));
}

QCoro::Task<ProductAnalogModel> RefreshingWsProductsApi::createAnalog(QString, QString analogProductId,
                                                                      bool isBidirectional,
                                                                      std::optional<QString> note,
                                                                      QString productId, QString ratio) {
  // The analog's product id comes first and the product's own id fourth, so swapping them would
  // reverse the relation. The ratio is text, so a value such as 0.1 isn't rounded through a
  // floating-point type.
  return workspacePair(&Api::createAnalog, std::move(analogProductId), isBidirectional, std::move(note),
                       std::move(productId), std::move(ratio));
}

QCoro::Task<QString> RefreshingWsProductsApi::deleteAnalog(QString, QString id) {
  // Takes a single id, not the two product ids that createAnalog needs.
  return workspacePair(&Api::deleteAnalog, std::move(id));
}
