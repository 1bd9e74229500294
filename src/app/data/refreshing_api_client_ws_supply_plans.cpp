// RefreshingApiClient: WsSupplyPlansService.
#include "data/refreshing_api_client_ws_supply_plans.h"
#include "data/models/batch_result_models.h"
#include "data/models/supply_plan_models.h"
#include "data/refreshing_api_client_modes.h"

// Forwards supply plan and substitution operations to the `Api` interface through `active`. Each
// method discards the token it is given, moves the other arguments into the helper in interface
// order and returns the helper's task without awaiting it. Optional values stay optional, and
// quantities stay strings, so no default or conversion is added on the way.
QCoro::Task<ListSupplyPlansPaginatedResponseDto> RefreshingWsSupplyPlansApi::listSupplyPlansPaginated(
    QString, qint64 limit, std::optional<qint64> page, std::optional<QString> search, QString targetId) {
  return active(&Api::listSupplyPlansPaginated, limit, std::move(page), std::move(search),
                std::move(targetId));
}

// The last four arguments are all strings: quantity, product, provider, target. A mix-up among
// them compiles, so compare the order with the interface when changing it.
QCoro::Task<QString> RefreshingWsSupplyPlansApi::createSupplyPlan(QString,
                                                                  std::optional<QStringList> documentIds,
                                                                  std::optional<QString> note,
                                                                  QString plannedQty, QString productId,
                                                                  QString providerId, QString targetId) {
  return active(&Api::createSupplyPlan, std::move(documentIds), std::move(note), std::move(plannedQty),
                std::move(productId), std::move(providerId), std::move(targetId));
}

// The plan id leads, and unlike createSupplyPlan there is no `documentIds`, so an update cannot
// carry documents through this call.
QCoro::Task<QString> RefreshingWsSupplyPlansApi::updateSupplyPlan(QString, QString id,
                                                                  std::optional<QString> note,
                                                                  QString plannedQty, QString productId,
                                                                  QString providerId, QString targetId) {
  return active(&Api::updateSupplyPlan, std::move(id), std::move(note), std::move(plannedQty),
                std::move(productId), std::move(providerId), std::move(targetId));
}

QCoro::Task<BatchResultDto> RefreshingWsSupplyPlansApi::deleteSupplyPlanBatch(QString, QStringList ids) {
  return active(&Api::deleteSupplyPlanBatch, std::move(ids));
}

// One provider and one target accompany the whole CSV; the bytes themselves are passed on
// unparsed.
QCoro::Task<BatchResultDto> RefreshingWsSupplyPlansApi::createSupplyPlanCSV(
    QString, QByteArray data, std::optional<QStringList> documentIds, QString providerId, QString targetId) {
  return active(&Api::createSupplyPlanCSV, std::move(data), std::move(documentIds), std::move(providerId),
                std::move(targetId));
}

// Keep the flag before the limit, because bool and integers convert implicitly: false and 50 in
// the wrong order would turn into true and 0.
QCoro::Task<ListSubstitutionsPaginatedResponseDto> RefreshingWsSupplyPlansApi::listSubstitutions(
    QString, bool includeCancelled, qint64 limit, QString planId) {
  return active(&Api::listSubstitutions, includeCancelled, limit, std::move(planId));
}

// `qtyPlanned` and `qtySubstitute` are adjacent strings; swapping them would exchange the two
// quantities without a compile error.
QCoro::Task<SubstitutionModel> RefreshingWsSupplyPlansApi::createSubstitution(
    QString, std::optional<QStringList> documentIds, QString planId, QString qtyPlanned,
    QString qtySubstitute, std::optional<QString> reason, QString substituteProductId) {
  return active(&Api::createSubstitution, std::move(documentIds), std::move(planId), std::move(qtyPlanned),
                std::move(qtySubstitute), std::move(reason), std::move(substituteProductId));
}

QCoro::Task<SubstitutionModel> RefreshingWsSupplyPlansApi::cancelSubstitution(QString, QString id) {
  return active(&Api::cancelSubstitution, std::move(id));
}
