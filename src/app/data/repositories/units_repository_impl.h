/*
 * Implements the UnitsRepository interface over a shared API client, with units identified by
 * qint64 ids instead of the string ids used for products.
 */
#pragma once

#include <memory>

#include "domain/repositories/units_repository.h"

class UnitsApiClient;

// The global measurement units through the authorised client, which sends the user's token.
class UnitsRepositoryImpl : public UnitsRepository {
 public:
  explicit UnitsRepositoryImpl(std::shared_ptr<UnitsApiClient> client);

  QCoro::Task<PaginatedUnits> listUnits(qint64 limit, qint64 page, std::optional<QString> search) override;
  QCoro::Task<QList<qint64>> listUnitIDs() override;
  QCoro::Task<QList<Unit>> getUnitBatch(QList<qint64> ids) override;
  QCoro::Task<Unit> createUnit(QString name, UnitData units) override;
  QCoro::Task<QString> createUnitsJSON(QByteArray data) override;
  QCoro::Task<QString> updateUnit(qint64 id, QString name, UnitData units) override;
  QCoro::Task<QString> deleteUnit(qint64 id) override;
  QCoro::Task<DeleteUnitBatchResult> deleteUnitBatch(QList<qint64> ids) override;

 private:
  // Must not be null: the methods call through it without a check.
  std::shared_ptr<UnitsApiClient> _client;
};
