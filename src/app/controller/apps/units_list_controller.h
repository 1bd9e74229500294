#pragma once

#include <QByteArray>

#include "controller/paged_list_controller.h"
#include "core/clock.h"
#include "domain/entities/unit.h"

// A list of measurement units (the service's global units or a workspace's own): pages, search, the
// checks, create, update, delete (one or the checked ones) and the units JSON import. Keyed by the
// unit id; the mark -1 stands for a running create or import. A member sends the requests and builds
// the row that an update leaves.
template <typename Item>
class UnitsListController : public PagedListController<Item, qint64> {
 public:
  using Base = PagedListController<Item, qint64>;
  static constexpr qint64 kCreateMark = -1;

  qint64 keyOf(const Item& unit) const override { return unit.id; }

  const QList<Item>& units() const { return this->loadedItems(); }
  bool isCreateUnitSubmitting() const { return this->busyIds.contains(kCreateMark); }
  bool isUnitBusy(qint64 id) const { return this->busyIds.contains(id); }
  bool hasSelectedUnits() const { return !this->selectedIds.isEmpty(); }
  bool hasBusyUnits() const { return !this->busyIds.isEmpty(); }
  qsizetype selectedUnitsCount() const { return this->selectedIds.size(); }
  QList<qint64> selectedUnitIds() const { return this->selectedIds.toList(); }
  std::optional<Item> getUnitById(qint64 id) const { return this->findItem(id); }

  QCoro::Task<> loadUnits() { return this->loadItems(); }
  void setUnitSelected(qint64 id, bool selected) { this->setSelected(id, selected); }
  void beginUnitBusy(qint64 id) { this->beginBusy(id); }
  void endUnitBusy(qint64 id) { this->endBusy(id); }

  // Each answers true on success; a failure is shown and answers false. A blank name is refused
  // without a request.
  QCoro::Task<bool> createUnit(QString name, UnitData data) {
    const std::optional<QString> trimmed = checkedName(name);
    if (!trimmed) co_return false;
    auto run = this->runThenReload(
        kCreateMark, [this, name = *trimmed, data] { return sendCreate(name, data); },
        QStringLiteral("admin_unit_created"), QStringLiteral("root.create_unit.failed"));
    const bool done = co_await std::move(run);
    co_return done;
  }
  // The loaded rows of the unit become the row the member builds, in place; its update time is now.
  QCoro::Task<bool> updateUnit(qint64 id, QString name, UnitData data) {
    const std::optional<QString> trimmed = checkedName(name);
    if (!trimmed) co_return false;
    auto work = [this, id, name = *trimmed, data]() -> QCoro::Task<> {
      auto request = sendUpdate(id, name, data);
      co_await this->guard(std::move(request));
      const Item updated =
          updatedRow(this->findItem(id), id, name, data, MicroDateTime::fromQDateTime(Clock::now()));
      this->replaceItems(id, updated);
      this->rowSyncRequested = true;
      list_messages::showInfo(QStringLiteral("admin_unit_updated"));
    };
    auto run = this->runMarked(id, QStringLiteral("root.update_unit.failed"), work);
    const bool done = co_await std::move(run);
    co_return done;
  }
  QCoro::Task<bool> deleteUnit(Item unit) {
    return this->removeOne(
        unit.id, [this, id = unit.id] { return sendDelete(id); }, QStringLiteral("admin_unit_deleted"),
        QStringLiteral("root.delete_unit.failed"));
  }
  QCoro::Task<> deleteSelectedUnits() {
    auto request = [this](QList<qint64> ids) { return sendDeleteBatch(std::move(ids)); };
    auto run = this->runBatch(request, QStringLiteral("admin_unit_deleted"),
                              QStringLiteral("root.delete_unit.failed"));
    co_await std::move(run);
  }
  // Sends the bytes of a units JSON file unchanged; the service reads them.
  QCoro::Task<bool> importUnitsFromFile(QByteArray bytes) {
    return this->runThenReload(
        kCreateMark, [this, bytes] { return sendImport(bytes); }, QStringLiteral("admin_unit_imported"),
        QStringLiteral("root.import_units.failed"));
  }

 protected:
  UnitsListController(PagedListIds ids, QObject* parent)
      : Base(std::move(ids), QStringLiteral("root.units_list.failed"), parent) {}

  virtual QCoro::Task<> sendCreate(QString name, UnitData data) = 0;
  virtual QCoro::Task<> sendUpdate(qint64 id, QString name, UnitData data) = 0;
  virtual QCoro::Task<> sendDelete(qint64 id) = 0;
  virtual QCoro::Task<BatchResult> sendDeleteBatch(QList<qint64> ids) = 0;
  virtual QCoro::Task<> sendImport(QByteArray bytes) = 0;
  // The row an update leaves: built from the loaded row of the unit, if any.
  virtual Item updatedRow(const std::optional<Item>& loaded, qint64 id, const QString& name,
                          const UnitData& data, const MicroDateTime& now) const = 0;

 private:
  // The trimmed name, or nothing when it is blank (then "admin_unit_name_required" is shown).
  static std::optional<QString> checkedName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
      list_messages::showErrorText(tr_(QStringLiteral("admin_unit_name_required")));
      return std::nullopt;
    }
    return trimmed;
  }
};
