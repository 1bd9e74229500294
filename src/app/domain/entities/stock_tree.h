#pragma once

// The stock tree as the client holds it: one node per stock, its children loaded one level at a time
// (or a whole subtree at once), and the walks over it that the stocks screen and the stock pickers
// share. The structure is the dotted path: a stock whose path is 1.2.3 is a child of the stock whose
// path is 1.2; parents are never worked out from ids.
//
// Nodes are shared: work that awaits a load keeps its node alive even when a reload has replaced the
// tree meanwhile; such a node is simply no longer shown.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "domain/entities/ws_stock.h"

struct StockTreeNode;
using StockTreeNodePtr = std::shared_ptr<StockTreeNode>;
using StockTreeNodes = QList<StockTreeNodePtr>;

struct StockTreeNode {
  explicit StockTreeNode(Stock stock) : stock(std::move(stock)) {}

  const Stock stock;
  // Absent until the children were loaded; an empty list once loading failed or found none.
  std::optional<StockTreeNodes> children;
  bool expanded = false;
  bool isLoading = false;

  // 0 for an empty path, else the number of "."-separated segments ("1" is 1, "1.2" is 2).
  int level() const;
  // Loaded children when there are any, else the service's own flag.
  bool hasChildren() const;
};

namespace stock_tree {

int pathLevel(const QString& path);

StockTreeNodes makeNodes(const QList<Stock>& stocks);

// The rows in display order: every node, depth first, and the children of a node only while it is
// expanded.
StockTreeNodes flatVisible(const StockTreeNodes& roots);

// Visits every node depth first, pre-order, through every loaded children list (expanded or not).
void forEachLoaded(const StockTreeNodes& roots, const std::function<void(const StockTreeNodePtr&)>& visit);

// The first node of that stock among the loaded nodes, or null.
StockTreeNodePtr findById(const StockTreeNodes& roots, const QString& stockId);

// The ids of the expanded nodes whose ancestors are all expanded, in display order.
QSet<QString> expandedIds(const StockTreeNodes& roots);

// The node's id and the ids of all its loaded descendants.
QStringList loadedSubtreeIds(const StockTreeNodePtr& node);

// The stocks of a subtree answer by parent path ("1.2" for 1.2.3), each group in the order received.
// A path of fewer than two segments has no parent here and is left out.
QHash<QString, QList<Stock>> groupByParentPath(const QList<Stock>& stocks);

// The most nodes one subtree answer may add to a tree: far above any real stock tree, far below what
// fills the memory.
inline constexpr qsizetype kMaxSubtreeNodes = 100000;

// Gives the node the children its group holds: new nodes in the group's order, the node expanded, and
// each new child built the same way after `onChild` saw it (parent first). Earlier loaded children and
// their expansion are dropped. Without a group (or an empty one) the node only gets an empty children
// list when it had none, so that nothing is loaded for it again.
// Each stock appears once in the subtree, the node's own included: a stock the answer holds again (two
// stocks sharing a path would each get the same children) is left out where it comes again.
// False, with the node left as it was and `onChild` never called, when the subtree would have more
// than kMaxSubtreeNodes nodes.
[[nodiscard]] bool buildSubtree(
    const StockTreeNodePtr& node, const QHash<QString, QList<Stock>>& groups,
    const std::function<void(const StockTreeNodePtr& parent, const StockTreeNodePtr& child)>& onChild);

// The path of a new stock after `prefix` ("" for the top level, "3." under 3) among the siblings: one
// more than the largest last segment read as a whole number (a segment that is not one counts as 0).
QString nextChildPath(const QString& prefix, const StockTreeNodes& siblings);

// Whether `moving` may be moved under `candidate`: the same INN, and neither the stock itself nor one
// of its descendants. The current parent passes.
bool isMoveTarget(const Stock& moving, const Stock& candidate);

}  // namespace stock_tree
