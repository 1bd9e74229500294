/*
 * Awaits one API client call per method for workspace units and converts between data-layer and
 * domain types in both directions. Listings and batch deletion map a response to a domain result,
 * while creating and updating first turn the domain UnitData into its model.
 */
#include "data/repositories/ws_units_repository_impl.h"

#include "data/api_client_ws_units.h"
#include "data/models/batch_result_models.h"
#include "data/models/unit_models.h"

QCoro::Task<PaginatedWsUnits> WsUnitsRepositoryImpl::listWsUnits(qint64 limit, qint64 page,
                                                                 std::optional<QString> search,
                                                                 std::optional<QString> sortBy,
                                                                 std::optional<QString> sortOrder) {
  const ListWsUnitsResponseDto dto =
      co_await _client->listWsUnits(QString(), limit, page, search, sortBy, sortOrder);
  co_return PaginatedWsUnits{toDomainList(dto.items), dto.total, dto.page, dto.limit, dto.totalPages};
}

QCoro::Task<QList<qint64>> WsUnitsRepositoryImpl::listWsUnitIDs() {
  co_return co_await _client->listWsUnitIDs(QString());
}

QCoro::Task<QList<WsUnit>> WsUnitsRepositoryImpl::getWsUnitBatch(QList<qint64> ids) {
  // The client's list is returned as it comes: nothing here checks that it matches the ids in
  // number or order.
  co_return co_await _client->getWsUnitBatch(QString(), ids);
}

QCoro::Task<QString> WsUnitsRepositoryImpl::createWsUnit(QString name, UnitData units) {
  // The temporary model lives in the coroutine frame until the awaited call completes.
  co_return co_await _client->createWsUnit(QString(), name, UnitDataModel::fromDomain(units));
}

QCoro::Task<QString> WsUnitsRepositoryImpl::createWsUnitJSON(QByteArray data) {
  co_return co_await _client->createWsUnitJSON(QString(), data);
}

QCoro::Task<QString> WsUnitsRepositoryImpl::updateWsUnit(qint64 id, QString name, UnitData units) {
  co_return co_await _client->updateWsUnit(QString(), id, name, UnitDataModel::fromDomain(units));
}

QCoro::Task<QString> WsUnitsRepositoryImpl::deleteWsUnit(qint64 id) {
  co_return co_await _client->deleteWsUnit(QString(), id);
}

QCoro::Task<DeleteWsUnitBatchResult> WsUnitsRepositoryImpl::deleteWsUnitBatch(QList<qint64> ids) {
  const DeleteWsUnitBatchResultDto dto = co_await _client->deleteWsUnitBatch(QString(), ids);
  // Errors are part of the result, so a normal return does not mean that each id was deleted.
  co_return DeleteWsUnitBatchResult{dto.deleted, dto.errors};
}
