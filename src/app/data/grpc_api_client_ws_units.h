/*
 * Declares the coroutine calls that list, read, create, update and delete units for a
 * WsUnitsApiClient caller. The API base is public and virtual, so an object combining several such
 * classes holds it once, while GrpcArea is protected and stays out of callers' reach.
 */
#pragma once

#include "data/api_client_ws_units.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's WsUnitsService operations, one block each in grpc_api_client_ws_units.cpp.
class GrpcWsUnitsApi : public virtual WsUnitsApiClient, protected GrpcArea {
 public:
  // Each optional argument can be left out, which stays distinct from passing an empty string.
  QCoro::Task<ListWsUnitsResponseDto> listWsUnits(QString token, qint64 limit, qint64 page,
                                                  std::optional<QString> search,
                                                  std::optional<QString> sortBy,
                                                  std::optional<QString> sortOrder) override;
  QCoro::Task<QList<qint64>> listWsUnitIDs(QString token) override;
  QCoro::Task<QList<WsUnit>> getWsUnitBatch(QString token, QList<qint64> ids) override;
  QCoro::Task<QString> createWsUnit(QString token, QString name, UnitDataModel units) override;
  QCoro::Task<QString> createWsUnitJSON(QString token, QByteArray data) override;
  QCoro::Task<QString> updateWsUnit(QString token, qint64 id, QString name, UnitDataModel units) override;
  QCoro::Task<QString> deleteWsUnit(QString token, qint64 id) override;
  QCoro::Task<DeleteWsUnitBatchResultDto> deleteWsUnitBatch(QString token, QList<qint64> ids) override;
};
