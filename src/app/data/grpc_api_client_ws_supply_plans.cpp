// GrpcApiClient: WsSupplyPlansService.
#include "data/grpc_api_client_ws_supply_plans.h"
#include "api/pb/ws_supply_plans.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/batch_result_models.h"
#include "data/models/supply_plan_models.h"

using namespace grpc_api_detail;

namespace {

// One listing holds every position of a target stock (at most 1000) and at most 100 substitutions of
// a position; there is no second page.
constexpr qint32 positionsLimit = 1000;
// Used as the limit of listSubstitutions, which always asks for page 1, so this number is also the
// most it requests in total.
constexpr qint32 substitutionsLimit = 100;

// Takes the substitution out of its reply wrapper for both createSubstitution and
// cancelSubstitution. If the wrapper is empty, protobuf supplies a default instance, so the model
// is then built from default fields.
SubstitutionModel substitutionOf(const zenmor::SubstitutionResponse& reply) {
  return SubstitutionModel::fromProto(reply.substitution());
}

// Absent and empty lists both leave the field without elements. The pointer refers into the
// request, so this has to run before the request is moved.
void addPlanDocumentIds(const std::optional<QStringList>& documentIds,
                        google::protobuf::RepeatedPtrField<std::string>* field) {
  if (!documentIds) return;
  for (const QString& id : *documentIds) field->Add(utf8(id));
}

}  // namespace

// Of the arguments only the token and the target id are used. The unnamed ones satisfy the
// interface, and the caller's paging is replaced by the fixed first page with positionsLimit rows.
QCoro::Task<ListSupplyPlansPaginatedResponseDto> GrpcWsSupplyPlansApi::listSupplyPlansPaginated(
    QString token, qint64, std::optional<qint64>, std::optional<QString>, QString targetId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListSupplyPlansPaginatedRequest request;
  request.set_target_id(utf8(targetId));
  request.set_page(1);
  request.set_limit(positionsLimit);
  request.set_sort_by("");
  request.set_sort_order("");
  auto convert = [](const zenmor::ListSupplyPlansPaginatedResponse& reply) {
    return ListSupplyPlansPaginatedResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsSupplyPlansService.ListPaginated"), std::move(request),
                           &zenmor::WsSupplyPlansServiceClient::listPaginated, options, convert);
  co_return co_await std::move(call);
}

// Provider, target and product are all plain QString ids, so a swapped pair compiles without
// complaint. The parameters are in alphabetical order while the setters follow another one; match
// them by name.
QCoro::Task<QString> GrpcWsSupplyPlansApi::createSupplyPlan(QString token,
                                                            std::optional<QStringList> documentIds,
                                                            std::optional<QString> note, QString plannedQty,
                                                            QString productId, QString providerId,
                                                            QString targetId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateSupplyPlanRequest request;
  request.set_provider_id(utf8(providerId));
  request.set_target_id(utf8(targetId));
  request.set_product_id(utf8(productId));
  // The quantity is passed on as text, so it undergoes no rounding here.
  request.set_planned_qty(utf8(plannedQty));
  if (note) request.set_note(utf8(*note));
  addPlanDocumentIds(documentIds, request.mutable_document_ids());
  co_return co_await _grpc().call(QStringLiteral("WsSupplyPlansService.Create"), std::move(request),
                                  &zenmor::WsSupplyPlansServiceClient::create, options,
                                  GrpcApiCalls::messageOf);
}

// Provider, target, product and quantity are written on each update, so the caller must also pass
// the current values of those it does not want to change. Documents cannot be changed here, as
// there is no parameter for them.
QCoro::Task<QString> GrpcWsSupplyPlansApi::updateSupplyPlan(QString token, QString id,
                                                            std::optional<QString> note, QString plannedQty,
                                                            QString productId, QString providerId,
                                                            QString targetId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateSupplyPlanRequest request;
  request.set_id(utf8(id));
  request.set_provider_id(utf8(providerId));
  request.set_target_id(utf8(targetId));
  request.set_product_id(utf8(productId));
  request.set_planned_qty(utf8(plannedQty));
  // A missing note leaves the field untouched in the request, while a present but empty one is
  // written.
  if (note) request.set_note(utf8(*note));
  co_return co_await _grpc().call(QStringLiteral("WsSupplyPlansService.Update"), std::move(request),
                                  &zenmor::WsSupplyPlansServiceClient::update, options,
                                  GrpcApiCalls::messageOf);
}

// The reply is converted as it is, so errors inside it reach the caller in the BatchResultDto.
// Only createSupplyPlanCSV also runs its result through checkBatchAuthErrors.
QCoro::Task<BatchResultDto> GrpcWsSupplyPlansApi::deleteSupplyPlanBatch(QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UUIDArrayRequest request;
  for (const QString& id : ids) request.add_ids(utf8(id));
  auto convert = [](const zenmor::SupplyPlanBatchResponse& reply) {
    return BatchResultDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsSupplyPlansService.DeleteBatch"), std::move(request),
                           &zenmor::WsSupplyPlansServiceClient::deleteBatch, options, convert);
  co_return co_await std::move(call);
}

// The provider and target apply to the whole upload: they are set once on the request, next to the
// unparsed bytes.
QCoro::Task<BatchResultDto> GrpcWsSupplyPlansApi::createSupplyPlanCSV(QString token, QByteArray data,
                                                                      std::optional<QStringList> documentIds,
                                                                      QString providerId, QString targetId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateSupplyPlanCSVRequest request;
  request.set_provider_id(utf8(providerId));
  request.set_target_id(utf8(targetId));
  request.set_data(data.constData(), static_cast<std::size_t>(data.size()));
  addPlanDocumentIds(documentIds, request.mutable_document_ids());
  auto convert = [](const zenmor::SupplyPlanBatchResponse& reply) {
    // The check needs the converted result, so fromProto comes first. Doing it inside the
    // converter lets call see the outcome before the result is returned.
    return GrpcApiCalls::checkBatchAuthErrors(BatchResultDto::fromProto(reply));
  };
  auto call = _grpc().call(QStringLiteral("WsSupplyPlansService.CreateCSV"), std::move(request),
                           &zenmor::WsSupplyPlansServiceClient::createCSV, options, convert);
  co_return co_await std::move(call);
}

// The unnamed bool and qint64 are not used: neither the caller's wish about cancelled entries nor
// its number changes the request.
QCoro::Task<ListSubstitutionsPaginatedResponseDto> GrpcWsSupplyPlansApi::listSubstitutions(QString token,
                                                                                           bool, qint64,
                                                                                           QString planId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListSubstitutionsPaginatedRequest request;
  request.set_page(1);
  request.set_limit(substitutionsLimit);
  request.set_sort_by("");
  request.set_sort_order("");
  // With an empty plan id the field stays unset, so the request does not name a plan.
  if (!planId.isEmpty()) request.set_plan_id(utf8(planId));
  // Cancelled substitutions are always asked for, so a caller that wants only active ones must
  // filter the result itself.
  request.set_include_cancelled(true);
  auto convert = [](const zenmor::ListSubstitutionsPaginatedResponse& reply) {
    return ListSubstitutionsPaginatedResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsSupplyPlansService.ListSubstitutions"), std::move(request),
                           &zenmor::WsSupplyPlansServiceClient::listSubstitutions, options, convert);
  co_return co_await std::move(call);
}

// The two quantities are separate texts, one for the planned product and one for the substitute.
// No ratio between them is computed or checked here.
QCoro::Task<SubstitutionModel> GrpcWsSupplyPlansApi::createSubstitution(
    QString token, std::optional<QStringList> documentIds, QString planId, QString qtyPlanned,
    QString qtySubstitute, std::optional<QString> reason, QString substituteProductId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateSubstitutionRequest request;
  request.set_plan_id(utf8(planId));
  request.set_substitute_product_id(utf8(substituteProductId));
  request.set_qty_planned(utf8(qtyPlanned));
  request.set_qty_substitute(utf8(qtySubstitute));
  if (reason) request.set_reason(utf8(*reason));
  addPlanDocumentIds(documentIds, request.mutable_document_ids());
  co_return co_await _grpc().call(QStringLiteral("WsSupplyPlansService.CreateSubstitution"),
                                  std::move(request), &zenmor::WsSupplyPlansServiceClient::createSubstitution,
                                  options, substitutionOf);
}

// Returns the substitution from the reply, so the caller can replace its own copy. The entry can
// still be listed afterwards, since listSubstitutions asks for cancelled ones too.
QCoro::Task<SubstitutionModel> GrpcWsSupplyPlansApi::cancelSubstitution(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CancelSubstitutionRequest request;
  request.set_id(utf8(id));
  co_return co_await _grpc().call(QStringLiteral("WsSupplyPlansService.CancelSubstitution"),
                                  std::move(request), &zenmor::WsSupplyPlansServiceClient::cancelSubstitution,
                                  options, substitutionOf);
}
