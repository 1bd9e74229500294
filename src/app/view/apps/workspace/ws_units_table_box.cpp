/*
 * Hands the workspace's controller, row actions and three button colours to the shared units
 * table, then fills it once.
 */
#include "view/apps/workspace/ws_units_table_box.h"

WsUnitsTableBox::WsUnitsTableBox(WsUnitListController* controller, WsUnitsTableActions actions,
                                 QWidget* parent)
    : UnitsTableBox(
          controller, std::move(actions),
          UnitsTableColors{QColor(0x1E, 0x88, 0xE5), QColor(0xFF, 0xA0, 0x00), QColor(0xDC, 0x35, 0x45)},
          parent) {
  setObjectName(QStringLiteral("wsUnitsTable"));
  // Called from this body, where tableId() already resolves to the override; inside the base
  // constructor it would not.
  rebuild();
}
