/*
 * Declares the asynchronous calls that read and edit the organisations a workspace keeps for
 * itself. No workspace id is passed anywhere, so the token is the only argument that can tell
 * which workspace is meant. An organisation is picked by its INN, and its accounts, branches,
 * addresses and numbers by the INN together with their own value. Unlike OrgsApiClient, the edits
 * take separate fields rather than filled models.
 */
#pragma once

// WsOrgsService: the workspace's own organisations with their bank accounts, branches, e-mail
// addresses and phone numbers.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

// Incomplete types suffice for these declarations; code that awaits one of the results must
// include its definition.
struct WsOrgModel;
struct ListWsOrgsResponseDto;
struct ListWsBankAccountsResponseDto;
struct ListWsBranchesResponseDto;
struct DeleteWsOrgBatchResultDto;

class WsOrgsApiClient {
 public:
  // Lets an implementation be destroyed through a pointer to this interface. A member coroutine
  // holds only the `this` pointer, so the object must outlive any such task still using it.
  virtual ~WsOrgsApiClient() = default;

  virtual QCoro::Task<ListWsOrgsResponseDto> listWsOrgs(QString token, qint64 limit, qint64 page,
                                                        std::optional<QString> search,
                                                        std::optional<QString> sortBy,
                                                        std::optional<QString> sortOrder) = 0;
  virtual QCoro::Task<WsOrgModel> getWsOrg(QString token, QString inn) = 0;
  // Takes just an INN and yields the workspace's model; no operation here creates an organisation
  // from requisites supplied by the caller.
  virtual QCoro::Task<WsOrgModel> copyGlobalOrg(QString token, QString inn) = 0;
  // Only the full name and the INN are required. The optional values keep "not given" apart from
  // an empty text, and isOwn has three states: an optional holding false still tests true in `if
  // (isOwn)`, so an override must read `*isOwn` after checking that it is present.
  virtual QCoro::Task<QString> updateWsOrg(QString token, std::optional<QString> actualAddress,
                                           std::optional<QString> addressFull, std::optional<QString> alias,
                                           QString fullName, QString inn, std::optional<bool> isOwn,
                                           std::optional<QString> managementFullName,
                                           std::optional<QString> managementPost,
                                           std::optional<QString> managementShortName,
                                           std::optional<QString> notes,
                                           std::optional<QString> shortName) = 0;
  virtual QCoro::Task<QString> deleteWsOrg(QString token, QString inn) = 0;
  virtual QCoro::Task<DeleteWsOrgBatchResultDto> deleteWsOrgBatch(QString token, QStringList inns) = 0;
  virtual QCoro::Task<ListWsBankAccountsResponseDto> listWsBankAccounts(
      QString token, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
      std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) = 0;
  // Six strings follow the token, with the correspondent account well ahead of the settlement
  // account; exchanging the two compiles without a warning.
  virtual QCoro::Task<QString> createWsBankAccount(QString token, QString bankName, QString bik,
                                                   QString correspondentAccount, QString inn, QString kpp,
                                                   QString settlementAccount) = 0;
  // Carries a single settlement account, with no old and new pair as in updateWsPhone, so the call
  // cannot express a change of that number.
  virtual QCoro::Task<QString> updateWsBankAccount(QString token, QString bankName, QString bik,
                                                   QString correspondentAccount, QString inn, QString kpp,
                                                   QString settlementAccount) = 0;
  virtual QCoro::Task<QString> deleteWsBankAccount(QString token, QString inn, QString settlementAccount) = 0;
  virtual QCoro::Task<ListWsBranchesResponseDto> listWsBranches(
      QString token, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
      std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) = 0;
  // The address goes first, then the INN and the KPP.
  virtual QCoro::Task<QString> createWsBranch(QString token, QString addressFull, QString inn,
                                              QString kpp) = 0;
  // Like the account update, it takes one KPP and no previous value.
  virtual QCoro::Task<QString> updateWsBranch(QString token, QString addressFull, QString inn,
                                              QString kpp) = 0;
  virtual QCoro::Task<QString> deleteWsBranch(QString token, QString inn, QString kpp) = 0;
  virtual QCoro::Task<QStringList> getWsEmails(QString token, QString inn) = 0;
  virtual QCoro::Task<QString> createWsEmail(QString token, QString email, QString inn) = 0;
  // The new address comes before the old one.
  virtual QCoro::Task<QString> updateWsEmail(QString token, QString inn, QString newEmail,
                                             QString oldEmail) = 0;
  virtual QCoro::Task<QString> deleteWsEmail(QString token, QString email, QString inn) = 0;
  virtual QCoro::Task<QStringList> getWsPhones(QString token, QString inn) = 0;
  virtual QCoro::Task<QString> createWsPhone(QString token, QString inn, QString phone) = 0;
  virtual QCoro::Task<QString> updateWsPhone(QString token, QString inn, QString newPhone,
                                             QString oldPhone) = 0;
  // Here the INN precedes the value, whereas deleteWsEmail takes the address first.
  virtual QCoro::Task<QString> deleteWsPhone(QString token, QString inn, QString phone) = 0;
};
