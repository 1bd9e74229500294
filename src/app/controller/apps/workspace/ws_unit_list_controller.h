#pragma once

#include <QByteArray>

#include <memory>

#include "controller/paged_list_controller.h"
#include "domain/entities/unit.h"

class WsUnitsUseCases;

// The connected workspace's own measurement units: pages with a search, the checked units in the
// order they were checked, create, update, delete (one or the checked ones), the units JSON import
// and the full units of a checked set for the export. Keyed by the unit id; the mark -1 stands for a
// running create or import. Select-all checks every unit of the workspace whatever the search.
class WsUnitListController : public PagedListController<WsUnit, qint64> {
  Q_OBJECT
 public:
  static constexpr qint64 kCreateMark = -1;
  static inline const QString tag = QStringLiteral("ws_unit_list");
  static inline const QString tableId = QStringLiteral("ws_unit_list_table");
  static inline const QString toolbarId = QStringLiteral("ws_unit_list_toolbar");
  static inline const QString dialogsId = QStringLiteral("ws_unit_list_dialogs");

  explicit WsUnitListController(QObject* parent = nullptr);
  ~WsUnitListController() override;

  qint64 keyOf(const WsUnit& unit) const override { return unit.id; }

  const QList<WsUnit>& loadedUnits() const { return loadedItems(); }
  bool isCreateUnitSubmitting() const { return busyIds.contains(kCreateMark); }
  bool isUnitBusy(qint64 id) const { return busyIds.contains(id); }
  bool hasSelectedUnits() const { return !selectedIds.isEmpty(); }
  bool hasBusyUnits() const { return !busyIds.isEmpty(); }
  qsizetype selectedUnitsCount() const { return selectedIds.size(); }
  QList<qint64> selectedUnitIds() const { return selectedIds.toList(); }
  std::optional<WsUnit> getUnitById(qint64 id) const { return findItem(id); }

  QCoro::Task<> loadUnits() { return loadItems(); }
  void setUnitSelected(qint64 id, bool selected) { setSelected(id, selected); }
  void beginUnitBusy(qint64 id) { beginBusy(id); }
  void endUnitBusy(qint64 id) { endBusy(id); }

  // Each answers true on success; a failure is shown and answers false.
  QCoro::Task<bool> createUnit(QString name, UnitData data);
  // The row keeps its place, workspace, source and creation time; its update time becomes now.
  QCoro::Task<bool> updateUnit(qint64 id, QString name, UnitData data);
  QCoro::Task<bool> deleteUnit(WsUnit unit);
  // One request for the checked units; the message counts what the service reports deleted.
  QCoro::Task<> deleteSelectedUnits();
  // Sends the bytes of a units JSON file unchanged; the service reads them.
  QCoro::Task<bool> importUnitsFromFile(QByteArray bytes);
  // The units with these ids in the order of the answer; a failure reaches the caller.
  QCoro::Task<QList<WsUnit>> getUnitBatch(QList<qint64> ids);
  // A page of the service's global units, the models the copy dialog offers; the list here is not
  // touched. A failure reaches the caller.
  QCoro::Task<PaginatedUnits> listGlobalUnits(qint64 page, qint64 limit, std::optional<QString> search);

 protected:
  QCoro::Task<Page> requestPage(qint64 page, std::optional<QString> search) override;
  QCoro::Task<QList<qint64>> requestAllKeys() override;
  bool allKeysIgnoreSearch() const override { return true; }
  bool batchCountsAnswer() const override { return true; }

 private:
  std::shared_ptr<WsUnitsUseCases> _useCases;
};
