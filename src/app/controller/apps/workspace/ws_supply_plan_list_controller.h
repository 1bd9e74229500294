#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "controller/my_controller.h"
#include "domain/entities/org.h"
#include "domain/entities/product.h"
#include "domain/entities/stock_tree.h"
#include "domain/entities/supply_plan.h"
#include "domain/entities/supply_plan_substitution.h"
#include "domain/entities/unit.h"
#include "domain/entities/ws_stock.h"

class OrgsUseCases;
class ProductsUseCases;
class UnitsUseCases;
class WsStocksUseCases;
class WsSupplyPlansUseCases;

// One stock of the supply-plan screen's tree: the stock tree node the stocks screen and the pickers use.
using SupplyPlanTreeNode = StockTreeNode;
using SupplyPlanTreeNodePtr = StockTreeNodePtr;

// The state of the supply-plan screen: the workspace's stock tree (loaded level by level), the target
// the user chose in it (one selected stock, or several checked ones), the positions of that target, and
// the operations on positions and on the stocks of the tree. Repaints "ws_sp_tree" (the tree panel),
// "ws_sp_toolbar" (the page header's refresh and the stock toolbar) and "ws_sp_plans" (the positions).
//
// Work that resumes after an await finds its node again by stock id in the tree as it is then: a reload
// meanwhile replaces the nodes, and the result for a node that is gone is dropped. Tree and positions
// loads carry a generation; an answer older than the last load started changes nothing.
class WsSupplyPlanListController : public MyController {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("ws_supply_plan_list");
  static inline const QString kTreeId = QStringLiteral("ws_sp_tree");
  static inline const QString kToolbarId = QStringLiteral("ws_sp_toolbar");
  static inline const QString kPlansId = QStringLiteral("ws_sp_plans");

  explicit WsSupplyPlanListController(QObject* parent = nullptr);
  ~WsSupplyPlanListController() override;

  // Takes the use cases from the locator and starts loading the tree.
  void onInit();

  // --- tree and selection ---
  QCoro::Task<> loadTree();
  QList<SupplyPlanTreeNodePtr> flatVisibleNodes() const;
  QCoro::Task<> toggleNode(QString stockId);
  QCoro::Task<> selectNode(QString stockId);
  void selectRoot();
  QCoro::Task<> toggleCheck(QString stockId);
  QCoro::Task<> refreshPlans();
  SupplyPlanTreeNodePtr rootNodeForNode(const SupplyPlanTreeNode& node) const;
  // The path of a new stock under the parent (a new top-level stock without one).
  QCoro::Task<QString> nextChildPath(std::optional<QString> parentStockId);
  QCoro::Task<QList<Stock>> listTopStocks();
  QCoro::Task<QList<Stock>> listChildStocks(QString parentId);
  // The node of a stock in the loaded tree, expanded or not; null when it is not loaded.
  SupplyPlanTreeNodePtr findNode(const QString& stockId) const;

  // --- positions ---
  QCoro::Task<bool> createSupplyPlan(std::optional<QStringList> documentIds, std::optional<QString> note,
                                     QString plannedQty, QString productId, QString providerId,
                                     QString targetId);
  QCoro::Task<bool> updateSupplyPlan(QString id, std::optional<QString> note, QString plannedQty,
                                     QString productId, QString providerId, QString targetId);
  QCoro::Task<bool> deleteSupplyPlanBatch(QStringList ids);
  QCoro::Task<bool> createSupplyPlanCSV(QByteArray data, std::optional<QStringList> documentIds,
                                        QString providerId, QString targetId);

  // --- stocks of the tree ---
  QCoro::Task<bool> createStock(QString inn, QString name, QString path, bool isProvider = false);
  QCoro::Task<bool> updateStock(QString id, QString name);
  QCoro::Task<bool> deleteStock(QString id);
  QCoro::Task<bool> blockStock(QString id);
  QCoro::Task<bool> unblockStock(QString id);
  QCoro::Task<bool> moveStock(QString id, QString newParentId);

  // --- catalogue operations for the product and organisation dialogs ---
  QCoro::Task<PaginatedProducts> listProducts(int page, int limit, std::optional<QString> search);
  QCoro::Task<PaginatedUnits> listUnits(int page, int limit, std::optional<QString> search);
  QCoro::Task<std::optional<Product>> getProduct(QString id);
  // The new product's id, or nothing.
  QCoro::Task<std::optional<QString>> createProduct(QString article, QString description, QString fullName,
                                                    std::optional<Org> manufacturer, QString model,
                                                    QString name, UnitData unitData);
  QCoro::Task<std::optional<Org>> fetchOrgData(QString inn);
  QCoro::Task<QList<Org>> searchOrgs(QString query);
  QCoro::Task<bool> updateOrg(Org org);
  QCoro::Task<bool> createEmail(QString inn, QString email);
  QCoro::Task<bool> updateEmail(QString inn, QString oldEmail, QString newEmail);
  QCoro::Task<bool> deleteEmail(QString inn, QString email);
  QCoro::Task<bool> createPhone(QString inn, QString phone);
  QCoro::Task<bool> updatePhone(QString inn, QString oldPhone, QString newPhone);
  QCoro::Task<bool> deletePhone(QString inn, QString phone);
  QCoro::Task<QStringList> getEmails(QString inn);
  QCoro::Task<QStringList> getPhones(QString inn);
  QCoro::Task<PaginatedBranches> listBranches(QString inn, int page, int limit,
                                              std::optional<QString> search);
  QCoro::Task<> createBranch(QString inn, OrgBranch branch);
  QCoro::Task<> updateBranch(QString inn, OrgBranch branch);
  QCoro::Task<> deleteBranch(QString inn, QString kpp);
  QCoro::Task<PaginatedBankAccounts> listBankAccounts(QString inn, int page, int limit,
                                                      std::optional<QString> search);
  QCoro::Task<> createBankAccount(QString inn, OrgBankAccount bankAccount);
  QCoro::Task<> updateBankAccount(QString inn, OrgBankAccount bankAccount);
  QCoro::Task<> deleteBankAccount(QString inn, QString settlementAccount);

  // --- substitutions of a position (failures reach the dialog) ---
  QCoro::Task<QList<ProductAnalog>> listAnalogs(QString productId);
  QCoro::Task<PaginatedSubstitutions> listSubstitutions(QString planId);
  QCoro::Task<SupplyPlanSubstitution> createSubstitution(std::optional<QStringList> documentIds,
                                                         QString planId, QString qtyPlanned,
                                                         QString qtySubstitute, std::optional<QString> reason,
                                                         QString substituteProductId);
  QCoro::Task<SupplyPlanSubstitution> cancelSubstitution(QString id);
  // The owner, assistant and manager of the workspace record substitutions and add analogs.
  static bool canWriteSubstitutions();

  // --- state ---
  const QList<SupplyPlanTreeNodePtr>& roots() const { return _roots; }
  bool isTreeLoading() const { return _isTreeLoading; }
  SupplyPlanTreeNodePtr selectedNode() const { return _selectedNode; }
  bool isRootSelected() const { return _isRootSelected; }
  const QList<SupplyPlan>& plans() const { return _plans; }
  bool isPlansLoading() const { return _isPlansLoading; }
  qint64 plansTotal() const { return _plansTotal; }
  int plansVersion() const { return _plansVersion; }
  // The checked stocks in the order they were checked.
  const QStringList& checkedStockIds() const { return _checkedStockIds; }
  bool isChecked(const QString& stockId) const { return _checkedStockIds.contains(stockId); }
  const QSet<QString>& selectedPlanIds() const { return _selectedPlanIds; }
  void setPlanSelected(const QString& planId, bool selected);
  void setPlansSelected(const QStringList& planIds);
  void clearPlanSelection();
  bool isBusy() const { return _isBusy; }

 private:
  void _updateAll();
  void _setBusy(bool busy);
  // The positions list emptied without a load: no checked positions stay, and the table forgets its
  // own record of them.
  void _clearPlans();
  QCoro::Task<> _loadPlansForNode(QString stockId);
  QCoro::Task<> _loadPlansForChecked();
  QCoro::Task<> _reloadPlansAfterChoice();
  QCoro::Task<> _restoreExpansion(QStringList stockIds, QSet<QString> expandedIds, int generation);
  QCoro::Task<> _checkAndExpand(QString stockId);
  void _uncheckRecursive(const SupplyPlanTreeNodePtr& node);
  // Loads the children of a node that has none loaded; failures leave an empty list (and are shown
  // under `failureKey` when one is given). Finds the node again by id after the call.
  QCoro::Task<> _loadChildren(QString stockId, std::optional<QString> failureKey);
  // A stock operation: busy, the call, the message, the reloaded tree.
  QCoro::Task<bool> _stockOperation(QCoro::Task<QString> call, QString message, QString failureKey);
  template <typename T>
  QCoro::Task<bool> _orgUpdate(QCoro::Task<T> call);

  std::shared_ptr<WsStocksUseCases> _stocksUseCases;
  std::shared_ptr<WsSupplyPlansUseCases> _supplyPlansUseCases;
  std::shared_ptr<OrgsUseCases> _orgsUseCases;
  std::shared_ptr<ProductsUseCases> _productsUseCases;
  std::shared_ptr<UnitsUseCases> _unitsUseCases;

  QList<SupplyPlanTreeNodePtr> _roots;
  bool _isTreeLoading = false;
  SupplyPlanTreeNodePtr _selectedNode;
  bool _isRootSelected = true;
  QList<SupplyPlan> _plans;
  bool _isPlansLoading = false;
  qint64 _plansTotal = 0;
  int _plansVersion = 0;
  QStringList _checkedStockIds;
  QSet<QString> _selectedPlanIds;
  bool _isBusy = false;
  int _treeGeneration = 0;
  int _plansGeneration = 0;
};
