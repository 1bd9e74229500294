/*
 * Passes calls about a workspace's own units on to the repository and returns its tasks without
 * awaiting them. Single units and batches are addressed by numeric ids.
 */
#pragma once

#include <memory>

#include "domain/repositories/ws_units_repository.h"

class WsUnitsUseCases {
 public:
  explicit WsUnitsUseCases(std::shared_ptr<WsUnitsRepository> repository)
      : _repository(std::move(repository)) {}

  /* search has no default here, so callers without one pass nullopt. */
  QCoro::Task<PaginatedWsUnits> listWsUnits(qint64 limit, qint64 page, std::optional<QString> search) {
    /* The last two arguments stay unset and cannot be chosen through this method. */
    return _repository->listWsUnits(limit, page, std::move(search), std::nullopt, std::nullopt);
  }
  QCoro::Task<QList<qint64>> listWsUnitIDs() { return _repository->listWsUnitIDs(); }
  QCoro::Task<QList<WsUnit>> getWsUnitBatch(QList<qint64> ids) {
    return _repository->getWsUnitBatch(std::move(ids));
  }
  /* Yields a string, not the created unit. */
  QCoro::Task<QString> createWsUnit(QString name, UnitData units) {
    return _repository->createWsUnit(std::move(name), std::move(units));
  }
  QCoro::Task<QString> createWsUnitJSON(QByteArray data) {
    return _repository->createWsUnitJSON(std::move(data));
  }
  QCoro::Task<QString> updateWsUnit(qint64 id, QString name, UnitData units) {
    return _repository->updateWsUnit(id, std::move(name), std::move(units));
  }
  QCoro::Task<QString> deleteWsUnit(qint64 id) { return _repository->deleteWsUnit(id); }
  /* Empty lists and repeated ids are forwarded unfiltered. */
  QCoro::Task<DeleteWsUnitBatchResult> deleteWsUnitBatch(QList<qint64> ids) {
    return _repository->deleteWsUnitBatch(std::move(ids));
  }

 private:
  std::shared_ptr<WsUnitsRepository> _repository;
};
