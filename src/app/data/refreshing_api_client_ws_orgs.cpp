// RefreshingApiClient: WsOrgsService.
#include "data/refreshing_api_client_ws_orgs.h"
#include "data/models/batch_result_models.h"
#include "data/models/org_models.h"
#include "data/refreshing_api_client_modes.h"

// The leading token is ignored here and in the rest of these methods, and active() provides the
// one that is used. An operation added to this group should go through active() too, or it would
// run with a different kind of token from its neighbours.
QCoro::Task<ListWsOrgsResponseDto> RefreshingWsOrgsApi::listWsOrgs(QString, qint64 limit, qint64 page,
                                                                   std::optional<QString> search,
                                                                   std::optional<QString> sortBy,
                                                                   std::optional<QString> sortOrder) {
  // Limit and page are forwarded as the caller gave them, with no fixed page size as in the
  // workspace lists. The optional texts are moved because they are not needed again after this
  // call.
  return active(&Api::listWsOrgs, limit, page, std::move(search), std::move(sortBy), std::move(sortOrder));
}

QCoro::Task<WsOrgModel> RefreshingWsOrgsApi::getWsOrg(QString, QString inn) {
  // inn travels as text from end to end, so a leading zero survives.
  return active(&Api::getWsOrg, std::move(inn));
}

QCoro::Task<WsOrgModel> RefreshingWsOrgsApi::copyGlobalOrg(QString, QString inn) {
  // Yields the same model type as getWsOrg, so a caller receives the organisation directly instead
  // of a plain string.
  return active(&Api::copyGlobalOrg, std::move(inn));
}

QCoro::Task<QString> RefreshingWsOrgsApi::updateWsOrg(
    QString, std::optional<QString> actualAddress, std::optional<QString> addressFull,
    std::optional<QString> alias, QString fullName, QString inn, std::optional<bool> isOwn,
    std::optional<QString> managementFullName, std::optional<QString> managementPost,
    std::optional<QString> managementShortName, std::optional<QString> notes,
    std::optional<QString> shortName) {
  // Eleven arguments go out in the order of the interface, which is alphabetical by parameter
  // name. Many share the type std::optional<QString>, so a misplaced one would still compile and
  // land in another field. An absent value stays absent, which differs from an empty string, and
  // isOwn likewise has three states: absent, false and true.
  return active(&Api::updateWsOrg, std::move(actualAddress), std::move(addressFull), std::move(alias),
                std::move(fullName), std::move(inn), std::move(isOwn), std::move(managementFullName),
                std::move(managementPost), std::move(managementShortName), std::move(notes),
                std::move(shortName));
}

QCoro::Task<QString> RefreshingWsOrgsApi::deleteWsOrg(QString, QString inn) {
  return active(&Api::deleteWsOrg, std::move(inn));
}

QCoro::Task<DeleteWsOrgBatchResultDto> RefreshingWsOrgsApi::deleteWsOrgBatch(QString, QStringList inns) {
  // The whole list goes out as one call instead of one deleteWsOrg per entry. The outcome
  // therefore comes back as a single batch result, and an empty or repeated entry is forwarded as
  // it stands.
  return active(&Api::deleteWsOrgBatch, std::move(inns));
}

QCoro::Task<ListWsBankAccountsResponseDto> RefreshingWsOrgsApi::listWsBankAccounts(
    QString, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
    std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) {
  // Here limit and page are optional, unlike in listWsOrgs, and an absent one is passed on as
  // absent. Moving an optional number is the same as copying it.
  return active(&Api::listWsBankAccounts, std::move(inn), std::move(limit), std::move(page),
                std::move(search), std::move(sortBy), std::move(sortOrder));
}

QCoro::Task<QString> RefreshingWsOrgsApi::createWsBankAccount(QString, QString bankName, QString bik,
                                                              QString correspondentAccount, QString inn,
                                                              QString kpp, QString settlementAccount) {
  // Six QString values in a row, so only their position tells them apart. bankName and bik come
  // first, and inn sits in the middle, not at the front as in the list and delete calls.
  return active(&Api::createWsBankAccount, std::move(bankName), std::move(bik),
                std::move(correspondentAccount), std::move(inn), std::move(kpp),
                std::move(settlementAccount));
}

QCoro::Task<QString> RefreshingWsOrgsApi::updateWsBankAccount(QString, QString bankName, QString bik,
                                                              QString correspondentAccount, QString inn,
                                                              QString kpp, QString settlementAccount) {
  // Takes the same six values as createWsBankAccount, with no separate old account number, so this
  // call has no way to express a renumbering from one settlementAccount to another.
  return active(&Api::updateWsBankAccount, std::move(bankName), std::move(bik),
                std::move(correspondentAccount), std::move(inn), std::move(kpp),
                std::move(settlementAccount));
}

QCoro::Task<QString> RefreshingWsOrgsApi::deleteWsBankAccount(QString, QString inn,
                                                              QString settlementAccount) {
  // An account is named by the pair of inn and settlementAccount, so both have to be given.
  return active(&Api::deleteWsBankAccount, std::move(inn), std::move(settlementAccount));
}

QCoro::Task<ListWsBranchesResponseDto> RefreshingWsOrgsApi::listWsBranches(
    QString, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
    std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) {
  // Forwards the same argument list as listWsBankAccounts; only the method pointer and the result
  // type differ.
  return active(&Api::listWsBranches, std::move(inn), std::move(limit), std::move(page), std::move(search),
                std::move(sortBy), std::move(sortOrder));
}

QCoro::Task<QString> RefreshingWsOrgsApi::createWsBranch(QString, QString addressFull, QString inn,
                                                         QString kpp) {
  return active(&Api::createWsBranch, std::move(addressFull), std::move(inn), std::move(kpp));
}

QCoro::Task<QString> RefreshingWsOrgsApi::updateWsBranch(QString, QString addressFull, QString inn,
                                                         QString kpp) {
  // addressFull goes first, then inn and kpp. deleteWsBranch takes just the last two, so the
  // address plays no part in naming the branch to delete.
  return active(&Api::updateWsBranch, std::move(addressFull), std::move(inn), std::move(kpp));
}

QCoro::Task<QString> RefreshingWsOrgsApi::deleteWsBranch(QString, QString inn, QString kpp) {
  return active(&Api::deleteWsBranch, std::move(inn), std::move(kpp));
}

QCoro::Task<QStringList> RefreshingWsOrgsApi::getWsEmails(QString, QString inn) {
  return active(&Api::getWsEmails, std::move(inn));
}

QCoro::Task<QString> RefreshingWsOrgsApi::createWsEmail(QString, QString email, QString inn) {
  // The e-mail precedes inn here and in deleteWsEmail, whereas the phone methods put inn first.
  // Copying a call from one group to the other swaps the two strings without a compile error.
  return active(&Api::createWsEmail, std::move(email), std::move(inn));
}

QCoro::Task<QString> RefreshingWsOrgsApi::updateWsEmail(QString, QString inn, QString newEmail,
                                                        QString oldEmail) {
  // The new address comes before the old one. Reversed, the call would ask to replace the new
  // address with the old.
  return active(&Api::updateWsEmail, std::move(inn), std::move(newEmail), std::move(oldEmail));
}

QCoro::Task<QString> RefreshingWsOrgsApi::deleteWsEmail(QString, QString email, QString inn) {
  return active(&Api::deleteWsEmail, std::move(email), std::move(inn));
}

QCoro::Task<QStringList> RefreshingWsOrgsApi::getWsPhones(QString, QString inn) {
  return active(&Api::getWsPhones, std::move(inn));
}

QCoro::Task<QString> RefreshingWsOrgsApi::createWsPhone(QString, QString inn, QString phone) {
  return active(&Api::createWsPhone, std::move(inn), std::move(phone));
}

QCoro::Task<QString> RefreshingWsOrgsApi::updateWsPhone(QString, QString inn, QString newPhone,
                                                        QString oldPhone) {
  // As with e-mails, the new value precedes the old: changing A to B means passing inn, B, A.
  return active(&Api::updateWsPhone, std::move(inn), std::move(newPhone), std::move(oldPhone));
}

QCoro::Task<QString> RefreshingWsOrgsApi::deleteWsPhone(QString, QString inn, QString phone) {
  // The phone is identified by its text, since no separate id is taken; it is forwarded without
  // trimming or reformatting.
  return active(&Api::deleteWsPhone, std::move(inn), std::move(phone));
}
