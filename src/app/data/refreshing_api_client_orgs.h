/*
 * Offers organisation records, with their bank accounts, branches, e-mails and phones, through the
 * plain OrgsApiClient interface. A call enters with a token that the definitions ignore; they pass
 * the remaining arguments on through user() and return its task. The organisation's inn ties the
 * nested records to their owner, so it accompanies each bank account, branch, e-mail and phone
 * operation. The classes hold no data members of their own here, and the override keyword makes
 * the compiler reject a signature that drifts from the interface.
 */
#pragma once

#include "data/api_client_orgs.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's OrgsService operations: every one with the user's token.
class RefreshingOrgsApi : public virtual OrgsApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = OrgsApiClient;

 public:
  // Both limit and page are mandatory in this listing, whereas searchOrgs lets either be left
  // unset.
  QCoro::Task<OrgsListPaginatedDto> listOrgs(QString token, qint64 limit, qint64 page,
                                             std::optional<QString> search, std::optional<QString> sortBy,
                                             std::optional<QString> sortOrder) override;
  // The status filter is a list rather than an optional, so the way to give no status is an empty
  // list.
  QCoro::Task<SearchOrgsResultDto> searchOrgs(QString token, std::optional<qint64> limit,
                                              std::optional<qint64> page, QString query,
                                              std::optional<QString> sortBy, std::optional<QString> sortOrder,
                                              QStringList status, std::optional<QString> type) override;
  QCoro::Task<OrgModel> getOrg(QString token, QString inn) override;
  // Returns the same type as getOrg, so the type alone doesn't tell a reader which of the two
  // calls filled a model.
  QCoro::Task<OrgModel> getOrgHeading(QString token, QString inn) override;
  QCoro::Task<QStringList> listINNs(QString token) override;
  QCoro::Task<QString> createOrg(QString token, OrgModel org) override;
  QCoro::Task<QString> updateOrg(QString token, OrgModel org) override;
  QCoro::Task<QString> deleteOrg(QString token, QString inn) override;
  // One result object covers all the inns given, so a caller learns the outcome from it and not
  // from a string as with deleteOrg.
  QCoro::Task<DeleteOrgBatchResultDto> deleteOrgBatch(QString token, QStringList inns) override;
  QCoro::Task<QString> fetchCreate(QString token, QString inn) override;
  QCoro::Task<QString> fetchUpdate(QString token, QString inn) override;
  QCoro::Task<FetchUpdateBatchResultDto> fetchUpdateBatch(QString token, QStringList inns) override;
  QCoro::Task<BankAccountsListPaginatedDto> listBankAccounts(QString token, QString inn,
                                                             std::optional<qint64> limit,
                                                             std::optional<qint64> page,
                                                             std::optional<QString> search,
                                                             std::optional<QString> sortBy,
                                                             std::optional<QString> sortOrder) override;
  QCoro::Task<QString> createBankAccount(QString token, OrgBankAccountModel bankAccount,
                                         QString inn) override;
  QCoro::Task<QString> updateBankAccount(QString token, OrgBankAccountModel bankAccount,
                                         QString inn) override;
  // The account is identified by its number under the given inn, as no separate id is passed.
  QCoro::Task<QString> deleteBankAccount(QString token, QString inn, QString settlementAccount) override;
  QCoro::Task<BranchesListPaginatedDto> listBranches(QString token, QString inn, std::optional<qint64> limit,
                                                     std::optional<qint64> page,
                                                     std::optional<QString> search,
                                                     std::optional<QString> sortBy,
                                                     std::optional<QString> sortOrder) override;
  QCoro::Task<QString> createBranch(QString token, OrgBranchModel branch, QString inn) override;
  // There is no parameter for an earlier kpp, so whatever identifies the branch has to be in the
  // model or be the inn.
  QCoro::Task<QString> updateBranch(QString token, OrgBranchModel branch, QString inn) override;
  QCoro::Task<QString> deleteBranch(QString token, QString inn, QString kpp) override;
  QCoro::Task<QStringList> getEmails(QString token, QString inn) override;
  QCoro::Task<QString> createEmail(QString token, QString email, QString inn) override;
  // The entry to change is named by its old text, since no id is passed.
  QCoro::Task<QString> updateEmail(QString token, QString inn, QString newEmail, QString oldEmail) override;
  QCoro::Task<QString> deleteEmail(QString token, QString email, QString inn) override;
  // Yields bare strings, the same form that updatePhone takes as oldPhone and deletePhone as
  // phone.
  QCoro::Task<QStringList> getPhones(QString token, QString inn) override;
  QCoro::Task<QString> createPhone(QString token, QString inn, QString phone) override;
  QCoro::Task<QString> updatePhone(QString token, QString inn, QString newPhone, QString oldPhone) override;
  QCoro::Task<QString> deletePhone(QString token, QString inn, QString phone) override;
};
