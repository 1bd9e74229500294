/*
 * Binds the shared units table to `Unit` rows and gives it a table id of its own; the remaining
 * behaviour comes from the base class.
 */
#pragma once

#include "controller/apps/admin/unit_list_controller.h"
#include "view/apps/units_table_box.h"

using AdminUnitsTableActions = UnitsTableActions<Unit>;

// The global units table.
class AdminUnitsTableBox : public UnitsTableBox<Unit> {
  Q_OBJECT
 public:
  static inline const QString kTableId = QStringLiteral("admin_units_table_v1");

  AdminUnitsTableBox(UnitListController* controller, AdminUnitsTableActions actions,
                     QWidget* parent = nullptr);

 protected:
  QString tableId() const override { return kTableId; }
};
