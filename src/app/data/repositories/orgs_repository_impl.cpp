#include "data/repositories/orgs_repository_impl.h"

#include "data/api_client_orgs.h"
#include "data/models/batch_result_models.h"
#include "data/models/org_models.h"

namespace {

// Every field but the branches and bank accounts, which are kept through their own operations.
OrgModel toModel(const Org& org) {
  // Designated initialisers must follow the order in which OrgModel declares its members, so a new
  // field goes in at its declared place. The two lists are set to nullopt whatever the Org holds:
  // one with two bank accounts goes out with bankAccounts unset, while branchCount, phones and
  // emails are still copied.
  return OrgModel{.inn = org.inn,
                  .ogrn = org.ogrn,
                  .kpp = org.kpp,
                  .fullName = org.fullName,
                  .shortName = org.shortName,
                  .managementFullName = org.managementFullName,
                  .managementShortName = org.managementShortName,
                  .managementPost = org.managementPost,
                  .registrationDate = org.registrationDate,
                  .ogrnDate = org.ogrnDate,
                  .addressFull = org.addressFull,
                  .actualAddress = org.actualAddress,
                  .okved = org.okved,
                  .okvedType = org.okvedType,
                  .okpo = org.okpo,
                  .okato = org.okato,
                  .oktmo = org.oktmo,
                  .okogu = org.okogu,
                  .okfs = org.okfs,
                  .branchCount = org.branchCount,
                  .branches = std::nullopt,
                  .bankAccounts = std::nullopt,
                  .phones = org.phones,
                  .emails = org.emails,
                  .source = org.source,
                  .createdAt = org.createdAt,
                  .updatedAt = org.updatedAt};
}

// Chosen by argument type when a bank account is created or updated. The owner's INN is not set
// here; both callers pass it to the client as a separate argument.
OrgBankAccountModel toModel(const OrgBankAccount& account) {
  return OrgBankAccountModel{.kpp = account.kpp,
                             .settlementAccount = account.settlementAccount,
                             .bankName = account.bankName,
                             .bik = account.bik,
                             .correspondentAccount = account.correspondentAccount};
}

// Serves createBranch and updateBranch in the same way: the model gets the KPP and address, and
// the INN travels beside it.
OrgBranchModel toModel(const OrgBranch& branch) {
  return OrgBranchModel{.kpp = branch.kpp, .addressFull = branch.addressFull};
}

}  // namespace

// The methods dereference the stored pointer without a check, so client must not be null.
OrgsRepositoryImpl::OrgsRepositoryImpl(std::shared_ptr<OrgsApiClient> client) : _client(std::move(client)) {}

// The client's last two optional arguments stay unset, because this method has no parameters to
// fill them from. The result is brace-initialised by position, so items, page, total and
// totalPages must stay in the order PaginatedOrgs declares them.
QCoro::Task<PaginatedOrgs> OrgsRepositoryImpl::listOrgs(qint64 limit, qint64 page,
                                                        std::optional<QString> search) {
  const OrgsListPaginatedDto dto =
      co_await _client->listOrgs(QString(), limit, page, search, std::nullopt, std::nullopt);
  co_return PaginatedOrgs{toDomainList(dto.items), dto.page, dto.total, dto.totalPages};
}

QCoro::Task<QStringList> OrgsRepositoryImpl::listINNs() {
  co_return co_await _client->listINNs(QString());
}

QCoro::Task<Org> OrgsRepositoryImpl::getOrg(QString inn) {
  const OrgModel org = co_await _client->getOrg(QString(), inn);
  co_return org.toDomain();
}

// The reply uses the same OrgModel as getOrg, so the caller receives an ordinary Org whose type
// does not tell which of the two calls produced it.
QCoro::Task<Org> OrgsRepositoryImpl::getOrgHeading(QString inn) {
  const OrgModel org = co_await _client->getOrgHeading(QString(), inn);
  co_return org.toDomain();
}

// Of the client's optional arguments none is filled; the query and the statuses are the whole
// request. Position matters here, since the nullopt values around them are what put the query
// fourth and the statuses seventh. The result carries items alone, without the page numbers
// listOrgs returns.
QCoro::Task<SearchOrgsResult> OrgsRepositoryImpl::searchOrgs(QString query, QStringList statuses) {
  const SearchOrgsResultDto dto = co_await _client->searchOrgs(
      QString(), std::nullopt, std::nullopt, query, std::nullopt, std::nullopt, statuses, std::nullopt);
  co_return SearchOrgsResult{toDomainList(dto.items)};
}

QCoro::Task<QString> OrgsRepositoryImpl::createOrg(Org org) {
  co_return co_await _client->createOrg(QString(), toModel(org));
}

// Edits to the branches or bank accounts inside org do not leave with this call, because toModel
// drops both lists. Use updateBranch and updateBankAccount for them.
QCoro::Task<QString> OrgsRepositoryImpl::updateOrg(Org org) {
  co_return co_await _client->updateOrg(QString(), toModel(org));
}

// Passes only the INN, so no organisation data held by the caller goes along. The answer is a
// string, not an Org; a caller that needs the record has to ask getOrg for it.
QCoro::Task<QString> OrgsRepositoryImpl::fetchCreate(QString inn) {
  co_return co_await _client->fetchCreate(QString(), inn);
}

QCoro::Task<QString> OrgsRepositoryImpl::fetchUpdate(QString inn) {
  co_return co_await _client->fetchUpdate(QString(), inn);
}

// Hands on both updated and errors, so a task that ends without an exception can still carry
// errors the caller has to look at.
QCoro::Task<FetchUpdateBatchResult> OrgsRepositoryImpl::fetchUpdateBatch(QStringList inns) {
  const FetchUpdateBatchResultDto dto = co_await _client->fetchUpdateBatch(QString(), inns);
  co_return FetchUpdateBatchResult{dto.updated, dto.errors};
}

QCoro::Task<QString> OrgsRepositoryImpl::deleteOrg(QString inn) {
  co_return co_await _client->deleteOrg(QString(), inn);
}

QCoro::Task<DeleteOrgBatchResult> OrgsRepositoryImpl::deleteOrgBatch(QStringList inns) {
  const DeleteOrgBatchResultDto dto = co_await _client->deleteOrgBatch(QString(), inns);
  co_return DeleteOrgBatchResult{dto.deleted, dto.errors};
}

QCoro::Task<QStringList> OrgsRepositoryImpl::getEmails(QString inn) {
  co_return co_await _client->getEmails(QString(), inn);
}

// The email comes before the INN here, while createPhone takes the INN first. Both are QStrings,
// so swapped arguments would still compile.
QCoro::Task<QString> OrgsRepositoryImpl::createEmail(QString email, QString inn) {
  co_return co_await _client->createEmail(QString(), email, inn);
}

// The new address comes before the old one, and updatePhone keeps the same order.
QCoro::Task<QString> OrgsRepositoryImpl::updateEmail(QString inn, QString newEmail, QString oldEmail) {
  co_return co_await _client->updateEmail(QString(), inn, newEmail, oldEmail);
}

QCoro::Task<QString> OrgsRepositoryImpl::deleteEmail(QString email, QString inn) {
  co_return co_await _client->deleteEmail(QString(), email, inn);
}

QCoro::Task<QStringList> OrgsRepositoryImpl::getPhones(QString inn) {
  co_return co_await _client->getPhones(QString(), inn);
}

QCoro::Task<QString> OrgsRepositoryImpl::createPhone(QString inn, QString phone) {
  co_return co_await _client->createPhone(QString(), inn, phone);
}

QCoro::Task<QString> OrgsRepositoryImpl::updatePhone(QString inn, QString newPhone, QString oldPhone) {
  co_return co_await _client->updatePhone(QString(), inn, newPhone, oldPhone);
}

QCoro::Task<QString> OrgsRepositoryImpl::deletePhone(QString inn, QString phone) {
  co_return co_await _client->deletePhone(QString(), inn, phone);
}

// Unlike in listOrgs, limit and page are optional; an unset value is passed to the client as it
// is, with no default filled in here.
QCoro::Task<PaginatedBankAccounts> OrgsRepositoryImpl::listBankAccounts(QString inn,
                                                                        std::optional<qint64> limit,
                                                                        std::optional<qint64> page,
                                                                        std::optional<QString> search) {
  const BankAccountsListPaginatedDto dto =
      co_await _client->listBankAccounts(QString(), inn, limit, page, search, std::nullopt, std::nullopt);
  co_return PaginatedBankAccounts{toDomainList(dto.items), dto.page, dto.total, dto.totalPages};
}

QCoro::Task<QString> OrgsRepositoryImpl::createBankAccount(OrgBankAccount bankAccount, QString inn) {
  co_return co_await _client->createBankAccount(QString(), toModel(bankAccount), inn);
}

// There is no separate argument for a previous settlement account number, unlike the old and new
// values in updatePhone: the client gets just the account as it now stands and the INN.
QCoro::Task<QString> OrgsRepositoryImpl::updateBankAccount(OrgBankAccount bankAccount, QString inn) {
  co_return co_await _client->updateBankAccount(QString(), toModel(bankAccount), inn);
}

QCoro::Task<QString> OrgsRepositoryImpl::deleteBankAccount(QString inn, QString settlementAccount) {
  co_return co_await _client->deleteBankAccount(QString(), inn, settlementAccount);
}

QCoro::Task<PaginatedBranches> OrgsRepositoryImpl::listBranches(QString inn, std::optional<qint64> limit,
                                                                std::optional<qint64> page,
                                                                std::optional<QString> search) {
  const BranchesListPaginatedDto dto =
      co_await _client->listBranches(QString(), inn, limit, page, search, std::nullopt, std::nullopt);
  co_return PaginatedBranches{toDomainList(dto.items), dto.page, dto.total, dto.totalPages};
}

QCoro::Task<QString> OrgsRepositoryImpl::createBranch(OrgBranch branch, QString inn) {
  co_return co_await _client->createBranch(QString(), toModel(branch), inn);
}

QCoro::Task<QString> OrgsRepositoryImpl::updateBranch(OrgBranch branch, QString inn) {
  co_return co_await _client->updateBranch(QString(), toModel(branch), inn);
}

// A branch is named by the INN and KPP together, just as deleteBankAccount names an account by the
// INN and its settlement account number.
QCoro::Task<QString> OrgsRepositoryImpl::deleteBranch(QString inn, QString kpp) {
  co_return co_await _client->deleteBranch(QString(), inn, kpp);
}
