/*
 * Passes calls about a workspace's organizations and their bank accounts, branches, emails and
 * phones on to the repository, and returns its tasks without awaiting them. An organization is
 * addressed by its inn, and the nested records by the inn plus a value of their own, such as the
 * kpp of a branch or the text of an email. Only the organization list has a page size fixed here.
 * Many parameters are neighbouring QStrings in mostly alphabetical order, so check the order at
 * each call: a swap still compiles.
 */
#pragma once

#include <memory>

#include "domain/repositories/ws_orgs_repository.h"

class WsOrgsUseCases {
 public:
  /* Used by listWsOrgs alone; bank accounts and branches take their limit from the caller. */
  static constexpr qint64 orgsPageSize = 20;

  explicit WsOrgsUseCases(std::shared_ptr<WsOrgsRepository> repository)
      : _repository(std::move(repository)) {}

  QCoro::Task<PaginatedWsOrgs> listWsOrgs(qint64 page, std::optional<QString> search) {
    /* The last two arguments are left unset, so callers of this method have no say in them. */
    return _repository->listWsOrgs(orgsPageSize, page, std::move(search), std::nullopt, std::nullopt);
  }
  QCoro::Task<WsOrg> getWsOrg(QString inn) { return _repository->getWsOrg(std::move(inn)); }
  /* Takes the same inn as getWsOrg and also yields a WsOrg, but goes to the repository's copy
     operation instead of its read, so it does not replace a plain lookup. */
  QCoro::Task<WsOrg> copyGlobalOrg(QString inn) { return _repository->copyGlobalOrg(std::move(inn)); }
  /* All eight values are plain strings with no optional among them, so the signature has no way to
     say that a field stays as it is; a caller has to supply each one. The inn, fourth in the list,
     tells which organization is meant. */
  QCoro::Task<QString> updateWsOrg(QString actualAddress, QString addressFull, QString fullName, QString inn,
                                   QString managementFullName, QString managementPost,
                                   QString managementShortName, QString shortName) {
    return _repository->updateWsOrg(std::move(actualAddress), std::move(addressFull), std::move(fullName),
                                    std::move(inn), std::move(managementFullName), std::move(managementPost),
                                    std::move(managementShortName), std::move(shortName));
  }
  QCoro::Task<QString> deleteWsOrg(QString inn) { return _repository->deleteWsOrg(std::move(inn)); }
  /* The list is forwarded as given: an empty list or repeated inns are not filtered out here. */
  QCoro::Task<DeleteWsOrgBatchResult> deleteWsOrgBatch(QStringList inns) {
    return _repository->deleteWsOrgBatch(std::move(inns));
  }
  /* The inn is required, while limit, page and search may each be nullopt. They have no default
     arguments, so a caller must pass nullopt explicitly. */
  QCoro::Task<PaginatedWsBankAccounts> listWsBankAccounts(QString inn, std::optional<qint64> limit,
                                                          std::optional<qint64> page,
                                                          std::optional<QString> search) {
    return _repository->listWsBankAccounts(std::move(inn), std::move(limit), std::move(page),
                                           std::move(search));
  }
  QCoro::Task<QString> createWsBankAccount(QString bankName, QString bik, QString correspondentAccount,
                                           QString inn, QString kpp, QString settlementAccount) {
    return _repository->createWsBankAccount(std::move(bankName), std::move(bik),
                                            std::move(correspondentAccount), std::move(inn), std::move(kpp),
                                            std::move(settlementAccount));
  }
  /* The parameters match createWsBankAccount one for one. There is no separate old
     settlementAccount, so this call cannot express a change from one account number to another. */
  QCoro::Task<QString> updateWsBankAccount(QString bankName, QString bik, QString correspondentAccount,
                                           QString inn, QString kpp, QString settlementAccount) {
    return _repository->updateWsBankAccount(std::move(bankName), std::move(bik),
                                            std::move(correspondentAccount), std::move(inn), std::move(kpp),
                                            std::move(settlementAccount));
  }
  QCoro::Task<QString> deleteWsBankAccount(QString inn, QString settlementAccount) {
    return _repository->deleteWsBankAccount(std::move(inn), std::move(settlementAccount));
  }
  QCoro::Task<PaginatedWsBranches> listWsBranches(QString inn, std::optional<qint64> limit,
                                                  std::optional<qint64> page, std::optional<QString> search) {
    return _repository->listWsBranches(std::move(inn), std::move(limit), std::move(page), std::move(search));
  }
  QCoro::Task<QString> createWsBranch(QString addressFull, QString inn, QString kpp) {
    return _repository->createWsBranch(std::move(addressFull), std::move(inn), std::move(kpp));
  }
  /* Takes the same three values as createWsBranch. With no old and new kpp to tell apart,
     addressFull is the value left to change. */
  QCoro::Task<QString> updateWsBranch(QString addressFull, QString inn, QString kpp) {
    return _repository->updateWsBranch(std::move(addressFull), std::move(inn), std::move(kpp));
  }
  QCoro::Task<QString> deleteWsBranch(QString inn, QString kpp) {
    return _repository->deleteWsBranch(std::move(inn), std::move(kpp));
  }
  /* Emails and phones come back as a plain list with no limit or page, unlike bank accounts and
     branches. */
  QCoro::Task<QStringList> getWsEmails(QString inn) { return _repository->getWsEmails(std::move(inn)); }
  QCoro::Task<QString> createWsEmail(QString email, QString inn) {
    return _repository->createWsEmail(std::move(email), std::move(inn));
  }
  /* An email has no id, so the old text is what picks the record to change. The new value comes
     before the old one, as in updateWsPhone. */
  QCoro::Task<QString> updateWsEmail(QString inn, QString newEmail, QString oldEmail) {
    return _repository->updateWsEmail(std::move(inn), std::move(newEmail), std::move(oldEmail));
  }
  /* The email comes before the inn here, but deleteWsPhone takes the inn before the phone. Copying
     a call from one to the other without swapping the arguments would still compile. */
  QCoro::Task<QString> deleteWsEmail(QString email, QString inn) {
    return _repository->deleteWsEmail(std::move(email), std::move(inn));
  }
  QCoro::Task<QStringList> getWsPhones(QString inn) { return _repository->getWsPhones(std::move(inn)); }
  QCoro::Task<QString> createWsPhone(QString inn, QString phone) {
    return _repository->createWsPhone(std::move(inn), std::move(phone));
  }
  QCoro::Task<QString> updateWsPhone(QString inn, QString newPhone, QString oldPhone) {
    return _repository->updateWsPhone(std::move(inn), std::move(newPhone), std::move(oldPhone));
  }
  QCoro::Task<QString> deleteWsPhone(QString inn, QString phone) {
    return _repository->deleteWsPhone(std::move(inn), std::move(phone));
  }

 private:
  std::shared_ptr<WsOrgsRepository> _repository;
};
