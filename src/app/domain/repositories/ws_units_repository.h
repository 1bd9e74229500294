/*
 * Abstract contract for asynchronous work on units: reading them by page, as bare ids or as a
 * batch picked by id, and creating, changing and deleting them. Implementations supply all the
 * behaviour, and each call hands back a task to be awaited.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/batch_results.h"
#include "domain/entities/unit.h"

// The workspace's own measurement units. Every call needs a held workspace pair.
class WsUnitsRepository {
 public:
  // Virtual, so that deleting an implementation through a pointer to this base runs its own
  // destructor.
  virtual ~WsUnitsRepository() = default;

  virtual QCoro::Task<PaginatedWsUnits> listWsUnits(qint64 limit, qint64 page, std::optional<QString> search,
                                                    std::optional<QString> sortBy,
                                                    std::optional<QString> sortOrder) = 0;
  virtual QCoro::Task<QList<qint64>> listWsUnitIDs() = 0;
  virtual QCoro::Task<QList<WsUnit>> getWsUnitBatch(QList<qint64> ids) = 0;
  virtual QCoro::Task<QString> createWsUnit(QString name, UnitData units) = 0;
  virtual QCoro::Task<QString> createWsUnitJSON(QByteArray data) = 0;
  virtual QCoro::Task<QString> updateWsUnit(qint64 id, QString name, UnitData units) = 0;
  virtual QCoro::Task<QString> deleteWsUnit(qint64 id) = 0;
  virtual QCoro::Task<DeleteWsUnitBatchResult> deleteWsUnitBatch(QList<qint64> ids) = 0;
};
