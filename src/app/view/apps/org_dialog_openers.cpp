/*
 * Connects the dialogs for an organisation's phones, e-mails, branches and bank accounts to the
 * registry operations of a controller. Each opener starts a coroutine that wraps the operations in
 * callbacks of the shape the dialog expects, shows the dialog and waits for it. The controller can
 * be destroyed while a dialog is open, so a guarded owner pointer travels with the raw records
 * pointer, and each callback goes through alive before it uses the latter.
 */
#include "view/apps/org_dialog_openers.h"

#include <QPointer>

#include "controller/apps/admin/org_registry_actions.h"
#include "controller/my_controller.h"
#include "helpers/widgets/catalogue/org_contacts_dialog.h"
#include "helpers/widgets/catalogue/org_sub_records_dialog.h"

namespace {

using Owner = QPointer<QObject>;

// The operations of a controller that may be gone by the time a dialog calls them: a gone controller
// is reported to the dialog as a failure.
OrgRegistryRecords& alive(const Owner& owner, OrgRegistryRecords* records) {
  // The records pointer is raw and does not notice the controller's end; only the guarded owner
  // does. Both refer to the same controller, so this test must come before the dereference.
  if (!owner) throw ControllerClosed();
  return *records;
}

// Serves phones and e-mails alike: the flag is captured by the four callbacks and picks the
// operation at each call. The parameters are taken by value because the coroutine outlives the
// call that started it. Yields the dialog's own result, or nothing when the controller is already
// gone.
QCoro::Task<std::optional<QStringList>> openContacts(Owner owner, OrgRegistryRecords* records,
                                                     QWidget* context, Org org, bool phones) {
  if (!owner) co_return std::nullopt;
  OrgContactCreateCallback create = [owner, records, phones](QString inn,
                                                             QString value) -> QCoro::Task<bool> {
    OrgRegistryRecords& r = alive(owner, records);
    // The argument order differs between the two: phones take the INN first, e-mails take the
    // value first. All are strings, so a swap would compile unnoticed. Deleting follows the same
    // pattern.
    return phones ? r.createPhone(inn, value) : r.createEmail(value, inn);
  };
  OrgContactDeleteCallback remove = [owner, records, phones](QString inn,
                                                             QString value) -> QCoro::Task<bool> {
    OrgRegistryRecords& r = alive(owner, records);
    return phones ? r.deletePhone(inn, value) : r.deleteEmail(value, inn);
  };
  OrgContactGetCallback get = [owner, records, phones](QString inn) -> QCoro::Task<QStringList> {
    OrgRegistryRecords& r = alive(owner, records);
    return phones ? r.getPhones(inn) : r.getEmails(inn);
  };
  OrgContactUpdateCallback change = [owner, records, phones](QString inn, QString oldValue,
                                                             QString newValue) -> QCoro::Task<bool> {
    OrgRegistryRecords& r = alive(owner, records);
    // Here both operations agree: the INN, then the new value, then the old one, while the dialog
    // passes the old value before the new.
    return phones ? r.updatePhone(inn, newValue, oldValue) : r.updateEmail(inn, newValue, oldValue);
  };
  auto shown = phones ? showOrgPhonesDialog(context, create, remove, get, change, std::move(org))
                      : showOrgEmailsDialog(context, create, remove, get, change, std::move(org));
  co_return co_await std::move(shown);
}

// Turns a task with a text result into one without, as the sub-record callbacks need. The text is
// dropped, but an exception from the task still reaches the awaiting dialog.
QCoro::Task<> awaitText(QCoro::Task<QString> task) {
  co_await std::move(task);
}

// An organisation's branches or bank accounts in their dialog (`show`), with the registry's operations
// on them: the dialog's create, delete, list and change go to `create`, `remove`, `list` and `update`.
template <typename Record, typename Page, typename Show>
QCoro::Task<> openSubRecords(Owner owner, OrgRegistryRecords* records, QWidget* context, QString inn,
                             qint64 count, Show show,
                             QCoro::Task<QString> (OrgRegistryRecords::*create)(Record, QString),
                             QCoro::Task<QString> (OrgRegistryRecords::*remove)(QString, QString),
                             QCoro::Task<Page> (OrgRegistryRecords::*list)(QString, std::optional<qint64>,
                                                                           std::optional<qint64>,
                                                                           std::optional<QString>),
                             QCoro::Task<QString> (OrgRegistryRecords::*update)(Record, QString)) {
  if (!owner) co_return;
  auto onCreate = [owner, records, create](QString i, Record r) {
    // The dialog gives the INN first and the record second; the registry method takes them the
    // other way round.
    return awaitText((alive(owner, records).*create)(r, i));
  };
  auto onRemove = [owner, records, remove](QString i, QString key) {
    return awaitText((alive(owner, records).*remove)(i, key));
  };
  auto onList = [owner, records, list](QString i, int page, int limit, std::optional<QString> search) {
    // Page and limit change places: a dialog call with page 2 and limit 50 becomes list(i, 50, 2,
    // search). Both are numbers, so the compiler would not catch a mix-up.
    return (alive(owner, records).*list)(i, limit, page, search);
  };
  auto onUpdate = [owner, records, update](QString i, Record r) {
    return awaitText((alive(owner, records).*update)(r, i));
  };
  auto shown = show(context, std::move(inn), count, onCreate, onRemove, onList, onUpdate);
  co_await std::move(shown);
}

}  // namespace

OrgDialogOpeners orgDialogOpeners(QObject* owner, OrgRegistryRecords* records) {
  // Each opener keeps its own copy of this guarded pointer, so the openers may outlive the
  // controller.
  const Owner o(owner);
  OrgDialogOpeners openers;
  openers.phones = [o, records](QWidget* context, Org org) {
    return openContacts(o, records, context, org, true);
  };
  openers.emails = [o, records](QWidget* context, Org org) {
    return openContacts(o, records, context, org, false);
  };
  openers.branches = [o, records](QWidget* context, QString inn, qint64 count) {
    // Record and Page are deduced from the member pointers, so the four operations must belong to
    // the same kind of record and match the dialog function.
    return openSubRecords(o, records, context, inn, count, &showOrgBranchesDialog,
                          &OrgRegistryRecords::createBranch, &OrgRegistryRecords::deleteBranch,
                          &OrgRegistryRecords::listBranches, &OrgRegistryRecords::updateBranch);
  };
  openers.bankAccounts = [o, records](QWidget* context, QString inn, qint64 count) {
    return openSubRecords(o, records, context, inn, count, &showOrgBankAccountsDialog,
                          &OrgRegistryRecords::createBankAccount, &OrgRegistryRecords::deleteBankAccount,
                          &OrgRegistryRecords::listBankAccounts, &OrgRegistryRecords::updateBankAccount);
  };
  return openers;
}
