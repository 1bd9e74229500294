#pragma once

// The organisation dialogs' openers of the sub-records (bank accounts, branches, e-mail addresses and
// phones), bound to the registry operations of a controller. The organisations screens and the product
// screens hand them to the organisation edit dialog and the product form.

#include "helpers/widgets/catalogue/org_edit_dialog.h"

class MyController;
class OrgRegistryRecords;

struct OrgRecordsOpeners {
  OrgOpenSubRecordsCallback openBankAccounts;
  OrgOpenSubRecordsCallback openBranches;
  OrgOpenContactsCallback openEmails;
  OrgOpenContactsCallback openPhones;
};

// `records` is the controller `owner` itself; once it has gone the openers open nothing.
OrgRecordsOpeners orgRecordsOpeners(MyController* owner, OrgRegistryRecords* records);
