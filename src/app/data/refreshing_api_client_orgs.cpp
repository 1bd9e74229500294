// RefreshingApiClient: OrgsService. Every operation runs with the user's token, whatever workspace is held.
#include "data/refreshing_api_client_orgs.h"
#include "data/models/batch_result_models.h"
#include "data/models/org_models.h"
#include "data/refreshing_api_client_modes.h"

// The first parameter is unnamed, so whatever token the caller passes is dropped. The member
// pointer and the other arguments go to user(), and its task is returned as it is. With no
// co_await or co_return here, this is an ordinary function whose parameters end when it returns,
// so they are moved into the call. Arguments must follow the order of the interface method,
// without the token.
QCoro::Task<OrgsListPaginatedDto> RefreshingOrgsApi::listOrgs(QString, qint64 limit, qint64 page,
                                                              std::optional<QString> search,
                                                              std::optional<QString> sortBy,
                                                              std::optional<QString> sortOrder) {
  return user(&Api::listOrgs, std::move(limit), std::move(page), std::move(search), std::move(sortBy),
              std::move(sortOrder));
}

// The query is a required string, so an empty one is still passed on as a value, unlike an unset
// sortBy or type, which travels as std::nullopt.
QCoro::Task<SearchOrgsResultDto> RefreshingOrgsApi::searchOrgs(QString, std::optional<qint64> limit,
                                                               std::optional<qint64> page, QString query,
                                                               std::optional<QString> sortBy,
                                                               std::optional<QString> sortOrder,
                                                               QStringList status,
                                                               std::optional<QString> type) {
  return user(&Api::searchOrgs, std::move(limit), std::move(page), std::move(query), std::move(sortBy),
              std::move(sortOrder), std::move(status), std::move(type));
}

QCoro::Task<OrgModel> RefreshingOrgsApi::getOrg(QString, QString inn) {
  return user(&Api::getOrg, std::move(inn));
}

// Forwards the same argument as getOrg and differs only in the member pointer, which alone decides
// which request is made.
QCoro::Task<OrgModel> RefreshingOrgsApi::getOrgHeading(QString, QString inn) {
  return user(&Api::getOrgHeading, std::move(inn));
}

// With the token dropped nothing is left to forward, so the member pointer is the sole argument.
QCoro::Task<QStringList> RefreshingOrgsApi::listINNs(QString) {
  return user(&Api::listINNs);
}

QCoro::Task<QString> RefreshingOrgsApi::createOrg(QString, OrgModel org) {
  return user(&Api::createOrg, std::move(org));
}

// No separate inn goes along, so the model itself has to say which organisation is meant.
QCoro::Task<QString> RefreshingOrgsApi::updateOrg(QString, OrgModel org) {
  return user(&Api::updateOrg, std::move(org));
}

QCoro::Task<QString> RefreshingOrgsApi::deleteOrg(QString, QString inn) {
  return user(&Api::deleteOrg, std::move(inn));
}

// The list travels whole in a single call. Nothing here loops over it or checks it, so an empty
// list is forwarded too.
QCoro::Task<DeleteOrgBatchResultDto> RefreshingOrgsApi::deleteOrgBatch(QString, QStringList inns) {
  return user(&Api::deleteOrgBatch, std::move(inns));
}

QCoro::Task<QString> RefreshingOrgsApi::fetchCreate(QString, QString inn) {
  return user(&Api::fetchCreate, std::move(inn));
}

QCoro::Task<QString> RefreshingOrgsApi::fetchUpdate(QString, QString inn) {
  return user(&Api::fetchUpdate, std::move(inn));
}

// Answers with a result object for the whole list, where fetchUpdate answers one inn with a
// string.
QCoro::Task<FetchUpdateBatchResultDto> RefreshingOrgsApi::fetchUpdateBatch(QString, QStringList inns) {
  return user(&Api::fetchUpdateBatch, std::move(inns));
}

// Only inn is required. Unset paging, search and sort values are forwarded unset, with no defaults
// filled in at this level.
QCoro::Task<BankAccountsListPaginatedDto> RefreshingOrgsApi::listBankAccounts(
    QString, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
    std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) {
  return user(&Api::listBankAccounts, std::move(inn), std::move(limit), std::move(page), std::move(search),
              std::move(sortBy), std::move(sortOrder));
}

// The model comes before inn. As the two types differ, a swapped pair would normally fail to
// compile.
QCoro::Task<QString> RefreshingOrgsApi::createBankAccount(QString, OrgBankAccountModel bankAccount,
                                                          QString inn) {
  return user(&Api::createBankAccount, std::move(bankAccount), std::move(inn));
}

QCoro::Task<QString> RefreshingOrgsApi::updateBankAccount(QString, OrgBankAccountModel bankAccount,
                                                          QString inn) {
  return user(&Api::updateBankAccount, std::move(bankAccount), std::move(inn));
}

// Both arguments are strings, so their order matters: inn first, then the account within that
// organisation.
QCoro::Task<QString> RefreshingOrgsApi::deleteBankAccount(QString, QString inn, QString settlementAccount) {
  return user(&Api::deleteBankAccount, std::move(inn), std::move(settlementAccount));
}

QCoro::Task<BranchesListPaginatedDto> RefreshingOrgsApi::listBranches(
    QString, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
    std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) {
  return user(&Api::listBranches, std::move(inn), std::move(limit), std::move(page), std::move(search),
              std::move(sortBy), std::move(sortOrder));
}

QCoro::Task<QString> RefreshingOrgsApi::createBranch(QString, OrgBranchModel branch, QString inn) {
  return user(&Api::createBranch, std::move(branch), std::move(inn));
}

QCoro::Task<QString> RefreshingOrgsApi::updateBranch(QString, OrgBranchModel branch, QString inn) {
  return user(&Api::updateBranch, std::move(branch), std::move(inn));
}

// The branch is named by the pair inn and kpp, in that order. A swap would compile and name
// something else.
QCoro::Task<QString> RefreshingOrgsApi::deleteBranch(QString, QString inn, QString kpp) {
  return user(&Api::deleteBranch, std::move(inn), std::move(kpp));
}

QCoro::Task<QStringList> RefreshingOrgsApi::getEmails(QString, QString inn) {
  return user(&Api::getEmails, std::move(inn));
}

// Here email precedes inn, the reverse of createPhone, where inn comes first. Copying one body
// into the other without reordering would compile and send the values crosswise.
QCoro::Task<QString> RefreshingOrgsApi::createEmail(QString, QString email, QString inn) {
  return user(&Api::createEmail, std::move(email), std::move(inn));
}

// The new value comes before the old one. Changing "x" to "y" for inn "1" forwards "1", "y", "x".
QCoro::Task<QString> RefreshingOrgsApi::updateEmail(QString, QString inn, QString newEmail,
                                                    QString oldEmail) {
  return user(&Api::updateEmail, std::move(inn), std::move(newEmail), std::move(oldEmail));
}

QCoro::Task<QString> RefreshingOrgsApi::deleteEmail(QString, QString email, QString inn) {
  return user(&Api::deleteEmail, std::move(email), std::move(inn));
}

QCoro::Task<QStringList> RefreshingOrgsApi::getPhones(QString, QString inn) {
  return user(&Api::getPhones, std::move(inn));
}

// For phones inn leads and the number follows, in deletePhone as well.
QCoro::Task<QString> RefreshingOrgsApi::createPhone(QString, QString inn, QString phone) {
  return user(&Api::createPhone, std::move(inn), std::move(phone));
}

// Follows updateEmail's order: inn, replacement, then the number being replaced.
QCoro::Task<QString> RefreshingOrgsApi::updatePhone(QString, QString inn, QString newPhone,
                                                    QString oldPhone) {
  return user(&Api::updatePhone, std::move(inn), std::move(newPhone), std::move(oldPhone));
}

QCoro::Task<QString> RefreshingOrgsApi::deletePhone(QString, QString inn, QString phone) {
  return user(&Api::deletePhone, std::move(inn), std::move(phone));
}
