/*
 * Builds the table with default colours and fills it here, where virtual calls already reach this
 * class.
 */
#include "view/apps/admin/admin_units_table_box.h"

AdminUnitsTableBox::AdminUnitsTableBox(UnitListController* controller, AdminUnitsTableActions actions,
                                       QWidget* parent)
    : UnitsTableBox(controller, std::move(actions), UnitsTableColors{}, parent) {
  setObjectName(QStringLiteral("adminUnitsTable"));
  rebuild();
}
