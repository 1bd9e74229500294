#include "data/models/org_models.h"

#include "api/pb/orgs.pb.h"
#include "api/pb/ws_orgs.pb.h"
#include "data/models/model_json.h"

// The registry and the workspace messages share their field names, and so do their models and
// entities: the shared parts are read, written and copied once, here.
namespace {

// Works for any message with these four getters and any model with these four fields. Model cannot
// be deduced from the argument, so callers name it, as in readBranch<OrgBranchModel>(branch).
template <typename Model, typename Message>
Model readBranch(const Message& branch) {
  // An empty text becomes an absent optional, not a present empty string. The initialisers must
  // follow the declaration order of both branch models, so reordering fields in one of them breaks
  // the build.
  return {
      .kpp = nonEmpty(branch.kpp()),
      .addressFull = nonEmpty(branch.address_full()),
      .createdAt = tsToDate(branch.created_at()),
      .updatedAt = tsToDate(branch.updated_at()),
  };
}

// The keys are the message's field names, and ordered_json keeps them in the order of these calls.
// take comes last because it hands over the finished object.
template <typename Model>
nlohmann::ordered_json branchJson(const Model& branch) {
  return JsonObjectWriter()
      .text("kpp", branch.kpp)
      .text("address_full", branch.addressFull)
      .date("created_at", branch.createdAt)
      .date("updated_at", branch.updatedAt)
      .take();
}

// The bank account counterpart of readBranch, with the same rules: empty texts become absent, and
// both account models must declare these fields in this order.
template <typename Model, typename Message>
Model readBankAccount(const Message& account) {
  return {
      .kpp = nonEmpty(account.kpp()),
      .settlementAccount = nonEmpty(account.settlement_account()),
      .bankName = nonEmpty(account.bank_name()),
      .bik = nonEmpty(account.bik()),
      .correspondentAccount = nonEmpty(account.correspondent_account()),
      .createdAt = tsToDate(account.created_at()),
      .updatedAt = tsToDate(account.updated_at()),
  };
}

// A field added to the account models needs a line here as well as in readBankAccount; if it is
// forgotten here, it is read but never written.
template <typename Model>
nlohmann::ordered_json bankAccountJson(const Model& account) {
  return JsonObjectWriter()
      .text("kpp", account.kpp)
      .text("settlement_account", account.settlementAccount)
      .text("bank_name", account.bankName)
      .text("bik", account.bik)
      .text("correspondent_account", account.correspondentAccount)
      .date("created_at", account.createdAt)
      .date("updated_at", account.updatedAt)
      .take();
}

// inn to emails, the fields that OrgModel and WsOrgModel share, by the same rules.
template <typename BranchModel, typename AccountModel, typename Model, typename Message>
void readRegistryFields(Model& model, const Message& org) {
  // The three texts read with textOf here, inn, ogrn and fullName, are plain strings in the model,
  // so an empty one stays an empty string. The other single texts are optional and turn absent
  // when empty.
  model.inn = textOf(org.inn());
  model.ogrn = textOf(org.ogrn());
  model.kpp = nonEmpty(org.kpp());
  model.fullName = textOf(org.full_name());
  model.shortName = nonEmpty(org.short_name());
  model.managementFullName = nonEmpty(org.management_full_name());
  model.managementShortName = nonEmpty(org.management_short_name());
  model.managementPost = nonEmpty(org.management_post());
  model.registrationDate = tsToDate(org.registration_date());
  model.ogrnDate = tsToDate(org.ogrn_date());
  model.addressFull = nonEmpty(org.address_full());
  model.actualAddress = nonEmpty(org.actual_address());
  model.okved = nonEmpty(org.okved());
  model.okvedType = nonEmpty(org.okved_type());
  model.okpo = nonEmpty(org.okpo());
  model.okato = nonEmpty(org.okato());
  model.oktmo = nonEmpty(org.oktmo());
  model.okogu = nonEmpty(org.okogu());
  model.okfs = nonEmpty(org.okfs());
  // A count of 0 becomes absent while 3 stays 3, so the model does not tell a count of zero from
  // one that was not sent.
  model.branchCount = nonZero(org.branch_count());
  // The row type is named by the caller: the registry passes OrgBranchModel and
  // OrgBankAccountModel, the workspace its own pair. That is why these two template parameters
  // stand before the two that are deduced.
  model.branches = listOrAbsent<BranchModel>(org.branches());
  model.bankAccounts = listOrAbsent<AccountModel>(org.bank_accounts());
  model.phones = textListOrAbsent(org.phones());
  model.emails = textListOrAbsent(org.emails());
}

// Appends to a writer the caller owns and does not call take, so the caller can put keys before
// and after this block. The created_at and updated_at dates are left to the caller, since they
// come after its own keys.
template <typename Model>
void writeRegistryFields(JsonObjectWriter& json, const Model& org) {
  json.text("inn", org.inn)
      .text("ogrn", org.ogrn)
      .text("kpp", org.kpp)
      .text("full_name", org.fullName)
      .text("short_name", org.shortName)
      .text("management_full_name", org.managementFullName)
      .text("management_short_name", org.managementShortName)
      .text("management_post", org.managementPost)
      .date("registration_date", org.registrationDate)
      .date("ogrn_date", org.ogrnDate)
      .text("address_full", org.addressFull)
      .text("actual_address", org.actualAddress)
      .text("okved", org.okved)
      .text("okved_type", org.okvedType)
      .text("okpo", org.okpo)
      .text("okato", org.okato)
      .text("oktmo", org.oktmo)
      .text("okogu", org.okogu)
      .text("okfs", org.okfs)
      .integer("branch_count", org.branchCount)
      .models("branches", org.branches)
      .models("bank_accounts", org.bankAccounts)
      .texts("phones", org.phones)
      .texts("emails", org.emails);
}

// Unlike the read and write helpers, this one also copies createdAt and updatedAt, so the callers
// need not.
template <typename Entity, typename Model>
void copyRegistryFields(Entity& entity, const Model& org) {
  entity.inn = org.inn;
  entity.ogrn = org.ogrn;
  entity.kpp = org.kpp;
  entity.fullName = org.fullName;
  entity.shortName = org.shortName;
  entity.managementFullName = org.managementFullName;
  entity.managementShortName = org.managementShortName;
  entity.managementPost = org.managementPost;
  entity.registrationDate = org.registrationDate;
  entity.ogrnDate = org.ogrnDate;
  entity.addressFull = org.addressFull;
  entity.actualAddress = org.actualAddress;
  entity.okved = org.okved;
  entity.okvedType = org.okvedType;
  entity.okpo = org.okpo;
  entity.okato = org.okato;
  entity.oktmo = org.oktmo;
  entity.okogu = org.okogu;
  entity.okfs = org.okfs;
  entity.branchCount = org.branchCount;
  // Branches and bank accounts hold models, which have to be converted to entities; the phones and
  // emails below are plain texts and are copied directly.
  entity.branches = toDomainList(org.branches);
  entity.bankAccounts = toDomainList(org.bankAccounts);
  entity.phones = org.phones;
  entity.emails = org.emails;
  entity.createdAt = org.createdAt;
  entity.updatedAt = org.updatedAt;
}

}  // namespace

OrgBranchModel OrgBranchModel::fromProto(const zenmor::OrgBranch& branch) {
  return readBranch<OrgBranchModel>(branch);
}
nlohmann::ordered_json OrgBranchModel::toJson() const {
  return branchJson(*this);
}
OrgBranch OrgBranchModel::toDomain() const {
  // The braces fill the entity by position. The order must match the entity's declaration, as two
  // swapped values of one type would still compile.
  return {kpp, addressFull, createdAt, updatedAt};
}

OrgBankAccountModel OrgBankAccountModel::fromProto(const zenmor::OrgBankAccount& account) {
  return readBankAccount<OrgBankAccountModel>(account);
}
nlohmann::ordered_json OrgBankAccountModel::toJson() const {
  return bankAccountJson(*this);
}
OrgBankAccount OrgBankAccountModel::toDomain() const {
  // Filled by position as well; five texts stand in a row here, so a change in the entity's field
  // order would mix them up silently.
  return {kpp, settlementAccount, bankName, bik, correspondentAccount, createdAt, updatedAt};
}

WsOrgBranchModel WsOrgBranchModel::fromProto(const zenmor::WsOrgBranchMessage& branch) {
  return readBranch<WsOrgBranchModel>(branch);
}
nlohmann::ordered_json WsOrgBranchModel::toJson() const {
  return branchJson(*this);
}
WsOrgBranch WsOrgBranchModel::toDomain() const {
  return {kpp, addressFull, createdAt, updatedAt};
}

WsOrgBankAccountModel WsOrgBankAccountModel::fromProto(const zenmor::WsOrgBankAccountMessage& account) {
  return readBankAccount<WsOrgBankAccountModel>(account);
}
nlohmann::ordered_json WsOrgBankAccountModel::toJson() const {
  return bankAccountJson(*this);
}
WsOrgBankAccount WsOrgBankAccountModel::toDomain() const {
  return {kpp, settlementAccount, bankName, bik, correspondentAccount, createdAt, updatedAt};
}

// The shared helper reads inn to emails; source and the two dates are added here because the
// helper does not touch them.
OrgModel OrgModel::fromProto(const zenmor::Org& org) {
  OrgModel model;
  readRegistryFields<OrgBranchModel, OrgBankAccountModel>(model, org);
  model.source = nonEmpty(org.source());
  model.createdAt = tsToDate(org.created_at());
  model.updatedAt = tsToDate(org.updated_at());
  return model;
}

OrgModel OrgModel::headingFromProto(const QString& inn, const zenmor::Org& org) {
  OrgModel model;
  // Taken from the argument; the inn inside the record is not read.
  model.inn = inn;
  model.fullName = shownText(org.full_name(), ShownKind::name);
  // Assigning would make the optional present even for an empty text. The check keeps an empty
  // short name absent, as nonEmpty does in fromProto.
  if (!org.short_name().empty()) model.shortName = shownText(org.short_name(), ShownKind::name);
  model.source = QStringLiteral("db");
  return model;
}

// Writes the shared block first, so inn is the first key and source, created_at and updated_at are
// the last.
nlohmann::ordered_json OrgModel::toJson() const {
  JsonObjectWriter json;
  writeRegistryFields(json, *this);
  return json.text("source", source).date("created_at", createdAt).date("updated_at", updatedAt).take();
}

// Only source is left to copy by hand, because copyRegistryFields has already taken the dates.
Org OrgModel::toDomain() const {
  Org org;
  copyRegistryFields(org, *this);
  org.source = source;
  return org;
}

// The workspace's own fields are set around the shared block. isOwn is a plain flag, so it has no
// absent state, while an empty alias or notes becomes absent.
WsOrgModel WsOrgModel::fromProto(const zenmor::WsOrg& org) {
  WsOrgModel model;
  model.id = textOf(org.id());
  model.workspaceId = textOf(org.workspace_id());
  readRegistryFields<WsOrgBranchModel, WsOrgBankAccountModel>(model, org);
  model.alias = nonEmpty(org.alias());
  model.isOwn = org.is_own();
  model.notes = nonEmpty(org.notes());
  model.createdAt = tsToDate(org.created_at());
  model.updatedAt = tsToDate(org.updated_at());
  return model;
}

nlohmann::ordered_json WsOrgModel::toJson() const {
  JsonObjectWriter json;
  // Must run before writeRegistryFields for id and workspace_id to lead the object.
  json.text("id", id).text("workspace_id", workspaceId);
  writeRegistryFields(json, *this);
  return json.text("alias", alias)
      .flag("is_own", isOwn)
      .text("notes", notes)
      .date("created_at", createdAt)
      .date("updated_at", updatedAt)
      .take();
}

// The shared copy is the whole conversion, dates included. Code that needs the id or the alias has
// to keep the model.
WsOrg WsOrgModel::toDomain() const {
  WsOrg org;
  copyRegistryFields(org, *this);
  return org;
}

// Hands readPage the reply for its page numbers and the orgs list for its rows.
OrgsListPaginatedDto OrgsListPaginatedDto::fromProto(const zenmor::OrgsListResponse& reply) {
  return readPage<OrgsListPaginatedDto>(reply, reply.orgs());
}
nlohmann::ordered_json OrgsListPaginatedDto::toJson() const {
  // The key given here names the row list in the JSON and matches the reply's field name; the
  // other pages below follow the same pattern.
  return pageToJson(*this, "orgs");
}

BankAccountsListPaginatedDto BankAccountsListPaginatedDto::fromProto(
    const zenmor::ListBankAccountsResponse& reply) {
  return readPage<BankAccountsListPaginatedDto>(reply, reply.bank_accounts());
}
nlohmann::ordered_json BankAccountsListPaginatedDto::toJson() const {
  return pageToJson(*this, "bank_accounts");
}

BranchesListPaginatedDto BranchesListPaginatedDto::fromProto(const zenmor::ListBranchesResponse& reply) {
  return readPage<BranchesListPaginatedDto>(reply, reply.branches());
}
nlohmann::ordered_json BranchesListPaginatedDto::toJson() const {
  return pageToJson(*this, "branches");
}

// The two hit counts are not part of a common page, so they are added after readPage has filled
// the rest.
SearchOrgsResultDto SearchOrgsResultDto::fromProto(const zenmor::SearchOrgsResponse& reply) {
  auto dto = readPage<SearchOrgsResultDto>(reply, reply.orgs());
  dto.dbCount = reply.db_count();
  dto.dadataCount = reply.dadata_count();
  return dto;
}
nlohmann::ordered_json SearchOrgsResultDto::toJson() const {
  // Starts from the common page object and adds to it, so the counts come after the page's own
  // keys.
  auto json = pageToJson(*this, "orgs");
  json["db_count"] = dbCount;
  json["dadata_count"] = dadataCount;
  return json;
}

// The rows are WsOrgModel, so each carries the workspace's id, alias and notes besides the
// registry fields.
ListWsOrgsResponseDto ListWsOrgsResponseDto::fromProto(const zenmor::ListWsOrgsResponse& reply) {
  return readPage<ListWsOrgsResponseDto>(reply, reply.orgs());
}
nlohmann::ordered_json ListWsOrgsResponseDto::toJson() const {
  return pageToJson(*this, "orgs");
}

// Rows use the workspace's branch model, but they are read by the same readBranch rules as the
// registry's.
ListWsBranchesResponseDto ListWsBranchesResponseDto::fromProto(const zenmor::ListWsBranchesResponse& reply) {
  return readPage<ListWsBranchesResponseDto>(reply, reply.branches());
}
nlohmann::ordered_json ListWsBranchesResponseDto::toJson() const {
  return pageToJson(*this, "branches");
}

ListWsBankAccountsResponseDto ListWsBankAccountsResponseDto::fromProto(
    const zenmor::ListWsBankAccountsResponse& reply) {
  return readPage<ListWsBankAccountsResponseDto>(reply, reply.bank_accounts());
}
// The key equals that of BankAccountsListPaginatedDto, so the key alone does not tell a workspace
// page from a registry one.
nlohmann::ordered_json ListWsBankAccountsResponseDto::toJson() const {
  return pageToJson(*this, "bank_accounts");
}
