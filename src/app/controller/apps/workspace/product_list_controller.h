#pragma once

#include <QHash>

#include <memory>

#include "controller/apps/admin/org_registry_actions.h"
#include "controller/paged_list_controller.h"
#include "domain/entities/product.h"
#include "domain/entities/unit.h"

class OrgsUseCases;
class ProductsUseCases;
class UnitsUseCases;
class WsOrgsUseCases;
class WsUnitsUseCases;

// The product catalogue of the connected workspace: pages with each product's manufacturer filled in
// from the organisation directories, search, the selection, activation, deletion, creation with the
// registration of a new manufacturer, product and unit updates, the pickers of the product form and
// the manufacturer's registry operations for the organisation dialogs. Keyed by the product id; the
// mark "__new__" stands for a running create.
class ProductListController : public PagedListController<Product, QString>, public OrgRegistryRecords {
  Q_OBJECT
 public:
  static inline const QString kCreateMark = QStringLiteral("__new__");

  // What createProduct sends; the texts are trimmed before they go out.
  struct NewProduct {
    QString article{};
    QString description{};
    QString fullName{};
    std::optional<Org> manufacturer{};
    QString model{};
    QString name{};
    UnitData units{};
  };
  // What updateProduct sends, unchanged.
  struct ProductUpdate {
    QString article{};
    QString description{};
    QString fullName{};
    QString id{};
    QString model{};
    QString name{};
  };

  explicit ProductListController(QObject* parent = nullptr);
  ~ProductListController() override;

  QString keyOf(const Product& product) const override { return product.id; }

  const QList<Product>& products() const { return loadedItems(); }
  const QList<Product>& filteredProducts() const { return shownItems(); }
  // Manufacturers looked up so far by INN, each as its heading (the INN and the names a row shows);
  // kept for the controller's life.
  const QHash<QString, Org>& manufacturerCache() const { return _manufacturerCache; }
  bool isCreateProductSubmitting() const { return busyIds.contains(kCreateMark); }
  bool isProductBusy(const QString& id) const { return busyIds.contains(id); }
  bool hasBusyProducts() const { return !busyIds.isEmpty(); }
  bool hasSelectedProducts() const { return !selectedIds.isEmpty(); }
  qsizetype selectedProductsCount() const { return selectedIds.size(); }
  QStringList selectedProductIds() const { return selectedIds.toList(); }

  QCoro::Task<> loadProducts() { return loadItems(); }
  void setProductSelected(const QString& id, bool selected) { setSelected(id, selected); }
  void beginProductBusy(const QString& id) { beginBusy(id); }
  void endProductBusy(const QString& id) { endBusy(id); }

  // Each answers true on success; a failure is shown and answers false.
  QCoro::Task<bool> activateProduct(Product product);
  QCoro::Task<bool> deactivateProduct(Product product);
  QCoro::Task<bool> deleteProduct(Product product);
  QCoro::Task<> activateSelectedProducts();
  QCoro::Task<> deactivateSelectedProducts();
  QCoro::Task<> deleteSelectedProducts();
  QCoro::Task<bool> createProduct(NewProduct product);
  // The service's message; a failure reaches the caller.
  QCoro::Task<QString> updateProduct(ProductUpdate product);
  QCoro::Task<QString> updateProductUnits(QString id, UnitData units);
  QCoro::Task<QList<Product>> getProductBatch(QStringList ids);
  // Uploads a normalised product CSV file (UTF-8, the canonical header line, "\n" line ends) in
  // chunks, one request after the other, under the create mark. True when every chunk went through;
  // the table then restarts from the first page. An empty file sends nothing and answers false.
  QCoro::Task<bool> importProductsFromFile(QByteArray bytes);

  // The largest chunk of an upload, in UTF-8 bytes; only a chunk of one record may be larger.
  static constexpr qsizetype kCsvChunkBytes = 0x80000;
  // The file cut into chunks of at most `maxBytes` at record ends, each the header line followed by
  // records, every line ending with "\n"; blank lines go. A line break inside a double-quoted field stays
  // in its record. Throws FormatException "invalid_utf8" when the bytes are no strict UTF-8.
  static QList<QByteArray> _splitCsvForUpload(const QByteArray& bytes, qsizetype maxBytes = kCsvChunkBytes);

  // Pickers. Active products only; a failure reaches the caller.
  QCoro::Task<PaginatedProducts> listProductsForPicker(qint64 limit, qint64 page,
                                                       std::optional<QString> search = std::nullopt);
  // Global or workspace units; never fail: a failure is shown and gives an empty first page.
  QCoro::Task<PaginatedUnits> listUnitsForPicker(qint64 limit = 20, qint64 page = 1,
                                                 std::optional<QString> search = std::nullopt);
  QCoro::Task<PaginatedUnits> listWsUnitsForPicker(qint64 limit = 20, qint64 page = 1,
                                                   std::optional<QString> search = std::nullopt);

  // The manufacturer's registry operations for the product form and the organisation dialogs. They
  // set no busy mark and touch no row.
  QCoro::Task<QList<Org>> searchOrgsForManufacturer(QString query);
  QCoro::Task<std::optional<Org>> fetchOrgData(QString inn);
  // The whole record of a manufacturer before its edit: read from the registry, else the workspace,
  // when the rows keep only its heading; the organisation as given otherwise. A failure is shown and
  // answers nothing.
  QCoro::Task<std::optional<Org>> wholeManufacturer(Org org);
  QCoro::Task<bool> updateOrg(Org org);
  // The sixteen sub-record callbacks come from OrgRegistryRecords.

 protected:
  QCoro::Task<Page> requestPage(qint64 page, std::optional<QString> search) override;
  QCoro::Task<Page> completePage(Page page) override;
  QCoro::Task<QList<QString>> requestAllKeys() override;

 private:
  // The products with the manufacturers that carry only an INN filled in from the registry, else from
  // the workspace, with their headings alone: a record holds every requisite, megabytes where a service
  // sends them so, and the rows show a name. A manufacturer found in neither stays as it came and is
  // asked for again next time.
  QCoro::Task<QList<Product>> _enrichWithManufacturers(QList<Product> products);
  // A manufacturer by its INN: the registry's record, else the workspace's copy (its heading alone when
  // `headingOnly`); throws when neither holds it.
  QCoro::Task<Org> _manufacturerByInn(QString inn, bool headingOnly);
  QCoro::Task<bool> setActive(Product product, bool active);

  std::shared_ptr<ProductsUseCases> _productsUseCases;
  std::shared_ptr<WsOrgsUseCases> _wsOrgsUseCases;
  std::shared_ptr<UnitsUseCases> _unitsUseCases;
  std::shared_ptr<WsUnitsUseCases> _wsUnitsUseCases;
  QHash<QString, Org> _manufacturerCache;
};
