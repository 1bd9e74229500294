/*
 * Converts the service's batch replies into result structs and writes those as JSON. Each
 * fromProto pairs the reply's number with the texts from errorsOf, and each toJson hands both to
 * batchJson under the key of that struct. The two helpers hold the shared logic, so the structs
 * differ only in the reply they read and the name they give the number.
 */
#include "data/models/batch_result_models.h"

#include "api/pb/billing.pb.h"
#include "api/pb/orgs.pb.h"
#include "api/pb/units.pb.h"
#include "api/pb/ws_orgs.pb.h"
#include "api/pb/ws_products.pb.h"
#include "api/pb/ws_supply_plans.pb.h"
#include "api/pb/ws_units.pb.h"
#include "data/models/model_json.h"

namespace {
// A template because the reply messages are separate generated classes; it accepts any type whose
// errors() suits textList.
template <typename Reply>
QStringList errorsOf(const Reply& reply) {
  return textList(reply.errors());
}

// For countKey "deleted", a count of 2 and one error, the object holds "deleted" with 2 and then
// "errors" with one text.
nlohmann::ordered_json batchJson(const char* countKey, qint64 count, const QStringList& errors) {
  return JsonObjectWriter().integer(countKey, count).texts("errors", errors).take();
}
}  // namespace

BatchResultDto BatchResultDto::fromProto(const zenmor::BatchResponse& reply) {
  return {reply.count(), errorsOf(reply)};
}
// A separate overload for a different message type; both give the same struct and so the same
// JSON.
BatchResultDto BatchResultDto::fromProto(const zenmor::SupplyPlanBatchResponse& reply) {
  return {reply.count(), errorsOf(reply)};
}
nlohmann::ordered_json BatchResultDto::toJson() const {
  return batchJson("count", count, errors);
}

DeleteOrgBatchResultDto DeleteOrgBatchResultDto::fromProto(const zenmor::DeleteOrgBatchResponse& reply) {
  return {reply.deleted(), errorsOf(reply)};
}
nlohmann::ordered_json DeleteOrgBatchResultDto::toJson() const {
  return batchJson("deleted", deleted, errors);
}

DeleteWsOrgBatchResultDto DeleteWsOrgBatchResultDto::fromProto(
    const zenmor::DeleteWsOrgBatchResponse& reply) {
  return {reply.deleted(), errorsOf(reply)};
}
nlohmann::ordered_json DeleteWsOrgBatchResultDto::toJson() const {
  return batchJson("deleted", deleted, errors);
}

DeleteUnitBatchResultDto DeleteUnitBatchResultDto::fromProto(const zenmor::DeleteUnitBatchResponse& reply) {
  return {reply.deleted(), errorsOf(reply)};
}
nlohmann::ordered_json DeleteUnitBatchResultDto::toJson() const {
  return batchJson("deleted", deleted, errors);
}

DeleteWsUnitBatchResultDto DeleteWsUnitBatchResultDto::fromProto(
    const zenmor::DeleteWsUnitBatchResponse& reply) {
  return {reply.deleted(), errorsOf(reply)};
}
nlohmann::ordered_json DeleteWsUnitBatchResultDto::toJson() const {
  return batchJson("deleted", deleted, errors);
}

// The reply calls its number count; it becomes deleted here, and the other ProductBatchResponse
// readers below rename it in the same way. The message does not say which operation it answers, so
// the caller must pick the matching struct.
DeleteProductBatchResultDto DeleteProductBatchResultDto::fromProto(
    const zenmor::ProductBatchResponse& reply) {
  return {reply.count(), errorsOf(reply)};
}
nlohmann::ordered_json DeleteProductBatchResultDto::toJson() const {
  return batchJson("deleted", deleted, errors);
}

ActivateProductBatchResultDto ActivateProductBatchResultDto::fromProto(
    const zenmor::ProductBatchResponse& reply) {
  return {reply.count(), errorsOf(reply)};
}
nlohmann::ordered_json ActivateProductBatchResultDto::toJson() const {
  return batchJson("activated", activated, errors);
}

DeactivateProductBatchResultDto DeactivateProductBatchResultDto::fromProto(
    const zenmor::ProductBatchResponse& reply) {
  return {reply.count(), errorsOf(reply)};
}
nlohmann::ordered_json DeactivateProductBatchResultDto::toJson() const {
  return batchJson("deactivated", deactivated, errors);
}

CreateProductCSVResultDto CreateProductCSVResultDto::fromProto(const zenmor::ProductBatchResponse& reply) {
  return {reply.count(), errorsOf(reply)};
}
nlohmann::ordered_json CreateProductCSVResultDto::toJson() const {
  return batchJson("created", created, errors);
}

// Unlike the product replies above, this message names its number updated itself.
FetchUpdateBatchResultDto FetchUpdateBatchResultDto::fromProto(
    const zenmor::FetchUpdateBatchResponse& reply) {
  return {reply.updated(), errorsOf(reply)};
}
nlohmann::ordered_json FetchUpdateBatchResultDto::toJson() const {
  return batchJson("updated", updated, errors);
}
