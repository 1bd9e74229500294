// RefreshingApiClient: WsUnitsService.
#include "data/refreshing_api_client_ws_units.h"
#include "data/models/batch_result_models.h"
#include "data/models/unit_models.h"
#include "data/refreshing_api_client_modes.h"

// Forwards unit operations to the `Api` interface, using the `workspacePair` helper throughout.
// The caller's token is dropped, the remaining arguments go on in interface order, and the
// helper's task is returned directly with its result or exception.
QCoro::Task<ListWsUnitsResponseDto> RefreshingWsUnitsApi::listWsUnits(QString, qint64 limit, qint64 page,
                                                                      std::optional<QString> search,
                                                                      std::optional<QString> sortBy,
                                                                      std::optional<QString> sortOrder) {
  return workspacePair(&Api::listWsUnits, limit, page, std::move(search), std::move(sortBy),
                       std::move(sortOrder));
}

QCoro::Task<QList<qint64>> RefreshingWsUnitsApi::listWsUnitIDs(QString) {
  return workspacePair(&Api::listWsUnitIDs);
}

// Unit ids are qint64, unlike the string ids of stocks and plans. The list is not checked for
// being empty or for duplicates.
QCoro::Task<QList<WsUnit>> RefreshingWsUnitsApi::getWsUnitBatch(QString, QList<qint64> ids) {
  return workspacePair(&Api::getWsUnitBatch, std::move(ids));
}

QCoro::Task<QString> RefreshingWsUnitsApi::createWsUnit(QString, QString name, UnitDataModel units) {
  return workspacePair(&Api::createWsUnit, std::move(name), std::move(units));
}

// The JSON is forwarded as raw bytes and not parsed here, whereas createWsUnit takes a name and a
// typed model.
QCoro::Task<QString> RefreshingWsUnitsApi::createWsUnitJSON(QString, QByteArray data) {
  return workspacePair(&Api::createWsUnitJSON, std::move(data));
}

QCoro::Task<QString> RefreshingWsUnitsApi::updateWsUnit(QString, qint64 id, QString name,
                                                        UnitDataModel units) {
  return workspacePair(&Api::updateWsUnit, id, std::move(name), std::move(units));
}

QCoro::Task<QString> RefreshingWsUnitsApi::deleteWsUnit(QString, qint64 id) {
  return workspacePair(&Api::deleteWsUnit, id);
}

// Has its own result DTO, unlike the single delete, which returns a string.
QCoro::Task<DeleteWsUnitBatchResultDto> RefreshingWsUnitsApi::deleteWsUnitBatch(QString, QList<qint64> ids) {
  return workspacePair(&Api::deleteWsUnitBatch, std::move(ids));
}
