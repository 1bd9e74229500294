// GrpcApiClient: WsOrgsService. Every text field of these requests is set, to the given text or to the
// empty text.
#include "data/grpc_api_client_ws_orgs.h"
#include "api/pb/ws_orgs.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/batch_result_models.h"
#include "data/models/org_models.h"

using namespace grpc_api_detail;

namespace {

// The sub-record lists of an organisation: page 1 of 20 unless asked otherwise.
constexpr qint64 defaultPage = 1;
// Unlike the fixed page size of the workspace lists, this is only a fallback: a limit given by the
// caller replaces it.
constexpr qint64 defaultLimit = 20;

// Folds a missing text and an empty one into the same value, so the request cannot show which of
// the two the caller passed.
std::string textOr(const std::optional<QString>& text) {
  return utf8(text.value_or(QString()));
}

// The organisation sits one level down in the reply. If the reply has none, the protobuf getter
// returns a default instance, so the model is built from empty fields and no error is raised here.
// Shared by getWsOrg and copyGlobalOrg.
WsOrgModel orgOf(const zenmor::WsOrgResponse& reply) {
  return WsOrgModel::fromProto(reply.org());
}

// The list requests of bank accounts and branches share their fields.
template <typename Request>
Request wsSubListRequest(const QString& inn, std::optional<qint64> limit, std::optional<qint64> page,
                         const std::optional<QString>& search, const std::optional<QString>& sortBy,
                         const std::optional<QString>& sortOrder) {
  // The caller names the request type, since it appears only as the result and cannot be deduced;
  // any type with these six setters fits. The reference parameters are read in full before the
  // function returns, so the finished request does not depend on them during the wait for the
  // reply.
  Request request;
  request.set_inn(utf8(inn));
  // The defaults replace only missing values: no page with a limit of 50 gives page 1 of 50, while
  // a page of 0 stays 0. Both numbers are narrowed to 32 bits.
  request.set_page(static_cast<qint32>(page.value_or(defaultPage)));
  request.set_limit(static_cast<qint32>(limit.value_or(defaultLimit)));
  request.set_sort_by(textOr(sortBy));
  request.set_sort_order(textOr(sortOrder));
  request.set_search(textOr(search));
  return request;
}

// Serves both the create and the update request, which have the same six fields, so a field added
// here must exist in both messages. All six parameters are QStrings in alphabetical order, not in
// the order of the setters, and a mix-up compiles.
template <typename Request>
Request bankAccountRequest(const QString& bankName, const QString& bik, const QString& correspondentAccount,
                           const QString& inn, const QString& kpp, const QString& settlementAccount) {
  Request request;
  request.set_inn(utf8(inn));
  request.set_kpp(utf8(kpp));
  request.set_settlement_account(utf8(settlementAccount));
  request.set_bank_name(utf8(bankName));
  request.set_bik(utf8(bik));
  request.set_correspondent_account(utf8(correspondentAccount));
  return request;
}

// Shared by the create and update requests of a branch. The address comes first among the
// parameters although it is set last.
template <typename Request>
Request branchRequest(const QString& addressFull, const QString& inn, const QString& kpp) {
  Request request;
  request.set_inn(utf8(inn));
  request.set_kpp(utf8(kpp));
  request.set_address_full(utf8(addressFull));
  return request;
}

// For requests whose only field is the inn: reading, copying and deleting an organisation, and
// fetching its emails or phones.
template <typename Request>
Request innRequest(const QString& inn) {
  Request request;
  request.set_inn(utf8(inn));
  return request;
}

}  // namespace

// Page and limit are required here, so the defaults of 1 and 20 used by the bank account and
// branch lists do not apply. Search and sort order may be missing and then go out as empty text.
QCoro::Task<ListWsOrgsResponseDto> GrpcWsOrgsApi::listWsOrgs(QString token, qint64 limit, qint64 page,
                                                             std::optional<QString> search,
                                                             std::optional<QString> sortBy,
                                                             std::optional<QString> sortOrder) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListWsOrgsRequest request;
  request.set_page(static_cast<qint32>(page));
  request.set_limit(static_cast<qint32>(limit));
  request.set_sort_by(textOr(sortBy));
  request.set_sort_order(textOr(sortOrder));
  request.set_search(textOr(search));
  auto convert = [](const zenmor::ListWsOrgsResponse& reply) {
    return ListWsOrgsResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsOrgsService.List"), std::move(request),
                           &zenmor::WsOrgsServiceClient::list, options, convert);
  co_return co_await std::move(call);
}

// The inn is the whole key of the request; no workspace id is passed, unlike in most workspace
// calls of GrpcWorkspaceApi.
QCoro::Task<WsOrgModel> GrpcWsOrgsApi::getWsOrg(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.Get"),
                                  innRequest<zenmor::GetWsOrgRequest>(inn), &zenmor::WsOrgsServiceClient::get,
                                  options, orgOf);
}

// Replies with the organisation itself, converted in the same way as in getWsOrg, so the caller
// can show the result without a second request.
QCoro::Task<WsOrgModel> GrpcWsOrgsApi::copyGlobalOrg(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.CopyGlobal"),
                                  innRequest<zenmor::CopyGlobalOrgRequest>(inn),
                                  &zenmor::WsOrgsServiceClient::copyGlobal, options, orgOf);
}

// The request holds the full set of fields, not a list of changes. A missing optional is sent as
// empty text, exactly as if the caller had asked for it to be empty, so an edit form should pass
// the current value of each field it does not change. The required fullName and inn stand among
// optional texts, and a QString converts to an optional silently, so a shifted argument can still
// compile.
QCoro::Task<QString> GrpcWsOrgsApi::updateWsOrg(
    QString token, std::optional<QString> actualAddress, std::optional<QString> addressFull,
    std::optional<QString> alias, QString fullName, QString inn, std::optional<bool> isOwn,
    std::optional<QString> managementFullName, std::optional<QString> managementPost,
    std::optional<QString> managementShortName, std::optional<QString> notes,
    std::optional<QString> shortName) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateWsOrgRequest request;
  request.set_inn(utf8(inn));
  request.set_full_name(utf8(fullName));
  request.set_short_name(textOr(shortName));
  request.set_management_full_name(textOr(managementFullName));
  request.set_management_short_name(textOr(managementShortName));
  request.set_management_post(textOr(managementPost));
  request.set_address_full(textOr(addressFull));
  request.set_actual_address(textOr(actualAddress));
  request.set_alias(textOr(alias));
  // A missing flag and an explicit false give the same request.
  request.set_is_own(isOwn.value_or(false));
  request.set_notes(textOr(notes));
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.Update"), std::move(request),
                                  &zenmor::WsOrgsServiceClient::update, options, GrpcApiCalls::messageOf);
}

// The underscore in the client method's name avoids the C++ keyword. The method returns the
// reply's message, whereas the batch version below returns a structured result.
QCoro::Task<QString> GrpcWsOrgsApi::deleteWsOrg(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.Delete"),
                                  innRequest<zenmor::DeleteWsOrgRequest>(inn),
                                  &zenmor::WsOrgsServiceClient::delete_, options, GrpcApiCalls::messageOf);
}

// Sends the whole list in one request and converts the reply into a batch result, so the caller
// should read that result instead of taking a finished call to mean that each organisation was
// deleted.
QCoro::Task<DeleteWsOrgBatchResultDto> GrpcWsOrgsApi::deleteWsOrgBatch(QString token, QStringList inns) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteWsOrgBatchRequest request;
  // The inns go in as given, in the same order and with repeats kept: a list of three with one
  // value twice sends three entries. An empty list adds nothing, and the request is still sent.
  for (const QString& inn : inns) request.add_inns(utf8(inn));
  auto convert = [](const zenmor::DeleteWsOrgBatchResponse& reply) {
    return DeleteWsOrgBatchResultDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsOrgsService.DeleteBatch"), std::move(request),
                           &zenmor::WsOrgsServiceClient::deleteBatch, options, convert);
  co_return co_await std::move(call);
}

// Only the inn is required. With everything else missing the request asks for page 1 with 20
// accounts, no search text and no sort settings.
QCoro::Task<ListWsBankAccountsResponseDto> GrpcWsOrgsApi::listWsBankAccounts(
    QString token, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
    std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::ListWsBankAccountsResponse& reply) {
    return ListWsBankAccountsResponseDto::fromProto(reply);
  };
  // The request is built in place as a temporary, so there is no local to move; the request type
  // must be the one that listBankAccounts accepts.
  auto call = _grpc().call(
      QStringLiteral("WsOrgsService.ListBankAccounts"),
      wsSubListRequest<zenmor::ListWsBankAccountsRequest>(inn, limit, page, search, sortBy, sortOrder),
      &zenmor::WsOrgsServiceClient::listBankAccounts, options, convert);
  co_return co_await std::move(call);
}

// The arguments go to the helper in the same order in which they arrive. Keep the two lists
// aligned when adding a parameter, since they are all of one type.
QCoro::Task<QString> GrpcWsOrgsApi::createWsBankAccount(QString token, QString bankName, QString bik,
                                                        QString correspondentAccount, QString inn,
                                                        QString kpp, QString settlementAccount) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.CreateBankAccount"),
                                  bankAccountRequest<zenmor::CreateWsBankAccountRequest>(
                                      bankName, bik, correspondentAccount, inn, kpp, settlementAccount),
                                  &zenmor::WsOrgsServiceClient::createBankAccount, options,
                                  GrpcApiCalls::messageOf);
}

// Sends the same fields as the create call. There is only one settlement account number and no
// separate old one, so the request cannot express a change from one number to another, as
// updateWsEmail can for an address.
QCoro::Task<QString> GrpcWsOrgsApi::updateWsBankAccount(QString token, QString bankName, QString bik,
                                                        QString correspondentAccount, QString inn,
                                                        QString kpp, QString settlementAccount) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.UpdateBankAccount"),
                                  bankAccountRequest<zenmor::UpdateWsBankAccountRequest>(
                                      bankName, bik, correspondentAccount, inn, kpp, settlementAccount),
                                  &zenmor::WsOrgsServiceClient::updateBankAccount, options,
                                  GrpcApiCalls::messageOf);
}

// The inn and the settlement account are enough here; the bank's other details are not part of the
// request.
QCoro::Task<QString> GrpcWsOrgsApi::deleteWsBankAccount(QString token, QString inn,
                                                        QString settlementAccount) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteWsBankAccountRequest request;
  request.set_inn(utf8(inn));
  request.set_settlement_account(utf8(settlementAccount));
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.DeleteBankAccount"), std::move(request),
                                  &zenmor::WsOrgsServiceClient::deleteBankAccount, options,
                                  GrpcApiCalls::messageOf);
}

// Works like listWsBankAccounts and shares its request builder, so a change to the defaults or to
// the text handling there affects both lists.
QCoro::Task<ListWsBranchesResponseDto> GrpcWsOrgsApi::listWsBranches(
    QString token, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
    std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::ListWsBranchesResponse& reply) {
    return ListWsBranchesResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(
      QStringLiteral("WsOrgsService.ListBranches"),
      wsSubListRequest<zenmor::ListWsBranchesRequest>(inn, limit, page, search, sortBy, sortOrder),
      &zenmor::WsOrgsServiceClient::listBranches, options, convert);
  co_return co_await std::move(call);
}

// All three values are required, and the address comes first. An empty address is not rejected
// here.
QCoro::Task<QString> GrpcWsOrgsApi::createWsBranch(QString token, QString addressFull, QString inn,
                                                   QString kpp) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.CreateBranch"),
                                  branchRequest<zenmor::CreateWsBranchRequest>(addressFull, inn, kpp),
                                  &zenmor::WsOrgsServiceClient::createBranch, options,
                                  GrpcApiCalls::messageOf);
}

// Carries one kpp and one address. As there is no field for a former kpp, the request cannot state
// that a branch moves from one kpp to another.
QCoro::Task<QString> GrpcWsOrgsApi::updateWsBranch(QString token, QString addressFull, QString inn,
                                                   QString kpp) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.UpdateBranch"),
                                  branchRequest<zenmor::UpdateWsBranchRequest>(addressFull, inn, kpp),
                                  &zenmor::WsOrgsServiceClient::updateBranch, options,
                                  GrpcApiCalls::messageOf);
}

// The branch is named by inn and kpp together; the address used when creating it is not needed.
QCoro::Task<QString> GrpcWsOrgsApi::deleteWsBranch(QString token, QString inn, QString kpp) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteWsBranchRequest request;
  request.set_inn(utf8(inn));
  request.set_kpp(utf8(kpp));
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.DeleteBranch"), std::move(request),
                                  &zenmor::WsOrgsServiceClient::deleteBranch, options,
                                  GrpcApiCalls::messageOf);
}

// The addresses arrive in one reply without paging and become a plain list of strings. They have
// no ids of their own, which is why the update and delete calls below pass the address text
// itself.
QCoro::Task<QStringList> GrpcWsOrgsApi::getWsEmails(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::GetWsEmailsResponse& reply) { return textList(reply.emails()); };
  auto call =
      _grpc().call(QStringLiteral("WsOrgsService.GetEmails"), innRequest<zenmor::GetWsEmailsRequest>(inn),
                   &zenmor::WsOrgsServiceClient::getEmails, options, convert);
  co_return co_await std::move(call);
}

// Here the email precedes the inn, while createWsPhone takes the inn first. Code copied from one
// to the other compiles with the two values exchanged.
QCoro::Task<QString> GrpcWsOrgsApi::createWsEmail(QString token, QString email, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateWsEmailRequest request;
  request.set_inn(utf8(inn));
  request.set_email(utf8(email));
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.CreateEmail"), std::move(request),
                                  &zenmor::WsOrgsServiceClient::createEmail, options,
                                  GrpcApiCalls::messageOf);
}

// The new address comes before the old one in the parameters, but the request sets the old one
// first. With the two swapped, the call would ask to replace the new address with the old.
QCoro::Task<QString> GrpcWsOrgsApi::updateWsEmail(QString token, QString inn, QString newEmail,
                                                  QString oldEmail) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateWsEmailRequest request;
  request.set_inn(utf8(inn));
  request.set_old_email(utf8(oldEmail));
  request.set_new_email(utf8(newEmail));
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.UpdateEmail"), std::move(request),
                                  &zenmor::WsOrgsServiceClient::updateEmail, options,
                                  GrpcApiCalls::messageOf);
}

// The address text serves as the key, so the caller should pass it just as getWsEmails returned
// it. The email again comes before the inn.
QCoro::Task<QString> GrpcWsOrgsApi::deleteWsEmail(QString token, QString email, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteWsEmailRequest request;
  request.set_inn(utf8(inn));
  request.set_email(utf8(email));
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.DeleteEmail"), std::move(request),
                                  &zenmor::WsOrgsServiceClient::deleteEmail, options,
                                  GrpcApiCalls::messageOf);
}

// The counterpart of getWsEmails for phone numbers: one reply, no paging, and the numbers as plain
// text with no reformatting in this method.
QCoro::Task<QStringList> GrpcWsOrgsApi::getWsPhones(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::GetWsPhonesResponse& reply) { return textList(reply.phones()); };
  auto call =
      _grpc().call(QStringLiteral("WsOrgsService.GetPhones"), innRequest<zenmor::GetWsPhonesRequest>(inn),
                   &zenmor::WsOrgsServiceClient::getPhones, options, convert);
  co_return co_await std::move(call);
}

// The inn comes first here, the reverse of createWsEmail. The number is sent as it was typed,
// since no format check or clean-up takes place in this method.
QCoro::Task<QString> GrpcWsOrgsApi::createWsPhone(QString token, QString inn, QString phone) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateWsPhoneRequest request;
  request.set_inn(utf8(inn));
  request.set_phone(utf8(phone));
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.CreatePhone"), std::move(request),
                                  &zenmor::WsOrgsServiceClient::createPhone, options,
                                  GrpcApiCalls::messageOf);
}

// As with emails, the new value precedes the old one. The old number is sent as text to say which
// entry is meant, so it should match what getWsPhones returned.
QCoro::Task<QString> GrpcWsOrgsApi::updateWsPhone(QString token, QString inn, QString newPhone,
                                                  QString oldPhone) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateWsPhoneRequest request;
  request.set_inn(utf8(inn));
  request.set_old_phone(utf8(oldPhone));
  request.set_new_phone(utf8(newPhone));
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.UpdatePhone"), std::move(request),
                                  &zenmor::WsOrgsServiceClient::updatePhone, options,
                                  GrpcApiCalls::messageOf);
}

// The inn comes before the phone, unlike in deleteWsEmail, where the inn is last.
QCoro::Task<QString> GrpcWsOrgsApi::deleteWsPhone(QString token, QString inn, QString phone) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteWsPhoneRequest request;
  request.set_inn(utf8(inn));
  request.set_phone(utf8(phone));
  co_return co_await _grpc().call(QStringLiteral("WsOrgsService.DeletePhone"), std::move(request),
                                  &zenmor::WsOrgsServiceClient::deletePhone, options,
                                  GrpcApiCalls::messageOf);
}
