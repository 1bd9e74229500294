/*
 * Implements the OrgsRepository interface over a shared OrgsApiClient, covering organisations and
 * the emails, phones, bank accounts and branches that belong to them. Every operation returns a
 * QCoro task, and those on the belonging records take the organisation's INN to say whose record
 * is meant. No results are kept between calls, so reading again means asking the client again.
 */
#pragma once

#include <memory>

#include "domain/repositories/orgs_repository.h"

// A forward declaration is enough for a shared_ptr member, and it keeps the client's header out of
// every file that includes this one.
class OrgsApiClient;

// The organisation registry through the authorised client, which sends the user's token.
class OrgsRepositoryImpl : public OrgsRepository {
 public:
  explicit OrgsRepositoryImpl(std::shared_ptr<OrgsApiClient> client);

  QCoro::Task<PaginatedOrgs> listOrgs(qint64 limit, qint64 page, std::optional<QString> search) override;
  QCoro::Task<QStringList> listINNs() override;
  QCoro::Task<Org> getOrg(QString inn) override;
  QCoro::Task<Org> getOrgHeading(QString inn) override;
  QCoro::Task<SearchOrgsResult> searchOrgs(QString query, QStringList statuses) override;
  QCoro::Task<QString> createOrg(Org org) override;
  QCoro::Task<QString> updateOrg(Org org) override;
  QCoro::Task<QString> fetchCreate(QString inn) override;
  QCoro::Task<QString> fetchUpdate(QString inn) override;
  QCoro::Task<FetchUpdateBatchResult> fetchUpdateBatch(QStringList inns) override;
  QCoro::Task<QString> deleteOrg(QString inn) override;
  QCoro::Task<DeleteOrgBatchResult> deleteOrgBatch(QStringList inns) override;

  QCoro::Task<QStringList> getEmails(QString inn) override;
  QCoro::Task<QString> createEmail(QString email, QString inn) override;
  // New value first, then old: three QStrings in a row give the compiler nothing to catch a swap
  // with.
  QCoro::Task<QString> updateEmail(QString inn, QString newEmail, QString oldEmail) override;
  QCoro::Task<QString> deleteEmail(QString email, QString inn) override;
  QCoro::Task<QStringList> getPhones(QString inn) override;
  QCoro::Task<QString> createPhone(QString inn, QString phone) override;
  QCoro::Task<QString> updatePhone(QString inn, QString newPhone, QString oldPhone) override;
  QCoro::Task<QString> deletePhone(QString inn, QString phone) override;

  QCoro::Task<PaginatedBankAccounts> listBankAccounts(QString inn, std::optional<qint64> limit,
                                                      std::optional<qint64> page,
                                                      std::optional<QString> search) override;
  QCoro::Task<QString> createBankAccount(OrgBankAccount bankAccount, QString inn) override;
  QCoro::Task<QString> updateBankAccount(OrgBankAccount bankAccount, QString inn) override;
  QCoro::Task<QString> deleteBankAccount(QString inn, QString settlementAccount) override;
  QCoro::Task<PaginatedBranches> listBranches(QString inn, std::optional<qint64> limit,
                                              std::optional<qint64> page,
                                              std::optional<QString> search) override;
  QCoro::Task<QString> createBranch(OrgBranch branch, QString inn) override;
  QCoro::Task<QString> updateBranch(OrgBranch branch, QString inn) override;
  QCoro::Task<QString> deleteBranch(QString inn, QString kpp) override;

 private:
  // The coroutines reach the client through this member and take no copy of the pointer, so the
  // repository should outlive the tasks it has started.
  std::shared_ptr<OrgsApiClient> _client;
};
