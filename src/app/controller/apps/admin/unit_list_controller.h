#pragma once

#include <QByteArray>

#include <memory>

#include "controller/paged_list_controller.h"
#include "domain/entities/unit.h"

class UnitsUseCases;

// The global measurement units list: pages, search, the selection, create, update, delete (one or the
// selection) and the units JSON import. Keyed by the unit id; the mark -1 stands for a running create
// or import.
class UnitListController : public PagedListController<Unit, qint64> {
  Q_OBJECT
 public:
  static constexpr qint64 kCreateMark = -1;

  explicit UnitListController(QObject* parent = nullptr);
  ~UnitListController() override;

  qint64 keyOf(const Unit& unit) const override { return unit.id; }

  const QList<Unit>& units() const { return loadedItems(); }
  const QList<Unit>& filteredUnits() const { return shownItems(); }
  bool isCreateUnitSubmitting() const { return busyIds.contains(kCreateMark); }
  bool isUnitBusy(qint64 id) const { return busyIds.contains(id); }
  QList<qint64> selectedUnitIds() const { return selectedIds.toList(); }
  std::optional<Unit> getUnitById(qint64 id) const { return findItem(id); }

  QCoro::Task<> loadUnits() { return loadItems(); }
  void setUnitSelected(qint64 id, bool selected) { setSelected(id, selected); }
  void beginUnitBusy(qint64 id) { beginBusy(id); }
  void endUnitBusy(qint64 id) { endBusy(id); }

  // Each answers true on success; a failure is shown and answers false.
  QCoro::Task<bool> createUnit(QString name, UnitData data);
  QCoro::Task<bool> updateUnit(qint64 id, QString name, UnitData data);
  QCoro::Task<bool> deleteUnit(Unit unit);
  QCoro::Task<> deleteSelectedUnits();
  // Sends the bytes of a units JSON file unchanged; the service parses them.
  QCoro::Task<bool> importUnitsFromFile(QByteArray bytes);
  // The units with these ids; a failure reaches the caller.
  QCoro::Task<QList<Unit>> getUnitBatch(QList<qint64> ids);

 protected:
  QCoro::Task<Page> requestPage(qint64 page, std::optional<QString> search) override;
  QCoro::Task<QList<qint64>> requestAllKeys() override;

 private:
  // The trimmed name, or nothing when it is blank (then "admin_unit_name_required" is shown).
  static std::optional<QString> checkedName(const QString& name);

  std::shared_ptr<UnitsUseCases> _unitsUseCases;
};
