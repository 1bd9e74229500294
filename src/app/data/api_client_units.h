#pragma once

// UnitsService: the service-wide measurement units, identified by 32-bit integer ids.

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct DeleteUnitBatchResultDto;
struct UnitDataModel;
struct Unit;
struct UnitModel;
struct UnitsListPaginatedDto;

class UnitsApiClient {
 public:
  virtual ~UnitsApiClient() = default;
  virtual QCoro::Task<UnitsListPaginatedDto> listUnits(QString token, qint64 limit, qint64 page,
                                                       std::optional<QString> search,
                                                       std::optional<QString> sortBy,
                                                       std::optional<QString> sortOrder) = 0;
  virtual QCoro::Task<QList<qint64>> listUnitIDs(QString token) = 0;
  virtual QCoro::Task<QList<Unit>> getUnitBatch(QString token, QList<qint64> ids) = 0;
  // Yields the unit as stored, with its new id.
  virtual QCoro::Task<UnitModel> createUnit(QString token, QString name, UnitDataModel units) = 0;
  // The bytes of a units JSON file, sent unchanged.
  virtual QCoro::Task<QString> createUnitsJSON(QString token, QByteArray data) = 0;
  virtual QCoro::Task<QString> updateUnit(QString token, qint64 id, QString name, UnitDataModel units) = 0;
  virtual QCoro::Task<QString> deleteUnit(QString token, qint64 id) = 0;
  virtual QCoro::Task<DeleteUnitBatchResultDto> deleteUnitBatch(QString token, QList<qint64> ids) = 0;
};
