#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

#include "domain/entities/org.h"

class AppModalDialog;
class QWidget;

// Runs a search for the trimmed query; reports its own failures and answers an empty list then.
using OrgSearchFunction = std::function<QCoro::Task<QList<Org>>(const QString& query)>;
// A pick: the dialog stays open until the callback closes it.
using OrgSelectedCallback = std::function<void(AppModalDialog* dialog, const Org& org)>;

// Finds an organisation by a free-text query (400 ms after the last keystroke) and lets the user pick
// one. With `allowDbHits` false the organisations already in the registry (source "db") are shown
// faded and cannot be picked. Completes when the dialog has closed.
QCoro::Task<> showOrgSearchDialog(QWidget* parent, bool allowDbHits, OrgSelectedCallback onSelected,
                                  OrgSearchFunction onSearch, const QString& title);
