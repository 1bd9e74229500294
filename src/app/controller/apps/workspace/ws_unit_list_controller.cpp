#include "controller/apps/workspace/ws_unit_list_controller.h"

#include "core/clock.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/units_use_cases.h"
#include "domain/usecases/ws_units_use_cases.h"

namespace {
constexpr qint64 kPageSize = 20;

// The trimmed name, or nothing when it is blank (then "admin_unit_name_required" is shown).
std::optional<QString> checkedName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) {
    list_messages::showErrorText(tr_(QStringLiteral("admin_unit_name_required")));
    return std::nullopt;
  }
  return trimmed;
}
}  // namespace

WsUnitListController::WsUnitListController(QObject* parent)
    : PagedListController(PagedListIds{tableId, toolbarId, dialogsId},
                          QStringLiteral("root.units_list.failed"), parent),
      _useCases(getIt().get<WsUnitsUseCases>()) {}

WsUnitListController::~WsUnitListController() = default;

QCoro::Task<WsUnitListController::Page> WsUnitListController::requestPage(qint64 page,
                                                                          std::optional<QString> search) {
  auto request = _useCases->listWsUnits(kPageSize, page, std::move(search));
  const PaginatedWsUnits answer = co_await std::move(request);
  co_return Page{answer.items, answer.page, answer.total, answer.totalPages};
}

QCoro::Task<QList<qint64>> WsUnitListController::requestAllKeys() {
  return _useCases->listWsUnitIDs();
}

QCoro::Task<bool> WsUnitListController::createUnit(QString name, UnitData data) {
  const std::optional<QString> trimmed = checkedName(name);
  if (!trimmed) co_return false;
  auto run = runThenReload(
      kCreateMark,
      [useCases = _useCases, name = *trimmed, data] { return useCases->createWsUnit(name, data); },
      QStringLiteral("admin_unit_created"), QStringLiteral("root.create_unit.failed"));
  const bool done = co_await std::move(run);
  co_return done;
}

QCoro::Task<bool> WsUnitListController::updateUnit(qint64 id, QString name, UnitData data) {
  const std::optional<QString> trimmed = checkedName(name);
  if (!trimmed) co_return false;
  auto work = [this, id, name = *trimmed, data]() -> QCoro::Task<> {
    auto request = _useCases->updateWsUnit(id, name, data);
    co_await guard(std::move(request));
    const std::optional<WsUnit> loaded = findItem(id);
    WsUnit updated;
    updated.id = id;
    updated.workspaceId = loaded ? loaded->workspaceId : QString();
    updated.name = name;
    updated.units = data;
    updated.sourceId = loaded ? loaded->sourceId : std::nullopt;
    updated.createdAt = loaded ? loaded->createdAt : std::nullopt;
    updated.updatedAt = MicroDateTime::fromQDateTime(Clock::now());
    replaceItems(id, updated);
    rowSyncRequested = true;
    list_messages::showInfo(QStringLiteral("admin_unit_updated"));
  };
  auto run = runMarked(id, QStringLiteral("root.update_unit.failed"), work);
  const bool done = co_await std::move(run);
  co_return done;
}

QCoro::Task<bool> WsUnitListController::deleteUnit(WsUnit unit) {
  return removeOne(
      unit.id, [useCases = _useCases, id = unit.id] { return useCases->deleteWsUnit(id); },
      QStringLiteral("admin_unit_deleted"), QStringLiteral("root.delete_unit.failed"));
}

QCoro::Task<> WsUnitListController::deleteSelectedUnits() {
  auto request = [useCases = _useCases](QList<qint64> ids) -> QCoro::Task<BatchResult> {
    auto batch = useCases->deleteWsUnitBatch(std::move(ids));
    const DeleteWsUnitBatchResult answer = co_await std::move(batch);
    co_return answer;
  };
  auto run =
      runBatch(request, QStringLiteral("admin_unit_deleted"), QStringLiteral("root.delete_unit.failed"));
  co_await std::move(run);
}

QCoro::Task<bool> WsUnitListController::importUnitsFromFile(QByteArray bytes) {
  return runThenReload(
      kCreateMark, [useCases = _useCases, bytes] { return useCases->createWsUnitJSON(bytes); },
      QStringLiteral("admin_unit_imported"), QStringLiteral("root.import_units.failed"));
}

QCoro::Task<QList<WsUnit>> WsUnitListController::getUnitBatch(QList<qint64> ids) {
  return _useCases->getWsUnitBatch(std::move(ids));
}

QCoro::Task<PaginatedUnits> WsUnitListController::listGlobalUnits(qint64 page, qint64 limit,
                                                                  std::optional<QString> search) {
  return getIt().get<UnitsUseCases>()->listUnits(limit, page, std::move(search));
}
