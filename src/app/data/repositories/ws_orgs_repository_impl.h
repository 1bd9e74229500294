/*
 * Declares the client-backed implementation of the workspace organisations interface. Callers work
 * with domain types and `QCoro` tasks, while the client stays a private detail. The object holds
 * nothing but a share of that client, so calls do not depend on earlier ones through the
 * repository itself.
 */
#pragma once

#include <memory>

#include "domain/repositories/ws_orgs_repository.h"

// A forward declaration is enough for a `shared_ptr` member, and it spares users of this header
// the client's own header. The source file includes the full type because it calls it.
class WsOrgsApiClient;

// Through the authorised client, which chooses and checks the token: the repository passes none.
class WsOrgsRepositoryImpl : public WsOrgsRepository {
 public:
  // `explicit` stops a client pointer from turning into a repository silently. A null client is
  // not checked, and every method dereferences it.
  explicit WsOrgsRepositoryImpl(std::shared_ptr<WsOrgsApiClient> client) : _client(std::move(client)) {}

  // Arguments are taken by value, so a suspended task owns its copies and the caller's strings may
  // go away meanwhile.
  QCoro::Task<PaginatedWsOrgs> listWsOrgs(qint64 limit, qint64 page, std::optional<QString> search,
                                          std::optional<QString> sortBy,
                                          std::optional<QString> sortOrder) override;
  QCoro::Task<WsOrg> getWsOrg(QString inn) override;
  QCoro::Task<WsOrg> copyGlobalOrg(QString inn) override;
  // Has no parameters for alias, notes or the own flag; the implementation reads those from the
  // service.
  QCoro::Task<QString> updateWsOrg(QString actualAddress, QString addressFull, QString fullName, QString inn,
                                   QString managementFullName, QString managementPost,
                                   QString managementShortName, QString shortName) override;
  QCoro::Task<QString> deleteWsOrg(QString inn) override;
  // Can succeed in part, so inspect the errors in the result as well.
  QCoro::Task<DeleteWsOrgBatchResult> deleteWsOrgBatch(QStringList inns) override;
  QCoro::Task<PaginatedWsBankAccounts> listWsBankAccounts(QString inn, std::optional<qint64> limit,
                                                          std::optional<qint64> page,
                                                          std::optional<QString> search) override;
  QCoro::Task<QString> createWsBankAccount(QString bankName, QString bik, QString correspondentAccount,
                                           QString inn, QString kpp, QString settlementAccount) override;
  QCoro::Task<QString> updateWsBankAccount(QString bankName, QString bik, QString correspondentAccount,
                                           QString inn, QString kpp, QString settlementAccount) override;
  QCoro::Task<QString> deleteWsBankAccount(QString inn, QString settlementAccount) override;
  QCoro::Task<PaginatedWsBranches> listWsBranches(QString inn, std::optional<qint64> limit,
                                                  std::optional<qint64> page,
                                                  std::optional<QString> search) override;
  QCoro::Task<QString> createWsBranch(QString addressFull, QString inn, QString kpp) override;
  QCoro::Task<QString> updateWsBranch(QString addressFull, QString inn, QString kpp) override;
  QCoro::Task<QString> deleteWsBranch(QString inn, QString kpp) override;
  QCoro::Task<QStringList> getWsEmails(QString inn) override;
  QCoro::Task<QString> createWsEmail(QString email, QString inn) override;
  // Takes the new value before the old, as does `updateWsPhone`.
  QCoro::Task<QString> updateWsEmail(QString inn, QString newEmail, QString oldEmail) override;
  QCoro::Task<QString> deleteWsEmail(QString email, QString inn) override;
  QCoro::Task<QStringList> getWsPhones(QString inn) override;
  QCoro::Task<QString> createWsPhone(QString inn, QString phone) override;
  QCoro::Task<QString> updateWsPhone(QString inn, QString newPhone, QString oldPhone) override;
  QCoro::Task<QString> deleteWsPhone(QString inn, QString phone) override;

 private:
  // Tasks reach this through a plain `this`, so keep the repository alive until they finish.
  std::shared_ptr<WsOrgsApiClient> _client;
};
