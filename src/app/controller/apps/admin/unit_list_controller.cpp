/*
 * Connects the shared units list to the global units of the service. The base class decides when
 * to load or change something and calls the overrides here, each of which passes the work to
 * UnitsUseCases and converts the answer where the base expects another type. Failures are not
 * caught, so they reach the caller through the awaited task.
 */
#include "controller/apps/admin/unit_list_controller.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/units_use_cases.h"

namespace {
const PagedListIds kUnitListIds{QStringLiteral("unit_list_table"), QStringLiteral("unit_list_toolbar"),
                                QStringLiteral("unit_list_dialogs")};
constexpr qint64 kUnitsPageSize = 20;
}  // namespace

UnitListController::UnitListController(QObject* parent)
    : UnitsListController(kUnitListIds, parent), _unitsUseCases(getIt().get<UnitsUseCases>()) {}

UnitListController::~UnitListController() = default;

QCoro::Task<UnitListController::Page> UnitListController::requestPage(qint64 page,
                                                                      std::optional<QString> search) {
  auto request = _unitsUseCases->listUnits(kUnitsPageSize, page, std::move(search));
  const PaginatedUnits answer = co_await std::move(request);
  co_return Page{answer.items, answer.page, answer.total, answer.totalPages};
}

// Hands on the service's task itself, so this method needs no coroutine of its own.
QCoro::Task<QList<qint64>> UnitListController::requestAllKeys() {
  return _unitsUseCases->listUnitIDs();
}

// Whatever the service answers is dropped: the caller learns only that the call finished or threw.
QCoro::Task<> UnitListController::sendCreate(QString name, UnitData data) {
  auto request = _unitsUseCases->createUnit(std::move(name), std::move(data));
  co_await std::move(request);
}

QCoro::Task<> UnitListController::sendUpdate(qint64 id, QString name, UnitData data) {
  auto request = _unitsUseCases->updateUnit(id, std::move(name), std::move(data));
  co_await std::move(request);
}

QCoro::Task<> UnitListController::sendDelete(qint64 id) {
  auto request = _unitsUseCases->deleteUnit(id);
  co_await std::move(request);
}

// Only the count and the error texts are carried over into the common result type.
QCoro::Task<BatchResult> UnitListController::sendDeleteBatch(QList<qint64> ids) {
  auto batch = _unitsUseCases->deleteUnitBatch(std::move(ids));
  const DeleteUnitBatchResult answer = co_await std::move(batch);
  co_return BatchResult{answer.count, answer.errors};
}

QCoro::Task<> UnitListController::sendImport(QByteArray bytes) {
  auto request = _unitsUseCases->createUnitsJSON(std::move(bytes));
  co_await std::move(request);
}

Unit UnitListController::updatedRow(const std::optional<Unit>& loaded, qint64 id, const QString& name,
                                    const UnitData& data, const MicroDateTime& now) const {
  // Built without asking the service. The creation time is taken from the loaded row and stays
  // empty when there was none, while now fills the last field.
  return Unit{id, name, data, loaded ? loaded->createdAt : std::nullopt, now};
}

QCoro::Task<QList<Unit>> UnitListController::getUnitBatch(QList<qint64> ids) {
  return _unitsUseCases->getUnitBatch(std::move(ids));
}
