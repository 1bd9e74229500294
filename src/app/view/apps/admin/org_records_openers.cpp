/*
 * Adapts a controller's registry operations to the callbacks of the sub-record dialogs.
 * orgRecordsOpeners packs the controller and its operations into a Records value and returns
 * closures; calling one starts a coroutine that wires the callbacks of a dialog, shows it and
 * awaits its task. The callbacks hold their own copy of Records and check the owner before they
 * use the raw operations pointer. The wiring also reorders arguments, since dialogs and registry
 * disagree on their order.
 */
#include "view/apps/admin/org_records_openers.h"

#include <QPointer>

#include "controller/apps/admin/org_registry_actions.h"
#include "controller/my_controller.h"
#include "helpers/widgets/catalogue/org_contacts_dialog.h"
#include "helpers/widgets/catalogue/org_sub_records_dialog.h"

namespace {

// The controller, while it lives, and its registry operations.
struct Records {
  // `records` is a raw pointer to the same object and would dangle after its deletion, so `owner`
  // has to be tested before each use.
  QPointer<MyController> owner;
  OrgRegistryRecords* records = nullptr;

  // The operations, or a failure when the controller has gone (the dialogs show it).
  OrgRegistryRecords& get() const {
    // The callbacks that use get() are plain functions, not coroutines, so this exception leaves
    // the call itself and not a returned task.
    if (!owner) throw ControllerClosed();
    return *records;
  }
};

// The dialogs take no answer of a change; a failure reaches them.
QCoro::Task<> dropAnswer(QCoro::Task<QString> change) {
  // Taking the task by value keeps it alive in this coroutine's frame until it has finished.
  co_await std::move(change);
}

QCoro::Task<> openBankAccounts(Records r, QWidget* context, QString inn, qint64 count) {
  if (!r.owner) co_return;
  // The dialog passes the `inn` first; the registry's create and update take it after the account,
  // while delete and list take it first.
  OrgBankAccountWriteCallback create = [r](QString i, OrgBankAccount a) {
    return dropAnswer(r.get().createBankAccount(std::move(a), std::move(i)));
  };
  OrgBankAccountDeleteCallback remove = [r](QString i, QString account) {
    return dropAnswer(r.get().deleteBankAccount(std::move(i), std::move(account)));
  };
  OrgBankAccountListCallback list = [r](QString i, int page, int limit, std::optional<QString> search) {
    // Page and limit change places here. Both are int, so the compiler would not notice a mix-up:
    // page 2 with limit 50 must arrive as 50, 2.
    return r.get().listBankAccounts(std::move(i), limit, page, std::move(search));
  };
  OrgBankAccountWriteCallback change = [r](QString i, OrgBankAccount a) {
    return dropAnswer(r.get().updateBankAccount(std::move(a), std::move(i)));
  };
  auto shown = showOrgBankAccountsDialog(context, std::move(inn), count, create, remove, list, change);
  co_await std::move(shown);
}

QCoro::Task<> openBranches(Records r, QWidget* context, QString inn, qint64 count) {
  if (!r.owner) co_return;
  OrgBranchWriteCallback create = [r](QString i, OrgBranch b) {
    return dropAnswer(r.get().createBranch(std::move(b), std::move(i)));
  };
  OrgBranchDeleteCallback remove = [r](QString i, QString kpp) {
    return dropAnswer(r.get().deleteBranch(std::move(i), std::move(kpp)));
  };
  OrgBranchListCallback list = [r](QString i, int page, int limit, std::optional<QString> search) {
    return r.get().listBranches(std::move(i), limit, page, std::move(search));
  };
  OrgBranchWriteCallback change = [r](QString i, OrgBranch b) {
    return dropAnswer(r.get().updateBranch(std::move(b), std::move(i)));
  };
  // `create` and `change` have the same type, so swapping them in this call would still compile.
  auto shown = showOrgBranchesDialog(context, std::move(inn), count, create, remove, list, change);
  co_await std::move(shown);
}

// The contact callbacks use `return`, not `co_return`, so they need a finished task to hand back
// when the controller has gone.
QCoro::Task<bool> answerFalse() {
  co_return false;
}

QCoro::Task<std::optional<QStringList>> openContacts(Records r, QWidget* context, Org org, bool phones) {
  if (!r.owner) co_return std::nullopt;
  // The registry's own argument orders differ between e-mails and phones.
  OrgContactCreateCallback create = [r, phones](QString inn, QString value) -> QCoro::Task<bool> {
    if (!r.owner) return answerFalse();
    return phones ? r.records->createPhone(inn, value) : r.records->createEmail(value, inn);
  };
  OrgContactDeleteCallback remove = [r, phones](QString inn, QString value) -> QCoro::Task<bool> {
    if (!r.owner) return answerFalse();
    return phones ? r.records->deletePhone(inn, value) : r.records->deleteEmail(value, inn);
  };
  OrgContactGetCallback get = [r, phones](QString inn) -> QCoro::Task<QStringList> {
    // A plain false cannot stand for a list, so here a closed controller raises ControllerClosed
    // instead.
    return phones ? r.get().getPhones(std::move(inn)) : r.get().getEmails(std::move(inn));
  };
  OrgContactUpdateCallback change = [r, phones](QString inn, QString oldValue,
                                                QString newValue) -> QCoro::Task<bool> {
    if (!r.owner) return answerFalse();
    // The dialog gives the old value first, the registry wants the new one first, for phones and
    // e-mails alike.
    return phones ? r.records->updatePhone(inn, newValue, oldValue)
                  : r.records->updateEmail(inn, newValue, oldValue);
  };
  auto shown = phones ? showOrgPhonesDialog(context, create, remove, get, change, std::move(org))
                      : showOrgEmailsDialog(context, create, remove, get, change, std::move(org));
  const QStringList list = co_await std::move(shown);
  // A value, even an empty list, means the dialog was shown; nullopt means it never opened.
  co_return list;
}

}  // namespace

OrgRecordsOpeners orgRecordsOpeners(MyController* owner, OrgRegistryRecords* records) {
  // Each closure copies `r`, so an opener keeps working after the OrgRecordsOpeners it came from
  // is destroyed.
  const Records r{owner, records};
  OrgRecordsOpeners openers;
  openers.openBankAccounts = [r](QWidget* context, QString inn, qint64 count) {
    return openBankAccounts(r, context, std::move(inn), count);
  };
  openers.openBranches = [r](QWidget* context, QString inn, qint64 count) {
    return openBranches(r, context, std::move(inn), count);
  };
  openers.openEmails = [r](QWidget* context, Org org) {
    return openContacts(r, context, std::move(org), false);
  };
  openers.openPhones = [r](QWidget* context, Org org) {
    return openContacts(r, context, std::move(org), true);
  };
  return openers;
}
