/*
 * Reads and changes a workspace's organisations together with their bank accounts, branches,
 * emails and phones, one client call at a time. Organisations are addressed by `inn`, and the
 * nested records by `inn` plus their own value, such as a `kpp` or an email. Replies with
 * structure are converted to domain types, while plain text and string lists pass through
 * unchanged. Updating an organisation is the exception: it first reads the stored record and then
 * writes it back with the edited fields. Nothing is cached between calls, and exceptions travel to
 * the caller.
 */
#include "data/repositories/ws_orgs_repository_impl.h"

#include "data/api_client_ws_orgs.h"
#include "data/models/batch_result_models.h"
#include "data/models/org_models.h"

// Search and sorting are optional and forwarded as given. The page is filled by position with
// items, total, page and total pages; the limit is not part of this result.
QCoro::Task<PaginatedWsOrgs> WsOrgsRepositoryImpl::listWsOrgs(qint64 limit, qint64 page,
                                                              std::optional<QString> search,
                                                              std::optional<QString> sortBy,
                                                              std::optional<QString> sortOrder) {
  const ListWsOrgsResponseDto dto =
      co_await _client->listWsOrgs(QString(), limit, page, search, sortBy, sortOrder);
  co_return PaginatedWsOrgs{toDomainList(dto.items), dto.total, dto.page, dto.totalPages};
}

// Converts the model before returning, so callers never handle the transport type. A failed call
// throws instead of yielding an empty organisation.
QCoro::Task<WsOrg> WsOrgsRepositoryImpl::getWsOrg(QString inn) {
  const WsOrgModel model = co_await _client->getWsOrg(QString(), inn);
  co_return model.toDomain();
}

// Returns the organisation from the reply to the copy call, so no second read is needed to show
// it.
QCoro::Task<WsOrg> WsOrgsRepositoryImpl::copyGlobalOrg(QString inn) {
  const WsOrgModel model = co_await _client->copyGlobalOrg(QString(), inn);
  co_return model.toDomain();
}

// Two requests run in sequence, a read and then a write. If the read throws, the exception leaves
// the method before the write is made.
QCoro::Task<QString> WsOrgsRepositoryImpl::updateWsOrg(QString actualAddress, QString addressFull,
                                                       QString fullName, QString inn,
                                                       QString managementFullName, QString managementPost,
                                                       QString managementShortName, QString shortName) {
  // The form edits only these fields: alias, notes and the own flag are sent as the service holds them,
  // so that saving never wipes them. Without the organisation read first nothing is sent.
  const WsOrgModel held = co_await _client->getWsOrg(QString(), inn);
  // The held values sit between the edited ones, and most arguments are strings, so position is
  // what counts. With a held alias "A", held notes "N" and a new short name "B", the call carries
  // "A" before `fullName` and ends with "N", "B".
  co_return co_await _client->updateWsOrg(QString(), actualAddress, addressFull, held.alias, fullName, inn,
                                          held.isOwn, managementFullName, managementPost, managementShortName,
                                          held.notes, shortName);
}

QCoro::Task<QString> WsOrgsRepositoryImpl::deleteWsOrg(QString inn) {
  co_return co_await _client->deleteWsOrg(QString(), inn);
}

// Entries the service reports in `errors` come back as data beside `deleted`, so a caller must
// look at both. A call that throws gives no result at all.
QCoro::Task<DeleteWsOrgBatchResult> WsOrgsRepositoryImpl::deleteWsOrgBatch(QStringList inns) {
  const DeleteWsOrgBatchResultDto dto = co_await _client->deleteWsOrgBatch(QString(), inns);
  co_return DeleteWsOrgBatchResult{dto.deleted, dto.errors};
}

// This interface offers no sorting, so the last two optional arguments of the client call stay
// unset.
QCoro::Task<PaginatedWsBankAccounts> WsOrgsRepositoryImpl::listWsBankAccounts(QString inn,
                                                                              std::optional<qint64> limit,
                                                                              std::optional<qint64> page,
                                                                              std::optional<QString> search) {
  const ListWsBankAccountsResponseDto dto =
      co_await _client->listWsBankAccounts(QString(), inn, limit, page, search, std::nullopt, std::nullopt);
  // Five values by position: unlike the organisations page, this one also carries the limit
  // between page and total pages.
  co_return PaginatedWsBankAccounts{toDomainList(dto.items), dto.total, dto.page, dto.limit, dto.totalPages};
}

// Six strings in a row go to the client in the same order as they arrive; a swapped pair would
// compile, so check the order at the call site.
QCoro::Task<QString> WsOrgsRepositoryImpl::createWsBankAccount(QString bankName, QString bik,
                                                               QString correspondentAccount, QString inn,
                                                               QString kpp, QString settlementAccount) {
  co_return co_await _client->createWsBankAccount(QString(), bankName, bik, correspondentAccount, inn, kpp,
                                                  settlementAccount);
}

// Takes a single `settlementAccount`, with no old and new pair as `updateWsEmail` has, so this
// call cannot name both a replaced number and its replacement.
QCoro::Task<QString> WsOrgsRepositoryImpl::updateWsBankAccount(QString bankName, QString bik,
                                                               QString correspondentAccount, QString inn,
                                                               QString kpp, QString settlementAccount) {
  co_return co_await _client->updateWsBankAccount(QString(), bankName, bik, correspondentAccount, inn, kpp,
                                                  settlementAccount);
}

// The account is picked out by the organisation's `inn` together with the settlement account.
QCoro::Task<QString> WsOrgsRepositoryImpl::deleteWsBankAccount(QString inn, QString settlementAccount) {
  co_return co_await _client->deleteWsBankAccount(QString(), inn, settlementAccount);
}

// Built like the bank account listing: sorting stays unset and the limit is returned with the
// page.
QCoro::Task<PaginatedWsBranches> WsOrgsRepositoryImpl::listWsBranches(QString inn,
                                                                      std::optional<qint64> limit,
                                                                      std::optional<qint64> page,
                                                                      std::optional<QString> search) {
  const ListWsBranchesResponseDto dto =
      co_await _client->listWsBranches(QString(), inn, limit, page, search, std::nullopt, std::nullopt);
  co_return PaginatedWsBranches{toDomainList(dto.items), dto.total, dto.page, dto.limit, dto.totalPages};
}

QCoro::Task<QString> WsOrgsRepositoryImpl::createWsBranch(QString addressFull, QString inn, QString kpp) {
  co_return co_await _client->createWsBranch(QString(), addressFull, inn, kpp);
}

// The `kpp` is given once, so the call cannot express a change from one `kpp` to another.
QCoro::Task<QString> WsOrgsRepositoryImpl::updateWsBranch(QString addressFull, QString inn, QString kpp) {
  co_return co_await _client->updateWsBranch(QString(), addressFull, inn, kpp);
}

QCoro::Task<QString> WsOrgsRepositoryImpl::deleteWsBranch(QString inn, QString kpp) {
  co_return co_await _client->deleteWsBranch(QString(), inn, kpp);
}

// The whole list comes back at once as plain strings, without paging or conversion.
QCoro::Task<QStringList> WsOrgsRepositoryImpl::getWsEmails(QString inn) {
  co_return co_await _client->getWsEmails(QString(), inn);
}

QCoro::Task<QString> WsOrgsRepositoryImpl::createWsEmail(QString email, QString inn) {
  co_return co_await _client->createWsEmail(QString(), email, inn);
}

// The new address comes before the old one. To change "a" into "b", pass "b" and then "a".
QCoro::Task<QString> WsOrgsRepositoryImpl::updateWsEmail(QString inn, QString newEmail, QString oldEmail) {
  co_return co_await _client->updateWsEmail(QString(), inn, newEmail, oldEmail);
}

// Here the email precedes `inn`, whereas `deleteWsPhone` takes `inn` first; both are strings, so
// the compiler will not catch a mix-up.
QCoro::Task<QString> WsOrgsRepositoryImpl::deleteWsEmail(QString email, QString inn) {
  co_return co_await _client->deleteWsEmail(QString(), email, inn);
}

QCoro::Task<QStringList> WsOrgsRepositoryImpl::getWsPhones(QString inn) {
  co_return co_await _client->getWsPhones(QString(), inn);
}

QCoro::Task<QString> WsOrgsRepositoryImpl::createWsPhone(QString inn, QString phone) {
  co_return co_await _client->createWsPhone(QString(), inn, phone);
}

// Like the email update, the new number comes before the old one.
QCoro::Task<QString> WsOrgsRepositoryImpl::updateWsPhone(QString inn, QString newPhone, QString oldPhone) {
  co_return co_await _client->updateWsPhone(QString(), inn, newPhone, oldPhone);
}

QCoro::Task<QString> WsOrgsRepositoryImpl::deleteWsPhone(QString inn, QString phone) {
  co_return co_await _client->deleteWsPhone(QString(), inn, phone);
}
