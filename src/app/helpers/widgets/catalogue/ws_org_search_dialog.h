#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "helpers/widgets/catalogue/org_search_dialog.h"

// The search of the global organisation directory for adding an organisation to the workspace: 400 ms
// after the last keystroke the trimmed query is searched (nothing for blanks); only the answer to the
// newest query is shown. Every result, organisations the directory already holds (source "db") included,
// can be picked; `onPick` gets the dialog and the organisation and closes the dialog itself. Completes
// when the dialog has closed.
QCoro::Task<> showWsOrgSearchDialog(QWidget* parent, OrgSelectedCallback onPick, OrgSearchFunction onSearch,
                                    const QString& title);
