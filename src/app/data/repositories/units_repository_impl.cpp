/*
 * Forwards measurement unit operations to the API client and returns domain values. Unit data is
 * converted with UnitDataModel::fromDomain before sending, and replies are converted back where a
 * model or DTO arrives.
 */
#include "data/repositories/units_repository_impl.h"

#include "data/api_client_units.h"
#include "data/models/batch_result_models.h"
#include "data/models/unit_models.h"

UnitsRepositoryImpl::UnitsRepositoryImpl(std::shared_ptr<UnitsApiClient> client)
    : _client(std::move(client)) {}

// Sorting cannot be chosen through this method, and the client's last two arguments stay unset.
// The limit goes between page and total, as in PaginatedProducts.
QCoro::Task<PaginatedUnits> UnitsRepositoryImpl::listUnits(qint64 limit, qint64 page,
                                                           std::optional<QString> search) {
  const UnitsListPaginatedDto dto =
      co_await _client->listUnits(QString(), limit, page, search, std::nullopt, std::nullopt);
  co_return PaginatedUnits{toDomainList(dto.items), dto.page, dto.limit, dto.total, dto.totalPages};
}

QCoro::Task<QList<qint64>> UnitsRepositoryImpl::listUnitIDs() {
  co_return co_await _client->listUnitIDs(QString());
}

QCoro::Task<QList<Unit>> UnitsRepositoryImpl::getUnitBatch(QList<qint64> ids) {
  co_return co_await _client->getUnitBatch(QString(), ids);
}

// Returns the created Unit from the reply, so its caller needs no second read; updateUnit gives
// back only a string.
QCoro::Task<Unit> UnitsRepositoryImpl::createUnit(QString name, UnitData units) {
  const UnitModel unit = co_await _client->createUnit(QString(), name, UnitDataModel::fromDomain(units));
  co_return unit.toDomain();
}

// The JSON is not parsed here, so malformed input is not noticed before the client is called.
QCoro::Task<QString> UnitsRepositoryImpl::createUnitsJSON(QByteArray data) {
  co_return co_await _client->createUnitsJSON(QString(), data);
}

QCoro::Task<QString> UnitsRepositoryImpl::updateUnit(qint64 id, QString name, UnitData units) {
  co_return co_await _client->updateUnit(QString(), id, name, UnitDataModel::fromDomain(units));
}

QCoro::Task<QString> UnitsRepositoryImpl::deleteUnit(qint64 id) {
  co_return co_await _client->deleteUnit(QString(), id);
}

// Check errors even when the task ends normally, since they are returned beside deleted.
QCoro::Task<DeleteUnitBatchResult> UnitsRepositoryImpl::deleteUnitBatch(QList<qint64> ids) {
  const DeleteUnitBatchResultDto dto = co_await _client->deleteUnitBatch(QString(), ids);
  co_return DeleteUnitBatchResult{dto.deleted, dto.errors};
}
