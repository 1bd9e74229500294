/*
 * Declares the unit operations as overrides of UnitsApiClient, so callers can work through that
 * interface without knowing about gRPC. The base is virtual, letting a class that combines several
 * such areas share one copy of it, while GrpcArea is protected and stays hidden from callers.
 */
#pragma once

#include "data/api_client_units.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's UnitsService operations, one block each in grpc_api_client_units.cpp.
class GrpcUnitsApi : public virtual UnitsApiClient, protected GrpcArea {
 public:
  QCoro::Task<UnitsListPaginatedDto> listUnits(QString token, qint64 limit, qint64 page,
                                               std::optional<QString> search, std::optional<QString> sortBy,
                                               std::optional<QString> sortOrder) override;
  QCoro::Task<QList<qint64>> listUnitIDs(QString token) override;
  // Lists are passed by value so the coroutine owns its copy while suspended.
  QCoro::Task<QList<Unit>> getUnitBatch(QString token, QList<qint64> ids) override;
  QCoro::Task<UnitModel> createUnit(QString token, QString name, UnitDataModel units) override;
  QCoro::Task<QString> createUnitsJSON(QString token, QByteArray data) override;
  QCoro::Task<QString> updateUnit(QString token, qint64 id, QString name, UnitDataModel units) override;
  QCoro::Task<QString> deleteUnit(QString token, qint64 id) override;
  QCoro::Task<DeleteUnitBatchResultDto> deleteUnitBatch(QString token, QList<qint64> ids) override;
};
