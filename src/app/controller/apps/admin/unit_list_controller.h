/*
 * Declares the units list that works on the service's global units: paging, selection and editing
 * come from the base template, and the protected overrides supply the requests it makes. Only
 * getUnitBatch is a request offered directly to callers.
 */
#pragma once

#include <memory>

#include "controller/apps/units_list_controller.h"

class UnitsUseCases;

// The global measurement units list.
class UnitListController : public UnitsListController<Unit> {
  Q_OBJECT
 public:
  explicit UnitListController(QObject* parent = nullptr);
  ~UnitListController() override;

  // A reference into the controller's own list, not a copy; take a copy to keep the rows across a
  // reload.
  const QList<Unit>& filteredUnits() const { return shownItems(); }
  // The units with these ids; a failure reaches the caller.
  QCoro::Task<QList<Unit>> getUnitBatch(QList<qint64> ids);

 protected:
  QCoro::Task<Page> requestPage(qint64 page, std::optional<QString> search) override;
  QCoro::Task<QList<qint64>> requestAllKeys() override;
  QCoro::Task<> sendCreate(QString name, UnitData data) override;
  QCoro::Task<> sendUpdate(qint64 id, QString name, UnitData data) override;
  QCoro::Task<> sendDelete(qint64 id) override;
  QCoro::Task<BatchResult> sendDeleteBatch(QList<qint64> ids) override;
  QCoro::Task<> sendImport(QByteArray bytes) override;
  Unit updatedRow(const std::optional<Unit>& loaded, qint64 id, const QString& name, const UnitData& data,
                  const MicroDateTime& now) const override;

 private:
  // Shared ownership: the controller holds its own reference for its whole life.
  std::shared_ptr<UnitsUseCases> _unitsUseCases;
};
