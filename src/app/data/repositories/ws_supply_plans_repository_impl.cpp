/*
 * Serves supply plans and their substitutions by awaiting one API client call per method and
 * mapping the answer to domain types. Plan creation and update return the client's string
 * unchanged, batch calls return a count with errors, and substitution calls convert a model.
 * Quantities travel as text throughout and are not validated here.
 */
#include "data/repositories/ws_supply_plans_repository_impl.h"

#include "data/api_client_ws_supply_plans.h"
#include "data/models/batch_result_models.h"
#include "data/models/supply_plan_models.h"

QCoro::Task<PaginatedSupplyPlans> WsSupplyPlansRepositoryImpl::listSupplyPlansPaginated(
    qint64 limit, std::optional<qint64> page, std::optional<QString> search, QString targetId) {
  const ListSupplyPlansPaginatedResponseDto dto =
      co_await _client->listSupplyPlansPaginated(QString(), limit, page, search, targetId);
  // Only the rows and the total are passed on, so the caller has to keep track of the page and
  // limit it asked for.
  co_return PaginatedSupplyPlans{toDomainList(dto.items), dto.total};
}

QCoro::Task<QString> WsSupplyPlansRepositoryImpl::createSupplyPlan(std::optional<QStringList> documentIds,
                                                                   std::optional<QString> note,
                                                                   QString plannedQty, QString productId,
                                                                   QString providerId, QString targetId) {
  co_return co_await _client->createSupplyPlan(QString(), documentIds, note, plannedQty, productId,
                                               providerId, targetId);
}

// Unlike createSupplyPlan, this takes no documentIds, so attached documents cannot be changed
// through it.
QCoro::Task<QString> WsSupplyPlansRepositoryImpl::updateSupplyPlan(QString id, std::optional<QString> note,
                                                                   QString plannedQty, QString productId,
                                                                   QString providerId, QString targetId) {
  co_return co_await _client->updateSupplyPlan(QString(), id, note, plannedQty, productId, providerId,
                                               targetId);
}

QCoro::Task<BatchResult> WsSupplyPlansRepositoryImpl::deleteSupplyPlanBatch(QStringList ids) {
  const BatchResultDto dto = co_await _client->deleteSupplyPlanBatch(QString(), ids);
  // Errors are returned as data and nothing is thrown for them here, so the caller must look at
  // them as well as at the count.
  co_return BatchResult{dto.count, dto.errors};
}

QCoro::Task<BatchResult> WsSupplyPlansRepositoryImpl::createSupplyPlanCSV(
    QByteArray data, std::optional<QStringList> documentIds, QString providerId, QString targetId) {
  const BatchResultDto dto =
      co_await _client->createSupplyPlanCSV(QString(), data, documentIds, providerId, targetId);
  co_return BatchResult{dto.count, dto.errors};
}

// There is no page argument, so the limit is the caller's only control over how many rows come
// back.
QCoro::Task<PaginatedSubstitutions> WsSupplyPlansRepositoryImpl::listSubstitutions(bool includeCancelled,
                                                                                   qint64 limit,
                                                                                   QString planId) {
  const ListSubstitutionsPaginatedResponseDto dto =
      co_await _client->listSubstitutions(QString(), includeCancelled, limit, planId);
  co_return dto.toDomain();
}

QCoro::Task<SupplyPlanSubstitution> WsSupplyPlansRepositoryImpl::createSubstitution(
    std::optional<QStringList> documentIds, QString planId, QString qtyPlanned, QString qtySubstitute,
    std::optional<QString> reason, QString substituteProductId) {
  // The planned and the substitute quantity are neighbouring QString arguments, so a swap would
  // compile unnoticed.
  const SubstitutionModel model = co_await _client->createSubstitution(
      QString(), documentIds, planId, qtyPlanned, qtySubstitute, reason, substituteProductId);
  co_return model.toDomain();
}

QCoro::Task<SupplyPlanSubstitution> WsSupplyPlansRepositoryImpl::cancelSubstitution(QString id) {
  const SubstitutionModel model = co_await _client->cancelSubstitution(QString(), id);
  co_return model.toDomain();
}
