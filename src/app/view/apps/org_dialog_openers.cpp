#include "view/apps/org_dialog_openers.h"

#include <QPointer>

#include "controller/apps/admin/org_registry_actions.h"
#include "controller/my_controller.h"
#include "helpers/widgets/org_contacts_dialog.h"
#include "helpers/widgets/org_sub_records_dialog.h"

namespace {

using Owner = QPointer<QObject>;

// The operations of a controller that may be gone by the time a dialog calls them: a gone controller
// is reported to the dialog as a failure.
OrgRegistryRecords& alive(const Owner& owner, OrgRegistryRecords* records) {
  if (!owner) throw ControllerClosed();
  return *records;
}

QCoro::Task<std::optional<QStringList>> openContacts(Owner owner, OrgRegistryRecords* records,
                                                     QWidget* context, Org org, bool phones) {
  if (!owner) co_return std::nullopt;
  OrgContactCreateCallback create = [owner, records, phones](QString inn,
                                                             QString value) -> QCoro::Task<bool> {
    OrgRegistryRecords& r = alive(owner, records);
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
    return phones ? r.updatePhone(inn, newValue, oldValue) : r.updateEmail(inn, newValue, oldValue);
  };
  auto shown = phones ? showOrgPhonesDialog(context, create, remove, get, change, std::move(org))
                      : showOrgEmailsDialog(context, create, remove, get, change, std::move(org));
  co_return co_await std::move(shown);
}

QCoro::Task<> awaitText(QCoro::Task<QString> task) {
  co_await std::move(task);
}

QCoro::Task<> openBranches(Owner owner, OrgRegistryRecords* records, QWidget* context, QString inn,
                           qint64 count) {
  if (!owner) co_return;
  OrgBranchWriteCallback create = [owner, records](QString i, OrgBranch b) {
    return awaitText(alive(owner, records).createBranch(b, i));
  };
  OrgBranchDeleteCallback remove = [owner, records](QString i, QString kpp) {
    return awaitText(alive(owner, records).deleteBranch(i, kpp));
  };
  OrgBranchListCallback list = [owner, records](QString i, int page, int limit,
                                                std::optional<QString> search) {
    return alive(owner, records).listBranches(i, limit, page, search);
  };
  OrgBranchWriteCallback change = [owner, records](QString i, OrgBranch b) {
    return awaitText(alive(owner, records).updateBranch(b, i));
  };
  auto shown = showOrgBranchesDialog(context, std::move(inn), count, create, remove, list, change);
  co_await std::move(shown);
}

QCoro::Task<> openBankAccounts(Owner owner, OrgRegistryRecords* records, QWidget* context, QString inn,
                               qint64 count) {
  if (!owner) co_return;
  OrgBankAccountWriteCallback create = [owner, records](QString i, OrgBankAccount a) {
    return awaitText(alive(owner, records).createBankAccount(a, i));
  };
  OrgBankAccountDeleteCallback remove = [owner, records](QString i, QString account) {
    return awaitText(alive(owner, records).deleteBankAccount(i, account));
  };
  OrgBankAccountListCallback list = [owner, records](QString i, int page, int limit,
                                                     std::optional<QString> search) {
    return alive(owner, records).listBankAccounts(i, limit, page, search);
  };
  OrgBankAccountWriteCallback change = [owner, records](QString i, OrgBankAccount a) {
    return awaitText(alive(owner, records).updateBankAccount(a, i));
  };
  auto shown = showOrgBankAccountsDialog(context, std::move(inn), count, create, remove, list, change);
  co_await std::move(shown);
}

}  // namespace

OrgDialogOpeners orgDialogOpeners(QObject* owner, OrgRegistryRecords* records) {
  const Owner o(owner);
  OrgDialogOpeners openers;
  openers.phones = [o, records](QWidget* context, Org org) {
    return openContacts(o, records, context, org, true);
  };
  openers.emails = [o, records](QWidget* context, Org org) {
    return openContacts(o, records, context, org, false);
  };
  openers.branches = [o, records](QWidget* context, QString inn, qint64 count) {
    return openBranches(o, records, context, inn, count);
  };
  openers.bankAccounts = [o, records](QWidget* context, QString inn, qint64 count) {
    return openBankAccounts(o, records, context, inn, count);
  };
  return openers;
}
