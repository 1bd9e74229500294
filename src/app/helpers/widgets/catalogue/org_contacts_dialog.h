#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/org.h"

class QWidget;

// What the e-mail or phone form ended with: a value (an e-mail address, or a phone number in its
// storage form), or the deletion of the value it was opened with.
struct ContactEditResult {
  std::optional<QString> value;
  bool deleted = false;

  static ContactEditResult deletedResult() { return {std::nullopt, true}; }
};

// The operations behind the contact lists. The create, delete and update callbacks report their own
// failures and answer false; the get callback answers the organisation's current list or fails.
using OrgContactCreateCallback = std::function<QCoro::Task<bool>(QString inn, QString value)>;
using OrgContactDeleteCallback = std::function<QCoro::Task<bool>(QString inn, QString value)>;
using OrgContactGetCallback = std::function<QCoro::Task<QStringList>(QString inn)>;
using OrgContactUpdateCallback =
    std::function<QCoro::Task<bool>(QString inn, QString oldValue, QString newValue)>;

// The e-mail addresses of an organisation: every add, change and delete goes to the service at once
// through the callbacks. Completes when the dialog has closed, with the list as it was shown then.
QCoro::Task<QStringList> showOrgEmailsDialog(QWidget* parent, OrgContactCreateCallback onCreateEmail,
                                             OrgContactDeleteCallback onDeleteEmail,
                                             OrgContactGetCallback onGetEmails,
                                             OrgContactUpdateCallback onUpdateEmail, Org org);

// The same for phone numbers, which travel in their storage form (11 digits starting with 8) and are
// shown grouped as "8 (999) 123-45-67".
QCoro::Task<QStringList> showOrgPhonesDialog(QWidget* parent, OrgContactCreateCallback onCreatePhone,
                                             OrgContactDeleteCallback onDeletePhone,
                                             OrgContactGetCallback onGetPhones,
                                             OrgContactUpdateCallback onUpdatePhone, Org org);
