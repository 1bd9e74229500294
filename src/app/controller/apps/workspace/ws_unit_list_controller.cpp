/*
 * Serves the paged units list with the workspace's own units by turning its hooks into calls on
 * one use cases object, taken from the locator at construction. Answers are repacked where the
 * list works with a type of its own. No method catches a failure, so it passes through to whoever
 * awaits the task.
 */
#include "controller/apps/workspace/ws_unit_list_controller.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/units_use_cases.h"
#include "domain/usecases/ws_units_use_cases.h"

namespace {
constexpr qint64 kWsUnitsPageSize = 20;
}  // namespace

WsUnitListController::WsUnitListController(QObject* parent)
    : UnitsListController(PagedListIds{tableId, toolbarId, dialogsId}, parent),
      _useCases(getIt().get<WsUnitsUseCases>()) {}

WsUnitListController::~WsUnitListController() = default;

QCoro::Task<WsUnitListController::Page> WsUnitListController::requestPage(qint64 page,
                                                                          std::optional<QString> search) {
  // The page size goes before the page number. Both are qint64, so swapping them would still
  // compile.
  auto request = _useCases->listWsUnits(kWsUnitsPageSize, page, std::move(search));
  const PaginatedWsUnits answer = co_await std::move(request);
  co_return Page{answer.items, answer.page, answer.total, answer.totalPages};
}

QCoro::Task<QList<qint64>> WsUnitListController::requestAllKeys() {
  // Not a coroutine: the use case's own task is handed on, and the caller awaits it directly.
  return _useCases->listWsUnitIDs();
}

QCoro::Task<> WsUnitListController::sendCreate(QString name, UnitData data) {
  auto request = _useCases->createWsUnit(std::move(name), std::move(data));
  co_await std::move(request);
}

QCoro::Task<> WsUnitListController::sendUpdate(qint64 id, QString name, UnitData data) {
  auto request = _useCases->updateWsUnit(id, std::move(name), std::move(data));
  co_await std::move(request);
}

QCoro::Task<> WsUnitListController::sendDelete(qint64 id) {
  auto request = _useCases->deleteWsUnit(id);
  co_await std::move(request);
}

QCoro::Task<BatchResult> WsUnitListController::sendDeleteBatch(QList<qint64> ids) {
  auto batch = _useCases->deleteWsUnitBatch(std::move(ids));
  const DeleteWsUnitBatchResult answer = co_await std::move(batch);
  // The service's answer leaves as a BatchResult, so its type has to stay convertible to that.
  co_return answer;
}

QCoro::Task<> WsUnitListController::sendImport(QByteArray bytes) {
  auto request = _useCases->createWsUnitJSON(std::move(bytes));
  co_await std::move(request);
}

// Builds the row from the values just sent, without asking the service again. When the old row is
// not loaded, the workspace id stays empty and the source and creation time stay unset.
WsUnit WsUnitListController::updatedRow(const std::optional<WsUnit>& loaded, qint64 id, const QString& name,
                                        const UnitData& data, const MicroDateTime& now) const {
  WsUnit row;
  row.id = id;
  row.workspaceId = loaded ? loaded->workspaceId : QString();
  row.name = name;
  row.units = data;
  row.sourceId = loaded ? loaded->sourceId : std::nullopt;
  row.createdAt = loaded ? loaded->createdAt : std::nullopt;
  row.updatedAt = now;
  return row;
}

QCoro::Task<QList<WsUnit>> WsUnitListController::getUnitBatch(QList<qint64> ids) {
  return _useCases->getWsUnitBatch(std::move(ids));
}

QCoro::Task<PaginatedUnits> WsUnitListController::listGlobalUnits(qint64 page, qint64 limit,
                                                                  std::optional<QString> search) {
  // This method takes page then limit, while the use case takes limit then page: page 2 with limit
  // 50 is passed on as (50, 2).
  return getIt().get<UnitsUseCases>()->listUnits(limit, page, std::move(search));
}
