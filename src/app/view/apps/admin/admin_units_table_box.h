#pragma once

#include <functional>

#include "controller/apps/admin/unit_list_controller.h"
#include "view/apps/catalogue_table_box.h"

// What the unit rows' buttons and clicks do; the screen supplies them.
struct AdminUnitsTableActions {
  std::function<void(const Unit&)> onEdit{};
  std::function<void(const Unit&)> onSaveToFile{};
  std::function<void(const Unit&)> onDelete{};
};

// The global units table: keyed by the unit id (written in decimal in the row key and the action
// cell); a click on a row edits the unit.
class AdminUnitsTableBox : public CatalogueTableBox<Unit, qint64> {
  Q_OBJECT
 public:
  static inline const QString kTableId = QStringLiteral("admin_units_table_v1");

  AdminUnitsTableBox(UnitListController* controller, AdminUnitsTableActions actions,
                     QWidget* parent = nullptr);

  GenericTableRow rowFor(const Unit& unit) const override;

 protected:
  QString tableId() const override { return kTableId; }
  std::vector<GenericTableColumn> buildColumns() override;
  QString pageFailureKey() const override { return QStringLiteral("root.units_list.failed"); }
  std::optional<qint64> keyFromText(const QString& text) const override;
  // The row's key when it is a number, else the text of its action cell.
  QString clickKey(const GenericTableRow& row) const override;
  void setRowSelected(const GenericTableRow& row, bool checked) override;
  std::vector<PagedTableAction> actionsFor(const Unit& unit) override;
  void onRowActivated(const Unit& unit) override;

 private:
  AdminUnitsTableActions _actions;
};
