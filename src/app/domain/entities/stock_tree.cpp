/*
 * Builds and queries a tree of shared stock nodes whose shape comes from dot-separated paths. An
 * absent child list means that children have not been loaded, while an empty one means that a load
 * found none. Queries either follow only expanded nodes, as the screen shows them, or walk
 * everything loaded. buildSubtree takes the groups that groupByParentPath makes and fills in a
 * whole branch at once.
 */
#include "domain/entities/stock_tree.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

int StockTreeNode::level() const {
  return stock_tree::pathLevel(stock.path);
}

bool StockTreeNode::hasChildren() const {
  // Loaded children settle the answer; with none loaded, or an empty list, the stock's own flag
  // decides.
  if (children && !children->isEmpty()) return true;
  return stock.hasChildren;
}

namespace stock_tree {
namespace {

// Parents come before their children. A collapsed node hides its whole branch, even descendants
// that are still marked expanded.
void appendVisible(const StockTreeNodes& nodes, StockTreeNodes& out) {
  for (const StockTreeNodePtr& node : nodes) {
    out.append(node);
    if (node->expanded && node->children) appendVisible(*node->children, out);
  }
}

void collectExpanded(const StockTreeNodes& nodes, QSet<QString>& out) {
  for (const StockTreeNodePtr& node : nodes) {
    // Expanded nodes below a collapsed one are left out, so the result holds only those reachable
    // through expanded parents.
    if (!node->expanded) continue;
    out.insert(node->stock.id);
    if (node->children) collectExpanded(*node->children, out);
  }
}

}  // namespace

int pathLevel(const QString& path) {
  // "1.4.7" has two dots and so level 3.
  return path.isEmpty() ? 0 : int(path.count(u'.')) + 1;
}

StockTreeNodes makeNodes(const QList<Stock>& stocks) {
  StockTreeNodes nodes;
  nodes.reserve(stocks.size());
  for (const Stock& stock : stocks) nodes.append(std::make_shared<StockTreeNode>(stock));
  return nodes;
}

StockTreeNodes flatVisible(const StockTreeNodes& roots) {
  StockTreeNodes out;
  appendVisible(roots, out);
  return out;
}

void forEachLoaded(const StockTreeNodes& roots, const std::function<void(const StockTreeNodePtr&)>& visit) {
  for (const StockTreeNodePtr& node : roots) {
    // The visit comes before the child list is read, so children it attaches to this node are
    // walked too. It must not alter the list being iterated.
    visit(node);
    if (node->children) forEachLoaded(*node->children, visit);
  }
}

StockTreeNodePtr findById(const StockTreeNodes& roots, const QString& stockId) {
  for (const StockTreeNodePtr& node : roots) {
    if (node->stock.id == stockId) return node;
    if (node->children) {
      if (StockTreeNodePtr found = findById(*node->children, stockId)) return found;
    }
  }
  return nullptr;
}

QSet<QString> expandedIds(const StockTreeNodes& roots) {
  QSet<QString> ids;
  collectExpanded(roots, ids);
  return ids;
}

QStringList loadedSubtreeIds(const StockTreeNodePtr& node) {
  QStringList ids;
  forEachLoaded({node}, [&](const StockTreeNodePtr& each) { ids.append(each->stock.id); });
  return ids;
}

QHash<QString, QList<Stock>> groupByParentPath(const QList<Stock>& stocks) {
  QHash<QString, QList<Stock>> groups;
  for (const Stock& stock : stocks) {
    const qsizetype dot = stock.path.lastIndexOf(u'.');
    if (dot < 0) continue;
    // "1.4.7" goes under "1.4", in input order; a path without a dot has no parent and joins no
    // group.
    groups[stock.path.left(dot)].append(stock);
  }
  return groups;
}

bool buildSubtree(
    const StockTreeNodePtr& node, const QHash<QString, QList<Stock>>& groups,
    const std::function<void(const StockTreeNodePtr& parent, const StockTreeNodePtr& child)>& onChild) {
  // 1. The nodes are made apart from the tree, depth first with a stack of their own (a chain of
  //    stocks may be thousands deep), so that a subtree over the budget leaves the tree untouched.
  QSet<QString> placed{node->stock.id};
  qsizetype made = 0;
  // Gives false only when the budget is exceeded. An id already placed, the starting node's
  // included, is skipped without using up the budget.
  const auto childrenOf = [&](const StockTreeNode& parent, StockTreeNodes& children) {
    const auto group = groups.constFind(parent.stock.path);
    if (group == groups.constEnd()) return true;
    for (const Stock& stock : *group) {
      if (placed.contains(stock.id)) continue;
      // Exactly kMaxSubtreeNodes new nodes are allowed; the next one stops the build.
      if (++made > kMaxSubtreeNodes) return false;
      placed.insert(stock.id);
      children.append(std::make_shared<StockTreeNode>(stock));
    }
    return true;
  };
  StockTreeNodes top;
  if (!childrenOf(*node, top)) return false;
  // Nothing was found: a list already loaded is kept, an absent one becomes empty to mark it
  // loaded, and onChild is not called.
  if (top.isEmpty()) {
    if (!node->children) node->children = StockTreeNodes();
    return true;
  }
  struct Level {
    StockTreeNodePtr parent;
    StockTreeNodes children;
    qsizetype next = 0;
  };
  std::vector<Level> stack{{node, top, 0}};
  QList<std::pair<StockTreeNodePtr, StockTreeNodePtr>> seen;  // parent and child, in the order built
  while (!stack.empty()) {
    // This reference is invalid once push_back reallocates the stack, so it must not be used after
    // the push below.
    Level& level = stack.back();
    if (level.next == level.children.size()) {
      stack.pop_back();
      continue;
    }
    const StockTreeNodePtr child = level.children.at(level.next++);
    seen.append({level.parent, child});
    StockTreeNodes children;
    if (!childrenOf(*child, children)) return false;
    // Set for leaves too, whose empty list marks them as loaded.
    child->children = children;
    if (children.isEmpty()) continue;
    child->expanded = true;
    stack.push_back({child, std::move(children), 0});
  }
  // 2. Within the budget: the subtree joins the tree.
  node->children = std::move(top);
  node->expanded = true;
  // Called only once the whole subtree is attached, so the callback sees the finished tree, and
  // hears of each parent before that parent's children.
  if (onChild) {
    for (const auto& [parent, child] : seen) onChild(parent, child);
  }
  return true;
}

QString nextChildPath(const QString& prefix, const StockTreeNodes& siblings) {
  qlonglong largest = 0;
  for (const StockTreeNodePtr& sibling : siblings) {
    const QString& path = sibling->stock.path;
    bool ok = false;
    // Without a dot lastIndexOf gives -1, so the whole path is read. Prefix "2." with siblings
    // "2.1", "2.5" and "2.x" gives "2.6"; no siblings give "2.1".
    const qlonglong value = path.mid(path.lastIndexOf(u'.') + 1).toLongLong(&ok);
    // A number too large to count past counts as 0, like any other text.
    if (ok && value < std::numeric_limits<qlonglong>::max()) largest = std::max(largest, value);
  }
  return prefix + QString::number(largest + 1);
}

bool isMoveTarget(const Stock& moving, const Stock& candidate) {
  if (candidate.inn != moving.inn) return false;
  if (candidate.path == moving.path) return false;
  // The added dot keeps the test to real descendants: moving "1.2" rules out "1.2.3" but not
  // "1.20".
  return !candidate.path.startsWith(moving.path + u'.');
}

}  // namespace stock_tree
