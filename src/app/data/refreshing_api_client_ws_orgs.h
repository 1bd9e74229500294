/*
 * Wraps the organisation operations of an API client, including their bank accounts, branches,
 * e-mails and phones, so that a caller's token is never used. Each override passes the matching
 * interface method and the remaining arguments to the active() helper and returns the task it
 * gives back. The class declares no data members and sets no order of calls. Records are addressed
 * by inn, joined by a settlement account, a kpp, an e-mail or a phone for the items below an
 * organisation.
 */
#pragma once

#include "data/api_client_ws_orgs.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's WsOrgsService operations, one block each in refreshing_api_client_ws_orgs.cpp.
class RefreshingWsOrgsApi : public virtual WsOrgsApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = WsOrgsApiClient;

 public:
  // Parameters after the token run in alphabetical order throughout this class, which explains
  // pairs such as newEmail before oldEmail. Check the order here before writing a call, because
  // neighbouring parameters often share a type.
  QCoro::Task<ListWsOrgsResponseDto> listWsOrgs(QString token, qint64 limit, qint64 page,
                                                std::optional<QString> search, std::optional<QString> sortBy,
                                                std::optional<QString> sortOrder) override;
  QCoro::Task<WsOrgModel> getWsOrg(QString token, QString inn) override;
  QCoro::Task<WsOrgModel> copyGlobalOrg(QString token, QString inn) override;
  // Only fullName and inn are mandatory. A caller changing just the notes still has to supply the
  // full name, and can pass std::nullopt for the rest.
  QCoro::Task<QString> updateWsOrg(QString token, std::optional<QString> actualAddress,
                                   std::optional<QString> addressFull, std::optional<QString> alias,
                                   QString fullName, QString inn, std::optional<bool> isOwn,
                                   std::optional<QString> managementFullName,
                                   std::optional<QString> managementPost,
                                   std::optional<QString> managementShortName, std::optional<QString> notes,
                                   std::optional<QString> shortName) override;
  QCoro::Task<QString> deleteWsOrg(QString token, QString inn) override;
  QCoro::Task<DeleteWsOrgBatchResultDto> deleteWsOrgBatch(QString token, QStringList inns) override;
  // Both the account and the branch lists are scoped to one organisation by inn, and each of their
  // paging, search and sort settings can be left out.
  QCoro::Task<ListWsBankAccountsResponseDto> listWsBankAccounts(QString token, QString inn,
                                                                std::optional<qint64> limit,
                                                                std::optional<qint64> page,
                                                                std::optional<QString> search,
                                                                std::optional<QString> sortBy,
                                                                std::optional<QString> sortOrder) override;
  QCoro::Task<QString> createWsBankAccount(QString token, QString bankName, QString bik,
                                           QString correspondentAccount, QString inn, QString kpp,
                                           QString settlementAccount) override;
  QCoro::Task<QString> updateWsBankAccount(QString token, QString bankName, QString bik,
                                           QString correspondentAccount, QString inn, QString kpp,
                                           QString settlementAccount) override;
  // Returns a plain string like the other single deletions; only deleteWsOrgBatch has a structured
  // result.
  QCoro::Task<QString> deleteWsBankAccount(QString token, QString inn, QString settlementAccount) override;
  QCoro::Task<ListWsBranchesResponseDto> listWsBranches(QString token, QString inn,
                                                        std::optional<qint64> limit,
                                                        std::optional<qint64> page,
                                                        std::optional<QString> search,
                                                        std::optional<QString> sortBy,
                                                        std::optional<QString> sortOrder) override;
  QCoro::Task<QString> createWsBranch(QString token, QString addressFull, QString inn, QString kpp) override;
  QCoro::Task<QString> updateWsBranch(QString token, QString addressFull, QString inn, QString kpp) override;
  QCoro::Task<QString> deleteWsBranch(QString token, QString inn, QString kpp) override;
  // Returns the bare addresses, with no ids. The e-mail text itself is therefore what
  // updateWsEmail and deleteWsEmail take to say which entry is meant.
  QCoro::Task<QStringList> getWsEmails(QString token, QString inn) override;
  QCoro::Task<QString> createWsEmail(QString token, QString email, QString inn) override;
  QCoro::Task<QString> updateWsEmail(QString token, QString inn, QString newEmail, QString oldEmail) override;
  QCoro::Task<QString> deleteWsEmail(QString token, QString email, QString inn) override;
  // Phones follow the same scheme as e-mails: the number read from this list is the key for a
  // later update or deletion.
  QCoro::Task<QStringList> getWsPhones(QString token, QString inn) override;
  QCoro::Task<QString> createWsPhone(QString token, QString inn, QString phone) override;
  QCoro::Task<QString> updateWsPhone(QString token, QString inn, QString newPhone, QString oldPhone) override;
  QCoro::Task<QString> deleteWsPhone(QString token, QString inn, QString phone) override;
};
