/*
 * Declares the abstract calls that page through, fetch, create, change and delete measurement
 * units, each an awaitable QCoro::Task. Units are addressed by qint64 ids, so the list from
 * listWsUnitIDs has the very type that getWsUnitBatch and deleteWsUnitBatch take.
 */
#pragma once

// WsUnitsService: the workspace's own measurement units.

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct ListWsUnitsResponseDto;
struct WsUnit;
struct UnitDataModel;
struct DeleteWsUnitBatchResultDto;

class WsUnitsApiClient {
 public:
  virtual ~WsUnitsApiClient() = default;

  virtual QCoro::Task<ListWsUnitsResponseDto> listWsUnits(QString token, qint64 limit, qint64 page,
                                                          std::optional<QString> search,
                                                          std::optional<QString> sortBy,
                                                          std::optional<QString> sortOrder) = 0;
  virtual QCoro::Task<QList<qint64>> listWsUnitIDs(QString token) = 0;
  virtual QCoro::Task<QList<WsUnit>> getWsUnitBatch(QString token, QList<qint64> ids) = 0;
  virtual QCoro::Task<QString> createWsUnit(QString token, QString name, UnitDataModel units) = 0;
  // Takes the unit as undecoded bytes, where createWsUnit takes a name and a UnitDataModel, so the
  // compiler cannot check the content's structure.
  virtual QCoro::Task<QString> createWsUnitJSON(QString token, QByteArray data) = 0;
  virtual QCoro::Task<QString> updateWsUnit(QString token, qint64 id, QString name, UnitDataModel units) = 0;
  virtual QCoro::Task<QString> deleteWsUnit(QString token, qint64 id) = 0;
  virtual QCoro::Task<DeleteWsUnitBatchResultDto> deleteWsUnitBatch(QString token, QList<qint64> ids) = 0;
};
