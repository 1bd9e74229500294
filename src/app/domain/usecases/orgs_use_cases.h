/*
 * Serves organisations and the records attached to them: e-mails, phones, bank accounts and
 * branches. An organisation is addressed by its inn, which callers pass again on each call because
 * nothing is kept here but the repository. Each method is a single repository call whose task goes
 * straight back, and the text values are not validated on the way. Argument order differs between
 * similar methods, so check it at each call.
 */
#pragma once

#include <memory>

#include "domain/repositories/orgs_repository.h"

// Forwards to the orgs repository, filling what the screens do not give.
class OrgsUseCases {
 public:
  // Expects a non-null repository, as the pointer is used unchecked.
  explicit OrgsUseCases(std::shared_ptr<OrgsRepository> repository) : _repository(std::move(repository)) {}

  // Pages of 20, unsorted.
  QCoro::Task<PaginatedOrgs> listOrgs(qint64 page, std::optional<QString> search = std::nullopt) {
    // The page size is fixed here and the page comes from the caller: listOrgs(3) reaches the
    // repository as 20, 3, nullopt.
    return _repository->listOrgs(20, page, std::move(search));
  }
  QCoro::Task<QStringList> listINNs() { return _repository->listINNs(); }
  QCoro::Task<Org> getOrg(QString inn) { return _repository->getOrg(std::move(inn)); }
  QCoro::Task<Org> getOrgHeading(QString inn) { return _repository->getOrgHeading(std::move(inn)); }
  QCoro::Task<SearchOrgsResult> searchOrgs(QString query, QStringList statuses) {
    return _repository->searchOrgs(std::move(query), std::move(statuses));
  }
  QCoro::Task<QString> createOrg(Org org) { return _repository->createOrg(std::move(org)); }
  // No separate inn is passed, so the Org value is all the repository gets to identify the record
  // and its new content.
  QCoro::Task<QString> updateOrg(Org org) { return _repository->updateOrg(std::move(org)); }
  // Takes only the inn, unlike createOrg, which needs a filled Org from the caller.
  QCoro::Task<QString> fetchCreate(QString inn) { return _repository->fetchCreate(std::move(inn)); }
  QCoro::Task<QString> fetchUpdate(QString inn) { return _repository->fetchUpdate(std::move(inn)); }
  QCoro::Task<FetchUpdateBatchResult> fetchUpdateBatch(QStringList inns) {
    return _repository->fetchUpdateBatch(std::move(inns));
  }
  QCoro::Task<QString> deleteOrg(QString inn) { return _repository->deleteOrg(std::move(inn)); }
  QCoro::Task<DeleteOrgBatchResult> deleteOrgBatch(QStringList inns) {
    return _repository->deleteOrgBatch(std::move(inns));
  }
  QCoro::Task<QStringList> getEmails(QString inn) { return _repository->getEmails(std::move(inn)); }
  // The e-mail comes first and the inn second, the reverse of createPhone. Both are strings, so
  // copying the order from one to the other compiles and sends the values in the wrong places.
  QCoro::Task<QString> createEmail(QString email, QString inn) {
    return _repository->createEmail(std::move(email), std::move(inn));
  }
  // The new address comes before the old one. The old value tells which entry is meant, as e-mails
  // have no id in these calls.
  QCoro::Task<QString> updateEmail(QString inn, QString newEmail, QString oldEmail) {
    return _repository->updateEmail(std::move(inn), std::move(newEmail), std::move(oldEmail));
  }
  QCoro::Task<QString> deleteEmail(QString email, QString inn) {
    return _repository->deleteEmail(std::move(email), std::move(inn));
  }
  QCoro::Task<QStringList> getPhones(QString inn) { return _repository->getPhones(std::move(inn)); }
  // Here the inn comes first, unlike in createEmail.
  QCoro::Task<QString> createPhone(QString inn, QString phone) {
    return _repository->createPhone(std::move(inn), std::move(phone));
  }
  // As with updateEmail, the new value comes before the old one.
  QCoro::Task<QString> updatePhone(QString inn, QString newPhone, QString oldPhone) {
    return _repository->updatePhone(std::move(inn), std::move(newPhone), std::move(oldPhone));
  }
  QCoro::Task<QString> deletePhone(QString inn, QString phone) {
    return _repository->deletePhone(std::move(inn), std::move(phone));
  }
  // Limit and page are optional here, and nullopt is passed on; the fixed 20 of listOrgs does not
  // apply.
  QCoro::Task<PaginatedBankAccounts> listBankAccounts(QString inn, std::optional<qint64> limit,
                                                      std::optional<qint64> page,
                                                      std::optional<QString> search) {
    return _repository->listBankAccounts(std::move(inn), std::move(limit), std::move(page),
                                         std::move(search));
  }
  QCoro::Task<QString> createBankAccount(OrgBankAccount bankAccount, QString inn) {
    return _repository->createBankAccount(std::move(bankAccount), std::move(inn));
  }
  // Takes no old key, unlike updateEmail and updatePhone: the account value itself is all that
  // tells the repository which account to change.
  QCoro::Task<QString> updateBankAccount(OrgBankAccount bankAccount, QString inn) {
    return _repository->updateBankAccount(std::move(bankAccount), std::move(inn));
  }
  QCoro::Task<QString> deleteBankAccount(QString inn, QString settlementAccount) {
    return _repository->deleteBankAccount(std::move(inn), std::move(settlementAccount));
  }
  QCoro::Task<PaginatedBranches> listBranches(QString inn, std::optional<qint64> limit,
                                              std::optional<qint64> page, std::optional<QString> search) {
    return _repository->listBranches(std::move(inn), std::move(limit), std::move(page), std::move(search));
  }
  QCoro::Task<QString> createBranch(OrgBranch branch, QString inn) {
    return _repository->createBranch(std::move(branch), std::move(inn));
  }
  QCoro::Task<QString> updateBranch(OrgBranch branch, QString inn) {
    return _repository->updateBranch(std::move(branch), std::move(inn));
  }
  // A branch is picked by inn and kpp together, in that order.
  QCoro::Task<QString> deleteBranch(QString inn, QString kpp) {
    return _repository->deleteBranch(std::move(inn), std::move(kpp));
  }

 private:
  // The only state of the class, held for as long as the object lives.
  std::shared_ptr<OrgsRepository> _repository;
};
