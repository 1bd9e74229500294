/*
 * Declares the supply plan repository that the domain layer reaches through its interface. One
 * object covers both plans and substitutions: a plan's id is what links the two, as
 * listSubstitutions and createSubstitution take it. It holds nothing but the shared client, so
 * results are fetched anew on each call.
 */
#pragma once

#include <memory>

#include "domain/repositories/ws_supply_plans_repository.h"

class WsSupplyPlansApiClient;

// Through the authorised client, which chooses and checks the token: the repository passes none.
class WsSupplyPlansRepositoryImpl : public WsSupplyPlansRepository {
 public:
  // Takes the pointer by value and moves it into the field, which saves a reference count change.
  // It must not be null.
  explicit WsSupplyPlansRepositoryImpl(std::shared_ptr<WsSupplyPlansApiClient> client)
      : _client(std::move(client)) {}

  // The page may be left out here; an empty optional is handed to the client as it is.
  QCoro::Task<PaginatedSupplyPlans> listSupplyPlansPaginated(qint64 limit, std::optional<qint64> page,
                                                             std::optional<QString> search,
                                                             QString targetId) override;
  QCoro::Task<QString> createSupplyPlan(std::optional<QStringList> documentIds, std::optional<QString> note,
                                        QString plannedQty, QString productId, QString providerId,
                                        QString targetId) override;
  QCoro::Task<QString> updateSupplyPlan(QString id, std::optional<QString> note, QString plannedQty,
                                        QString productId, QString providerId, QString targetId) override;
  QCoro::Task<BatchResult> deleteSupplyPlanBatch(QStringList ids) override;
  QCoro::Task<BatchResult> createSupplyPlanCSV(QByteArray data, std::optional<QStringList> documentIds,
                                               QString providerId, QString targetId) override;
  QCoro::Task<PaginatedSubstitutions> listSubstitutions(bool includeCancelled, qint64 limit,
                                                        QString planId) override;
  QCoro::Task<SupplyPlanSubstitution> createSubstitution(std::optional<QStringList> documentIds,
                                                         QString planId, QString qtyPlanned,
                                                         QString qtySubstitute, std::optional<QString> reason,
                                                         QString substituteProductId) override;
  // Takes the substitution's own id, not the plan's, and returns the substitution as the client
  // reports it after the call.
  QCoro::Task<SupplyPlanSubstitution> cancelSubstitution(QString id) override;

 private:
  std::shared_ptr<WsSupplyPlansApiClient> _client;
};
