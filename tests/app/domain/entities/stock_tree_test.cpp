// The stock tree built from a subtree answer: an answer of more nested stocks than the budget builds
// nothing, one within it builds everything.

#include <gtest/gtest.h>

#include "domain/entities/stock_tree.h"

namespace {

// The budget is inclusive and does not count the top node: exactly kMaxSubtreeNodes stocks are
// built, one more is refused.
TEST(StockTreeTest, ASubtreeOverTheNodeBudgetLeavesTheNodeAsItWas) {
  for (const qsizetype count : {stock_tree::kMaxSubtreeNodes, stock_tree::kMaxSubtreeNodes + 1}) {
    SCOPED_TRACE(count);
    QList<Stock> answer;
    answer.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
      Stock stock;
      stock.id = QString::number(i);
      // Paths run "1.1", "1.2" and so on, so each stock is a direct child of the top node at "1",
      // and the number of children must equal count.
      stock.path = QStringLiteral("1.") + QString::number(i + 1);
      answer.append(stock);
    }
    Stock top;
    top.id = QStringLiteral("top");
    top.path = QStringLiteral("1");
    const auto node = std::make_shared<StockTreeNode>(top);
    qsizetype seen = 0;
    const bool built =
        stock_tree::buildSubtree(node, stock_tree::groupByParentPath(answer),
                                 [&](const StockTreeNodePtr&, const StockTreeNodePtr&) { ++seen; });
    if (count <= stock_tree::kMaxSubtreeNodes) {
      EXPECT_TRUE(built);
      EXPECT_EQ(seen, count);
      ASSERT_TRUE(node->children);
      EXPECT_EQ(node->children->size(), count);
      EXPECT_TRUE(node->expanded);
    } else {
      EXPECT_FALSE(built);
      // The refusal comes before the first callback, so a caller that registers nodes there has
      // nothing to undo. The children stay unset, which differs from an empty list.
      EXPECT_EQ(seen, 0);
      EXPECT_FALSE(node->children);
      EXPECT_FALSE(node->expanded);
    }
  }
}

}  // namespace
