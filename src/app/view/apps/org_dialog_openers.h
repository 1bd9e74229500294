#pragma once

#include <QObject>

#include "helpers/widgets/catalogue/org_edit_dialog.h"

class OrgRegistryRecords;

// The four openers of an organisation's sub-record dialogs (phones, e-mails, branches, bank accounts),
// each wired to the matching operations of a list controller. `owner` is the controller as a QObject,
// `records` the same controller's operations; once the controller is gone the openers open nothing.
struct OrgDialogOpeners {
  OrgOpenContactsCallback phones;
  OrgOpenContactsCallback emails;
  OrgOpenSubRecordsCallback branches;
  OrgOpenSubRecordsCallback bankAccounts;
};

OrgDialogOpeners orgDialogOpeners(QObject* owner, OrgRegistryRecords* records);
