/*
 * Drives a screen made of a stock tree, the balances of the chosen stocks and the operations on
 * both. Selecting or checking a stock ends in _loadProductsForCurrent, where checked stocks win
 * over the selected one, and the counter _productsLoad decides whose answer may fill the product
 * list. Stock operations run through _stockOperation, which reloads the tree after a success;
 * product operations run through _productOperation, which reloads the balances. These methods wait
 * for the service in the middle, so the shared state can change between two of their steps.
 * update() names the parts of the screen whose state has changed.
 */
#include "controller/apps/workspace/ws_stock_list_controller.h"

#include <QHash>

#include "data/api_exception.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/orgs_use_cases.h"
#include "domain/usecases/products_use_cases.h"
#include "domain/usecases/units_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "domain/usecases/ws_stocks_use_cases.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/utils/decimal_text.h"

namespace {

// Keys of the fallback messages for failed calls, passed to showStockFailure mostly by way of
// attempt. The exception is the key for a subtree that is too large, which is shown without an
// exception behind it.
const QString kLoadTreeFailedKey = QStringLiteral("ws_stock.load_tree.failed");
const QString kLoadChildrenFailedKey = QStringLiteral("ws_stock.load_children.failed");
const QString kSubtreeTooLargeKey = QStringLiteral("ws_stock.subtree_too_large");
const QString kLoadProductsFailedKey = QStringLiteral("ws_stock.load_products.failed");
const QString kCreateFailedKey = QStringLiteral("ws_stock.create.failed");
const QString kUpdateFailedKey = QStringLiteral("ws_stock.update.failed");
const QString kMoveFailedKey = QStringLiteral("ws_stock.move.failed");
const QString kDeleteFailedKey = QStringLiteral("ws_stock.delete.failed");
const QString kBlockFailedKey = QStringLiteral("ws_stock.block.failed");
const QString kUnblockFailedKey = QStringLiteral("ws_stock.unblock.failed");
const QString kAddProductFailedKey = QStringLiteral("ws_stock.add_product.failed");
const QString kMoveProductFailedKey = QStringLiteral("ws_stock.move_product.failed");
const QString kInventoryFailedKey = QStringLiteral("ws_stock.inventory.failed");
const QString kAddProductCsvFailedKey = QStringLiteral("ws_stock.add_product_csv.failed");
const QString kInventoryCsvFailedKey = QStringLiteral("ws_stock.inventory_csv.failed");
const QString kListProductsFailedKey = QStringLiteral("ws_stock.list_products.failed");
const QString kUnitsListFailedKey = QStringLiteral("root.units_list.failed");
const QString kCreateProductFailedKey = QStringLiteral("root.create_product.failed");
const QString kUpdateOrgFailedKey = QStringLiteral("root.update_org.failed");
const QString kFetchOrgFailedKey = QStringLiteral("root.fetch_org.failed");

void showWarning(const QString& text) {
  AppTooltipNotifier::instance().showResolved({AppMessageStatus::warn, text, std::nullopt});
}

// Does nothing for a null error, so callers pass the outcome of a step without testing it first.
// An empty key silences a real failure as well; _restoreExpansion and getProduct rely on that.
void showStockFailure(const std::exception_ptr& error, const QString& fallbackKey) {
  if (error && !fallbackKey.isEmpty())
    AppTooltipNotifier::instance().showErrorFromException(error, fallbackKey);
}

// The balances of several stocks as one list: a product keeps the place and the fields of its first
// entry, and its balances are added as exact decimals (a text that is not a number counts as 0). A
// product of one stock keeps the service's text.
QList<StockProductEntry> mergeBalances(const QList<StockProductEntry>& entries) {
  QList<StockProductEntry> merged;
  // Holds positions in merged, not pointers, because append can move the elements to new memory.
  QHash<QString, qsizetype> indexOf;
  for (const StockProductEntry& entry : entries) {
    const auto found = indexOf.constFind(entry.productId);
    if (found == indexOf.constEnd()) {
      indexOf.insert(entry.productId, merged.size());
      merged.append(entry);
      continue;
    }
    // For example, P1 "1.5", P2 "2", P1 "0.25" becomes two entries: P1 with the sum of 1.5 and
    // 0.25, still in first place, and P2 with its text "2" untouched.
    StockProductEntry& first = merged[*found];
    first.balance = decimal_text::sumText(first.balance, entry.balance);
  }
  return merged;
}

// A receipt answers with a message only; as a product operation it counts nothing.
QCoro::Task<MoveProductResult> withoutCount(QCoro::Task<QString> call) {
  // A failed call throws here and leaves through this wrapper, so _productOperation still sees the
  // error and does not report a success.
  co_await std::move(call);
  co_return MoveProductResult{};
}

// A CSV upload answers with the service's reason for every row it refused (its line and why): they are
// shown, before the count, as a batch's errors are.
QCoro::Task<MoveProductResult> withReasons(QCoro::Task<MoveProductResult> call) {
  MoveProductResult result = co_await std::move(call);
  if (!result.errors.isEmpty())
    AppTooltipNotifier::instance().showErrorText(result.errors.join(QStringLiteral(", ")));
  // The errors stay in the result: countReport needs them to choose the warning instead of the
  // success text.
  co_return result;
}

// The message of a counted product operation: a warning when some records failed, else the success
// text with the count.
std::function<void(const MoveProductResult&)> countReport(QString warningPrefix, QString warningMiddle,
                                                          QString successPrefix) {
  // Captures the three texts by value, since the returned function runs long after this one has
  // ended. With a count of 8 and two errors it shows the warning prefix, 8, the middle text and 2;
  // with no errors, the success prefix, 8 and a closing bracket, so that prefix has to bring the
  // opening one.
  return [=](const MoveProductResult& result) {
    if (!result.errors.isEmpty()) {
      showWarning(warningPrefix + QString::number(result.count) + warningMiddle +
                  QString::number(result.errors.size()));
    } else {
      AppTooltipNotifier::instance().showText(successPrefix + QString::number(result.count) +
                                              QStringLiteral(")"));
    }
  };
}

// What a product dialog gets when the listing failed: an empty first page. The page and limit that
// were asked for are not echoed, so the caller must not read them back from this answer.
PaginatedProducts emptyProductsPage() {
  PaginatedProducts page;
  page.page = 1;
  page.limit = 20;
  return page;
}

// The same stand-by answer for a failed listing of units.
PaginatedUnits noUnitsPage() {
  PaginatedUnits page;
  page.page = 1;
  page.limit = 20;
  return page;
}

}  // namespace

// The locator is set up before the lookups that depend on it. The use cases are then kept as
// shared pointers, and the operations below copy them into their lambdas, so a request does not
// have to reach them through the controller.
WsStockListController::WsStockListController(QObject* parent) : MyController(parent) {
  setupLocator();
  _stocks = getIt().get<WsStocksUseCases>();
  _orgs = getIt().get<OrgsUseCases>();
  _productsUseCases = getIt().get<ProductsUseCases>();
  _units = getIt().get<UnitsUseCases>();
  _users = getIt().get<UserUseCases>();
}

WsStockListController::~WsStockListController() = default;

void WsStockListController::onInit() {
  // onInit is no coroutine and does not wait: the screen opens in the loading state, and the tree
  // arrives later through update().
  launch(loadTree());
}

// Replaces the whole set and does not add to it, so the caller passes the complete choice. The
// marks last until the next balances load, which clears them in _startProductsLoad.
void WsStockListController::setCheckedProductIds(QSet<QString> ids) {
  _checkedProductIds = std::move(ids);
  update({kProductsId});
}

// Runs one service call and turns a failure into a message and an empty optional, so the caller
// goes on without a try block. An empty result therefore means that the call failed and, unless
// failedKey is empty, that the user has been told.
template <typename T>
QCoro::Task<std::optional<T>> WsStockListController::attempt(QCoro::Task<T> step, QString failedKey) {
  auto settling = settle(std::move(step));
  Attempt<T> outcome = co_await std::move(settling);
  showStockFailure(outcome.error, failedKey);
  co_return std::move(outcome.value);
}

void WsStockListController::_updateAll() {
  update({kTreeId, kProductsId, kToolbarId});
}

// --- the tree ----------------------------------------------------------------------------------------

QCoro::Task<> WsStockListController::loadTree() {
  // The old state is copied before the first wait, because the tree is replaced below and its
  // nodes with it. Stocks are remembered by id, since a node pointer would still lead into the old
  // tree.
  const QSet<QString> expanded = stock_tree::expandedIds(_nodes);
  const std::optional<QString> selectedId =
      _selectedNode ? std::optional<QString>(_selectedNode->stock.id) : std::nullopt;
  const QStringList previousChecked = _checkedStockIds;
  const bool wasRootSelected = _isRootSelected;

  _isTreeLoading = true;
  update({kTreeId, kToolbarId});

  auto request = _stocks->listTopLevelStocks();
  const std::optional<QList<Stock>> top = co_await attempt(std::move(request), kLoadTreeFailedKey);
  // If the top level cannot be loaded, the old tree, the selection and the check marks all stay as
  // they were; only the loading flag is lowered and the balances are asked for again.
  if (top) {
    _nodes = stock_tree::makeNodes(*top);
    // The branches are reopened before the selection and the check marks are looked up, because
    // both lookups go through loaded nodes: a stock three levels down can be found again only once
    // its parents have their children.
    if (!expanded.isEmpty()) {
      auto restoring = _restoreExpansion(_nodes, expanded);
      co_await std::move(restoring);
    }
    // Starts from the root row, then moves back to the former stock if the new tree still has it.
    // A stock that has vanished thus leaves the root selected and no pointer to an old node.
    _selectedNode.reset();
    _isRootSelected = true;
    _checkedStockIds.clear();
    if (!wasRootSelected && selectedId) {
      if (StockTreeNodePtr found = stock_tree::findById(_nodes, *selectedId)) {
        _selectedNode = found;
        _isRootSelected = false;
      }
    }
    if (!previousChecked.isEmpty()) {
      _restoreCheckedIds(QSet<QString>(previousChecked.begin(), previousChecked.end()));
    }
  }

  _isTreeLoading = false;
  _updateAll();
  // Runs after a failed tree load too. It comes last because it reads the checked ids and the
  // selection restored above.
  auto balances = _loadProductsForCurrent();
  co_await std::move(balances);
}

QCoro::Task<> WsStockListController::_restoreExpansion(StockTreeNodes nodes, QSet<QString> expanded) {
  // The service may list a stock below itself (as its own child, or under one of its children): each
  // stock is expanded once, and the walk stops at a depth no real tree reaches, so that one refresh
  // never asks for children without end.
  constexpr int kMaxDepth = 64;
  // An explicit stack takes the place of recursion. Nodes are pushed in reverse so that the first
  // is taken first: for top stocks A and B, where A has children A1 and A2, the order is A, A1,
  // A2, B.
  QSet<QString> visited;
  QList<std::pair<StockTreeNodePtr, int>> pending;  // depth first: the next node is the last one
  for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) pending.append({*it, 1});
  while (!pending.isEmpty()) {
    const StockTreeNodePtr node = pending.last().first;
    const int depth = pending.last().second;
    pending.removeLast();
    // Children are pushed without a test and sorted out here: one that was not expanded before is
    // dropped without a request. Top stocks have depth 1, so a node at depth 64 is still opened
    // and its children at 65 are not.
    if (!expanded.contains(node->stock.id) || visited.contains(node->stock.id) || depth > kMaxDepth) continue;
    visited.insert(node->stock.id);
    if (!node->children) {
      // A failure here is not shown: the node just shows no children.
      auto loading = _loadChildren(node, QString());
      co_await std::move(loading);
    }
    node->expanded = true;
    if (!node->children) continue;
    // These are children of a node just opened, whether loaded above or already present.
    for (auto it = node->children->crbegin(); it != node->children->crend(); ++it)
      pending.append({*it, depth + 1});
  }
}

void WsStockListController::_restoreCheckedIds(const QSet<QString>& previous) {
  // Just the loaded nodes are visited, so a checked stock that is gone, or whose parent is not
  // loaded in the new tree, loses its mark. The second test keeps an id from entering the list
  // twice when the service lists a stock in two places; a double id would make
  // _loadProductsForChecked count its balances twice.
  stock_tree::forEachLoaded(_nodes, [&](const StockTreeNodePtr& node) {
    if (previous.contains(node->stock.id) && !_checkedStockIds.contains(node->stock.id))
      _checkedStockIds.append(node->stock.id);
  });
}

// Asks for the direct children of one node and marks it as loading meanwhile. The node comes in as
// a shared pointer by value, so it outlives the wait even if the tree is replaced during it.
QCoro::Task<> WsStockListController::_loadChildren(StockTreeNodePtr node, QString failedKey) {
  node->isLoading = true;
  update({kTreeId});
  auto request = _stocks->listNextLevelStocks(node->stock.id);
  const std::optional<QList<Stock>> children = co_await attempt(std::move(request), failedKey);
  // A failure leaves an empty list, not an unset one. The node then counts as loaded, and opening
  // it again sends no new request; a reload of the tree builds fresh nodes and asks again.
  node->children = children ? stock_tree::makeNodes(*children) : StockTreeNodes();
  node->isLoading = false;
  update({kTreeId});
}

QCoro::Task<> WsStockListController::toggleNode(StockTreeNodePtr node) {
  if (!node) co_return;
  if (node->expanded) {
    // Closing keeps the children, so the next opening needs no request.
    node->expanded = false;
    update({kTreeId});
    co_return;
  }
  // An unset list means "never asked", while an empty one means "asked, and none there"; only the
  // first leads to a request.
  if (!node->children) {
    auto loading = _loadChildren(node, kLoadChildrenFailedKey);
    co_await std::move(loading);
  }
  node->expanded = true;
  update({kTreeId});
}

// Leaves the check marks alone. While some stocks are checked, the balances shown remain theirs,
// and the newly selected node matters for the toolbar.
QCoro::Task<> WsStockListController::selectNode(StockTreeNodePtr node) {
  if (!node) co_return;
  _selectedNode = node;
  _isRootSelected = false;
  // The new selection is announced before the balances are awaited, so the row and the toolbar
  // answer at once.
  update({kTreeId, kToolbarId});
  auto balances = _loadProductsForCurrent();
  co_await std::move(balances);
}

// Empties the balances right here instead of through _loadProductsForCurrent, which is a
// coroutine. With no selection and no check marks, both lead to the same empty list.
void WsStockListController::selectRoot() {
  _selectedNode.reset();
  _isRootSelected = true;
  _checkedStockIds.clear();
  // Whatever balances load still runs answers for a choice that is no longer there.
  ++_productsLoad;
  _isProductsLoading = false;
  _products.clear();
  _productsTotal = 0;
  update({kTreeId, kToolbarId, kProductsId});
}

// Checking covers the whole subtree from the service, while unchecking covers the loaded part of
// it, which needs no request.
QCoro::Task<> WsStockListController::toggleCheck(StockTreeNodePtr node) {
  if (!node) co_return;
  if (isChecked(node->stock.id)) {
    _uncheckRecursive(node);
    update({kTreeId});
  } else {
    // The stock itself is marked before its subtree is asked for, so the mark appears at once and
    // remains even if that request fails.
    _checkedStockIds.append(node->stock.id);
    update({kTreeId});
    auto checking = _checkAndExpandRecursive(node);
    co_await std::move(checking);
  }
  // Waits until the subtree has been handled, because the balances are loaded for the list of
  // checked ids as it stands at that moment.
  auto balances = _loadProductsForCurrent();
  co_await std::move(balances);
}

void WsStockListController::_uncheckRecursive(const StockTreeNodePtr& node) {
  // removeAll does nothing for an id that is not in the list, so descendants without a mark do no
  // harm.
  for (const QString& id : stock_tree::loadedSubtreeIds(node)) _checkedStockIds.removeAll(id);
}

// Loads all descendants of the node with one request, builds them below it and checks each child
// as it is attached. The stocks come as a flat list, which is grouped by parent path so that the
// builder can find the children of a node.
QCoro::Task<> WsStockListController::_checkAndExpandRecursive(StockTreeNodePtr node) {
  node->isLoading = true;
  update({kTreeId});
  auto request = _stocks->listStockSubtree(node->stock.id);
  const std::optional<QList<Stock>> subtree = co_await attempt(std::move(request), kLoadChildrenFailedKey);
  // Two different failures end up as not built: the request failed, which attempt has already
  // reported, or the subtree was refused by the builder, which gets its own message below.
  const bool built =
      subtree && stock_tree::buildSubtree(node, stock_tree::groupByParentPath(*subtree),
                                          [this](const StockTreeNodePtr&, const StockTreeNodePtr& child) {
                                            if (!isChecked(child->stock.id))
                                              _checkedStockIds.append(child->stock.id);
                                          });
  if (subtree && !built) AppTooltipNotifier::instance().showErrorFromException(nullptr, kSubtreeTooLargeKey);
  // Children that were loaded earlier are kept; otherwise the node gets an empty list and counts
  // as loaded, as after a failure in _loadChildren.
  if (!built && !node->children) node->children = StockTreeNodes();
  node->isLoading = false;
  update({kTreeId});
}

// Finds the top-level ancestor by path and needs no parent pointers: for the path "3.1.4" the
// first section is "3", and the top stock with the path "3" is the answer. Null when the node is
// null or no top stock has that path.
StockTreeNodePtr WsStockListController::rootNodeForNode(const StockTreeNodePtr& node) const {
  if (!node) return nullptr;
  const QString first = node->stock.path.section(u'.', 0, 0);
  for (const StockTreeNodePtr& top : _nodes) {
    if (top->stock.path == first) return top;
  }
  return nullptr;
}

QCoro::Task<QString> WsStockListController::nextChildPath(StockTreeNodePtr node) {
  // No node means a new top-level stock: the prefix is empty and the siblings are the top stocks.
  if (!node) co_return stock_tree::nextChildPath(QString(), _nodes);
  // The next path is worked out from the siblings, so they have to be loaded first. This load
  // shows no message of its own.
  if (!node->children) {
    auto loading = _loadChildren(node, QString());
    co_await std::move(loading);
  }
  // For a parent with the path "3.1" the prefix is "3.1.", and the new path is chosen among its
  // children.
  co_return stock_tree::nextChildPath(node->stock.path + u'.', node->children.value_or(StockTreeNodes()));
}

// --- balances ------------------------------------------------------------------------------------------

QCoro::Task<> WsStockListController::refreshProducts() {
  // With neither a checked nor a selected stock there are no balances to renew, so an operation
  // finished at the root row causes no request.
  if (_checkedStockIds.isEmpty() && !_selectedNode) co_return;
  auto balances = _loadProductsForCurrent();
  co_await std::move(balances);
}

// Chooses the source of the balances: the checked stocks if there are any, else the selected one,
// else an empty list. The last case also raises the counter, so that an answer still on its way
// cannot fill the list again.
QCoro::Task<> WsStockListController::_loadProductsForCurrent() {
  if (!_checkedStockIds.isEmpty()) {
    auto merged = _loadProductsForChecked();
    co_await std::move(merged);
  } else if (_selectedNode) {
    auto single = _loadProductsForNode(_selectedNode);
    co_await std::move(single);
  } else {
    ++_productsLoad;
    _isProductsLoading = false;
    _products.clear();
    _productsTotal = 0;
    update({kProductsId});
  }
}

// Opens a new load and returns its number, which the caller compares after its wait. If load 5 is
// running and another stock is selected, load 6 starts, and the answer to 5 is dropped when it
// arrives. Product marks are cleared because they belong to the list being replaced.
int WsStockListController::_startProductsLoad() {
  const int load = ++_productsLoad;
  _isProductsLoading = true;
  _checkedProductIds.clear();
  update({kProductsId});
  return load;
}

void WsStockListController::_finishProductsLoad(int load) {
  // An older load must not lower the flag while a newer one is still waiting.
  if (!_isNewestProductsLoad(load)) return;
  _isProductsLoading = false;
  update({kProductsId});
}

QCoro::Task<> WsStockListController::_loadProductsForNode(StockTreeNodePtr node) {
  const int load = _startProductsLoad();
  auto request = _stocks->getStockBalances(node->stock.id);
  const Attempt<QList<StockProductEntry>> outcome = co_await settle(std::move(request));
  // A newer load owns the panel now.
  if (!_isNewestProductsLoad(load)) co_return;
  // A failure empties the list here, since the old balances may belong to another stock.
  _products = outcome.value.value_or(QList<StockProductEntry>());
  _productsTotal = int(_products.size());
  // Counts each replacement of the list's contents by a load, even when the new list has the same
  // length.
  ++_productsVersion;
  // Comes after the test above, so the failure of an outdated load is not shown.
  showStockFailure(outcome.error, kLoadProductsFailedKey);
  _finishProductsLoad(load);
}

QCoro::Task<> WsStockListController::_loadProductsForChecked() {
  const int load = _startProductsLoad();
  // Works on a copy: the user can change the check marks during the waits below, which would
  // disturb a loop over the member itself.
  const QStringList stockIds = _checkedStockIds;
  QList<StockProductEntry> all;
  std::exception_ptr error;
  // The stocks are asked one after another, and the first failure ends the loop. The result is all
  // or nothing, because a sum over some of the stocks would look like a complete one.
  for (const QString& stockId : stockIds) {
    auto request = _stocks->getStockBalances(stockId);
    const Attempt<QList<StockProductEntry>> outcome = co_await settle(std::move(request));
    if (outcome.error) {
      error = outcome.error;
      break;
    }
    all += *outcome.value;
  }
  if (!_isNewestProductsLoad(load)) co_return;
  if (error) {
    // The panel keeps what it showed.
    showStockFailure(error, kLoadProductsFailedKey);
  } else {
    // The total counts merged products, not entries: a product held by three checked stocks counts
    // once.
    _products = mergeBalances(all);
    _productsTotal = int(_products.size());
    ++_productsVersion;
  }
  _finishProductsLoad(load);
}

// --- stock maintenance -------------------------------------------------------------------------------

QCoro::Task<bool> WsStockListController::_stockOperation(std::function<QCoro::Task<QString>()> call,
                                                         QString successText, QString failedKey,
                                                         QString deletedStockId) {
  // The busy object lives until this coroutine ends, so its span covers the reload of the tree as
  // well as the request. The request is created after it, through call.
  auto busy = busyWhile(_isBusy, kToolbarId);
  auto request = call();
  const Attempt<QString> outcome = co_await settle(std::move(request));
  if (outcome.error) {
    showStockFailure(outcome.error, failedKey);
    co_return false;
  }
  AppTooltipNotifier::instance().showText(successText);
  if (!deletedStockId.isEmpty() && _selectedNode && _selectedNode->stock.id == deletedStockId) {
    // The root row takes over now, not only after the reload: a reload that fails keeps the selection
    // as it stands, and that must not be "nothing selected".
    _selectedNode.reset();
    _isRootSelected = true;
    // A load for the deleted stock may still be running; with the counter raised, its answer no
    // longer matches and cannot bring the old balances back.
    ++_productsLoad;
    _isProductsLoading = false;
    _products.clear();
    _productsTotal = 0;
  }
  // The reload reports its own failure; the operation is done either way.
  auto reload = loadTree();
  co_await std::move(reload);
  co_return true;
}

namespace {

// A stock needs a name: a blank one is refused before any request.
bool refuseBlankName(const QString& name) {
  if (!name.trimmed().isEmpty()) return false;
  AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("ws_stock_name_required")));
  return true;
}

}  // namespace

// Returns false both for a blank name and for a failed request, and in both cases the user has
// seen a message. The name is sent trimmed, so " Hall " becomes "Hall". The service call takes its
// arguments in another order than this method does.
QCoro::Task<bool> WsStockListController::createStock(QString inn, QString name, QString path,
                                                     bool isProvider) {
  if (refuseBlankName(name)) co_return false;
  std::function<QCoro::Task<QString>()> call = [stocks = _stocks, inn, isProvider, name = name.trimmed(),
                                                path] {
    return stocks->createStock(inn, isProvider, name, path);
  };
  auto operation = _stockOperation(call, tr_(QStringLiteral("ws_stock_created")), kCreateFailedKey);
  co_return co_await std::move(operation);
}

// Changes the name alone, under the same rule as createStock: blank is refused, and outer spaces
// are cut off.
QCoro::Task<bool> WsStockListController::updateStock(QString stockId, QString name) {
  if (refuseBlankName(name)) co_return false;
  std::function<QCoro::Task<QString>()> call = [stocks = _stocks, stockId, name = name.trimmed()] {
    return stocks->updateStock(stockId, name);
  };
  auto operation = _stockOperation(call, tr_(QStringLiteral("ws_stock_updated")), kUpdateFailedKey);
  co_return co_await std::move(operation);
}

// Needs no patching of the tree: the reload after the success puts the stock under its new parent,
// and the selection is found again by id.
QCoro::Task<bool> WsStockListController::moveStock(QString stockId, QString newParentId) {
  std::function<QCoro::Task<QString>()> call = [stocks = _stocks, stockId, newParentId] {
    return stocks->moveStock(stockId, newParentId);
  };
  auto operation = _stockOperation(call, tr_(QStringLiteral("ws_stock_moved")), kMoveFailedKey);
  co_return co_await std::move(operation);
}

// Also hands the id to _stockOperation, the one caller to do so, so that a selection on the
// deleted stock is given up before the reload. A check mark on it goes away when the reloaded tree
// no longer has it.
QCoro::Task<bool> WsStockListController::deleteStock(QString stockId) {
  std::function<QCoro::Task<QString>()> call = [stocks = _stocks, stockId] {
    return stocks->deleteStock(stockId);
  };
  auto operation = _stockOperation(call, tr_(QStringLiteral("ws_stock_deleted")), kDeleteFailedKey, stockId);
  co_return co_await std::move(operation);
}

// The new state is not written into the node. It comes with the reloaded tree, and screenActions
// then offers unblocking instead.
QCoro::Task<bool> WsStockListController::blockStock(QString stockId) {
  std::function<QCoro::Task<QString>()> call = [stocks = _stocks, stockId] {
    return stocks->blockStock(stockId);
  };
  auto operation = _stockOperation(call, tr_(QStringLiteral("ws_stock_blocked")), kBlockFailedKey);
  co_return co_await std::move(operation);
}

QCoro::Task<bool> WsStockListController::unblockStock(QString stockId) {
  std::function<QCoro::Task<QString>()> call = [stocks = _stocks, stockId] {
    return stocks->unblockStock(stockId);
  };
  auto operation = _stockOperation(call, tr_(QStringLiteral("ws_stock_unblocked")), kUnblockFailedKey);
  co_return co_await std::move(operation);
}

// --- product operations ------------------------------------------------------------------------------

QCoro::Task<bool> WsStockListController::_productOperation(
    std::function<QCoro::Task<MoveProductResult>(QString userId)> call,
    std::function<void(const MoveProductResult&)> report, QString failedKey) {
  auto busy = busyWhile(_isBusy, kToolbarId);
  // A refusal belongs to the latest operation, so the old one is cleared before anything can fail.
  _quantityRefusal.reset();
  // The user's id is read afresh for every operation.
  auto userRequest = _users->getCurrentUser();
  const Attempt<User> user = co_await settle(std::move(userRequest));
  // Without a user id the operation is not sent at all, and the message is that of the operation
  // itself.
  if (user.error) {
    showStockFailure(user.error, failedKey);
    co_return false;
  }
  auto request = call(user.value->id);
  const Attempt<MoveProductResult> result = co_await settle(std::move(request));
  if (result.error) {
    // Keeps what the service said about the quantity field in addition to the general message, so
    // that it can be read after this method has returned false.
    _quantityRefusal = refusalOf(result.error, QStringLiteral("quantity"));
    showStockFailure(result.error, failedKey);
    co_return false;
  }
  report(*result.value);
  // With a stock chosen, this starts a new load and so clears the product marks too. A failure of
  // the refresh shows its own message and does not change the result, because the operation is
  // already done.
  auto balances = refreshProducts();
  co_await std::move(balances);
  co_return true;
}

// Books a receipt of one product. The answer has no count, so withoutCount fits it to
// _productOperation and the report shows a fixed text.
QCoro::Task<bool> WsStockListController::addProductToStock(std::optional<QStringList> documentIds,
                                                           std::optional<QString> note, QString productId,
                                                           QString quantity, QString stockId) {
  std::function<QCoro::Task<MoveProductResult>(QString)> call = [stocks = _stocks, documentIds, note,
                                                                 productId, quantity,
                                                                 stockId](QString userId) {
    return withoutCount(stocks->createJournalEntry(documentIds, note, productId, quantity, stockId, userId));
  };
  std::function<void(const MoveProductResult&)> report = [](const MoveProductResult&) {
    AppTooltipNotifier::instance().showText(tr_(QStringLiteral("ws_stock_product_added")));
  };
  auto operation = _productOperation(call, report, kAddProductFailedKey);
  co_return co_await std::move(operation);
}

// Moves several products in one request. Some of them can fail although the call succeeds: the
// method then returns true and countReport shows a warning, so true does not mean that each
// product was moved.
QCoro::Task<bool> WsStockListController::moveProduct(std::optional<QStringList> documentIds,
                                                     QString fromStockId, std::optional<QString> note,
                                                     OrderedMap<QString> quantities, QString toStockId) {
  std::function<QCoro::Task<MoveProductResult>(QString)> call =
      [stocks = _stocks, documentIds, fromStockId, note, quantities, toStockId](QString userId) {
        return stocks->moveProduct(documentIds, fromStockId, note, quantities, toStockId, userId);
      };
  auto operation = _productOperation(
      call,
      countReport(tr_(QStringLiteral("ws_stock_moved_count")), tr_(QStringLiteral("msg_count_errors")),
                  tr_(QStringLiteral("ws_stock_products_moved"))),
      kMoveProductFailedKey);
  co_return co_await std::move(operation);
}

// Follows the same path as moveProduct, for one stock, and true again allows for records that were
// refused.
QCoro::Task<bool> WsStockListController::inventoryStock(std::optional<QStringList> documentIds,
                                                        std::optional<QString> note,
                                                        OrderedMap<QString> quantities, QString stockId) {
  std::function<QCoro::Task<MoveProductResult>(QString)> call = [stocks = _stocks, documentIds, note,
                                                                 quantities, stockId](QString userId) {
    return stocks->inventoryStock(documentIds, note, quantities, stockId, userId);
  };
  auto operation = _productOperation(call,
                                     countReport(tr_(QStringLiteral("ws_stock_inventory_count")),
                                                 tr_(QStringLiteral("msg_count_records_errors")),
                                                 tr_(QStringLiteral("ws_stock_inventory_done"))),
                                     kInventoryFailedKey);
  co_return co_await std::move(operation);
}

// Refused rows lead to two messages: withReasons shows the joined reasons as soon as the answer is
// in, then countReport gives the numbers. The bytes are captured by value, which is cheap because
// QByteArray shares its data until one copy is changed.
QCoro::Task<bool> WsStockListController::addProductCSV(QByteArray data,
                                                       std::optional<QStringList> documentIds,
                                                       QString stockId) {
  std::function<QCoro::Task<MoveProductResult>(QString)> call = [stocks = _stocks, data, documentIds,
                                                                 stockId](QString userId) {
    return withReasons(stocks->addProductCSV(data, documentIds, stockId, userId));
  };
  auto operation = _productOperation(call,
                                     countReport(tr_(QStringLiteral("ws_stock_csv_add_count")),
                                                 tr_(QStringLiteral("msg_count_records_errors")),
                                                 tr_(QStringLiteral("ws_stock_csv_add_done"))),
                                     kAddProductCsvFailedKey);
  co_return co_await std::move(operation);
}

// Reports in the same two steps as addProductCSV, with its own texts and failure key.
QCoro::Task<bool> WsStockListController::inventoryCSV(QByteArray data, std::optional<QStringList> documentIds,
                                                      QString stockId) {
  std::function<QCoro::Task<MoveProductResult>(QString)> call = [stocks = _stocks, data, documentIds,
                                                                 stockId](QString userId) {
    return withReasons(stocks->inventoryCSV(data, documentIds, stockId, userId));
  };
  auto operation = _productOperation(call,
                                     countReport(tr_(QStringLiteral("ws_stock_csv_inventory_count")),
                                                 tr_(QStringLiteral("msg_count_records_errors")),
                                                 tr_(QStringLiteral("ws_stock_csv_inventory_done"))),
                                     kInventoryCsvFailedKey);
  co_return co_await std::move(operation);
}

// --- loaders of the dialogs --------------------------------------------------------------------------

QCoro::Task<QList<Stock>> WsStockListController::listTopStocks() {
  // Goes through guard and not attempt: no message key is passed, and the plain list returned has
  // no separate value for a failure. The two loaders below work the same way.
  return guard(_stocks->listTopLevelStocks());
}

QCoro::Task<QList<Stock>> WsStockListController::listChildStocks(QString parentId) {
  return guard(_stocks->listNextLevelStocks(parentId));
}

QCoro::Task<QList<Stock>> WsStockListController::listStockSubtree(QString parentId) {
  return guard(_stocks->listStockSubtree(parentId));
}

QCoro::Task<PaginatedProducts> WsStockListController::listProducts(int page, int limit,
                                                                   std::optional<QString> search) {
  // The use case is called with the limit before the page, the reverse of this method's own order.
  // Both are plain numbers, so the compiler would not notice a swap.
  auto request = _productsUseCases->listProducts(limit, page, search, true);
  std::optional<PaginatedProducts> found = co_await attempt(std::move(request), kListProductsFailedKey);
  co_return found ? std::move(*found) : emptyProductsPage();
}

QCoro::Task<PaginatedUnits> WsStockListController::listUnits(int page, int limit,
                                                             std::optional<QString> search) {
  // Here too the limit goes before the page.
  auto request = _units->listUnits(limit, page, search);
  std::optional<PaginatedUnits> found = co_await attempt(std::move(request), kUnitsListFailedKey);
  co_return found ? std::move(*found) : noUnitsPage();
}

QCoro::Task<std::optional<QString>> WsStockListController::createProduct(QString article, QString description,
                                                                         QString fullName,
                                                                         std::optional<Org> manufacturer,
                                                                         QString model, QString name,
                                                                         UnitData units) {
  // Just the inn of the manufacturer is sent; a product without one is created with an empty
  // optional.
  const std::optional<QString> manufacturerInn =
      manufacturer ? std::optional<QString>(manufacturer->inn) : std::nullopt;
  auto request = _productsUseCases->createProduct(article, description, fullName, manufacturerInn, model,
                                                  name, std::move(units));
  // The id is empty when the call failed, so the caller can tell the two cases apart; the success
  // text depends on it as well.
  std::optional<QString> id = co_await attempt(std::move(request), kCreateProductFailedKey);
  if (id) AppTooltipNotifier::instance().showText(tr_(QStringLiteral("ws_stock_product_created")));
  co_return id;
}

QCoro::Task<std::optional<Product>> WsStockListController::getProduct(QString productId) {
  auto request = _productsUseCases->getProduct(productId);
  // Fails silently because the key is empty: the caller gets an empty optional and has to deal
  // with it.
  co_return co_await attempt(std::move(request), QString());
}

// --- catalogue callbacks -----------------------------------------------------------------------------

QCoro::Task<PaginatedBankAccounts> WsStockListController::listBankAccounts(QString inn,
                                                                           std::optional<qint64> page,
                                                                           std::optional<qint64> limit,
                                                                           std::optional<QString> search) {
  // The page and the limit change places between this signature and the call, and both have the
  // same type. listBranches does the same.
  return guard(_orgs->listBankAccounts(inn, limit, page, search));
}

// The service answers with a text that the caller has no use for; _dropAnswer waits for the call
// to finish and hands back nothing but its completion.
QCoro::Task<> WsStockListController::createBankAccount(QString inn, OrgBankAccount bankAccount) {
  return _dropAnswer(_orgs->createBankAccount(std::move(bankAccount), inn));
}

QCoro::Task<> WsStockListController::updateBankAccount(QString inn, OrgBankAccount bankAccount) {
  return _dropAnswer(_orgs->updateBankAccount(std::move(bankAccount), inn));
}

QCoro::Task<> WsStockListController::deleteBankAccount(QString inn, QString settlementAccount) {
  return _dropAnswer(_orgs->deleteBankAccount(inn, settlementAccount));
}

QCoro::Task<PaginatedBranches> WsStockListController::listBranches(QString inn, std::optional<qint64> page,
                                                                   std::optional<qint64> limit,
                                                                   std::optional<QString> search) {
  return guard(_orgs->listBranches(inn, limit, page, search));
}

QCoro::Task<> WsStockListController::createBranch(QString inn, OrgBranch branch) {
  return _dropAnswer(_orgs->createBranch(std::move(branch), inn));
}

QCoro::Task<> WsStockListController::updateBranch(QString inn, OrgBranch branch) {
  return _dropAnswer(_orgs->updateBranch(std::move(branch), inn));
}

QCoro::Task<> WsStockListController::deleteBranch(QString inn, QString kpp) {
  return _dropAnswer(_orgs->deleteBranch(inn, kpp));
}

QCoro::Task<QStringList> WsStockListController::getEmails(QString inn) {
  return guard(_orgs->getEmails(inn));
}

QCoro::Task<QStringList> WsStockListController::getPhones(QString inn) {
  return guard(_orgs->getPhones(inn));
}

// The wait is what matters: the returned task ends after the request has ended, not when it was
// sent.
QCoro::Task<> WsStockListController::_dropAnswer(QCoro::Task<QString> step) {
  co_await guard(std::move(step));
}

// Shared end of the email, phone and organisation changes: a failure shows one common message and
// gives false. The text of a successful answer is not looked at.
QCoro::Task<bool> WsStockListController::_contactChange(QCoro::Task<QString> step) {
  const std::optional<QString> done = co_await attempt(std::move(step), kUpdateOrgFailedKey);
  co_return done.has_value();
}

// The email goes before the inn here, while createPhone passes the inn first. Both are strings, so
// a mix-up would compile.
QCoro::Task<bool> WsStockListController::createEmail(QString inn, QString email) {
  return _contactChange(_orgs->createEmail(email, inn));
}

// Note the order of the call: the new address is passed before the old one, contrary to this
// method's parameters.
QCoro::Task<bool> WsStockListController::updateEmail(QString inn, QString oldEmail, QString newEmail) {
  return _contactChange(_orgs->updateEmail(inn, newEmail, oldEmail));
}

QCoro::Task<bool> WsStockListController::deleteEmail(QString inn, QString email) {
  return _contactChange(_orgs->deleteEmail(email, inn));
}

QCoro::Task<bool> WsStockListController::createPhone(QString inn, QString phone) {
  return _contactChange(_orgs->createPhone(inn, phone));
}

// As with emails, the new number goes before the old one.
QCoro::Task<bool> WsStockListController::updatePhone(QString inn, QString oldPhone, QString newPhone) {
  return _contactChange(_orgs->updatePhone(inn, newPhone, oldPhone));
}

QCoro::Task<bool> WsStockListController::deletePhone(QString inn, QString phone) {
  return _contactChange(_orgs->deletePhone(inn, phone));
}

QCoro::Task<bool> WsStockListController::updateOrg(Org org) {
  return _contactChange(_orgs->updateOrg(org));
}

namespace {

// The read starts after the update has finished, so it can return the renewed record; if the
// update throws, nothing is read. The use case comes as a shared pointer by value, which keeps it
// alive across both waits.
QCoro::Task<Org> refreshAndRead(std::shared_ptr<OrgsUseCases> orgs, QString inn) {
  co_await orgs->fetchUpdate(inn);
  co_return co_await orgs->getOrg(inn);
}

// Asks for organisations with the status ACTIVE alone and passes on just the items of the answer.
QCoro::Task<QList<Org>> activeOrgs(std::shared_ptr<OrgsUseCases> orgs, QString query) {
  const QStringList statuses{QStringLiteral("ACTIVE")};
  const SearchOrgsResult found = co_await orgs->searchOrgs(query, statuses);
  co_return found.items;
}

}  // namespace

QCoro::Task<std::optional<Org>> WsStockListController::fetchOrgData(QString inn) {
  const QString trimmed = inn.trimmed();
  // A blank inn gives the same empty result as a failure, but without a request or a message.
  if (trimmed.isEmpty()) co_return std::nullopt;
  auto request = refreshAndRead(_orgs, trimmed);
  co_return co_await attempt(std::move(request), kFetchOrgFailedKey);
}

QCoro::Task<QList<Org>> WsStockListController::searchOrgs(QString query) {
  const QString trimmed = query.trimmed();
  // Nothing is searched for a blank query. An empty list can therefore mean no query, no match or
  // a failed search, and only the failure shows a message.
  if (trimmed.isEmpty()) co_return QList<Org>();
  auto request = activeOrgs(_orgs, trimmed);
  std::optional<QList<Org>> found = co_await attempt(std::move(request), kFetchOrgFailedKey);
  co_return found.value_or(QList<Org>());
}

// Works out from the current state which actions are open, and stores nothing. The result is a
// snapshot, to be asked for again after the selection, the marks or the busy flag change.
WsStockScreenActions WsStockListController::screenActions() const {
  WsStockScreenActions actions;
  // The root row is not a stock, so the actions on a stock stay closed there. Creating needs no
  // selection, since a new stock can also be a top-level one.
  const bool selected = _selectedNode != nullptr && !_isRootSelected;
  actions.create = !_isBusy;
  actions.moveStock = selected && !_isBusy;
  actions.edit = actions.moveStock;
  actions.block = actions.moveStock;
  actions.deleteStock = actions.moveStock;
  // The test of selected comes first and protects the access to the node, which is null at the
  // root. This flag tells which of the two actions to offer; block above tells whether it is open.
  actions.unblockInstead = selected && _selectedNode->stock.isBlocked;
  const bool productsChecked = !_checkedProductIds.isEmpty();
  // A receipt goes to exactly one stock, so it needs a selected one and no check marks on stocks
  // or products.
  actions.receipt = _checkedStockIds.isEmpty() && !productsChecked && selected && !_isBusy;
  // A transfer is the counterpart: it needs checked products and the one selected stock they come
  // from.
  actions.transfer = !isMultiStockMode() && productsChecked && selected;
  actions.saveToFile = productsChecked;
  return actions;
}
