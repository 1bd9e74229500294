// GrpcApiClient: OrgsService.
#include "data/grpc_api_client_orgs.h"
#include "api/pb/orgs.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/batch_result_models.h"
#include "data/models/org_models.h"

using namespace grpc_api_detail;

namespace {

// createOrg and updateOrg send the same fields under the same tags: the requisites, absent texts
// empty, an absent branch count 0, the dates only when known. Branches, bank accounts, source and the
// record's times are not sent.
template <typename Request>
Request orgRequest(const OrgModel& org) {
  // Instantiated for both request types, so a field added here must exist in both messages or the
  // build fails.
  Request request;
  // Turns an optional text into a plain field. Whether a value was absent or empty is lost at this
  // point, so the server cannot tell the two apart.
  const auto text = [](const std::optional<QString>& value) { return utf8(value.value_or(QString())); };
  // The INN, the OGRN and the full name are plain strings in the model and skip the helper; the
  // other texts are optional and need it.
  request.set_inn(utf8(org.inn));
  request.set_ogrn(utf8(org.ogrn));
  request.set_kpp(text(org.kpp));
  request.set_full_name(utf8(org.fullName));
  request.set_short_name(text(org.shortName));
  request.set_management_full_name(text(org.managementFullName));
  request.set_management_short_name(text(org.managementShortName));
  request.set_management_post(text(org.managementPost));
  request.set_address_full(text(org.addressFull));
  request.set_actual_address(text(org.actualAddress));
  request.set_okved(text(org.okved));
  request.set_okved_type(text(org.okvedType));
  request.set_okpo(text(org.okpo));
  request.set_okato(text(org.okato));
  request.set_oktmo(text(org.oktmo));
  request.set_okogu(text(org.okogu));
  request.set_okfs(text(org.okfs));
  // An unknown count and a real count of zero both go out as 0. The field is 32-bit, so a larger
  // count would not survive the cast.
  request.set_branch_count(static_cast<qint32>(org.branchCount.value_or(0)));
  // An absent list adds no entries, the same as an empty one. Phones and emails travel with the
  // whole record here, although they also have their own create, update and delete calls below.
  addTexts(org.phones.value_or(QStringList()), request.mutable_phones());
  addTexts(org.emails.value_or(QStringList()), request.mutable_emails());
  // mutable_registration_date() creates the field by being called, so it is used only when there
  // is a date. An unknown date stays unset instead of turning into a default timestamp.
  if (auto date = GrpcApiCalls::dateToTimestamp(org.registrationDate))
    *request.mutable_registration_date() = std::move(*date);
  // Handled on its own, so either date can be sent without the other.
  if (auto date = GrpcApiCalls::dateToTimestamp(org.ogrnDate))
    *request.mutable_ogrn_date() = std::move(*date);
  return request;
}

// Shared by createBankAccount and updateBankAccount, so both send the same five fields. All of
// them are optional in the model, and an absent one is sent like an empty one; no field is
// required at this point.
zenmor::OrgBankAccount bankAccountToProto(const OrgBankAccountModel& account) {
  zenmor::OrgBankAccount message;
  message.set_kpp(utf8(account.kpp.value_or(QString())));
  message.set_settlement_account(utf8(account.settlementAccount.value_or(QString())));
  message.set_bank_name(utf8(account.bankName.value_or(QString())));
  message.set_bik(utf8(account.bik.value_or(QString())));
  message.set_correspondent_account(utf8(account.correspondentAccount.value_or(QString())));
  return message;
}

// Shared by createBranch and updateBranch. Only the KPP and the full address are sent, so anything
// else the model may hold does not reach the server through these calls.
zenmor::OrgBranch branchToProto(const OrgBranchModel& branch) {
  zenmor::OrgBranch message;
  message.set_kpp(utf8(branch.kpp.value_or(QString())));
  message.set_address_full(utf8(branch.addressFull.value_or(QString())));
  return message;
}

// The paging fields of the sub-record lists: page 1 of 20 unless given, absent texts empty.
template <typename Request>
Request subListRequest(const QString& inn, std::optional<qint64> limit, std::optional<qint64> page,
                       const std::optional<QString>& search, const std::optional<QString>& sortBy,
                       const std::optional<QString>& sortOrder) {
  // The organisation's INN is set apart from the paging because setPaging also serves
  // ListOrgsRequest in listOrgs, where it is not set.
  Request request;
  request.set_inn(utf8(inn));
  // Only an absent value is replaced: a limit of 50 without a page gives page 1 of 50, while an
  // explicit 0 is passed on as 0. The parameters run limit, page, and both are numbers, so a swap
  // would compile.
  setPaging(request, limit.value_or(20), page.value_or(1), search, sortBy, sortOrder);
  return request;
}

}  // namespace

// Limit and page are required here, so the defaults used for the search and the sub-record lists
// do not apply.
QCoro::Task<OrgsListPaginatedDto> GrpcOrgsApi::listOrgs(QString token, qint64 limit, qint64 page,
                                                        std::optional<QString> search,
                                                        std::optional<QString> sortBy,
                                                        std::optional<QString> sortOrder) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListOrgsRequest request;
  // The optional search text and sort fields go through the same helper that subListRequest uses,
  // so a change to it affects the bank account and branch lists as well.
  setPaging(request, limit, page, search, sortBy, sortOrder);
  auto convert = [](const zenmor::OrgsListResponse& reply) { return OrgsListPaginatedDto::fromProto(reply); };
  auto call = _grpc().call(QStringLiteral("OrgsService.List"), std::move(request),
                           &zenmor::OrgsServiceClient::list, options, convert);
  co_return co_await std::move(call);
}

// Unlike listOrgs, this takes a required query, a list of statuses and a type, and its paging may
// be left out. The result is a different type too, so the two calls are not interchangeable.
QCoro::Task<SearchOrgsResultDto> GrpcOrgsApi::searchOrgs(QString token, std::optional<qint64> limit,
                                                         std::optional<qint64> page, QString query,
                                                         std::optional<QString> sortBy,
                                                         std::optional<QString> sortOrder, QStringList status,
                                                         std::optional<QString> type) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::SearchOrgsRequest request;
  // The fields are filled one by one instead of through setPaging, so a change to the paging rules
  // there has to be repeated here.
  request.set_query(utf8(query));
  // With neither value given the request asks for page 1 of 20; with only page 3 given, for page 3
  // of 20.
  request.set_page(static_cast<qint32>(page.value_or(1)));
  request.set_limit(static_cast<qint32>(limit.value_or(20)));
  // Each status becomes one entry, in list order; an empty list adds none.
  addTexts(status, request.mutable_status());
  request.set_type(utf8(type.value_or(QString())));
  request.set_sort_by(utf8(sortBy.value_or(QString())));
  request.set_sort_order(utf8(sortOrder.value_or(QString())));
  auto convert = [](const zenmor::SearchOrgsResponse& reply) {
    return SearchOrgsResultDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("OrgsService.Search"), std::move(request),
                           &zenmor::OrgsServiceClient::search, options, convert);
  co_return co_await std::move(call);
}

// Reads one full record by its INN. getOrgHeading makes the same request and differs only in how
// the reply is converted.
QCoro::Task<OrgModel> GrpcOrgsApi::getOrg(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::GetOrgRequest request;
  request.set_inn(utf8(inn));
  // If the reply holds no organisation, org() still returns a default message and not a null, so
  // fromProto always has something to read.
  auto convert = [](const zenmor::OrgResponse& reply) { return OrgModel::fromProto(reply.org()); };
  auto call = _grpc().call(QStringLiteral("OrgsService.Get"), std::move(request),
                           &zenmor::OrgsServiceClient::get, options, convert);
  co_return co_await std::move(call);
}

// Costs the server as much as getOrg, since the whole record is requested; only the conversion is
// narrower.
QCoro::Task<OrgModel> GrpcOrgsApi::getOrgHeading(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::GetOrgRequest request;
  request.set_inn(utf8(inn));
  // The requested INN is captured by value and given to the converter beside the record, so the
  // heading can be built with the INN that was asked for. The copy also keeps the lambda
  // independent of the coroutine's parameter.
  auto convert = [inn](const zenmor::OrgResponse& reply) {
    return OrgModel::headingFromProto(inn, reply.org());
  };
  auto call = _grpc().call(QStringLiteral("OrgsService.Get"), std::move(request),
                           &zenmor::OrgsServiceClient::get, options, convert);
  co_return co_await std::move(call);
}

// Returns all INNs of the reply in one list; the request has no fields, so there is no paging or
// filter to set.
QCoro::Task<QStringList> GrpcOrgsApi::listINNs(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::ListINNsResponse& reply) { return textList(reply.inns()); };
  auto call = _grpc().call(QStringLiteral("OrgsService.ListINNs"), zenmor::ListINNsRequest(),
                           &zenmor::OrgsServiceClient::listINNs, options, convert);
  co_return co_await std::move(call);
}

// The result is the text from the server's reply and not the stored record; a caller who needs the
// record has to follow up with getOrg.
QCoro::Task<QString> GrpcOrgsApi::createOrg(QString token, OrgModel org) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("OrgsService.Create"),
                                  orgRequest<zenmor::CreateOrgRequest>(org),
                                  &zenmor::OrgsServiceClient::create, options, GrpcApiCalls::messageOf);
}

// Sends the complete set of fields, as createOrg does. The request does not say which ones
// changed, so an optional left empty in the model goes out as an empty text; start from a loaded
// record when editing.
QCoro::Task<QString> GrpcOrgsApi::updateOrg(QString token, OrgModel org) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // The request type is given explicitly because it appears only as the return type of orgRequest
  // and cannot be deduced.
  co_return co_await _grpc().call(QStringLiteral("OrgsService.Update"),
                                  orgRequest<zenmor::UpdateOrgRequest>(org),
                                  &zenmor::OrgsServiceClient::update, options, GrpcApiCalls::messageOf);
}

// Names the organisation by its INN alone.
QCoro::Task<QString> GrpcOrgsApi::deleteOrg(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteOrgRequest request;
  request.set_inn(utf8(inn));
  // The method ends in an underscore because "delete" is a C++ keyword; the name passed for the
  // call has none.
  co_return co_await _grpc().call(QStringLiteral("OrgsService.Delete"), std::move(request),
                                  &zenmor::OrgsServiceClient::delete_, options, GrpcApiCalls::messageOf);
}

// Returns a structured result where deleteOrg returns a text, so the two need different handling
// by the caller.
QCoro::Task<DeleteOrgBatchResultDto> GrpcOrgsApi::deleteOrgBatch(QString token, QStringList inns) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteOrgBatchRequest request;
  // INNs are sent as listed: duplicates are not removed, and an empty list still makes a call.
  addTexts(inns, request.mutable_inns());
  auto convert = [](const zenmor::DeleteOrgBatchResponse& reply) {
    return DeleteOrgBatchResultDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("OrgsService.DeleteBatch"), std::move(request),
                           &zenmor::OrgsServiceClient::deleteBatch, options, convert);
  co_return co_await std::move(call);
}

// Sends nothing but the INN, in contrast to createOrg, where the caller supplies the requisites.
QCoro::Task<QString> GrpcOrgsApi::fetchCreate(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::FetchCreateRequest request;
  request.set_inn(utf8(inn));
  co_return co_await _grpc().call(QStringLiteral("OrgsService.FetchCreate"), std::move(request),
                                  &zenmor::OrgsServiceClient::fetchCreate, options, GrpcApiCalls::messageOf);
}

// The counterpart of fetchCreate with its own request type. No requisites are sent, so edits held
// by the caller do not travel with this call.
QCoro::Task<QString> GrpcOrgsApi::fetchUpdate(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::FetchUpdateRequest request;
  request.set_inn(utf8(inn));
  co_return co_await _grpc().call(QStringLiteral("OrgsService.FetchUpdate"), std::move(request),
                                  &zenmor::OrgsServiceClient::fetchUpdate, options, GrpcApiCalls::messageOf);
}

// Takes many INNs in one call and returns a structured result, whereas fetchUpdate returns the
// server's text for one.
QCoro::Task<FetchUpdateBatchResultDto> GrpcOrgsApi::fetchUpdateBatch(QString token, QStringList inns) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::FetchUpdateBatchRequest request;
  addTexts(inns, request.mutable_inns());
  auto convert = [](const zenmor::FetchUpdateBatchResponse& reply) {
    return FetchUpdateBatchResultDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("OrgsService.FetchUpdateBatch"), std::move(request),
                           &zenmor::OrgsServiceClient::fetchUpdateBatch, options, convert);
  co_return co_await std::move(call);
}

// Lists the accounts of one organisation. Each argument after the INN may be left out, in which
// case subListRequest supplies the defaults.
QCoro::Task<BankAccountsListPaginatedDto> GrpcOrgsApi::listBankAccounts(
    QString token, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
    std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::ListBankAccountsResponse& reply) {
    return BankAccountsListPaginatedDto::fromProto(reply);
  };
  // Limit and page are handed on in the order in which they arrive, which is also the order that
  // subListRequest expects.
  auto call = _grpc().call(
      QStringLiteral("OrgsService.ListBankAccounts"),
      subListRequest<zenmor::ListBankAccountsRequest>(inn, limit, page, search, sortBy, sortOrder),
      &zenmor::OrgsServiceClient::listBankAccounts, options, convert);
  co_return co_await std::move(call);
}

// The account comes before the INN in the parameter list. The INN names the owning organisation
// and is sent beside the account message, not inside it.
QCoro::Task<QString> GrpcOrgsApi::createBankAccount(QString token, OrgBankAccountModel bankAccount,
                                                    QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateBankAccountRequest request;
  request.set_inn(utf8(inn));
  *request.mutable_bank_account() = bankAccountToProto(bankAccount);
  co_return co_await _grpc().call(QStringLiteral("OrgsService.CreateBankAccount"), std::move(request),
                                  &zenmor::OrgsServiceClient::createBankAccount, options,
                                  GrpcApiCalls::messageOf);
}

// Sends the same two parts as createBankAccount. There is no field for a previous settlement
// account, so a changed number goes out without the old one beside it; updateEmail and updatePhone
// do send both.
QCoro::Task<QString> GrpcOrgsApi::updateBankAccount(QString token, OrgBankAccountModel bankAccount,
                                                    QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateBankAccountRequest request;
  request.set_inn(utf8(inn));
  *request.mutable_bank_account() = bankAccountToProto(bankAccount);
  co_return co_await _grpc().call(QStringLiteral("OrgsService.UpdateBankAccount"), std::move(request),
                                  &zenmor::OrgsServiceClient::updateBankAccount, options,
                                  GrpcApiCalls::messageOf);
}

// An account is named by the INN together with the settlement account number. Both are QString, so
// take care with the order.
QCoro::Task<QString> GrpcOrgsApi::deleteBankAccount(QString token, QString inn, QString settlementAccount) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteBankAccountRequest request;
  request.set_inn(utf8(inn));
  request.set_settlement_account(utf8(settlementAccount));
  co_return co_await _grpc().call(QStringLiteral("OrgsService.DeleteBankAccount"), std::move(request),
                                  &zenmor::OrgsServiceClient::deleteBankAccount, options,
                                  GrpcApiCalls::messageOf);
}

// Same paging rules and defaults as listBankAccounts, since both build their request with
// subListRequest.
QCoro::Task<BranchesListPaginatedDto> GrpcOrgsApi::listBranches(
    QString token, QString inn, std::optional<qint64> limit, std::optional<qint64> page,
    std::optional<QString> search, std::optional<QString> sortBy, std::optional<QString> sortOrder) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::ListBranchesResponse& reply) {
    return BranchesListPaginatedDto::fromProto(reply);
  };
  auto call =
      _grpc().call(QStringLiteral("OrgsService.ListBranches"),
                   subListRequest<zenmor::ListBranchesRequest>(inn, limit, page, search, sortBy, sortOrder),
                   &zenmor::OrgsServiceClient::listBranches, options, convert);
  co_return co_await std::move(call);
}

// Adds a branch to the organisation with this INN. createOrg does not send branches, so a new
// organisation's branches have to be added through this call.
QCoro::Task<QString> GrpcOrgsApi::createBranch(QString token, OrgBranchModel branch, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateBranchRequest request;
  request.set_inn(utf8(inn));
  *request.mutable_branch() = branchToProto(branch);
  co_return co_await _grpc().call(QStringLiteral("OrgsService.CreateBranch"), std::move(request),
                                  &zenmor::OrgsServiceClient::createBranch, options, GrpcApiCalls::messageOf);
}

// Only the new state of the branch is sent. As with bank accounts there is no field for the old
// KPP, so the request cannot express a change from one KPP to another.
QCoro::Task<QString> GrpcOrgsApi::updateBranch(QString token, OrgBranchModel branch, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateBranchRequest request;
  request.set_inn(utf8(inn));
  *request.mutable_branch() = branchToProto(branch);
  co_return co_await _grpc().call(QStringLiteral("OrgsService.UpdateBranch"), std::move(request),
                                  &zenmor::OrgsServiceClient::updateBranch, options, GrpcApiCalls::messageOf);
}

// The KPP picks the branch within the organisation; the INN is sent with it because the request
// holds no other reference to the owner.
QCoro::Task<QString> GrpcOrgsApi::deleteBranch(QString token, QString inn, QString kpp) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteBranchRequest request;
  request.set_inn(utf8(inn));
  request.set_kpp(utf8(kpp));
  co_return co_await _grpc().call(QStringLiteral("OrgsService.DeleteBranch"), std::move(request),
                                  &zenmor::OrgsServiceClient::deleteBranch, options, GrpcApiCalls::messageOf);
}

// Returns the whole list at once: the request has only the INN, with no paging fields.
QCoro::Task<QStringList> GrpcOrgsApi::getEmails(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::GetEmailsRequest request;
  request.set_inn(utf8(inn));
  // textList makes the QStringList here, as it does for INNs and phones.
  auto convert = [](const zenmor::GetEmailsResponse& reply) { return textList(reply.emails()); };
  auto call = _grpc().call(QStringLiteral("OrgsService.GetEmails"), std::move(request),
                           &zenmor::OrgsServiceClient::getEmails, options, convert);
  co_return co_await std::move(call);
}

// The email comes before the INN, while createPhone takes the INN first. Each argument is a
// QString, so copying a call from one to the other would compile with the values swapped.
QCoro::Task<QString> GrpcOrgsApi::createEmail(QString token, QString email, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateEmailRequest request;
  request.set_inn(utf8(inn));
  request.set_email(utf8(email));
  co_return co_await _grpc().call(QStringLiteral("OrgsService.CreateEmail"), std::move(request),
                                  &zenmor::OrgsServiceClient::createEmail, options, GrpcApiCalls::messageOf);
}

// The new address comes before the old one in the parameter list, the reverse of the order in
// which the request is filled.
QCoro::Task<QString> GrpcOrgsApi::updateEmail(QString token, QString inn, QString newEmail,
                                              QString oldEmail) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateEmailRequest request;
  request.set_inn(utf8(inn));
  // The old address tells which entry to change, since the emails have no id of their own in these
  // calls.
  request.set_old_email(utf8(oldEmail));
  request.set_new_email(utf8(newEmail));
  co_return co_await _grpc().call(QStringLiteral("OrgsService.UpdateEmail"), std::move(request),
                                  &zenmor::OrgsServiceClient::updateEmail, options, GrpcApiCalls::messageOf);
}

// Takes the email before the INN, like createEmail but unlike deletePhone.
QCoro::Task<QString> GrpcOrgsApi::deleteEmail(QString token, QString email, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteEmailRequest request;
  request.set_inn(utf8(inn));
  request.set_email(utf8(email));
  co_return co_await _grpc().call(QStringLiteral("OrgsService.DeleteEmail"), std::move(request),
                                  &zenmor::OrgsServiceClient::deleteEmail, options, GrpcApiCalls::messageOf);
}

// Works as getEmails does, with its own request and reply types.
QCoro::Task<QStringList> GrpcOrgsApi::getPhones(QString token, QString inn) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::GetPhonesRequest request;
  request.set_inn(utf8(inn));
  auto convert = [](const zenmor::GetPhonesResponse& reply) { return textList(reply.phones()); };
  auto call = _grpc().call(QStringLiteral("OrgsService.GetPhones"), std::move(request),
                           &zenmor::OrgsServiceClient::getPhones, options, convert);
  co_return co_await std::move(call);
}

// The INN comes first here, in contrast to createEmail.
QCoro::Task<QString> GrpcOrgsApi::createPhone(QString token, QString inn, QString phone) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreatePhoneRequest request;
  request.set_inn(utf8(inn));
  // The number is sent as the caller wrote it, with no check or reformatting at this point.
  request.set_phone(utf8(phone));
  co_return co_await _grpc().call(QStringLiteral("OrgsService.CreatePhone"), std::move(request),
                                  &zenmor::OrgsServiceClient::createPhone, options, GrpcApiCalls::messageOf);
}

// As in updateEmail, the new value precedes the old one, and mixing them up would ask the server
// to change the wrong number.
QCoro::Task<QString> GrpcOrgsApi::updatePhone(QString token, QString inn, QString newPhone,
                                              QString oldPhone) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdatePhoneRequest request;
  request.set_inn(utf8(inn));
  // Should match the stored text, as returned by getPhones, because the old number is the only
  // reference to the entry.
  request.set_old_phone(utf8(oldPhone));
  request.set_new_phone(utf8(newPhone));
  co_return co_await _grpc().call(QStringLiteral("OrgsService.UpdatePhone"), std::move(request),
                                  &zenmor::OrgsServiceClient::updatePhone, options, GrpcApiCalls::messageOf);
}

// The INN and the number together name the entry, so the same number under another organisation is
// not addressed by this request.
QCoro::Task<QString> GrpcOrgsApi::deletePhone(QString token, QString inn, QString phone) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeletePhoneRequest request;
  request.set_inn(utf8(inn));
  request.set_phone(utf8(phone));
  co_return co_await _grpc().call(QStringLiteral("OrgsService.DeletePhone"), std::move(request),
                                  &zenmor::OrgsServiceClient::deletePhone, options, GrpcApiCalls::messageOf);
}
