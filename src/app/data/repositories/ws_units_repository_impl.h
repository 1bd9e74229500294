/*
 * Declares the workspace units repository, a stateless layer between the domain interface and the
 * shared API client. Units are addressed by qint64 ids, yet creating, updating and deleting a
 * single unit give back a string.
 */
#pragma once

#include <memory>

#include "domain/repositories/ws_units_repository.h"

class WsUnitsApiClient;

// Through the authorised client, which chooses and checks the token: the repository passes none.
class WsUnitsRepositoryImpl : public WsUnitsRepository {
 public:
  explicit WsUnitsRepositoryImpl(std::shared_ptr<WsUnitsApiClient> client) : _client(std::move(client)) {}

  QCoro::Task<PaginatedWsUnits> listWsUnits(qint64 limit, qint64 page, std::optional<QString> search,
                                            std::optional<QString> sortBy,
                                            std::optional<QString> sortOrder) override;
  QCoro::Task<QList<qint64>> listWsUnitIDs() override;
  QCoro::Task<QList<WsUnit>> getWsUnitBatch(QList<qint64> ids) override;
  QCoro::Task<QString> createWsUnit(QString name, UnitData units) override;
  // Takes raw bytes in place of a name and UnitData, and they reach the client unparsed.
  QCoro::Task<QString> createWsUnitJSON(QByteArray data) override;
  QCoro::Task<QString> updateWsUnit(qint64 id, QString name, UnitData units) override;
  QCoro::Task<QString> deleteWsUnit(qint64 id) override;
  QCoro::Task<DeleteWsUnitBatchResult> deleteWsUnitBatch(QList<qint64> ids) override;

 private:
  std::shared_ptr<WsUnitsApiClient> _client;
};
