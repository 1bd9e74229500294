#pragma once

#include <QList>
#include <QString>

#include <optional>

// One supply-plan position: a product planned to go from a provider stock to a target stock.
struct SupplyPlan {
  QString id;
  QString providerId;
  QString providerName;
  QString targetId;
  QString productId;
  QString productName;
  QString productModel;
  QString productArticle;
  QString manufacturerName;
  QString unitName;
  QString plannedQty;  // decimal text as sent
  std::optional<QString> note;
};

// The positions of one target stock; only the total of the reply is kept.
struct PaginatedSupplyPlans {
  QList<SupplyPlan> items;
  qint64 total = 0;
};
