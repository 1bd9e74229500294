// RefreshingApiClient: UnitsService. Every operation runs with the user's token, whatever workspace is held.
#include "data/refreshing_api_client_units.h"
#include "data/models/batch_result_models.h"
#include "data/models/unit_models.h"
#include "data/refreshing_api_client_modes.h"

QCoro::Task<UnitsListPaginatedDto> RefreshingUnitsApi::listUnits(QString, qint64 limit, qint64 page,
                                                                 std::optional<QString> search,
                                                                 std::optional<QString> sortBy,
                                                                 std::optional<QString> sortOrder) {
  return user(&Api::listUnits, std::move(limit), std::move(page), std::move(search), std::move(sortBy),
              std::move(sortOrder));
}

// Yields ids in the same list type that getUnitBatch and deleteUnitBatch accept, so a result can
// be passed on directly.
QCoro::Task<QList<qint64>> RefreshingUnitsApi::listUnitIDs(QString) {
  return user(&Api::listUnitIDs);
}

QCoro::Task<QList<Unit>> RefreshingUnitsApi::getUnitBatch(QString, QList<qint64> ids) {
  return user(&Api::getUnitBatch, std::move(ids));
}

QCoro::Task<UnitModel> RefreshingUnitsApi::createUnit(QString, QString name, UnitDataModel units) {
  return user(&Api::createUnit, std::move(name), std::move(units));
}

// The JSON is forwarded as raw bytes. It is not parsed or checked here, so malformed or empty data
// is passed on too.
QCoro::Task<QString> RefreshingUnitsApi::createUnitsJSON(QString, QByteArray data) {
  return user(&Api::createUnitsJSON, std::move(data));
}

// The numeric id leads, then name and units. createUnit forwards the same pair without an id, so
// the id is what marks an existing unit.
QCoro::Task<QString> RefreshingUnitsApi::updateUnit(QString, qint64 id, QString name, UnitDataModel units) {
  return user(&Api::updateUnit, std::move(id), std::move(name), std::move(units));
}

QCoro::Task<QString> RefreshingUnitsApi::deleteUnit(QString, qint64 id) {
  return user(&Api::deleteUnit, std::move(id));
}

// Sends all ids in one call and returns one result object; an empty list is forwarded unchanged.
QCoro::Task<DeleteUnitBatchResultDto> RefreshingUnitsApi::deleteUnitBatch(QString, QList<qint64> ids) {
  return user(&Api::deleteUnitBatch, std::move(ids));
}
