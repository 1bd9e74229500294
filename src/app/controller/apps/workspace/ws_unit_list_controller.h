#pragma once

#include <memory>

#include "controller/apps/units_list_controller.h"

class WsUnitsUseCases;

// The connected workspace's own measurement units: the units list with the checked ids kept in the
// order they were checked. Select-all checks every unit of the workspace whatever the search, and the
// batch delete counts what the service reports deleted. It also lists the service's global units for
// the copy dialog, without touching its own list.
class WsUnitListController : public UnitsListController<WsUnit> {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("ws_unit_list");
  static inline const QString tableId = QStringLiteral("ws_unit_list_table");
  static inline const QString toolbarId = QStringLiteral("ws_unit_list_toolbar");
  static inline const QString dialogsId = QStringLiteral("ws_unit_list_dialogs");

  explicit WsUnitListController(QObject* parent = nullptr);
  ~WsUnitListController() override;

  const QList<WsUnit>& loadedUnits() const { return loadedItems(); }
  // The units with these ids in the order of the answer; a failure reaches the caller.
  QCoro::Task<QList<WsUnit>> getUnitBatch(QList<qint64> ids);
  // A page of the service's global units; a failure reaches the caller.
  QCoro::Task<PaginatedUnits> listGlobalUnits(qint64 page, qint64 limit, std::optional<QString> search);

 protected:
  QCoro::Task<Page> requestPage(qint64 page, std::optional<QString> search) override;
  QCoro::Task<QList<qint64>> requestAllKeys() override;
  bool allKeysIgnoreSearch() const override { return true; }
  QCoro::Task<> sendCreate(QString name, UnitData data) override;
  QCoro::Task<> sendUpdate(qint64 id, QString name, UnitData data) override;
  QCoro::Task<> sendDelete(qint64 id) override;
  QCoro::Task<BatchResult> sendDeleteBatch(QList<qint64> ids) override;
  QCoro::Task<> sendImport(QByteArray bytes) override;
  // The row keeps its workspace, source and creation time.
  WsUnit updatedRow(const std::optional<WsUnit>& loaded, qint64 id, const QString& name, const UnitData& data,
                    const MicroDateTime& now) const override;

 private:
  std::shared_ptr<WsUnitsUseCases> _useCases;
};
