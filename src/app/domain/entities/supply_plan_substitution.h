#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "domain/entities/document.h"
#include "domain/entities/micro_date_time.h"

// The planned product of a supply-plan position replaced by another product.
struct SupplyPlanSubstitution {
  QString id;
  QString substituteProductId;
  QString qtyPlanned;     // decimal text as sent
  QString qtySubstitute;  // decimal text as sent
  std::optional<QString> reason;
  std::optional<MicroDateTime> createdAt;
  std::optional<MicroDateTime> cancelledAt;  // absent while the substitution is active
  QList<Document> documents;
};

// A substitution with the names the substitutions list shows.
struct SupplyPlanSubstitutionView {
  SupplyPlanSubstitution substitution;
  QString substituteProductName;
  QString substituteProductModel;
  QString userName;
};

// The substitutions of one answer; the reply's totals are not kept.
struct PaginatedSubstitutions {
  QList<SupplyPlanSubstitutionView> items;
};
