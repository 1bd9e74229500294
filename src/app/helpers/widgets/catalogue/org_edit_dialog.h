#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/org.h"

class QWidget;

// The organisation refreshed from the external company data for an INN, or nothing when none was
// found or the fetch failed (the callback reports failures itself).
using OrgFetchByInnCallback = std::function<QCoro::Task<std::optional<Org>>(QString inn)>;
// Saves the edited organisation; true when saved. Reports its own failures and answers false.
using OrgSaveCallback = std::function<QCoro::Task<bool>(Org org)>;
// Opens the bank accounts or branches of the organisation over `context`: its INN and the number of
// records known.
using OrgOpenSubRecordsCallback = std::function<QCoro::Task<>(QWidget* context, QString inn, qint64 count)>;
// Opens the e-mail addresses or phone numbers of the organisation over `context`; completes when
// that dialog has closed, with the list as it was then (nothing when not known).
using OrgOpenContactsCallback =
    std::function<QCoro::Task<std::optional<QStringList>>(QWidget* context, Org org)>;

// The form of one organisation's requisites. Save hands the organisation built from the form to
// `onSave` and closes on true; the refresh button fills the form from `onFetchByInn`; four buttons
// open the organisation's phones, e-mails, branches and bank accounts. When a phones or e-mails
// dialog opened from here closes with its list, that list replaces the form's own, so a later Save
// keeps the contacts changed meanwhile. Completes when the dialog has closed.
QCoro::Task<> showOrgEditDialog(QWidget* parent, OrgFetchByInnCallback onFetchByInn, OrgSaveCallback onSave,
                                OrgOpenSubRecordsCallback onOpenBankAccounts,
                                OrgOpenSubRecordsCallback onOpenBranches,
                                OrgOpenContactsCallback onOpenEmails, OrgOpenContactsCallback onOpenPhones,
                                Org org);
