/*
 * Declares the supply plan and substitution operations as overrides, so they are reached through
 * the `WsSupplyPlansApiClient` interface. That interface is inherited virtually, so a class
 * joining several such parts holds one copy of it, while the helper base stays protected and out
 * of callers' reach. The `token` arguments satisfy the interface; the definitions do not use them.
 */
#pragma once

#include "data/api_client_ws_supply_plans.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's WsSupplyPlansService operations, one block each in
// refreshing_api_client_ws_supply_plans.cpp.
class RefreshingWsSupplyPlansApi : public virtual WsSupplyPlansApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = WsSupplyPlansApiClient;

 public:
  // `page` is optional but `limit` is not: a caller may leave the page unset, and that absence is
  // passed on instead of becoming a page number.
  QCoro::Task<ListSupplyPlansPaginatedResponseDto> listSupplyPlansPaginated(QString token, qint64 limit,
                                                                            std::optional<qint64> page,
                                                                            std::optional<QString> search,
                                                                            QString targetId) override;
  QCoro::Task<QString> createSupplyPlan(QString token, std::optional<QStringList> documentIds,
                                        std::optional<QString> note, QString plannedQty, QString productId,
                                        QString providerId, QString targetId) override;
  QCoro::Task<QString> updateSupplyPlan(QString token, QString id, std::optional<QString> note,
                                        QString plannedQty, QString productId, QString providerId,
                                        QString targetId) override;
  // Returns a batch result rather than a plain string, as does the CSV import below.
  QCoro::Task<BatchResultDto> deleteSupplyPlanBatch(QString token, QStringList ids) override;
  QCoro::Task<BatchResultDto> createSupplyPlanCSV(QString token, QByteArray data,
                                                  std::optional<QStringList> documentIds, QString providerId,
                                                  QString targetId) override;
  QCoro::Task<ListSubstitutionsPaginatedResponseDto> listSubstitutions(QString token, bool includeCancelled,
                                                                       qint64 limit, QString planId) override;
  // `planId` names the plan, and `substituteProductId` the replacing product; the product being
  // replaced is not a parameter.
  QCoro::Task<SubstitutionModel> createSubstitution(QString token, std::optional<QStringList> documentIds,
                                                    QString planId, QString qtyPlanned, QString qtySubstitute,
                                                    std::optional<QString> reason,
                                                    QString substituteProductId) override;
  // `id` has to be a substitution's id, not a plan's; both are QString, so the type does not tell
  // them apart.
  QCoro::Task<SubstitutionModel> cancelSubstitution(QString token, QString id) override;
};
