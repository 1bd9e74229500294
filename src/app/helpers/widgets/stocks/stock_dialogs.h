#pragma once

// The small form dialogs of the stocks: create a top-level stock for an organisation, create a child
// stock, rename a stock, and edit one supply-plan position. They only collect input: the caller's
// callback does the work on the service, reports the outcome itself and answers true (the dialog
// closes) or false (the dialog stays open with its input). While a callback runs, the buttons are
// disabled and Enter does nothing.

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/org.h"
#include "helpers/widgets/catalogue/org_search_dialog.h"

class QWidget;

using CreateTopLevelStockCallback = std::function<QCoro::Task<bool>(const QString& inn, const QString& name)>;
using CreateSubStockCallback = std::function<QCoro::Task<bool>(const QString& name, bool isProvider)>;
using RenameStockCallback = std::function<QCoro::Task<bool>(const QString& name)>;
using EditSupplyPlanCallback =
    std::function<QCoro::Task<bool>(const QString& quantity, const std::optional<QString>& note)>;

// A top-level stock is named after its organisation (the short name, else the full name); the
// organisation is picked through the organisation search with `searchOrgs`.
QCoro::Task<> showCreateTopLevelStockDialog(QWidget* parent, std::optional<Org> initialOrg,
                                            CreateTopLevelStockCallback onCreate,
                                            OrgSearchFunction searchOrgs);

QCoro::Task<> showCreateSubStockDialog(QWidget* parent, bool initialIsProvider,
                                       CreateSubStockCallback onCreate, const QString& parentName);

// An empty name is sent too: the callback refuses it.
QCoro::Task<> showEditStockDialog(QWidget* parent, const QString& currentName, RenameStockCallback onRename);

// The planned quantity is sent trimmed but otherwise as typed; the field keeps only the leading
// digits with at most one "." or "," ("12.5.3" stays "12.5").
QCoro::Task<> showEditSupplyPlanDialog(QWidget* parent, const std::optional<QString>& currentNote,
                                       const QString& currentQuantity, EditSupplyPlanCallback onSave,
                                       const QString& productName, const QString& providerStockName);

// The quantity filter of the supply-plan position: the longest leading part of digits, at most one
// "." or "," and further digits.
QString supplyPlanQuantityFilter(const QString& text);
