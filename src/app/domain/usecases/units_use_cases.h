/*
 * Passes unit calls on to the repository and hands its tasks back unchanged. Limits, ids and names
 * are forwarded exactly as given, so range checks and error handling belong to the repository or
 * the caller.
 */
#pragma once

#include <memory>

#include "domain/repositories/units_repository.h"

// Forwards to the units repository, filling what the screens do not give.
class UnitsUseCases {
 public:
  explicit UnitsUseCases(std::shared_ptr<UnitsRepository> repository) : _repository(std::move(repository)) {}

  // Leaving out search forwards nullopt, which stays distinct from an empty string.
  QCoro::Task<PaginatedUnits> listUnits(qint64 limit, qint64 page,
                                        std::optional<QString> search = std::nullopt) {
    return _repository->listUnits(limit, page, std::move(search));
  }
  QCoro::Task<QList<qint64>> listUnitIDs() { return _repository->listUnitIDs(); }
  QCoro::Task<QList<Unit>> getUnitBatch(QList<qint64> ids) {
    return _repository->getUnitBatch(std::move(ids));
  }
  // Yields the whole Unit, whereas updateUnit yields only a string.
  QCoro::Task<Unit> createUnit(QString name, UnitData units) {
    return _repository->createUnit(std::move(name), std::move(units));
  }
  // The bytes are not parsed here, so errors in the content come from the repository.
  QCoro::Task<QString> createUnitsJSON(QByteArray data) {
    return _repository->createUnitsJSON(std::move(data));
  }
  QCoro::Task<QString> updateUnit(qint64 id, QString name, UnitData units) {
    return _repository->updateUnit(id, std::move(name), std::move(units));
  }
  QCoro::Task<QString> deleteUnit(qint64 id) { return _repository->deleteUnit(id); }
  QCoro::Task<DeleteUnitBatchResult> deleteUnitBatch(QList<qint64> ids) {
    return _repository->deleteUnitBatch(std::move(ids));
  }

 private:
  std::shared_ptr<UnitsRepository> _repository;
};
