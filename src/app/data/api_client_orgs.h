/*
 * Declares the asynchronous calls that read and edit the registry, as an abstract class whose
 * operations an implementation must all override before it can be created. Each operation takes
 * the token first and returns a QCoro::Task, whose value the caller gets by awaiting it. The class
 * has no data members, so it remembers no current organisation between calls: sub-record
 * operations are given the INN every time, next to the account, branch, address or number
 * concerned.
 */
#pragma once

// OrgsService: the service-wide registry of organisations, keyed by INN, with their bank accounts
// (keyed by settlement account), branches (keyed by KPP), e-mail addresses and phone numbers.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

// Declarations are enough here because a function declaration may name incomplete types, both as
// results and as by-value parameters. An override, or a caller that awaits a value or fills in a
// model, needs the full definition.
struct BankAccountsListPaginatedDto;
struct BranchesListPaginatedDto;
struct DeleteOrgBatchResultDto;
struct FetchUpdateBatchResultDto;
struct OrgBankAccountModel;
struct OrgBranchModel;
struct OrgModel;
struct OrgsListPaginatedDto;
struct SearchOrgsResultDto;

// Changes yield the service's message text. Absent texts go out empty; an absent page or limit of the
// searches and sub-record lists asks for page 1 of 20.
class OrgsApiClient {
 public:
  // Virtual so that deleting an implementation through an OrgsApiClient pointer runs the
  // implementation's own destructor.
  virtual ~OrgsApiClient() = default;
  // The limit comes before the page and both are qint64, so a swap compiles: (token, 20, 1) means
  // page 1 of 20 rows, while (token, 1, 20) means page 20 of one row.
  virtual QCoro::Task<OrgsListPaginatedDto> listOrgs(QString token, qint64 limit, qint64 page,
                                                     std::optional<QString> search,
                                                     std::optional<QString> sortBy,
                                                     std::optional<QString> sortOrder) = 0;
  // The text to look for is required here, unlike the optional search of listOrgs. Several
  // statuses can be given at once, but at most one type.
  virtual QCoro::Task<SearchOrgsResultDto> searchOrgs(QString token, std::optional<qint64> limit,
                                                      std::optional<qint64> page, QString query,
                                                      std::optional<QString> sortBy,
                                                      std::optional<QString> sortOrder, QStringList status,
                                                      std::optional<QString> type) = 0;
  virtual QCoro::Task<OrgModel> getOrg(QString token, QString inn) = 0;
  // The same answer converted into its heading alone (OrgModel::headingFromProto).
  virtual QCoro::Task<OrgModel> getOrgHeading(QString token, QString inn) = 0;
  virtual QCoro::Task<QStringList> listINNs(QString token) = 0;
  // Sends the requisites; never the branches, bank accounts, source or times.
  virtual QCoro::Task<QString> createOrg(QString token, OrgModel org) = 0;
  // There is no separate INN argument, so the model alone has to tell which organisation is
  // changed.
  virtual QCoro::Task<QString> updateOrg(QString token, OrgModel org) = 0;
  virtual QCoro::Task<QString> deleteOrg(QString token, QString inn) = 0;
  // The two batch operations yield a result structure instead of a message text.
  virtual QCoro::Task<DeleteOrgBatchResultDto> deleteOrgBatch(QString token, QStringList inns) = 0;
  // Takes the INN alone, where createOrg needs a model filled in by the caller.
  virtual QCoro::Task<QString> fetchCreate(QString token, QString inn) = 0;
  virtual QCoro::Task<QString> fetchUpdate(QString token, QString inn) = 0;
  virtual QCoro::Task<FetchUpdateBatchResultDto> fetchUpdateBatch(QString token, QStringList inns) = 0;
  virtual QCoro::Task<BankAccountsListPaginatedDto> listBankAccounts(
      QString token, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
      std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) = 0;
  virtual QCoro::Task<QString> createBankAccount(QString token, OrgBankAccountModel bankAccount,
                                                 QString inn) = 0;
  virtual QCoro::Task<QString> updateBankAccount(QString token, OrgBankAccountModel bankAccount,
                                                 QString inn) = 0;
  virtual QCoro::Task<QString> deleteBankAccount(QString token, QString inn, QString settlementAccount) = 0;
  virtual QCoro::Task<BranchesListPaginatedDto> listBranches(
      QString token, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
      std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) = 0;
  virtual QCoro::Task<QString> createBranch(QString token, OrgBranchModel branch, QString inn) = 0;
  virtual QCoro::Task<QString> updateBranch(QString token, OrgBranchModel branch, QString inn) = 0;
  virtual QCoro::Task<QString> deleteBranch(QString token, QString inn, QString kpp) = 0;
  virtual QCoro::Task<QStringList> getEmails(QString token, QString inn) = 0;
  virtual QCoro::Task<QString> createEmail(QString token, QString email, QString inn) = 0;
  // The new address precedes the old one, and both are plain strings, so a swap goes unnoticed by
  // the compiler.
  virtual QCoro::Task<QString> updateEmail(QString token, QString inn, QString newEmail,
                                           QString oldEmail) = 0;
  virtual QCoro::Task<QString> deleteEmail(QString token, QString email, QString inn) = 0;
  virtual QCoro::Task<QStringList> getPhones(QString token, QString inn) = 0;
  virtual QCoro::Task<QString> createPhone(QString token, QString inn, QString phone) = 0;
  // New before old, as in updateEmail: turning 111 into 222 is (token, inn, "222", "111").
  virtual QCoro::Task<QString> updatePhone(QString token, QString inn, QString newPhone,
                                           QString oldPhone) = 0;
  // The INN comes before the phone here, but after the address in deleteEmail.
  virtual QCoro::Task<QString> deletePhone(QString token, QString inn, QString phone) = 0;
};
