/*
 * Abstract asynchronous access to products, so callers depend on these signatures and not on how
 * an implementation gets its data. Products are addressed by string id, singly or in batches, and
 * an analog links two of them. Creation takes the units together with the product, while later
 * edits are split between updateProduct for the descriptive texts and updateProductUnits for the
 * units.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/batch_results.h"
#include "domain/entities/product.h"
#include "domain/entities/unit.h"

// The workspace's product catalogue and the analogs between its products. Every call needs a held
// workspace pair.
class ProductsRepository {
 public:
  virtual ~ProductsRepository() = default;

  // onlyActive has three states: an empty optional is distinct from both true and false, so an
  // implementation must check for a value before reading the flag.
  virtual QCoro::Task<PaginatedProducts> listProducts(qint64 limit, std::optional<bool> onlyActive,
                                                      qint64 page, std::optional<QString> search,
                                                      std::optional<QString> sortBy,
                                                      std::optional<QString> sortOrder) = 0;
  virtual QCoro::Task<QStringList> listProductIDs() = 0;
  virtual QCoro::Task<Product> getProduct(QString id) = 0;
  virtual QCoro::Task<QList<Product>> getProductBatch(QStringList ids) = 0;
  virtual QCoro::Task<QString> createProduct(QString article, QString description, QString fullName,
                                             std::optional<QString> innManufacturer, QString model,
                                             QString name, UnitData units) = 0;
  // Neither units nor innManufacturer can be passed here, unlike in createProduct. The id stands
  // fourth among six strings, so swapped arguments still compile.
  virtual QCoro::Task<QString> updateProduct(QString article, QString description, QString fullName,
                                             QString id, QString model, QString name) = 0;
  virtual QCoro::Task<QString> updateProductUnits(QString id, UnitData units) = 0;
  virtual QCoro::Task<CreateProductCSVResult> createProductCSV(QByteArray data) = 0;
  virtual QCoro::Task<QString> activateProduct(QString id) = 0;
  virtual QCoro::Task<QString> deactivateProduct(QString id) = 0;
  virtual QCoro::Task<QString> deleteProduct(QString id) = 0;
  virtual QCoro::Task<ActivateProductBatchResult> activateProductBatch(QStringList ids) = 0;
  virtual QCoro::Task<DeactivateProductBatchResult> deactivateProductBatch(QStringList ids) = 0;
  virtual QCoro::Task<DeleteProductBatchResult> deleteProductBatch(QStringList ids) = 0;
  virtual QCoro::Task<QList<ProductAnalog>> listAnalogs(QString productId) = 0;
  // The analog's id comes first and the product's own id fourth. Both are QString, so the compiler
  // does not catch an exchange.
  virtual QCoro::Task<ProductAnalog> createAnalog(QString analogProductId, bool isBidirectional,
                                                  std::optional<QString> note, QString productId,
                                                  QString ratio) = 0;
  // Takes a single id instead of the product pair given to createAnalog.
  virtual QCoro::Task<void> deleteAnalog(QString id) = 0;
};
