/*
 * Declares the asynchronous calls that list, create, import, edit, switch on and off and delete a
 * workspace's products, and that link products as analogs. No workspace id is passed, so only the
 * token can tell whose catalogue is meant. A product's texts and its units are changed by separate
 * calls, so an edit of both takes two requests and one may succeed without the other.
 */
#pragma once

// WsProductsService: the workspace's product catalogue and the analogs between its products.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

struct Product;
struct ProductAnalog;
struct ProductModel;
struct ProductAnalogModel;
struct ProductsListPaginatedDto;
struct UnitDataModel;
struct CreateProductCSVResultDto;
struct ActivateProductBatchResultDto;
struct DeactivateProductBatchResultDto;
struct DeleteProductBatchResultDto;

class ProductsApiClient {
 public:
  virtual ~ProductsApiClient() = default;

  // onlyActive sits between the limit and the page, and an integer converts silently to
  // std::optional<bool>: in (token, 20, 1, ...) the 1 becomes onlyActive = true, not the page.
  // Page 1 of 20 without this filter is (token, 20, std::nullopt, 1, ...).
  virtual QCoro::Task<ProductsListPaginatedDto> listProducts(QString token, qint64 limit,
                                                             std::optional<bool> onlyActive, qint64 page,
                                                             std::optional<QString> search,
                                                             std::optional<QString> sortBy,
                                                             std::optional<QString> sortOrder) = 0;
  virtual QCoro::Task<QStringList> listProductIDs(QString token) = 0;
  virtual QCoro::Task<ProductModel> getProduct(QString token, QString id) = 0;
  // Yields Product items, not the ProductModel of getProduct. The signature does not tie the list
  // to the ids by position, so match items by their content.
  virtual QCoro::Task<QList<Product>> getProductBatch(QString token, QStringList ids) = 0;
  virtual QCoro::Task<QString> createProduct(QString token, QString article, QString description,
                                             QString fullName, std::optional<QString> innManufacturer,
                                             QString model, QString name, UnitDataModel units) = 0;
  // Takes the file's content as bytes, not a path, and yields a structure instead of a text.
  virtual QCoro::Task<CreateProductCSVResultDto> createProductCSV(QString token, QByteArray data) = 0;
  // The id stands fourth among six strings. The manufacturer's INN, which createProduct accepts,
  // has no place here.
  virtual QCoro::Task<QString> updateProduct(QString token, QString article, QString description,
                                             QString fullName, QString id, QString model, QString name) = 0;
  virtual QCoro::Task<QString> updateProductUnits(QString token, QString id, UnitDataModel units) = 0;
  virtual QCoro::Task<QString> activateProduct(QString token, QString id) = 0;
  virtual QCoro::Task<QString> deactivateProduct(QString token, QString id) = 0;
  // The three batch operations each have a result type of their own, so their results are not
  // interchangeable.
  virtual QCoro::Task<ActivateProductBatchResultDto> activateProductBatch(QString token, QStringList ids) = 0;
  virtual QCoro::Task<DeactivateProductBatchResultDto> deactivateProductBatch(QString token,
                                                                              QStringList ids) = 0;
  virtual QCoro::Task<QString> deleteProduct(QString token, QString id) = 0;
  virtual QCoro::Task<DeleteProductBatchResultDto> deleteProductBatch(QString token, QStringList ids) = 0;
  virtual QCoro::Task<QList<ProductAnalog>> listAnalogs(QString token, QString productId) = 0;
  // The analog's id comes before the product's own, which matters most when isBidirectional is
  // false. The ratio is text, so the compiler does not check that it is a number.
  virtual QCoro::Task<ProductAnalogModel> createAnalog(QString token, QString analogProductId,
                                                       bool isBidirectional, std::optional<QString> note,
                                                       QString productId, QString ratio) = 0;
  // Takes one id, not the pair of product ids given to createAnalog.
  virtual QCoro::Task<QString> deleteAnalog(QString token, QString id) = 0;
};
