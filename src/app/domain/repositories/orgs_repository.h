#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/batch_results.h"
#include "domain/entities/org.h"

// The service's registry of organisations, keyed by INN, with their bank accounts, branches, e-mail
// addresses and phone numbers. Changes yield the service's message text.
class OrgsRepository {
 public:
  virtual ~OrgsRepository() = default;

  virtual QCoro::Task<PaginatedOrgs> listOrgs(qint64 limit, qint64 page, std::optional<QString> search) = 0;
  virtual QCoro::Task<QStringList> listINNs() = 0;
  virtual QCoro::Task<Org> getOrg(QString inn) = 0;
  // What a list naming the organisation keeps of its record: the INN, the names bounded as shown
  // names and source "db", nothing else. Never saved back: an edit reads the whole record.
  virtual QCoro::Task<Org> getOrgHeading(QString inn) = 0;
  virtual QCoro::Task<SearchOrgsResult> searchOrgs(QString query, QStringList statuses) = 0;
  // Branches and bank accounts of the organisation are not sent: they have operations of their own.
  virtual QCoro::Task<QString> createOrg(Org org) = 0;
  virtual QCoro::Task<QString> updateOrg(Org org) = 0;
  virtual QCoro::Task<QString> fetchCreate(QString inn) = 0;
  virtual QCoro::Task<QString> fetchUpdate(QString inn) = 0;
  virtual QCoro::Task<FetchUpdateBatchResult> fetchUpdateBatch(QStringList inns) = 0;
  virtual QCoro::Task<QString> deleteOrg(QString inn) = 0;
  virtual QCoro::Task<DeleteOrgBatchResult> deleteOrgBatch(QStringList inns) = 0;

  virtual QCoro::Task<QStringList> getEmails(QString inn) = 0;
  virtual QCoro::Task<QString> createEmail(QString email, QString inn) = 0;
  virtual QCoro::Task<QString> updateEmail(QString inn, QString newEmail, QString oldEmail) = 0;
  virtual QCoro::Task<QString> deleteEmail(QString email, QString inn) = 0;
  virtual QCoro::Task<QStringList> getPhones(QString inn) = 0;
  virtual QCoro::Task<QString> createPhone(QString inn, QString phone) = 0;
  virtual QCoro::Task<QString> updatePhone(QString inn, QString newPhone, QString oldPhone) = 0;
  virtual QCoro::Task<QString> deletePhone(QString inn, QString phone) = 0;

  virtual QCoro::Task<PaginatedBankAccounts> listBankAccounts(QString inn, std::optional<qint64> limit,
                                                              std::optional<qint64> page,
                                                              std::optional<QString> search) = 0;
  virtual QCoro::Task<QString> createBankAccount(OrgBankAccount bankAccount, QString inn) = 0;
  virtual QCoro::Task<QString> updateBankAccount(OrgBankAccount bankAccount, QString inn) = 0;
  virtual QCoro::Task<QString> deleteBankAccount(QString inn, QString settlementAccount) = 0;
  virtual QCoro::Task<PaginatedBranches> listBranches(QString inn, std::optional<qint64> limit,
                                                      std::optional<qint64> page,
                                                      std::optional<QString> search) = 0;
  virtual QCoro::Task<QString> createBranch(OrgBranch branch, QString inn) = 0;
  virtual QCoro::Task<QString> updateBranch(OrgBranch branch, QString inn) = 0;
  virtual QCoro::Task<QString> deleteBranch(QString inn, QString kpp) = 0;
};
