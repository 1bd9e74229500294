#pragma once

// Transport models of the supply-plan service: plan positions and product substitutions.

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

#include "data/models/document_models.h"
#include "data/models/page_dtos.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/supply_plan.h"
#include "domain/entities/supply_plan_substitution.h"

namespace zenmor {
class SupplyPlanFullMessage;
class ListSupplyPlansPaginatedResponse;
class SubstitutionMessage;
class SubstitutionViewMessage;
class ListSubstitutionsPaginatedResponse;
}  // namespace zenmor

struct SupplyPlanFullModel {
  QString id;
  QString providerId;
  QString providerName;
  QString targetId;
  QString targetName;
  QString productId;
  QString productName;
  QString productModel;
  QString productArticle;
  QString manufacturerName;
  QString unitName;
  // The quantity stays text, so holding it involves no rounding to a binary number.
  QString plannedQty;
  std::optional<QString> note;
  std::optional<MicroDateTime> createdAt;
  std::optional<MicroDateTime> updatedAt;
  QList<DocumentModel> documents;  // without links

  static SupplyPlanFullModel fromProto(const zenmor::SupplyPlanFullMessage& message);
  // An ordered_json keeps its keys in the order they were inserted, so the order of the writes is
  // the order of the output.
  nlohmann::ordered_json toJson() const;
  SupplyPlan toDomain() const;
};

// Items are the reply's "plans". The repository builds PaginatedSupplyPlans from the items and total.
struct ListSupplyPlansPaginatedResponseDto : ListResponseDto<SupplyPlanFullModel> {
  static ListSupplyPlansPaginatedResponseDto fromProto(const zenmor::ListSupplyPlansPaginatedResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct SubstitutionModel {
  QString id;
  QString workspaceId;
  QString planId;
  QString substituteProductId;
  QString qtyPlanned;
  QString qtySubstitute;
  std::optional<QString> operationId;
  std::optional<QString> reason;
  QString userId;
  std::optional<MicroDateTime> createdAt;
  // The model has no separate cancelled flag; this time is its only field about cancellation.
  std::optional<MicroDateTime> cancelledAt;
  QList<DocumentModel> documents;  // without links

  static SubstitutionModel fromProto(const zenmor::SubstitutionMessage& message);
  nlohmann::ordered_json toJson() const;
  SupplyPlanSubstitution toDomain() const;
};

struct SubstitutionViewModel {
  // Held as a member, not a base class, so its id is reached as substitution.id. Because toJson
  // puts both parts into one object, a key added to either part must not repeat one of the other.
  SubstitutionModel substitution;
  // The substitute's id is in the nested substitution, but the planned product's id is only here.
  QString plannedProductId;
  QString plannedProductName;
  QString plannedProductModel;
  QString substituteProductName;
  QString substituteProductModel;
  QString targetId;
  QString targetName;
  QString providerId;
  QString providerName;
  QString userName;
  // A number of its own: nothing in this type ties it to the length of substitution.documents.
  qint64 documentCount = 0;

  static SubstitutionViewModel fromProto(const zenmor::SubstitutionViewMessage& message);
  // One flat object: the substitution's keys, then the view's own.
  nlohmann::ordered_json toJson() const;
  SupplyPlanSubstitutionView toDomain() const;
};

// Items are the reply's "substitutions".
struct ListSubstitutionsPaginatedResponseDto : ListResponseDto<SubstitutionViewModel> {
  static ListSubstitutionsPaginatedResponseDto fromProto(
      const zenmor::ListSubstitutionsPaginatedResponse& reply);
  nlohmann::ordered_json toJson() const;
  PaginatedSubstitutions toDomain() const;
};
