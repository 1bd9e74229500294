/*
 * Abstract asynchronous access to a workspace's organisations and the records attached to them.
 * The INN selects the organisation in every call except the paged listing, which takes none, and
 * the batch deletion, which takes a list. Bank accounts, branches, e-mail addresses and phones are
 * changed through their own calls, and updateWsOrg accepts none of them.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/batch_results.h"
#include "domain/entities/org.h"

// The workspace's own organisations with their bank accounts, branches, e-mail addresses and phones.
class WsOrgsRepository {
 public:
  virtual ~WsOrgsRepository() = default;

  virtual QCoro::Task<PaginatedWsOrgs> listWsOrgs(qint64 limit, qint64 page, std::optional<QString> search,
                                                  std::optional<QString> sortBy,
                                                  std::optional<QString> sortOrder) = 0;
  virtual QCoro::Task<WsOrg> getWsOrg(QString inn) = 0;
  // No call in this interface creates an organisation from supplied field values; this one takes
  // only an INN and yields a WsOrg.
  virtual QCoro::Task<WsOrg> copyGlobalOrg(QString inn) = 0;
  // All eight parameters are plain strings and none is optional, so a field cannot be marked as
  // unchanged by leaving it out. The INN stands fourth, and swapped arguments still compile.
  virtual QCoro::Task<QString> updateWsOrg(QString actualAddress, QString addressFull, QString fullName,
                                           QString inn, QString managementFullName, QString managementPost,
                                           QString managementShortName, QString shortName) = 0;
  virtual QCoro::Task<QString> deleteWsOrg(QString inn) = 0;
  virtual QCoro::Task<DeleteWsOrgBatchResult> deleteWsOrgBatch(QStringList inns) = 0;
  // Unlike in listWsOrgs, limit and page are optional, so an implementation must handle either one
  // being absent.
  virtual QCoro::Task<PaginatedWsBankAccounts> listWsBankAccounts(QString inn, std::optional<qint64> limit,
                                                                  std::optional<qint64> page,
                                                                  std::optional<QString> search) = 0;
  virtual QCoro::Task<QString> createWsBankAccount(QString bankName, QString bik,
                                                   QString correspondentAccount, QString inn, QString kpp,
                                                   QString settlementAccount) = 0;
  // The parameters match createWsBankAccount. Only one settlement account is passed, so the
  // signature cannot express a change from an old number to a new one.
  virtual QCoro::Task<QString> updateWsBankAccount(QString bankName, QString bik,
                                                   QString correspondentAccount, QString inn, QString kpp,
                                                   QString settlementAccount) = 0;
  virtual QCoro::Task<QString> deleteWsBankAccount(QString inn, QString settlementAccount) = 0;
  virtual QCoro::Task<PaginatedWsBranches> listWsBranches(QString inn, std::optional<qint64> limit,
                                                          std::optional<qint64> page,
                                                          std::optional<QString> search) = 0;
  virtual QCoro::Task<QString> createWsBranch(QString addressFull, QString inn, QString kpp) = 0;
  // As with bank accounts, there is no old and new KPP: besides the two keys, only the address is
  // passed.
  virtual QCoro::Task<QString> updateWsBranch(QString addressFull, QString inn, QString kpp) = 0;
  virtual QCoro::Task<QString> deleteWsBranch(QString inn, QString kpp) = 0;
  virtual QCoro::Task<QStringList> getWsEmails(QString inn) = 0;
  virtual QCoro::Task<QString> createWsEmail(QString email, QString inn) = 0;
  // The new address precedes the old one. Both are strings, so reversing them compiles and asks
  // for the opposite replacement.
  virtual QCoro::Task<QString> updateWsEmail(QString inn, QString newEmail, QString oldEmail) = 0;
  virtual QCoro::Task<QString> deleteWsEmail(QString email, QString inn) = 0;
  virtual QCoro::Task<QStringList> getWsPhones(QString inn) = 0;
  // The INN comes first in the phone calls, but last in createWsEmail and deleteWsEmail.
  virtual QCoro::Task<QString> createWsPhone(QString inn, QString phone) = 0;
  virtual QCoro::Task<QString> updateWsPhone(QString inn, QString newPhone, QString oldPhone) = 0;
  virtual QCoro::Task<QString> deleteWsPhone(QString inn, QString phone) = 0;
};
