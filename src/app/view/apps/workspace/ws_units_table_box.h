#pragma once

#include "controller/apps/workspace/ws_unit_list_controller.h"
#include "view/apps/units_table_box.h"

using WsUnitsTableActions = UnitsTableActions<WsUnit>;

// The workspace's own units: the global units table's columns and rows over WsUnitListController,
// its buttons in the workspace screens' colours.
class WsUnitsTableBox : public UnitsTableBox<WsUnit> {
  Q_OBJECT
 public:
  static inline const QString kTableId = QStringLiteral("ws_units_table_v1");

  WsUnitsTableBox(WsUnitListController* controller, WsUnitsTableActions actions, QWidget* parent = nullptr);

 protected:
  QString tableId() const override { return kTableId; }
};
