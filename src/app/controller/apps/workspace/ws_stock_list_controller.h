#pragma once

// The controller of the stocks screen ("/app/ws/warehouses"): the stock tree of the connected
// workspace loaded one level at a time, the selected stock or the checked stocks, and the product
// balances of the one or the sum of the others; the stock and product operations of the screen; and
// the loaders and catalogue callbacks that the screen hands to its dialogs. Every member who can
// open the screen sees the whole tree: the service decides what each may change.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "controller/my_controller.h"
#include "domain/entities/ordered_map.h"
#include "domain/entities/org.h"
#include "domain/entities/product.h"
#include "domain/entities/stock_tree.h"
#include "domain/entities/unit.h"
#include "domain/entities/ws_stock.h"

class OrgsUseCases;
class ProductsUseCases;
class UnitsUseCases;
class UserUseCases;
class WsStocksUseCases;

// Which of the screen's actions are enabled now. No right is tested here: the service decides.
struct WsStockScreenActions {
  // The stock toolbar.
  bool create = false;
  bool moveStock = false;
  bool edit = false;
  bool block = false;
  bool unblockInstead = false;  // the selected stock is blocked: the block button unblocks
  bool deleteStock = false;
  // The products panel.
  bool receipt = false;   // also both CSV imports
  bool transfer = false;  // also the inventory
  bool saveToFile = false;
};

class WsStockListController : public MyController {
  Q_OBJECT
 public:
  // The parts of the screen, by update id.
  static inline const QString kTreeId = QStringLiteral("ws_stock_tree");
  static inline const QString kToolbarId = QStringLiteral("ws_stock_toolbar");
  static inline const QString kProductsId = QStringLiteral("ws_stock_products");

  explicit WsStockListController(QObject* parent = nullptr);
  ~WsStockListController() override;

  // Starts the first tree load (the use cases are looked up on construction).
  void onInit();

  // --- state --------------------------------------------------------------------------------------
  const StockTreeNodes& nodes() const { return _nodes; }
  bool isTreeLoading() const { return _isTreeLoading; }
  StockTreeNodePtr selectedNode() const { return _selectedNode; }
  // The root row stands for all stocks; it and a stock are never selected together.
  bool isRootSelected() const { return _isRootSelected; }
  const QList<StockProductEntry>& products() const { return _products; }
  bool isProductsLoading() const { return _isProductsLoading; }
  int productsTotal() const { return _productsTotal; }
  // Changes after every finished balances load; the products table clears its row checks then.
  int productsVersion() const { return _productsVersion; }
  // In the order the stocks were checked (after a reload, the tree's order).
  const QStringList& checkedStockIds() const { return _checkedStockIds; }
  bool isChecked(const QString& stockId) const { return _checkedStockIds.contains(stockId); }
  const QSet<QString>& checkedProductIds() const { return _checkedProductIds; }
  // The products table's row checks.
  void setCheckedProductIds(QSet<QString> ids);
  bool isBusy() const { return _isBusy; }
  bool isMultiStockMode() const { return _checkedStockIds.size() > 1; }
  WsStockScreenActions screenActions() const;
  // The tree's rows in display order (the screen puts the root row in front).
  StockTreeNodes flatVisibleNodes() const { return stock_tree::flatVisible(_nodes); }

  // --- the tree and the balances ------------------------------------------------------------------
  // Reloads the whole tree, keeping expansion, selection and checks, then the balances.
  QCoro::Task<> loadTree();
  // Expands (loading the children once) or collapses the node.
  QCoro::Task<> toggleNode(StockTreeNodePtr node);
  QCoro::Task<> selectNode(StockTreeNodePtr node);
  // Selects the root row: no checks, no balances, no request.
  void selectRoot();
  // Checks the node with its whole subtree, or unchecks it with its loaded descendants.
  QCoro::Task<> toggleCheck(StockTreeNodePtr node);
  // The balances of the checked stocks, or of the selected one; nothing when neither.
  QCoro::Task<> refreshProducts();

  // --- stock maintenance (true when done) ---------------------------------------------------------
  QCoro::Task<bool> createStock(QString inn, QString name, QString path, bool isProvider = false);
  QCoro::Task<bool> updateStock(QString stockId, QString name);
  QCoro::Task<bool> moveStock(QString stockId, QString newParentId);
  QCoro::Task<bool> deleteStock(QString stockId);
  QCoro::Task<bool> blockStock(QString stockId);
  QCoro::Task<bool> unblockStock(QString stockId);
  // The path of a new stock under the node (null: at the top level). Loads the node's children first
  // when they were never loaded, without expanding it.
  QCoro::Task<QString> nextChildPath(StockTreeNodePtr node);
  // The top-level node of the node's branch, or null.
  StockTreeNodePtr rootNodeForNode(const StockTreeNodePtr& node) const;
  // Whether a stock may be moved under `candidate` (the stock pickers' filter of a move).
  static bool isMoveTarget(const Stock& moving, const Stock& candidate) {
    return stock_tree::isMoveTarget(moving, candidate);
  }

  // --- product operations (true when done; a partial success counts) ------------------------------
  QCoro::Task<bool> addProductToStock(std::optional<QStringList> documentIds, std::optional<QString> note,
                                      QString productId, QString quantity, QString stockId);
  // The service's text when it refused the quantity of the last product operation (shown at the
  // receipt's field); none after one that went through or failed for another reason.
  std::optional<QString> quantityRefusal() const { return _quantityRefusal; }
  QCoro::Task<bool> moveProduct(std::optional<QStringList> documentIds, QString fromStockId,
                                std::optional<QString> note, OrderedMap<QString> quantities,
                                QString toStockId);
  QCoro::Task<bool> inventoryStock(std::optional<QStringList> documentIds, std::optional<QString> note,
                                   OrderedMap<QString> quantities, QString stockId);
  QCoro::Task<bool> addProductCSV(QByteArray data, std::optional<QStringList> documentIds, QString stockId);
  QCoro::Task<bool> inventoryCSV(QByteArray data, std::optional<QStringList> documentIds, QString stockId);

  // --- loaders and product operations of the dialogs ----------------------------------------------
  // These two let failures reach the caller (the stock pickers show an empty tree).
  QCoro::Task<QList<Stock>> listTopStocks();
  QCoro::Task<QList<Stock>> listChildStocks(QString parentId);
  QCoro::Task<QList<Stock>> listStockSubtree(QString parentId);
  // The workspace's active products; an empty first page after a failure.
  QCoro::Task<PaginatedProducts> listProducts(int page, int limit, std::optional<QString> search);
  // The global measurement units; an empty first page after a failure.
  QCoro::Task<PaginatedUnits> listUnits(int page, int limit, std::optional<QString> search);
  // The new product's id, or nothing after a failure (shown).
  QCoro::Task<std::optional<QString>> createProduct(QString article, QString description, QString fullName,
                                                    std::optional<Org> manufacturer, QString model,
                                                    QString name, UnitData units);
  // Nothing after a failure; nothing is shown.
  QCoro::Task<std::optional<Product>> getProduct(QString productId);

  // --- catalogue callbacks of the product form's manufacturer -------------------------------------
  // Failures of these reach the dialog.
  QCoro::Task<PaginatedBankAccounts> listBankAccounts(QString inn, std::optional<qint64> page,
                                                      std::optional<qint64> limit,
                                                      std::optional<QString> search);
  QCoro::Task<> createBankAccount(QString inn, OrgBankAccount bankAccount);
  QCoro::Task<> updateBankAccount(QString inn, OrgBankAccount bankAccount);
  QCoro::Task<> deleteBankAccount(QString inn, QString settlementAccount);
  QCoro::Task<PaginatedBranches> listBranches(QString inn, std::optional<qint64> page,
                                              std::optional<qint64> limit, std::optional<QString> search);
  QCoro::Task<> createBranch(QString inn, OrgBranch branch);
  QCoro::Task<> updateBranch(QString inn, OrgBranch branch);
  QCoro::Task<> deleteBranch(QString inn, QString kpp);
  QCoro::Task<QStringList> getEmails(QString inn);
  QCoro::Task<QStringList> getPhones(QString inn);
  // These answer false after a failure, which they show.
  QCoro::Task<bool> createEmail(QString inn, QString email);
  QCoro::Task<bool> updateEmail(QString inn, QString oldEmail, QString newEmail);
  QCoro::Task<bool> deleteEmail(QString inn, QString email);
  QCoro::Task<bool> createPhone(QString inn, QString phone);
  QCoro::Task<bool> updatePhone(QString inn, QString oldPhone, QString newPhone);
  QCoro::Task<bool> deletePhone(QString inn, QString phone);
  // Sends the organisation as it is.
  QCoro::Task<bool> updateOrg(Org org);
  // Refreshes the registry's organisation from the external source and reads it back; nothing for a
  // blank INN (no request) or after a failure (shown).
  QCoro::Task<std::optional<Org>> fetchOrgData(QString inn);
  // Active organisations of the registry and the external source; none for a blank query (no request)
  // or after a failure (shown).
  QCoro::Task<QList<Org>> searchOrgs(QString query);

 private:
  template <typename T>
  QCoro::Task<std::optional<T>> attempt(QCoro::Task<T> step, QString failedKey);

  void _updateAll();
  QCoro::Task<> _restoreExpansion(StockTreeNodes nodes, QSet<QString> expanded);
  void _restoreCheckedIds(const QSet<QString>& previous);
  QCoro::Task<> _loadChildren(StockTreeNodePtr node, QString failedKey);
  QCoro::Task<> _checkAndExpandRecursive(StockTreeNodePtr node);
  void _uncheckRecursive(const StockTreeNodePtr& node);
  // The balances after a change of checks or selection (and after a tree load): merged, of the
  // selected stock, or none (no request).
  QCoro::Task<> _loadProductsForCurrent();
  QCoro::Task<> _loadProductsForNode(StockTreeNodePtr node);
  QCoro::Task<> _loadProductsForChecked();
  // A new balances load: empties the product checks and marks loading. Only the newest load may
  // write its answer.
  int _startProductsLoad();
  bool _isNewestProductsLoad(int load) const { return load == _productsLoad; }
  void _finishProductsLoad(int load);

  QCoro::Task<bool> _stockOperation(std::function<QCoro::Task<QString>()> call, QString successText,
                                    QString failedKey, QString deletedStockId = {});
  QCoro::Task<bool> _productOperation(std::function<QCoro::Task<MoveProductResult>(QString userId)> call,
                                      std::function<void(const MoveProductResult&)> report,
                                      QString failedKey);
  // Awaits a change whose message the dialogs do not show; its failure reaches the caller.
  QCoro::Task<> _dropAnswer(QCoro::Task<QString> step);
  // A change of the manufacturer's contacts or requisites: false after a failure, which it shows.
  QCoro::Task<bool> _contactChange(QCoro::Task<QString> step);

  std::shared_ptr<WsStocksUseCases> _stocks;
  std::shared_ptr<OrgsUseCases> _orgs;
  std::shared_ptr<ProductsUseCases> _productsUseCases;
  std::shared_ptr<UnitsUseCases> _units;
  std::shared_ptr<UserUseCases> _users;

  StockTreeNodes _nodes;
  bool _isTreeLoading = false;
  StockTreeNodePtr _selectedNode;
  bool _isRootSelected = true;
  QList<StockProductEntry> _products;
  bool _isProductsLoading = false;
  int _productsTotal = 0;
  int _productsVersion = 0;
  int _productsLoad = 0;
  QStringList _checkedStockIds;
  QSet<QString> _checkedProductIds;
  bool _isBusy = false;
  std::optional<QString> _quantityRefusal;
};
