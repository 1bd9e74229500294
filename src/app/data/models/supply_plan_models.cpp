/*
 * Reads supply plans and their product substitutions from protobuf into models, then writes them
 * as JSON or narrows them to domain entities. A substitution can stand alone or sit inside a view,
 * which adds descriptive texts and a count around it; the view hands its inner part to
 * SubstitutionModel for all three conversions. In JSON the two levels are merged into one flat
 * object, while the model and the entity keep them nested. Page replies go through readPage and
 * pageToJson. No state is kept between calls.
 */
#include "data/models/supply_plan_models.h"

#include "api/pb/ws_supply_plans.pb.h"
#include "data/models/model_json.h"
#include "data/models/model_rules.h"

// The note is the only text here that can be absent, and its has_ flag decides: a note sent as ""
// stays present. The planned quantity is carried as text and is not parsed, so "12.50" is not
// rounded or reformatted.
SupplyPlanFullModel SupplyPlanFullModel::fromProto(const zenmor::SupplyPlanFullMessage& message) {
  return SupplyPlanFullModel{
      .id = textOf(message.id()),
      .providerId = textOf(message.provider_id()),
      .providerName = textOf(message.provider_name()),
      .targetId = textOf(message.target_id()),
      .targetName = textOf(message.target_name()),
      .productId = textOf(message.product_id()),
      .productName = textOf(message.product_name()),
      .productModel = textOf(message.product_model()),
      .productArticle = textOf(message.product_article()),
      .manufacturerName = textOf(message.manufacturer_name()),
      .unitName = textOf(message.unit_name()),
      .plannedQty = textOf(message.planned_qty()),
      .note = presentText(message.has_note(), message.note()),
      .createdAt = tsToDate(message.created_at()),
      .updatedAt = tsToDate(message.updated_at()),
      .documents = listOf<DocumentModel>(message.documents()),
  };
}

// The order of the calls fixes the order of the keys. Target name, both times and the documents
// appear here but not in the entity.
nlohmann::ordered_json SupplyPlanFullModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("provider_id", providerId)
      .text("provider_name", providerName)
      .text("target_id", targetId)
      .text("target_name", targetName)
      .text("product_id", productId)
      .text("product_name", productName)
      .text("product_model", productModel)
      .text("product_article", productArticle)
      .text("manufacturer_name", manufacturerName)
      .text("unit_name", unitName)
      .text("planned_qty", plannedQty)
      .text("note", note)
      .date("created_at", createdAt)
      .date("updated_at", updatedAt)
      .models("documents", documents)
      .take();
}

// Leaves out the target's name, both times and the documents. The provider keeps its id and name,
// but the target reaches the domain as an id alone, so its name has to be taken from the model.
SupplyPlan SupplyPlanFullModel::toDomain() const {
  return SupplyPlan{
      .id = id,
      .providerId = providerId,
      .providerName = providerName,
      .targetId = targetId,
      .productId = productId,
      .productName = productName,
      .productModel = productModel,
      .productArticle = productArticle,
      .manufacturerName = manufacturerName,
      .unitName = unitName,
      .plannedQty = plannedQty,
      .note = note,
  };
}

// The numbers are copied as the reply states them: an empty page with total 45 keeps its total,
// and the item count is not compared with it.
ListSupplyPlansPaginatedResponseDto ListSupplyPlansPaginatedResponseDto::fromProto(
    const zenmor::ListSupplyPlansPaginatedResponse& reply) {
  return readPage<ListSupplyPlansPaginatedResponseDto>(reply, reply.plans());
}

nlohmann::ordered_json ListSupplyPlansPaginatedResponseDto::toJson() const {
  return pageToJson(*this, "plans");
}

// The operation id and the reason are absent only when their has_ flags are false, so an empty
// reason that was sent is kept. The two quantities are separate texts, one for the planned product
// and one for the substitute; no ratio between them is computed or checked.
SubstitutionModel SubstitutionModel::fromProto(const zenmor::SubstitutionMessage& message) {
  return SubstitutionModel{
      .id = textOf(message.id()),
      .workspaceId = textOf(message.workspace_id()),
      .planId = textOf(message.plan_id()),
      .substituteProductId = textOf(message.substitute_product_id()),
      .qtyPlanned = textOf(message.qty_planned()),
      .qtySubstitute = textOf(message.qty_substitute()),
      .operationId = presentText(message.has_operation_id(), message.operation_id()),
      .reason = presentText(message.has_reason(), message.reason()),
      .userId = textOf(message.user_id()),
      .createdAt = tsToDate(message.created_at()),
      // present, then time: a field not carried and a zero Timestamp both leave it active
      .cancelledAt = message.has_cancelled_at() ? tsToDate(message.cancelled_at()) : std::nullopt,
      .documents = listOf<DocumentModel>(message.documents()),
  };
}

// The cancellation time is the only sign of a cancelled substitution in this form; there is no
// separate flag beside it.
nlohmann::ordered_json SubstitutionModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("workspace_id", workspaceId)
      .text("plan_id", planId)
      .text("substitute_product_id", substituteProductId)
      .text("qty_planned", qtyPlanned)
      .text("qty_substitute", qtySubstitute)
      .text("operation_id", operationId)
      .text("reason", reason)
      .text("user_id", userId)
      .date("created_at", createdAt)
      .date("cancelled_at", cancelledAt)
      .models("documents", documents)
      .take();
}

// Drops the workspace, plan, operation and user ids. The entity does not say which plan it belongs
// to, so a caller that needs the link must keep planId from the model. An absent cancelledAt
// passes through as absent, which keeps the substitution active.
SupplyPlanSubstitution SubstitutionModel::toDomain() const {
  return SupplyPlanSubstitution{
      .id = id,
      .substituteProductId = substituteProductId,
      .qtyPlanned = qtyPlanned,
      .qtySubstitute = qtySubstitute,
      .reason = reason,
      .createdAt = createdAt,
      .cancelledAt = cancelledAt,
      .documents = toDomainList(documents),
  };
}

// documentCount is the message's own number, not the length of substitution.documents. The two are
// not compared, so they can differ.
SubstitutionViewModel SubstitutionViewModel::fromProto(const zenmor::SubstitutionViewMessage& message) {
  return SubstitutionViewModel{
      // Read without the present rule: a view without it holds a substitution of empty texts.
      .substitution = SubstitutionModel::fromProto(message.substitution()),
      .plannedProductId = textOf(message.planned_product_id()),
      .plannedProductName = textOf(message.planned_product_name()),
      .plannedProductModel = textOf(message.planned_product_model()),
      .substituteProductName = textOf(message.substitute_product_name()),
      .substituteProductModel = textOf(message.substitute_product_model()),
      .targetId = textOf(message.target_id()),
      .targetName = textOf(message.target_name()),
      .providerId = textOf(message.provider_id()),
      .providerName = textOf(message.provider_name()),
      .userName = textOf(message.user_name()),
      .documentCount = message.document_count(),
  };
}

nlohmann::ordered_json SubstitutionViewModel::toJson() const {
  // Starts from the inner object so that its keys come first and lie at the top level; there is no
  // "substitution" key in the result.
  nlohmann::ordered_json json = substitution.toJson();
  // Held in a named variable because items() refers to the object it was called on, which has to
  // outlive the loop below.
  const nlohmann::ordered_json own = JsonObjectWriter()
                                         .text("planned_product_id", plannedProductId)
                                         .text("planned_product_name", plannedProductName)
                                         .text("planned_product_model", plannedProductModel)
                                         .text("substitute_product_name", substituteProductName)
                                         .text("substitute_product_model", substituteProductModel)
                                         .text("target_id", targetId)
                                         .text("target_name", targetName)
                                         .text("provider_id", providerId)
                                         .text("provider_name", providerName)
                                         .text("user_name", userName)
                                         .integer("document_count", documentCount)
                                         .take();
  // Appends the view's keys after those of the substitution, in the order they were written above.
  // operator[] adds a missing key at the end but would overwrite an existing one in place. The two
  // sets do not overlap now: substitute_product_id comes from the inner object and
  // substitute_product_name from this one. A new key must be checked against both lists, or it
  // silently replaces the inner value.
  for (const auto& [key, value] : own.items()) json[key] = value;
  return json;
}

// Keeps the substitute's name and model and the user's name. The planned product, target, provider
// and document count stay in the model, though the inner entity still brings its own list of
// documents.
SupplyPlanSubstitutionView SubstitutionViewModel::toDomain() const {
  return SupplyPlanSubstitutionView{
      .substitution = substitution.toDomain(),
      .substituteProductName = substituteProductName,
      .substituteProductModel = substituteProductModel,
      .userName = userName,
  };
}

ListSubstitutionsPaginatedResponseDto ListSubstitutionsPaginatedResponseDto::fromProto(
    const zenmor::ListSubstitutionsPaginatedResponse& reply) {
  return readPage<ListSubstitutionsPaginatedResponseDto>(reply, reply.substitutions());
}

nlohmann::ordered_json ListSubstitutionsPaginatedResponseDto::toJson() const {
  return pageToJson(*this, "substitutions");
}

// Only the items cross over; page, limit, total and totalPages are not passed on. Code that pages
// through the list has to read those numbers from this DTO. An empty reply gives an empty list.
PaginatedSubstitutions ListSubstitutionsPaginatedResponseDto::toDomain() const {
  return PaginatedSubstitutions{.items = toDomainList(items)};
}
