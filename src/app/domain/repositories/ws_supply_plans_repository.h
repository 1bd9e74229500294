/*
 * Abstract asynchronous access to supply-plan positions, which tie a product and a planned
 * quantity to a provider and a target. Positions are listed by target, created singly or from CSV,
 * and deleted in batches. Substitutions hang on a position through its plan id and are cancelled
 * by their own id.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/batch_results.h"
#include "domain/entities/supply_plan.h"
#include "domain/entities/supply_plan_substitution.h"

// The supply-plan positions of a target stock and the substitutions of their products.
class WsSupplyPlansRepository {
 public:
  virtual ~WsSupplyPlansRepository() = default;

  // The limit is required but the page is optional, so an implementation must handle its absence.
  virtual QCoro::Task<PaginatedSupplyPlans> listSupplyPlansPaginated(qint64 limit, std::optional<qint64> page,
                                                                     std::optional<QString> search,
                                                                     QString targetId) = 0;
  virtual QCoro::Task<QString> createSupplyPlan(std::optional<QStringList> documentIds,
                                                std::optional<QString> note, QString plannedQty,
                                                QString productId, QString providerId, QString targetId) = 0;
  // Product, provider and target must be passed again even when only the quantity changes.
  // Document ids can be given at creation but not here.
  virtual QCoro::Task<QString> updateSupplyPlan(QString id, std::optional<QString> note, QString plannedQty,
                                                QString productId, QString providerId, QString targetId) = 0;
  virtual QCoro::Task<BatchResult> deleteSupplyPlanBatch(QStringList ids) = 0;
  // One provider and one target are passed for the whole CSV payload, not for each row.
  virtual QCoro::Task<BatchResult> createSupplyPlanCSV(QByteArray data,
                                                       std::optional<QStringList> documentIds,
                                                       QString providerId, QString targetId) = 0;
  // Takes a limit but no page, so a caller cannot ask for a later page through this call.
  virtual QCoro::Task<PaginatedSubstitutions> listSubstitutions(bool includeCancelled, qint64 limit,
                                                                QString planId) = 0;
  // The two quantities are separate texts, qtyPlanned first and qtySubstitute second, and the
  // compiler does not catch an exchange.
  virtual QCoro::Task<SupplyPlanSubstitution> createSubstitution(std::optional<QStringList> documentIds,
                                                                 QString planId, QString qtyPlanned,
                                                                 QString qtySubstitute,
                                                                 std::optional<QString> reason,
                                                                 QString substituteProductId) = 0;
  // Yields a SupplyPlanSubstitution, so the caller gets a record back and not just a message;
  // listSubstitutions has a flag for including cancelled ones.
  virtual QCoro::Task<SupplyPlanSubstitution> cancelSubstitution(QString id) = 0;
};
