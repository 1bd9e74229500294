/*
 * Runs the supply plan screen: a lazily loaded tree of stocks, the positions of the chosen stocks,
 * and the edit operations on positions, stocks, products and organisations. The choice drives the
 * positions: checked stocks win over the selected node, and with neither the list is emptied. Work
 * runs in coroutines that can overlap, so tree and position loads each take a generation number
 * and give way when a newer load has started. Nodes are looked up again by id after a wait,
 * because the tree may have been rebuilt meanwhile. Operations on positions and stocks hold a busy
 * flag, and most end by reloading what they changed.
 */
#include "controller/apps/workspace/ws_supply_plan_list_controller.h"

#include <functional>

#include "core/task_attempt.h"
#include "di/service_locator.h"
#include "domain/usecases/orgs_use_cases.h"
#include "domain/usecases/products_use_cases.h"
#include "domain/usecases/units_use_cases.h"
#include "domain/usecases/ws_stocks_use_cases.h"
#include "domain/usecases/ws_supply_plans_use_cases.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/workspace_session_service.h"
#include "utils/ws_acl_role_bits.h"

namespace {

// Hands over both the caught exception and a translation key to fall back on. Callers check
// failed() first, so this is not reached after a success.
void showPlanFailure(const Attempt<void>& failure, const QString& fallbackKey) {
  AppTooltipNotifier::instance().showErrorFromException(failure.error, fallbackKey);
}

// Gives the part before the first dot: "3.1.2" gives "3", and a path without a dot comes back
// whole.
QString firstSegment(const QString& path) {
  return path.section(QLatin1Char('.'), 0, 0);
}

// What a controller step gave, or what it threw; the controller's end still ends the work.
template <typename T>
QCoro::Task<std::pair<std::optional<T>, Attempt<void>>> valueOrFailure(MyController* controller,
                                                                       QCoro::Task<T> step) {
  auto settling = controller->settle(std::move(step));
  // The exception arrives as a value here, so callers can run their closing steps, such as
  // clearing a loading flag, on one path for success and failure.
  Attempt<T> outcome = co_await std::move(settling);
  std::pair<std::optional<T>, Attempt<void>> result;
  // The value is filled only when the step succeeded, so callers must test failed() before they
  // dereference the first member of the pair.
  result.first = std::move(outcome.value);
  result.second.error = outcome.error;
  co_return result;
}

// Returned in place of a failed catalogue request. The page and limit are fixed, so a failed
// request for page 3 with limit 50 still answers page 1, limit 20, total 0.
const PaginatedProducts kEmptyProducts{.items = {}, .page = 1, .limit = 20, .total = 0, .totalPages = 0};
const PaginatedUnits kEmptyUnits{.items = {}, .page = 1, .limit = 20, .total = 0, .totalPages = 0};

}  // namespace

WsSupplyPlanListController::WsSupplyPlanListController(QObject* parent) : MyController(parent) {}

WsSupplyPlanListController::~WsSupplyPlanListController() = default;

void WsSupplyPlanListController::onInit() {
  // The assert catches a second onInit in debug builds; Qt compiles it out of release builds.
  Q_ASSERT(!_stocksUseCases);
  _stocksUseCases = getIt().get<WsStocksUseCases>();
  _supplyPlansUseCases = getIt().get<WsSupplyPlansUseCases>();
  _orgsUseCases = getIt().get<OrgsUseCases>();
  _productsUseCases = getIt().get<ProductsUseCases>();
  _unitsUseCases = getIt().get<UnitsUseCases>();
  // Must come after the lookups above: loadTree uses the stocks use cases at once and may go on to
  // load positions through the supply plan ones. The task is launched, not awaited, so onInit
  // returns while the tree is still loading.
  launch(loadTree());
}

void WsSupplyPlanListController::_updateAll() {
  update({kTreeId, kPlansId, kToolbarId});
}

// The position actions follow the busy flag too: without their repaint they would stay disabled after
// an operation whose reload ran while it was still busy.
void WsSupplyPlanListController::_setBusy(bool busy) {
  _isBusy = busy;
  update({kToolbarId, kPlansId});
}

void WsSupplyPlanListController::_clearPlans() {
  ++_plansGeneration;  // a load still running must not bring positions back
  // The load that was just outdated returns without touching this flag, so it has to be lowered
  // here or the list would stay in its loading state.
  _isPlansLoading = false;
  _plans.clear();
  _plansTotal = 0;
  _selectedPlanIds.clear();
  // The version moves when the content of _plans is replaced or cleared; changes to the selection
  // alone leave it as it is.
  ++_plansVersion;
}

// Searches only nodes that are already loaded, so a stock under a branch that was never opened
// gives null.
SupplyPlanTreeNodePtr WsSupplyPlanListController::findNode(const QString& stockId) const {
  return stock_tree::findById(_roots, stockId);
}

// --- tree ------------------------------------------------------------------------------------------

QCoro::Task<> WsSupplyPlanListController::loadTree() {
  // The open, selected and checked stocks are remembered by id before the first wait, because the
  // nodes themselves are replaced when the new roots arrive.
  const QSet<QString> expandedIds = stock_tree::expandedIds(_roots);
  const QString selectedId = _selectedNode ? _selectedNode->stock.id : QString();
  const QStringList checkedBefore = _checkedStockIds;
  const bool rootWasSelected = _isRootSelected;
  const int generation = ++_treeGeneration;

  _isTreeLoading = true;
  update({kTreeId, kToolbarId});
  auto call = _stocksUseCases->listTopLevelStocks();
  auto [top, failure] = co_await valueOrFailure(this, std::move(call));
  // The loading flag is left raised on purpose here, since the newer load will lower it when it
  // ends.
  if (generation != _treeGeneration) co_return;  // a newer load owns the tree
  if (failure.failed()) {
    // A failed load keeps the old roots, selection and checks; only the flag and the positions are
    // refreshed below.
    showPlanFailure(failure, QStringLiteral("ws_stock.load_tree.failed"));
  } else {
    _roots = stock_tree::makeNodes(*top);
    // Open branches are loaded again before the selection and checks are restored. A selected
    // stock two levels down can be found only once the branches above it have their children back.
    if (!expandedIds.isEmpty()) {
      QStringList rootIds;
      for (const SupplyPlanTreeNodePtr& node : _roots) rootIds << node->stock.id;
      auto restore = _restoreExpansion(rootIds, expandedIds, generation);
      co_await std::move(restore);
      if (generation != _treeGeneration) co_return;
    }
    // Start from the root as the selection, then move to the earlier node if it is still loaded. A
    // stock that has gone, or that now lies under an unloaded branch, therefore leaves the root
    // selected.
    _selectedNode.reset();
    _isRootSelected = true;
    _checkedStockIds.clear();
    if (!rootWasSelected && !selectedId.isEmpty()) {
      if (SupplyPlanTreeNodePtr node = findNode(selectedId)) {
        _selectedNode = node;
        _isRootSelected = false;
      }
    }
    if (!checkedBefore.isEmpty()) {
      // Checks survive only for stocks present in the loaded tree, so ids of deleted stocks drop
      // out here. The list also takes the order of the tree walk instead of the order of clicking.
      stock_tree::forEachLoaded(_roots, [&](const SupplyPlanTreeNodePtr& node) {
        if (checkedBefore.contains(node->stock.id) && !_checkedStockIds.contains(node->stock.id))
          _checkedStockIds.append(node->stock.id);
      });
    }
  }
  _isTreeLoading = false;
  _updateAll();
  // Runs after the tree has been repainted, so the tree is usable while positions load. It also
  // runs after a failed tree load, using the choice that was kept.
  auto reload = _reloadPlansAfterChoice();
  co_await std::move(reload);
}

// Walks down level by level: a node gets its children first, and only then are those children
// checked against the expanded ids. The arguments are taken by value because the coroutine still
// needs them after it has been suspended.
QCoro::Task<> WsSupplyPlanListController::_restoreExpansion(QStringList stockIds, QSet<QString> expandedIds,
                                                            int generation) {
  for (const QString& id : stockIds) {
    if (!expandedIds.contains(id)) continue;
    SupplyPlanTreeNodePtr node = findNode(id);
    if (!node) continue;
    if (!node->children) {
      // No failure key is passed, so a branch that cannot be reopened stays silent instead of
      // showing one message per branch.
      auto load = _loadChildren(id, std::nullopt);
      co_await std::move(load);
      // Stops the whole recursion once a newer loadTree has begun; each level makes the same test
      // after its own wait.
      if (generation != _treeGeneration) co_return;
      node = findNode(id);
      if (!node) continue;
    }
    node->expanded = true;
    if (node->children && !node->children->isEmpty()) {
      QStringList childIds;
      for (const SupplyPlanTreeNodePtr& child : *node->children) childIds << child->stock.id;
      auto deeper = _restoreExpansion(childIds, expandedIds, generation);
      co_await std::move(deeper);
      if (generation != _treeGeneration) co_return;
    }
  }
}

// Fills in one level below a stock. An unset children field means not loaded yet, while a set but
// empty list means loaded with nothing in it; callers rely on this difference to decide whether to
// send a request. Without a failureKey errors are not shown.
QCoro::Task<> WsSupplyPlanListController::_loadChildren(QString stockId, std::optional<QString> failureKey) {
  auto call = _stocksUseCases->listNextLevelStocks(stockId);
  auto [children, failure] = co_await valueOrFailure(this, std::move(call));
  // Looked up only after the wait, since a reload may have replaced or removed the node while the
  // request ran.
  SupplyPlanTreeNodePtr node = findNode(stockId);
  if (failure.failed()) {
    if (failureKey) showPlanFailure(failure, *failureKey);
    // After a failure the node counts as loaded and empty, so opening it again sends no new
    // request until its children are loaded some other way, such as a tree reload.
    if (node && !node->children) node->children.emplace();
    co_return;
  }
  // Children that another load has put in place meanwhile are kept, along with their open state
  // and their own subtrees.
  if (node && !node->children) node->children = stock_tree::makeNodes(*children);
}

QList<SupplyPlanTreeNodePtr> WsSupplyPlanListController::flatVisibleNodes() const {
  return stock_tree::flatVisible(_roots);
}

// Closing a node keeps its children, so opening it again needs no request. Only the first opening
// goes through _loadChildren.
QCoro::Task<> WsSupplyPlanListController::toggleNode(QString stockId) {
  SupplyPlanTreeNodePtr node = findNode(stockId);
  if (!node) co_return;
  if (node->expanded) {
    node->expanded = false;
    update({kTreeId});
    co_return;
  }
  if (!node->children) {
    node->isLoading = true;
    update({kTreeId});
    auto load = _loadChildren(stockId, QStringLiteral("ws_stock.load_children.failed"));
    co_await std::move(load);
    // The node found before the wait may belong to a tree that has been replaced; changing that
    // one would not show on screen.
    node = findNode(stockId);
    if (!node) {
      update({kTreeId});
      co_return;
    }
    node->isLoading = false;
  }
  node->expanded = true;
  update({kTreeId});
}

// Selecting a node does not clear the checks. While any stock is checked, the positions still come
// from the checked stocks and the selected node only changes the tree and toolbar.
QCoro::Task<> WsSupplyPlanListController::selectNode(QString stockId) {
  SupplyPlanTreeNodePtr node = findNode(stockId);
  if (!node) co_return;
  _selectedNode = node;
  _isRootSelected = false;
  update({kTreeId, kToolbarId});
  if (!_checkedStockIds.isEmpty()) {
    auto load = _loadPlansForChecked();
    co_await std::move(load);
  } else {
    auto load = _loadPlansForNode(stockId);
    co_await std::move(load);
  }
}

// Returns to the state with nothing chosen. No request is needed, and a position load still
// running is outdated by _clearPlans, so it cannot fill the list afterwards.
void WsSupplyPlanListController::selectRoot() {
  _selectedNode.reset();
  _isRootSelected = true;
  _checkedStockIds.clear();
  _clearPlans();
  update({kTreeId, kToolbarId, kPlansId});
}

// Checking a stock also checks its subtree, and unchecking removes the loaded part of it.
// Unchecking a child leaves the check on its parent. An unknown id does nothing.
QCoro::Task<> WsSupplyPlanListController::toggleCheck(QString stockId) {
  SupplyPlanTreeNodePtr node = findNode(stockId);
  if (!node) co_return;
  if (_checkedStockIds.contains(stockId)) {
    _uncheckRecursive(node);
    update({kTreeId});
  } else {
    // Added before the subtree is requested so that the check shows at once. If that request
    // fails, this stock stays checked and its own positions are still loaded.
    _checkedStockIds.append(stockId);
    update({kTreeId});
    auto expand = _checkAndExpand(stockId);
    co_await std::move(expand);
  }
  // Has to wait for _checkAndExpand, because the position load copies the list of checked ids when
  // it starts.
  auto reload = _reloadPlansAfterChoice();
  co_await std::move(reload);
}

void WsSupplyPlanListController::_uncheckRecursive(const SupplyPlanTreeNodePtr& node) {
  for (const QString& id : stock_tree::loadedSubtreeIds(node)) _checkedStockIds.removeAll(id);
}

// Fetches the subtree in one request instead of level by level, then builds the nodes from a flat
// list grouped by parent path. The loading mark is cleared on the success, failure and too-large
// paths alike.
QCoro::Task<> WsSupplyPlanListController::_checkAndExpand(QString stockId) {
  if (SupplyPlanTreeNodePtr node = findNode(stockId)) node->isLoading = true;
  update({kTreeId});
  auto call = _stocksUseCases->listStockSubtree(stockId);
  auto [subtree, failure] = co_await valueOrFailure(this, std::move(call));
  SupplyPlanTreeNodePtr node = findNode(stockId);
  if (failure.failed()) {
    if (node && !node->children) node->children.emplace();
    showPlanFailure(failure, QStringLiteral("ws_stock.load_children.failed"));
  } else if (node && !stock_tree::buildSubtree(
                         node, stock_tree::groupByParentPath(*subtree),
                         [this](const SupplyPlanTreeNodePtr&, const SupplyPlanTreeNodePtr& child) {
                           // Keeps ids unique: an id listed twice would make _loadPlansForChecked
                           // request that stock twice and show its positions twice.
                           if (!_checkedStockIds.contains(child->stock.id))
                             _checkedStockIds.append(child->stock.id);
                         })) {
    // buildSubtree refused the result. The node is marked as loaded so that it is not left in the
    // unset state, and the message uses only the key because there is no exception to pass.
    if (!node->children) node->children.emplace();
    AppTooltipNotifier::instance().showErrorFromException(nullptr,
                                                          QStringLiteral("ws_stock.subtree_too_large"));
  }
  if (node) node->isLoading = false;
  update({kTreeId});
}

// The one place that sets the priority: checked stocks, then the selected node, then an empty
// list. Callers must update _checkedStockIds and _selectedNode before they call it.
QCoro::Task<> WsSupplyPlanListController::_reloadPlansAfterChoice() {
  if (!_checkedStockIds.isEmpty()) {
    auto load = _loadPlansForChecked();
    co_await std::move(load);
  } else if (_selectedNode) {
    auto load = _loadPlansForNode(_selectedNode->stock.id);
    co_await std::move(load);
  } else {
    _clearPlans();
    update({kPlansId});
  }
}

// Differs from _reloadPlansAfterChoice only when nothing is chosen: it then leaves the list alone
// instead of clearing and repainting it.
QCoro::Task<> WsSupplyPlanListController::refreshPlans() {
  if (!_checkedStockIds.isEmpty() || _selectedNode) {
    auto reload = _reloadPlansAfterChoice();
    co_await std::move(reload);
  }
}

// Finds the top-level ancestor by path, not by walking up parents. For a node at "3.1.2" it looks
// for the root whose path is "3"; a root finds itself, and null means no such root is loaded.
SupplyPlanTreeNodePtr WsSupplyPlanListController::rootNodeForNode(const SupplyPlanTreeNode& node) const {
  const QString first = firstSegment(node.stock.path);
  for (const SupplyPlanTreeNodePtr& root : _roots)
    if (root->stock.path == first) return root;
  return nullptr;
}

// Works out a free path for a new stock from its future siblings. Without a parent the siblings
// are the roots and the prefix is empty; otherwise the children of the parent are loaded first if
// they are unset.
QCoro::Task<QString> WsSupplyPlanListController::nextChildPath(std::optional<QString> parentStockId) {
  QList<SupplyPlanTreeNodePtr> siblings = _roots;
  QString prefix;
  if (parentStockId) {
    SupplyPlanTreeNodePtr parent = findNode(*parentStockId);
    if (parent && !parent->children) {
      parent->isLoading = true;
      update({kTreeId});
      auto load = _loadChildren(*parentStockId, std::nullopt);
      co_await std::move(load);
      parent = findNode(*parentStockId);
      if (parent) parent->isLoading = false;
      update({kTreeId});
    }
    if (parent) {
      siblings = parent->children.value_or(QList<SupplyPlanTreeNodePtr>());
      // The trailing dot belongs to the prefix: a parent at "3.1" gives "3.1.", to which the child
      // number is joined.
      prefix = parent->stock.path + QLatin1Char('.');
    } else {
      siblings.clear();
    }
  }
  co_return stock_tree::nextChildPath(prefix, siblings);
}

// Reads stocks without touching the tree held here. Unlike the methods built on valueOrFailure, it
// shows no message when the request fails; that is left to the caller.
QCoro::Task<QList<Stock>> WsSupplyPlanListController::listTopStocks() {
  auto call = _stocksUseCases->listTopLevelStocks();
  co_return co_await guard(std::move(call));
}

QCoro::Task<QList<Stock>> WsSupplyPlanListController::listChildStocks(QString parentId) {
  auto call = _stocksUseCases->listNextLevelStocks(std::move(parentId));
  co_return co_await guard(std::move(call));
}

// --- positions -------------------------------------------------------------------------------------

QCoro::Task<> WsSupplyPlanListController::_loadPlansForNode(QString stockId) {
  // Taking a new number outdates a position load already running, for a single node or for checked
  // stocks, since both share this counter.
  const int generation = ++_plansGeneration;
  _isPlansLoading = true;
  // The selected ids belong to the list about to be replaced; kept, they could send a later batch
  // operation to positions no longer shown.
  _selectedPlanIds.clear();
  update({kPlansId});
  auto call = _supplyPlansUseCases->listSupplyPlansPaginated(stockId);
  auto [page, failure] = co_await valueOrFailure(this, std::move(call));
  // Without this test, a slow answer for the previous node could overwrite the positions of the
  // node chosen after it.
  if (generation != _plansGeneration) co_return;  // superseded
  if (failure.failed()) {
    _plans.clear();
    _plansTotal = 0;
    showPlanFailure(failure, QStringLiteral("ws_supply_plan.load.failed"));
  } else {
    _plans = page->items;
    // The total comes from the answer, not from the number of items, so it can be larger than
    // _plans when the answer holds one page of several.
    _plansTotal = page->total;
  }
  ++_plansVersion;
  _isPlansLoading = false;
  update({kPlansId});
}

QCoro::Task<> WsSupplyPlanListController::_loadPlansForChecked() {
  const int generation = ++_plansGeneration;
  const QStringList stockIds = _checkedStockIds;  // checks may change while the walk runs
  _isPlansLoading = true;
  _selectedPlanIds.clear();
  update({kPlansId});
  QList<SupplyPlan> all;
  Attempt<void> failure;
  for (const QString& stockId : stockIds) {
    auto call = _supplyPlansUseCases->listSupplyPlansPaginated(stockId);
    auto [page, pageFailure] = co_await valueOrFailure(this, std::move(call));
    // Tested after each stock, so an outdated walk stops before it sends the next request.
    if (generation != _plansGeneration) co_return;
    failure = pageFailure;
    if (failure.failed()) break;
    all.append(page->items);
  }
  // Positions are gathered in a local list and shown only if each request succeeded. If the third
  // of five stocks fails, the walk ends there and the list is not replaced by the first two.
  if (failure.failed()) {
    showPlanFailure(failure, QStringLiteral("ws_supply_plan.load.failed"));
  } else {
    _plans = all;
    // Counts what was gathered: two stocks that return 3 and 5 positions give 8.
    _plansTotal = all.size();
    ++_plansVersion;
  }
  _isPlansLoading = false;
  update({kPlansId});
}

void WsSupplyPlanListController::setPlanSelected(const QString& planId, bool selected) {
  if (selected) {
    _selectedPlanIds.insert(planId);
  } else {
    _selectedPlanIds.remove(planId);
  }
  update({kPlansId});
}

// Adds to the present selection instead of replacing it; ids already selected have no further
// effect.
void WsSupplyPlanListController::setPlansSelected(const QStringList& planIds) {
  for (const QString& id : planIds) _selectedPlanIds.insert(id);
  update({kPlansId});
}

void WsSupplyPlanListController::clearPlanSelection() {
  _selectedPlanIds.clear();
  update({kPlansId});
}

QCoro::Task<bool> WsSupplyPlanListController::createSupplyPlan(std::optional<QStringList> documentIds,
                                                               std::optional<QString> note,
                                                               QString plannedQty, QString productId,
                                                               QString providerId, QString targetId) {
  _setBusy(true);
  auto call = _supplyPlansUseCases->createSupplyPlan(std::move(documentIds), std::move(note),
                                                     std::move(plannedQty), std::move(productId),
                                                     std::move(providerId), std::move(targetId));
  // failureOf turns an exception into a value, so the line that lowers the busy flag is reached
  // after a failure as well.
  const Attempt<void> failure = co_await failureOf(std::move(call));
  if (failure.failed()) {
    showPlanFailure(failure, QStringLiteral("ws_supply_plan.create.failed"));
  } else {
    AppTooltipNotifier::instance().showText(tr_(QStringLiteral("ws_supply_plan_created")));
  }
  _setBusy(false);
  co_return !failure.failed();
}

QCoro::Task<bool> WsSupplyPlanListController::updateSupplyPlan(QString id, std::optional<QString> note,
                                                               QString plannedQty, QString productId,
                                                               QString providerId, QString targetId) {
  _setBusy(true);
  auto call = _supplyPlansUseCases->updateSupplyPlan(std::move(id), std::move(note), std::move(plannedQty),
                                                     std::move(productId), std::move(providerId),
                                                     std::move(targetId));
  const Attempt<void> failure = co_await failureOf(std::move(call));
  if (failure.failed()) {
    showPlanFailure(failure, QStringLiteral("ws_supply_plan.update.failed"));
  } else {
    AppTooltipNotifier::instance().showText(tr_(QStringLiteral("ws_supply_plan_updated")));
    _selectedPlanIds.clear();
    // The reload is awaited while the busy flag is still up, so the caller gets its answer only
    // after the list has been refreshed.
    auto reload = refreshPlans();
    co_await std::move(reload);
  }
  _setBusy(false);
  co_return !failure.failed();
}

QCoro::Task<bool> WsSupplyPlanListController::deleteSupplyPlanBatch(QStringList ids) {
  // An empty list returns false before the busy flag is raised and sends no request.
  if (ids.isEmpty()) co_return false;
  _setBusy(true);
  auto call = _supplyPlansUseCases->deleteSupplyPlanBatch(std::move(ids));
  auto [result, failure] = co_await valueOrFailure(this, std::move(call));
  if (failure.failed()) {
    showPlanFailure(failure, QStringLiteral("ws_supply_plan.delete.failed"));
  } else {
    // A call can succeed while some items fail. With a count of 4 and one error, the user sees a
    // warning with both numbers, and the method still returns true because only a failed call
    // counts as failure.
    if (!result->errors.isEmpty()) {
      AppTooltipNotifier::instance().showText(
          tr_(QStringLiteral("ws_supply_plan_deleted_errors"),
              {{QStringLiteral("count"), QString::number(result->count)},
               {QStringLiteral("errors"), QString::number(result->errors.size())}}),
          AppMessageStatus::warn);
    } else {
      AppTooltipNotifier::instance().showText(
          tr_(QStringLiteral("ws_supply_plan_deleted"),
              {{QStringLiteral("count"), QString::number(result->count)}}));
    }
    _selectedPlanIds.clear();
    auto reload = refreshPlans();
    co_await std::move(reload);
  }
  _setBusy(false);
  co_return !failure.failed();
}

QCoro::Task<bool> WsSupplyPlanListController::createSupplyPlanCSV(QByteArray data,
                                                                  std::optional<QStringList> documentIds,
                                                                  QString providerId, QString targetId) {
  _setBusy(true);
  auto call = _supplyPlansUseCases->createSupplyPlanCSV(std::move(data), std::move(documentIds),
                                                        std::move(providerId), std::move(targetId));
  auto [result, failure] = co_await valueOrFailure(this, std::move(call));
  if (failure.failed()) {
    showPlanFailure(failure, QStringLiteral("ws_supply_plan.create_csv.failed"));
  } else {
    // Treated as in the batch delete: errors in single rows give a warning, the positions are
    // reloaded, and the result is still true.
    if (!result->errors.isEmpty()) {
      AppTooltipNotifier::instance().showText(
          tr_(QStringLiteral("ws_supply_plan_csv_errors"),
              {{QStringLiteral("count"), QString::number(result->count)},
               {QStringLiteral("errors"), QString::number(result->errors.size())}}),
          AppMessageStatus::warn);
    } else {
      AppTooltipNotifier::instance().showText(
          tr_(QStringLiteral("ws_supply_plan_csv_done"),
              {{QStringLiteral("count"), QString::number(result->count)}}));
    }
    auto reload = refreshPlans();
    co_await std::move(reload);
  }
  _setBusy(false);
  co_return !failure.failed();
}

// --- stocks of the tree ----------------------------------------------------------------------------

QCoro::Task<bool> WsSupplyPlanListController::_stockOperation(QCoro::Task<QString> call, QString message,
                                                              QString failureKey) {
  // Shared frame for stock changes: busy, wait, message, tree reload. The call is made by the
  // caller and QCoro tasks start eagerly, so the request may already be under way when the flag
  // goes up. The message and key are held by value to outlive the waits.
  _setBusy(true);
  const Attempt<void> failure = co_await failureOf(std::move(call));
  if (failure.failed()) {
    showPlanFailure(failure, failureKey);
  } else {
    AppTooltipNotifier::instance().showText(message);
    auto reload = loadTree();
    co_await std::move(reload);
  }
  _setBusy(false);
  co_return !failure.failed();
}

QCoro::Task<bool> WsSupplyPlanListController::createStock(QString inn, QString name, QString path,
                                                          bool isProvider) {
  // A name made only of spaces counts as empty and is refused before any request; otherwise the
  // trimmed form is what gets stored.
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("ws_stock_name_required")));
    co_return false;
  }
  auto call = _stocksUseCases->createStock(std::move(inn), isProvider, trimmed, std::move(path));
  const QString done = tr_(QStringLiteral("ws_stock_created"));
  co_return co_await _stockOperation(std::move(call), done, QStringLiteral("ws_stock.create.failed"));
}

QCoro::Task<bool> WsSupplyPlanListController::updateStock(QString id, QString name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("ws_stock_name_required")));
    co_return false;
  }
  auto call = _stocksUseCases->updateStock(std::move(id), trimmed);
  const QString done = tr_(QStringLiteral("ws_stock_updated"));
  co_return co_await _stockOperation(std::move(call), done, QStringLiteral("ws_stock.update.failed"));
}

// Does not use _stockOperation, because the selection has to be dropped between the success
// message and the tree reload.
QCoro::Task<bool> WsSupplyPlanListController::deleteStock(QString id) {
  _setBusy(true);
  // The id is copied, not moved, because it is compared with the selected node after the wait.
  auto call = _stocksUseCases->deleteStock(id);
  const Attempt<void> failure = co_await failureOf(std::move(call));
  if (failure.failed()) {
    showPlanFailure(failure, QStringLiteral("ws_stock.delete.failed"));
  } else {
    AppTooltipNotifier::instance().showText(tr_(QStringLiteral("ws_stock_deleted")));
    // Done before loadTree, which remembers the selection by id; with no id to restore it falls
    // back to the root. Checks need no such step, as loadTree drops ids it no longer finds.
    if (_selectedNode && _selectedNode->stock.id == id) {
      _selectedNode.reset();
      _clearPlans();
    }
    auto reload = loadTree();
    co_await std::move(reload);
  }
  _setBusy(false);
  co_return !failure.failed();
}

QCoro::Task<bool> WsSupplyPlanListController::blockStock(QString id) {
  auto call = _stocksUseCases->blockStock(std::move(id));
  const QString done = tr_(QStringLiteral("ws_stock_blocked"));
  co_return co_await _stockOperation(std::move(call), done, QStringLiteral("ws_stock.block.failed"));
}

QCoro::Task<bool> WsSupplyPlanListController::unblockStock(QString id) {
  auto call = _stocksUseCases->unblockStock(std::move(id));
  const QString done = tr_(QStringLiteral("ws_stock_unblocked"));
  co_return co_await _stockOperation(std::move(call), done, QStringLiteral("ws_stock.unblock.failed"));
}

// A move can change paths, but loadTree restores selection and checks by id, so they follow the
// stock if its new place is loaded.
QCoro::Task<bool> WsSupplyPlanListController::moveStock(QString id, QString newParentId) {
  auto call = _stocksUseCases->moveStock(std::move(id), std::move(newParentId));
  const QString done = tr_(QStringLiteral("ws_stock_moved"));
  co_return co_await _stockOperation(std::move(call), done, QStringLiteral("ws_stock.move.failed"));
}

// --- catalogue operations --------------------------------------------------------------------------

QCoro::Task<PaginatedProducts> WsSupplyPlanListController::listProducts(int page, int limit,
                                                                        std::optional<QString> search) {
  // The use case takes the limit before the page, the reverse of this method. Both are int, so the
  // compiler would not notice a swap.
  auto call = _productsUseCases->listProducts(limit, page, std::move(search), true);
  auto [result, failure] = co_await valueOrFailure(this, std::move(call));
  if (failure.failed()) {
    showPlanFailure(failure, QStringLiteral("ws_stock.list_products.failed"));
    co_return kEmptyProducts;
  }
  co_return *result;
}

QCoro::Task<PaginatedUnits> WsSupplyPlanListController::listUnits(int page, int limit,
                                                                  std::optional<QString> search) {
  auto call = _unitsUseCases->listUnits(limit, page, std::move(search));
  auto [result, failure] = co_await valueOrFailure(this, std::move(call));
  if (failure.failed()) {
    showPlanFailure(failure, QStringLiteral("root.units_list.failed"));
    co_return kEmptyUnits;
  }
  co_return *result;
}

// A failure shows no message and gives nullopt, so the caller cannot tell it from the result
// alone.
QCoro::Task<std::optional<Product>> WsSupplyPlanListController::getProduct(QString id) {
  auto call = _productsUseCases->getProduct(std::move(id));
  auto [product, failure] = co_await valueOrFailure(this, std::move(call));
  co_return product;
}

QCoro::Task<std::optional<QString>> WsSupplyPlanListController::createProduct(
    QString article, QString description, QString fullName, std::optional<Org> manufacturer, QString model,
    QString name, UnitData unitData) {
  std::optional<QString> inn;
  // Only the inn of the manufacturer is passed on; without a manufacturer it stays unset.
  if (manufacturer) inn = manufacturer->inn;
  auto call = _productsUseCases->createProduct(std::move(article), std::move(description),
                                               std::move(fullName), std::move(inn), std::move(model),
                                               std::move(name), std::move(unitData));
  auto [id, failure] = co_await valueOrFailure(this, std::move(call));
  if (failure.failed()) {
    showPlanFailure(failure, QStringLiteral("root.create_product.failed"));
    co_return std::nullopt;
  }
  AppTooltipNotifier::instance().showText(tr_(QStringLiteral("ws_stock_product_created")));
  co_return id;
}

QCoro::Task<std::optional<Org>> WsSupplyPlanListController::fetchOrgData(QString inn) {
  const QString trimmed = inn.trimmed();
  if (trimmed.isEmpty()) co_return std::nullopt;
  std::optional<Org> org;
  auto refresh = _orgsUseCases->fetchUpdate(trimmed);
  // Two steps in a fixed order: refresh the organisation, then read it. The read is skipped if the
  // refresh failed, and a failure of either ends in the same single message and nullopt.
  Attempt<void> failure = co_await failureOf(std::move(refresh));
  if (!failure.failed()) {
    auto read = _orgsUseCases->getOrg(trimmed);
    auto [readOrg, readFailure] = co_await valueOrFailure(this, std::move(read));
    org = std::move(readOrg);
    failure = readFailure;
  }
  if (failure.failed()) {
    showPlanFailure(failure, QStringLiteral("root.fetch_org.failed"));
    co_return std::nullopt;
  }
  co_return org;
}

QCoro::Task<QList<Org>> WsSupplyPlanListController::searchOrgs(QString query) {
  const QString trimmed = query.trimmed();
  // A blank query gives an empty list without a request or a message. A failed search also gives
  // an empty list, but shows an error.
  if (trimmed.isEmpty()) co_return QList<Org>();
  auto call = _orgsUseCases->searchOrgs(trimmed, QStringList{QStringLiteral("ACTIVE")});
  auto [result, failure] = co_await valueOrFailure(this, std::move(call));
  if (failure.failed()) {
    showPlanFailure(failure, QStringLiteral("root.fetch_org.failed"));
    co_return QList<Org>();
  }
  co_return result->items;
}

// Accepts a task of any result type and keeps only whether it failed. The template is defined in
// this source file, so a use from another one would not link without an explicit instantiation
// here.
template <typename T>
QCoro::Task<bool> WsSupplyPlanListController::_orgUpdate(QCoro::Task<T> call) {
  const Attempt<void> failure = co_await failureOf(std::move(call));
  if (failure.failed()) showPlanFailure(failure, QStringLiteral("root.update_org.failed"));
  co_return !failure.failed();
}

// This and the contact methods below are not coroutines: they build the call and return the task
// of _orgUpdate directly.
QCoro::Task<bool> WsSupplyPlanListController::updateOrg(Org org) {
  return _orgUpdate(_orgsUseCases->updateOrg(std::move(org)));
}
// The email calls take the email before the inn, while the phone calls take the inn first. These
// are plain strings, so a mix-up would still compile.
QCoro::Task<bool> WsSupplyPlanListController::createEmail(QString inn, QString email) {
  return _orgUpdate(_orgsUseCases->createEmail(std::move(email), std::move(inn)));
}
// Callers give the old value before the new one; the use case expects the new one first. The same
// holds for updatePhone.
QCoro::Task<bool> WsSupplyPlanListController::updateEmail(QString inn, QString oldEmail, QString newEmail) {
  return _orgUpdate(_orgsUseCases->updateEmail(std::move(inn), std::move(newEmail), std::move(oldEmail)));
}
QCoro::Task<bool> WsSupplyPlanListController::deleteEmail(QString inn, QString email) {
  return _orgUpdate(_orgsUseCases->deleteEmail(std::move(email), std::move(inn)));
}
QCoro::Task<bool> WsSupplyPlanListController::createPhone(QString inn, QString phone) {
  return _orgUpdate(_orgsUseCases->createPhone(std::move(inn), std::move(phone)));
}
QCoro::Task<bool> WsSupplyPlanListController::updatePhone(QString inn, QString oldPhone, QString newPhone) {
  return _orgUpdate(_orgsUseCases->updatePhone(std::move(inn), std::move(newPhone), std::move(oldPhone)));
}
QCoro::Task<bool> WsSupplyPlanListController::deletePhone(QString inn, QString phone) {
  return _orgUpdate(_orgsUseCases->deletePhone(std::move(inn), std::move(phone)));
}

// From here on the organisation methods use guard and show no message of their own, so the calling
// form has to deal with a failure.
QCoro::Task<QStringList> WsSupplyPlanListController::getEmails(QString inn) {
  auto call = _orgsUseCases->getEmails(std::move(inn));
  co_return co_await guard(std::move(call));
}
QCoro::Task<QStringList> WsSupplyPlanListController::getPhones(QString inn) {
  auto call = _orgsUseCases->getPhones(std::move(inn));
  co_return co_await guard(std::move(call));
}
QCoro::Task<PaginatedBranches> WsSupplyPlanListController::listBranches(QString inn, int page, int limit,
                                                                        std::optional<QString> search) {
  // Limit and page change places here as well, and both are int.
  auto call = _orgsUseCases->listBranches(std::move(inn), limit, page, std::move(search));
  co_return co_await guard(std::move(call));
}
QCoro::Task<> WsSupplyPlanListController::createBranch(QString inn, OrgBranch branch) {
  // The use case takes the branch or bank account first and the inn last when creating or
  // updating, but the inn first when deleting.
  auto call = _orgsUseCases->createBranch(std::move(branch), std::move(inn));
  co_await guard(std::move(call));
}
QCoro::Task<> WsSupplyPlanListController::updateBranch(QString inn, OrgBranch branch) {
  auto call = _orgsUseCases->updateBranch(std::move(branch), std::move(inn));
  co_await guard(std::move(call));
}
QCoro::Task<> WsSupplyPlanListController::deleteBranch(QString inn, QString kpp) {
  auto call = _orgsUseCases->deleteBranch(std::move(inn), std::move(kpp));
  co_await guard(std::move(call));
}
QCoro::Task<PaginatedBankAccounts> WsSupplyPlanListController::listBankAccounts(
    QString inn, int page, int limit, std::optional<QString> search) {
  auto call = _orgsUseCases->listBankAccounts(std::move(inn), limit, page, std::move(search));
  co_return co_await guard(std::move(call));
}
QCoro::Task<> WsSupplyPlanListController::createBankAccount(QString inn, OrgBankAccount bankAccount) {
  auto call = _orgsUseCases->createBankAccount(std::move(bankAccount), std::move(inn));
  co_await guard(std::move(call));
}
QCoro::Task<> WsSupplyPlanListController::updateBankAccount(QString inn, OrgBankAccount bankAccount) {
  auto call = _orgsUseCases->updateBankAccount(std::move(bankAccount), std::move(inn));
  co_await guard(std::move(call));
}
QCoro::Task<> WsSupplyPlanListController::deleteBankAccount(QString inn, QString settlementAccount) {
  auto call = _orgsUseCases->deleteBankAccount(std::move(inn), std::move(settlementAccount));
  co_await guard(std::move(call));
}

// --- substitutions ---------------------------------------------------------------------------------

QCoro::Task<QList<ProductAnalog>> WsSupplyPlanListController::listAnalogs(QString productId) {
  // The substitution methods neither raise the busy flag nor reload the positions; a caller that
  // needs a fresh list has to call refreshPlans.
  auto call = _productsUseCases->listAnalogs(std::move(productId));
  co_return co_await guard(std::move(call));
}

QCoro::Task<PaginatedSubstitutions> WsSupplyPlanListController::listSubstitutions(QString planId) {
  auto call = _supplyPlansUseCases->listSubstitutions(std::move(planId));
  co_return co_await guard(std::move(call));
}

QCoro::Task<SupplyPlanSubstitution> WsSupplyPlanListController::createSubstitution(
    std::optional<QStringList> documentIds, QString planId, QString qtyPlanned, QString qtySubstitute,
    std::optional<QString> reason, QString substituteProductId) {
  // Five of these arguments are strings, plain or optional, so their order must be checked by hand
  // against the use case when either side changes.
  auto call = _supplyPlansUseCases->createSubstitution(std::move(documentIds), std::move(planId),
                                                       std::move(qtyPlanned), std::move(qtySubstitute),
                                                       std::move(reason), std::move(substituteProductId));
  co_return co_await guard(std::move(call));
}

QCoro::Task<SupplyPlanSubstitution> WsSupplyPlanListController::cancelSubstitution(QString id) {
  auto call = _supplyPlansUseCases->cancelSubstitution(std::move(id));
  co_return co_await guard(std::move(call));
}

// Returns a plain bool instead of a task, so a view can ask while deciding what to enable. The
// answer is not kept here; each call asks the session service again.
bool WsSupplyPlanListController::canWriteSubstitutions() {
  return WorkspaceSessionService::instance().hasWsPermissionsAnySync(WsAclRoleBits::managerOrAbove());
}
