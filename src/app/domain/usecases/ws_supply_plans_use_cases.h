/*
 * Passes calls about supply plan positions and their substitutions on to the repository and
 * returns its tasks without awaiting them. Positions are listed by target stock and substitutions
 * by plan, each in one request with a fixed limit and no way to ask for a further page. Quantities
 * are strings and are not converted here.
 */
#pragma once

#include <memory>

#include "domain/repositories/ws_supply_plans_repository.h"

class WsSupplyPlansUseCases {
 public:
  // One listing holds all the positions of a target stock, and all the substitutions of a position,
  // cancelled ones included.
  static constexpr qint64 positionsLimit = 1000;
  // No further page can be requested, so this has to stay above the number of substitutions one
  // position can collect.
  static constexpr qint64 substitutionsLimit = 100;

  explicit WsSupplyPlansUseCases(std::shared_ptr<WsSupplyPlansRepository> repository)
      : _repository(std::move(repository)) {}

  // The size is fixed and the two arguments after it are left unset. A target with 1,001 positions
  // would exceed the limit of 1,000, so the limit must stay above the largest expected plan.
  QCoro::Task<PaginatedSupplyPlans> listSupplyPlansPaginated(QString targetId) {
    return _repository->listSupplyPlansPaginated(positionsLimit, std::nullopt, std::nullopt,
                                                 std::move(targetId));
  }
  // The product, provider and target ids are three neighbouring strings in the same order as in
  // updateSupplyPlan; swapping them compiles.
  QCoro::Task<QString> createSupplyPlan(std::optional<QStringList> documentIds, std::optional<QString> note,
                                        QString plannedQty, QString productId, QString providerId,
                                        QString targetId) {
    return _repository->createSupplyPlan(std::move(documentIds), std::move(note), std::move(plannedQty),
                                         std::move(productId), std::move(providerId), std::move(targetId));
  }
  // Unlike creation, this takes no documentIds, so documents cannot be changed through it. The
  // other values apart from note are not optional and must all be supplied again.
  QCoro::Task<QString> updateSupplyPlan(QString id, std::optional<QString> note, QString plannedQty,
                                        QString productId, QString providerId, QString targetId) {
    return _repository->updateSupplyPlan(std::move(id), std::move(note), std::move(plannedQty),
                                         std::move(productId), std::move(providerId), std::move(targetId));
  }
  QCoro::Task<BatchResult> deleteSupplyPlanBatch(QStringList ids) {
    return _repository->deleteSupplyPlanBatch(std::move(ids));
  }
  // The provider and target are given once for the whole file, and the bytes are passed on
  // unparsed.
  QCoro::Task<BatchResult> createSupplyPlanCSV(QByteArray data, std::optional<QStringList> documentIds,
                                               QString providerId, QString targetId) {
    return _repository->createSupplyPlanCSV(std::move(data), std::move(documentIds), std::move(providerId),
                                            std::move(targetId));
  }
  QCoro::Task<PaginatedSubstitutions> listSubstitutions(QString planId) {
    // The leading true is what brings in the cancelled substitutions; with false the list would no
    // longer match the limit's description.
    return _repository->listSubstitutions(true, substitutionsLimit, std::move(planId));
  }
  // Two quantities are given, the planned one first and the substitute one second. Both are
  // strings, and no ratio between them is checked or worked out here.
  QCoro::Task<SupplyPlanSubstitution> createSubstitution(std::optional<QStringList> documentIds,
                                                         QString planId, QString qtyPlanned,
                                                         QString qtySubstitute, std::optional<QString> reason,
                                                         QString substituteProductId) {
    return _repository->createSubstitution(std::move(documentIds), std::move(planId), std::move(qtyPlanned),
                                           std::move(qtySubstitute), std::move(reason),
                                           std::move(substituteProductId));
  }
  // Takes the id of the substitution, not of the plan, and yields the SupplyPlanSubstitution.
  QCoro::Task<SupplyPlanSubstitution> cancelSubstitution(QString id) {
    return _repository->cancelSubstitution(std::move(id));
  }

 private:
  std::shared_ptr<WsSupplyPlansRepository> _repository;
};
