/*
 * Holds the registry operations that do not depend on a list: searching, refreshing and checking
 * an organisation, and changing its contacts and sub-records. The free functions receive the
 * controller whose guard wraps their requests, plus a shared pointer that keeps the use cases
 * alive while a coroutine is suspended. OrgRegistryRecords forwards bank account, branch and
 * contact reads and writes to the use cases. Its six e-mail and phone operations are instead
 * packed into a ContactChange and pass through the virtual changeContact, which leads to
 * sendContactChange. The owner is held by reference or raw pointer, so it must outlive the running
 * tasks.
 */
#include "controller/apps/admin/org_registry_actions.h"

#include "controller/paged_list_controller.h"
#include "domain/usecases/orgs_use_cases.h"

namespace org_registry {

// Works on its own copy of the list and leaves the caller's untouched. Replace and remove affect
// the first match and do nothing without one: replacing "b" by "c" turns ["a", "b"] into ["a",
// "c"], and removing "a" from ["a", "a"] leaves one. Add does not look for duplicates.
QStringList ContactChange::appliedTo(QStringList list) const {
  switch (kind) {
    case Kind::add:
      list.append(value);
      break;
    case Kind::replace:
      if (const qsizetype at = list.indexOf(oldValue); at >= 0) list[at] = value;
      break;
    case Kind::remove:
      list.removeOne(value);
      break;
  }
  return list;
}

// Blank text gives an empty list without a request. A failure is shown and also gives an empty
// list, so the caller cannot tell it from a search without matches.
QCoro::Task<QList<Org>> searchActive(MyController& owner, std::shared_ptr<OrgsUseCases> useCases,
                                     QString query) {
  const QString text = query.trimmed();
  if (text.isEmpty()) co_return QList<Org>{};
  QList<Org> found;
  try {
    auto request = useCases->searchOrgs(text, {QStringLiteral("ACTIVE")});
    found = (co_await owner.guard(std::move(request))).items;
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), QStringLiteral("root.fetch_org.failed"));
  }
  co_return found;
}

QCoro::Task<std::optional<Org>> fetchRefreshed(MyController& owner, std::shared_ptr<OrgsUseCases> useCases,
                                               QString inn) {
  const QString trimmed = inn.trimmed();
  if (trimmed.isEmpty()) co_return std::nullopt;
  std::optional<Org> result;
  try {
    // The order matters: the refresh has to finish before the record is read, or the read could
    // return the old data. The refresh's own answer is not used, and if it fails the read is
    // skipped and result stays empty.
    auto refresh = useCases->fetchUpdate(trimmed);
    co_await owner.guard(std::move(refresh));
    auto read = useCases->getOrg(trimmed);
    result = co_await owner.guard(std::move(read));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), QStringLiteral("root.fetch_org.failed"));
  }
  co_return result;
}

std::optional<Org> checkedForUpdate(const Org& org) {
  const QString inn = org.inn.trimmed();
  const QString ogrn = org.ogrn.trimmed();
  const QString fullName = org.fullName.trimmed();
  // One blank field out of the three is enough to refuse, and all three share the same message.
  // Text made up of spaces counts as blank.
  if (inn.isEmpty() || ogrn.isEmpty() || fullName.isEmpty()) {
    list_messages::showErrorText(tr_(QStringLiteral("admin_org_inn_required")));
    return std::nullopt;
  }
  // Only these three fields are trimmed; the rest are passed on as given. Designated initialisers
  // must follow the declaration order of the fields.
  return org.copyWith({.fullName = fullName, .inn = inn, .ogrn = ogrn});
}

QCoro::Task<> sendContactChange(MyController& owner, std::shared_ptr<OrgsUseCases> useCases, QString inn,
                                ContactChange change) {
  using Field = ContactChange::Field;
  using Kind = ContactChange::Kind;
  const bool emails = change.field == Field::emails;
  // The lambda is an ordinary function, not a coroutine: it has no co_return and finishes before
  // the await below, so capturing by reference is sound here. Watch the argument order, which
  // differs between the e-mail and phone calls: createEmail takes the address first, createPhone
  // the INN first. All are QString, so a swap would still compile.
  QCoro::Task<QString> request = [&]() -> QCoro::Task<QString> {
    switch (change.kind) {
      case Kind::add:
        return emails ? useCases->createEmail(change.value, inn) : useCases->createPhone(inn, change.value);
      case Kind::replace:
        return emails ? useCases->updateEmail(inn, change.value, change.oldValue)
                      : useCases->updatePhone(inn, change.value, change.oldValue);
      case Kind::remove:
        break;
    }
    return emails ? useCases->deleteEmail(change.value, inn) : useCases->deletePhone(inn, change.value);
  }();
  // The service's answer is dropped. A failure is not shown here but reaches the caller, and both
  // changeContact versions turn it into a message.
  co_await owner.guard(std::move(request));
}

}  // namespace org_registry

using org_registry::ContactChange;

// Only stores the owner, so a controller may pass itself while it is still being constructed.
OrgRegistryRecords::OrgRegistryRecords(MyController* owner, std::shared_ptr<OrgsUseCases> useCases)
    : _orgsUseCases(std::move(useCases)), _owner(owner) {}

OrgRegistryRecords::~OrgRegistryRecords() = default;

// Like the other bank account and branch operations here, this returns the use case's task
// directly, without guard or message; failures are left to the caller.
QCoro::Task<PaginatedBankAccounts> OrgRegistryRecords::listBankAccounts(QString inn,
                                                                        std::optional<qint64> limit,
                                                                        std::optional<qint64> page,
                                                                        std::optional<QString> search) {
  return _orgsUseCases->listBankAccounts(std::move(inn), limit, page, std::move(search));
}
QCoro::Task<QString> OrgRegistryRecords::createBankAccount(OrgBankAccount bankAccount, QString inn) {
  return _orgsUseCases->createBankAccount(std::move(bankAccount), std::move(inn));
}
QCoro::Task<QString> OrgRegistryRecords::updateBankAccount(OrgBankAccount bankAccount, QString inn) {
  return _orgsUseCases->updateBankAccount(std::move(bankAccount), std::move(inn));
}
QCoro::Task<QString> OrgRegistryRecords::deleteBankAccount(QString inn, QString settlementAccount) {
  return _orgsUseCases->deleteBankAccount(std::move(inn), std::move(settlementAccount));
}
QCoro::Task<PaginatedBranches> OrgRegistryRecords::listBranches(QString inn, std::optional<qint64> limit,
                                                                std::optional<qint64> page,
                                                                std::optional<QString> search) {
  return _orgsUseCases->listBranches(std::move(inn), limit, page, std::move(search));
}
QCoro::Task<QString> OrgRegistryRecords::createBranch(OrgBranch branch, QString inn) {
  return _orgsUseCases->createBranch(std::move(branch), std::move(inn));
}
QCoro::Task<QString> OrgRegistryRecords::updateBranch(OrgBranch branch, QString inn) {
  return _orgsUseCases->updateBranch(std::move(branch), std::move(inn));
}
QCoro::Task<QString> OrgRegistryRecords::deleteBranch(QString inn, QString kpp) {
  return _orgsUseCases->deleteBranch(std::move(inn), std::move(kpp));
}
QCoro::Task<QStringList> OrgRegistryRecords::getEmails(QString inn) {
  return _orgsUseCases->getEmails(std::move(inn));
}
QCoro::Task<QStringList> OrgRegistryRecords::getPhones(QString inn) {
  return _orgsUseCases->getPhones(std::move(inn));
}

// oldValue is left out here, as only a replacement reads it.
QCoro::Task<bool> OrgRegistryRecords::createEmail(QString email, QString inn) {
  return changeContact(std::move(inn),
                       {ContactChange::Field::emails, ContactChange::Kind::add, std::move(email)});
}
// The new address goes into value and the old one into oldValue; both are strings, so swapping
// them would compile and ask for the reverse change.
QCoro::Task<bool> OrgRegistryRecords::updateEmail(QString inn, QString newEmail, QString oldEmail) {
  return changeContact(std::move(inn), {ContactChange::Field::emails, ContactChange::Kind::replace,
                                        std::move(newEmail), std::move(oldEmail)});
}
QCoro::Task<bool> OrgRegistryRecords::deleteEmail(QString email, QString inn) {
  return changeContact(std::move(inn),
                       {ContactChange::Field::emails, ContactChange::Kind::remove, std::move(email)});
}
QCoro::Task<bool> OrgRegistryRecords::createPhone(QString inn, QString phone) {
  return changeContact(std::move(inn),
                       {ContactChange::Field::phones, ContactChange::Kind::add, std::move(phone)});
}
QCoro::Task<bool> OrgRegistryRecords::updatePhone(QString inn, QString newPhone, QString oldPhone) {
  return changeContact(std::move(inn), {ContactChange::Field::phones, ContactChange::Kind::replace,
                                        std::move(newPhone), std::move(oldPhone)});
}
QCoro::Task<bool> OrgRegistryRecords::deletePhone(QString inn, QString phone) {
  return changeContact(std::move(inn),
                       {ContactChange::Field::phones, ContactChange::Kind::remove, std::move(phone)});
}

// The version for owners without list rows to maintain: it neither marks anything busy nor patches
// a row. OrgListController overrides it to do both.
QCoro::Task<bool> OrgRegistryRecords::changeContact(QString inn, ContactChange change) {
  auto send = org_registry::sendContactChange(*_owner, _orgsUseCases, std::move(inn), std::move(change));
  // failureOf returns the outcome as a value, so a failed request becomes a message and the answer
  // false rather than an exception from this await.
  const Attempt<void> failure = co_await _owner->failureOf(std::move(send));
  if (failure.failed()) list_messages::showError(failure.error, QStringLiteral("root.update_org.failed"));
  co_return !failure.failed();
}
