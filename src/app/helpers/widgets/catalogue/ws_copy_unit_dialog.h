#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/unit.h"

class AppModalDialog;
class QWidget;

// Loads one page (from 1) of at most `limit` global units; `search` is absent for no filter.
using UnitPageFetch =
    std::function<QCoro::Task<PaginatedUnits>(int page, int limit, std::optional<QString> search)>;
// A unit was picked: the dialog stays open unless the callback closes it.
using UnitPickedCallback = std::function<void(AppModalDialog* dialog, const Unit& unit)>;

// Picks one of the service's global units as the model of a new workspace unit: a filter field
// (400 ms debounce) with a counter over a list that loads 20 units at a time as the user scrolls.
// A search, a clear or the end of a scroll asked for while a page loads is not lost: the list ends on
// the latest filter. A failed page shows "root.units_list.failed" and keeps the dialog usable.
// Completes when the dialog has closed.
QCoro::Task<> showWsCopyUnitDialog(QWidget* parent, UnitPageFetch fetchPage, UnitPickedCallback onSelect,
                                   QString title);
