/*
 * Abstract asynchronous access to measurement units, singly, in batches or from a JSON payload.
 * Ids are qint64, and listUnitIDs yields the same list type that getUnitBatch and deleteUnitBatch
 * accept.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/batch_results.h"
#include "domain/entities/unit.h"

// The service-wide measurement units.
class UnitsRepository {
 public:
  virtual ~UnitsRepository() = default;

  virtual QCoro::Task<PaginatedUnits> listUnits(qint64 limit, qint64 page, std::optional<QString> search) = 0;
  virtual QCoro::Task<QList<qint64>> listUnitIDs() = 0;
  virtual QCoro::Task<QList<Unit>> getUnitBatch(QList<qint64> ids) = 0;
  // Yields the unit as stored, with its new id.
  virtual QCoro::Task<Unit> createUnit(QString name, UnitData units) = 0;
  virtual QCoro::Task<QString> createUnitsJSON(QByteArray data) = 0;
  // Name and units travel together, so a caller changing one must supply the other as well.
  virtual QCoro::Task<QString> updateUnit(qint64 id, QString name, UnitData units) = 0;
  virtual QCoro::Task<QString> deleteUnit(qint64 id) = 0;
  virtual QCoro::Task<DeleteUnitBatchResult> deleteUnitBatch(QList<qint64> ids) = 0;
};
