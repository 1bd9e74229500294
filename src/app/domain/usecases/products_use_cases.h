/*
 * Handles the product catalogue: paged listing, look-up by id, creation, editing, switching
 * products on and off, deletion and links to analogs. Calls go through to one shared repository
 * and its tasks come back unwrapped. Apart from listProducts, which reorders its arguments and
 * fills two of them, methods pass on just what they are given.
 */
#pragma once

#include <memory>

#include "domain/repositories/products_repository.h"

/* Holds no product data, so each look-up asks the repository anew. */
class ProductsUseCases {
 public:
  explicit ProductsUseCases(std::shared_ptr<ProductsRepository> repository)
      : _repository(std::move(repository)) {}

  /* The filter has three states: nullopt, true and false, each passed on as given. */
  QCoro::Task<PaginatedProducts> listProducts(qint64 limit, qint64 page, std::optional<QString> search,
                                              std::optional<bool> onlyActive = std::nullopt) {
    /* The order differs from this method's own: the filter moves to second place and the last two
       arguments are fixed to nullopt. For example, listProducts(50, 2, nullopt) arrives as 50,
       nullopt, 2, nullopt, nullopt, nullopt. */
    return _repository->listProducts(limit, onlyActive, page, std::move(search), std::nullopt, std::nullopt);
  }
  QCoro::Task<QStringList> listProductIDs() { return _repository->listProductIDs(); }
  QCoro::Task<Product> getProduct(QString id) { return _repository->getProduct(std::move(id)); }
  QCoro::Task<QList<Product>> getProductBatch(QStringList ids) {
    return _repository->getProductBatch(std::move(ids));
  }
  QCoro::Task<QString> createProduct(QString article, QString description, QString fullName,
                                     std::optional<QString> innManufacturer, QString model, QString name,
                                     UnitData units) {
    return _repository->createProduct(std::move(article), std::move(description), std::move(fullName),
                                      std::move(innManufacturer), std::move(model), std::move(name),
                                      std::move(units));
  }
  /* Has no parameter for units or for the manufacturer's inn, although createProduct takes both.
     Units are changed through updateProductUnits, so editing the texts and the units takes two
     calls, and nothing here undoes the first if the second fails. */
  QCoro::Task<QString> updateProduct(QString article, QString description, QString fullName, QString id,
                                     QString model, QString name) {
    return _repository->updateProduct(std::move(article), std::move(description), std::move(fullName),
                                      std::move(id), std::move(model), std::move(name));
  }
  QCoro::Task<QString> updateProductUnits(QString id, UnitData units) {
    return _repository->updateProductUnits(std::move(id), std::move(units));
  }
  /* The bytes go on unparsed; any problem with their content shows up only through the awaited
     task. */
  QCoro::Task<CreateProductCSVResult> createProductCSV(QByteArray data) {
    return _repository->createProductCSV(std::move(data));
  }
  QCoro::Task<QString> activateProduct(QString id) { return _repository->activateProduct(std::move(id)); }
  QCoro::Task<QString> deactivateProduct(QString id) { return _repository->deactivateProduct(std::move(id)); }
  QCoro::Task<QString> deleteProduct(QString id) { return _repository->deleteProduct(std::move(id)); }
  QCoro::Task<ActivateProductBatchResult> activateProductBatch(QStringList ids) {
    return _repository->activateProductBatch(std::move(ids));
  }
  QCoro::Task<DeactivateProductBatchResult> deactivateProductBatch(QStringList ids) {
    return _repository->deactivateProductBatch(std::move(ids));
  }
  QCoro::Task<DeleteProductBatchResult> deleteProductBatch(QStringList ids) {
    return _repository->deleteProductBatch(std::move(ids));
  }
  QCoro::Task<QList<ProductAnalog>> listAnalogs(QString productId) {
    return _repository->listAnalogs(std::move(productId));
  }
  /* The two product ids are both strings and stand apart: the analog comes first, the product it
     belongs to fourth. The ratio is text and is not checked here. */
  QCoro::Task<ProductAnalog> createAnalog(QString analogProductId, bool isBidirectional,
                                          std::optional<QString> note, QString productId, QString ratio) {
    return _repository->createAnalog(std::move(analogProductId), isBidirectional, std::move(note),
                                     std::move(productId), std::move(ratio));
  }
  QCoro::Task<void> deleteAnalog(QString id) { return _repository->deleteAnalog(std::move(id)); }

 private:
  std::shared_ptr<ProductsRepository> _repository;
};
