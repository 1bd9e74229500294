#include "controller/apps/admin/unit_list_controller.h"

#include "core/clock.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/units_use_cases.h"

namespace {
const PagedListIds kUnitListIds{QStringLiteral("unit_list_table"), QStringLiteral("unit_list_toolbar"),
                                QStringLiteral("unit_list_dialogs")};
constexpr qint64 kPageSize = 20;
}  // namespace

UnitListController::UnitListController(QObject* parent)
    : PagedListController(kUnitListIds, QStringLiteral("root.units_list.failed"), parent),
      _unitsUseCases(getIt().get<UnitsUseCases>()) {}

UnitListController::~UnitListController() = default;

QCoro::Task<UnitListController::Page> UnitListController::requestPage(qint64 page,
                                                                      std::optional<QString> search) {
  auto request = _unitsUseCases->listUnits(kPageSize, page, std::move(search));
  const PaginatedUnits answer = co_await std::move(request);
  co_return Page{answer.items, answer.page, answer.total, answer.totalPages};
}

QCoro::Task<QList<qint64>> UnitListController::requestAllKeys() {
  return _unitsUseCases->listUnitIDs();
}

std::optional<QString> UnitListController::checkedName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) {
    list_messages::showErrorText(tr_(QStringLiteral("admin_unit_name_required")));
    return std::nullopt;
  }
  return trimmed;
}

QCoro::Task<bool> UnitListController::createUnit(QString name, UnitData data) {
  const std::optional<QString> trimmed = checkedName(name);
  if (!trimmed) co_return false;
  auto run = runThenReload(
      kCreateMark,
      [useCases = _unitsUseCases, name = *trimmed, data] { return useCases->createUnit(name, data); },
      QStringLiteral("admin_unit_created"), QStringLiteral("root.create_unit.failed"));
  const bool done = co_await std::move(run);
  co_return done;
}

QCoro::Task<bool> UnitListController::updateUnit(qint64 id, QString name, UnitData data) {
  const std::optional<QString> trimmed = checkedName(name);
  if (!trimmed) co_return false;
  auto work = [this, id, name = *trimmed, data]() -> QCoro::Task<> {
    auto request = _unitsUseCases->updateUnit(id, name, data);
    co_await guard(std::move(request));
    const std::optional<Unit> loaded = findItem(id);
    const Unit updated{id, name, data, loaded ? loaded->createdAt : std::nullopt,
                       MicroDateTime::fromQDateTime(Clock::now())};
    replaceItems(id, updated);
    rowSyncRequested = true;
    list_messages::showInfo(QStringLiteral("admin_unit_updated"));
  };
  auto run = runMarked(id, QStringLiteral("root.update_unit.failed"), work);
  const bool done = co_await std::move(run);
  co_return done;
}

QCoro::Task<bool> UnitListController::deleteUnit(Unit unit) {
  return removeOne(
      unit.id, [useCases = _unitsUseCases, id = unit.id] { return useCases->deleteUnit(id); },
      QStringLiteral("admin_unit_deleted"), QStringLiteral("root.delete_unit.failed"));
}

QCoro::Task<> UnitListController::deleteSelectedUnits() {
  auto request = [useCases = _unitsUseCases](QList<qint64> ids) -> QCoro::Task<BatchResult> {
    auto batch = useCases->deleteUnitBatch(std::move(ids));
    const DeleteUnitBatchResult answer = co_await std::move(batch);
    co_return BatchResult{answer.count, answer.errors};
  };
  auto run =
      runBatch(request, QStringLiteral("admin_unit_deleted"), QStringLiteral("root.delete_unit.failed"));
  co_await std::move(run);
}

QCoro::Task<bool> UnitListController::importUnitsFromFile(QByteArray bytes) {
  return runThenReload(
      kCreateMark, [useCases = _unitsUseCases, bytes] { return useCases->createUnitsJSON(bytes); },
      QStringLiteral("admin_unit_imported"), QStringLiteral("root.import_units.failed"));
}

QCoro::Task<QList<Unit>> UnitListController::getUnitBatch(QList<qint64> ids) {
  return _unitsUseCases->getUnitBatch(std::move(ids));
}
