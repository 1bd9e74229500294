/*
 * Keeps a separate list of organisations for each workspace and answers the calls that list, copy,
 * edit and delete them. answer picks the store by the caller's workspace and runs answerStore on
 * it under the state's lock. Calls on the whole store are handled first; the others start by
 * finding one organisation by its INN, and those on its remaining sub-records go to the shared
 * catalogue code. Tests fill the stores with seedOrg and plan refusals with failInBatches.
 */
#include "fake_backend/fake_ws_orgs.h"

#include "api/pb/common.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_catalogue_records.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_orgs.h"
#include "fake_backend/fake_service_state.h"

namespace test {
namespace {

const std::string wsOrgsPrefix = "/zenmor.WsOrgsService/";

// Holds types and no data: it is the template argument that tells catalogue::answerSubRecords
// which messages this service uses. An alias the template names has to exist here, or the call at
// the end of answerStore does not compile.
struct WorkspaceRequests {
  using Branch = zenmor::WsOrgBranchMessage;
  using BankAccount = zenmor::WsOrgBankAccountMessage;
  using ListBranches = zenmor::ListWsBranchesRequest;
  using ListBranchesResponse = zenmor::ListWsBranchesResponse;
  using ListBankAccounts = zenmor::ListWsBankAccountsRequest;
  using ListBankAccountsResponse = zenmor::ListWsBankAccountsResponse;
  using DeleteBranch = zenmor::DeleteWsBranchRequest;
  using DeleteBankAccount = zenmor::DeleteWsBankAccountRequest;
  using GetPhonesResponse = zenmor::GetWsPhonesResponse;
  using GetEmailsResponse = zenmor::GetWsEmailsResponse;
  using CreatePhone = zenmor::CreateWsPhoneRequest;
  using UpdatePhone = zenmor::UpdateWsPhoneRequest;
  using DeletePhone = zenmor::DeleteWsPhoneRequest;
  using CreateEmail = zenmor::CreateWsEmailRequest;
  using UpdateEmail = zenmor::UpdateWsEmailRequest;
  using DeleteEmail = zenmor::DeleteWsEmailRequest;
};

std::string wsInnOf(const zenmor::WsOrg& org) {
  return org.inn();
}

// Copies field by field because the registry's record and the workspace's are different message
// types. The copy gets an id of its own, and alias, is_own and notes keep their defaults until an
// Update sets them. Later changes to one record do not reach the other.
zenmor::WsOrg copyOf(const zenmor::Org& g, const std::string& workspaceId) {
  zenmor::WsOrg org;
  org.set_id(FakeModel::newId());
  org.set_workspace_id(workspaceId);
  org.set_inn(g.inn());
  org.set_ogrn(g.ogrn());
  org.set_kpp(g.kpp());
  org.set_full_name(g.full_name());
  org.set_short_name(g.short_name());
  org.set_management_full_name(g.management_full_name());
  org.set_management_short_name(g.management_short_name());
  org.set_management_post(g.management_post());
  // Calling mutable_registration_date creates the field, so without the test a missing date would
  // become a present but empty one.
  if (g.has_registration_date()) *org.mutable_registration_date() = g.registration_date();
  if (g.has_ogrn_date()) *org.mutable_ogrn_date() = g.ogrn_date();
  org.set_address_full(g.address_full());
  org.set_actual_address(g.actual_address());
  org.set_branch_count(g.branch_count());
  *org.mutable_phones() = g.phones();
  *org.mutable_emails() = g.emails();
  // Branches and accounts have their own message types on each side and are rebuilt one by one,
  // while the phones and e-mails above can be assigned whole.
  for (const auto& b : g.branches()) {
    auto* branch = org.add_branches();
    branch->set_kpp(b.kpp());
    branch->set_address_full(b.address_full());
  }
  for (const auto& a : g.bank_accounts()) {
    auto* account = org.add_bank_accounts();
    account->set_kpp(a.kpp());
    account->set_settlement_account(a.settlement_account());
    account->set_bank_name(a.bank_name());
    account->set_bik(a.bik());
    account->set_correspondent_account(a.correspondent_account());
  }
  return org;
}

// A template because the create and update requests are separate types with the same getters. The
// account number is the key of the lookup; on an update it is equal to the stored one, since the
// record was found by it.
template <typename Request>
void copyBankAccount(const Request& r, zenmor::WsOrgBankAccountMessage& account) {
  account.set_kpp(r.kpp());
  account.set_settlement_account(r.settlement_account());
  account.set_bank_name(r.bank_name());
  account.set_bik(r.bik());
  account.set_correspondent_account(r.correspondent_account());
}

// Expects the lock to be held and sees the store of one workspace. List, CopyGlobal and
// DeleteBatch must come before the lookup by INN, because they do not speak of one organisation
// that has to be there already.
std::optional<FakeReply> answerStore(std::vector<zenmor::WsOrg>& store, const std::string& workspaceId,
                                     const std::string& method, const FakeCall& call, FakeOrgs& registry,
                                     const std::map<std::string, std::string>& batchFailures) {
  if (method == "List") {
    const auto& r = call.requestAs<zenmor::ListWsOrgsRequest>();
    std::vector<zenmor::WsOrg> found;
    for (const auto& org : store)
      if (catalogue::matches(r.search(), {org.inn(), org.short_name(), org.full_name()}))
        found.push_back(org);
    zenmor::ListWsOrgsResponse response;
    // The search has been applied by now, so the page is cut from the matches and not from the
    // whole store.
    catalogue::writePage(response, found, r.page(), r.limit(),
                         [&](const auto& o) { *response.add_orgs() = o; });
    return FakeReply::message(response);
  }
  if (method == "CopyGlobal") {
    const std::string inn = call.requestAs<zenmor::CopyGlobalOrgRequest>().inn();
    // Tested before the registry is asked, so an INN already in the store is reported as existing
    // even if the registry does not have it. It keeps a repeated copy from adding a second record
    // under the same INN.
    if (catalogue::findBy(store, inn, wsInnOf)) return catalogue::alreadyExists("organisation " + inn);
    const zenmor::Org* global = registry.findLocked(inn);
    if (!global) return catalogue::notFound("organisation " + inn);
    store.push_back(copyOf(*global, workspaceId));
    zenmor::WsOrgResponse response;
    *response.mutable_org() = store.back();
    return FakeReply::message(response);
  }
  if (method == "DeleteBatch") {
    zenmor::DeleteWsOrgBatchResponse response;
    // Each INN stands by itself and a refusal does not stop the loop. Of three INNs, one planned
    // to fail, one unknown and one stored, the reply has two errors and deleted is 1.
    for (const auto& inn : call.requestAs<zenmor::DeleteWsOrgBatchRequest>().inns()) {
      // Planned refusals are looked up first, so such an INN stays in the store. They go by INN
      // alone and hold in every workspace, but only for DeleteBatch; the single Delete does not
      // ask for them.
      if (const auto refused = batchFailures.find(inn); refused != batchFailures.end()) {
        response.add_errors(refused->second);
      } else if (std::erase_if(store, [&](const zenmor::WsOrg& o) { return o.inn() == inn; }) == 0) {
        response.add_errors(fakeText("Organisation not found: ", "Организация не найдена: ") + inn);
      } else {
        response.set_deleted(response.deleted() + 1);
      }
    }
    return FakeReply::message(response);
  }
  // From here on a call is about one organisation, and an unknown INN is refused before the method
  // is looked at. org points into the store and is changed in place.
  const std::string inn = requestInn(call);
  auto* org = catalogue::findBy(store, inn, wsInnOf);
  if (!org) return catalogue::notFound("organisation " + inn);
  if (method == "Get") {
    zenmor::WsOrgResponse response;
    *response.mutable_org() = *org;
    return FakeReply::message(response);
  }
  if (method == "Update") {
    const auto& r = call.requestAs<zenmor::UpdateWsOrgRequest>();
    // Every field listed here is overwritten, so one left empty in the request is cleared. The
    // INN, the other registration numbers, the dates and the sub-records keep their values.
    org->set_full_name(r.full_name());
    org->set_short_name(r.short_name());
    org->set_management_full_name(r.management_full_name());
    org->set_management_short_name(r.management_short_name());
    org->set_management_post(r.management_post());
    org->set_address_full(r.address_full());
    org->set_actual_address(r.actual_address());
    org->set_alias(r.alias());
    org->set_is_own(r.is_own());
    org->set_notes(r.notes());
    return fakeMessageReply("Организация обновлена");
  }
  if (method == "Delete") {
    // After this org no longer points to the organisation, so nothing below may read it; the reply
    // needs only a fixed text.
    std::erase_if(store, [&](const zenmor::WsOrg& o) { return o.inn() == inn; });
    return fakeMessageReply("Организация удалена");
  }
  if (method == "CreateBranch" || method == "UpdateBranch") {
    // The two requests carry the same fields in different message types, and requestAs has to be
    // given the one that belongs to the method. Once the values are out, both methods share the
    // code below.
    const std::string kpp = method == "CreateBranch" ? call.requestAs<zenmor::CreateWsBranchRequest>().kpp()
                                                     : call.requestAs<zenmor::UpdateWsBranchRequest>().kpp();
    const std::string address = method == "CreateBranch"
                                    ? call.requestAs<zenmor::CreateWsBranchRequest>().address_full()
                                    : call.requestAs<zenmor::UpdateWsBranchRequest>().address_full();
    auto* stored = catalogue::findBy(*org->mutable_branches(), kpp,
                                     [](const zenmor::WsOrgBranchMessage& b) { return b.kpp(); });
    if (method == "CreateBranch") {
      if (stored) return catalogue::alreadyExists("branch " + kpp);
      stored = org->add_branches();
      stored->set_kpp(kpp);
      // The count is a field of its own that does not follow the list by itself, so it is set
      // again after a branch is added.
      org->set_branch_count(org->branches_size());
    } else if (!stored) {
      return catalogue::notFound("branch " + kpp);
    }
    stored->set_address_full(address);
    return fakeMessageReply("Филиал сохранён");
  }
  if (method == "CreateBankAccount" || method == "UpdateBankAccount") {
    const bool create = method == "CreateBankAccount";
    const std::string account =
        create ? call.requestAs<zenmor::CreateWsBankAccountRequest>().settlement_account()
               : call.requestAs<zenmor::UpdateWsBankAccountRequest>().settlement_account();
    auto* stored =
        catalogue::findBy(*org->mutable_bank_accounts(), account,
                          [](const zenmor::WsOrgBankAccountMessage& a) { return a.settlement_account(); });
    if (create) {
      if (stored) return catalogue::alreadyExists("bank account " + account);
      // The account is added only after the test for a duplicate, since add_bank_accounts puts an
      // empty entry into the organisation at once and a refusal would leave it there.
      copyBankAccount(call.requestAs<zenmor::CreateWsBankAccountRequest>(), *org->add_bank_accounts());
    } else {
      if (!stored) return catalogue::notFound("bank account " + account);
      copyBankAccount(call.requestAs<zenmor::UpdateWsBankAccountRequest>(), *stored);
    }
    return fakeMessageReply("Счёт сохранён");
  }
  return catalogue::answerSubRecords<zenmor::WsOrg, WorkspaceRequests>(*org, method, call);
}

}  // namespace

// An id given by the test is kept and an empty one replaced, while the workspace id is set in any
// case to match the store. The INN is not compared with those already there, so a test has to keep
// them distinct.
void FakeWsOrgs::seedOrg(const std::string& workspaceId, zenmor::WsOrg org) {
  state.locked([&](FakeModel&) {
    if (org.id().empty()) org.set_id(FakeModel::newId());
    org.set_workspace_id(workspaceId);
    _stores[workspaceId].push_back(std::move(org));
  });
}

// A second call for the same INN replaces the text. Nothing takes an entry out again, so the
// refusal lasts as long as this object.
void FakeWsOrgs::failInBatches(const std::string& inn, const std::string& error) {
  state.locked([&](FakeModel&) { _batchFailures[inn] = error; });
}

// Gives out a copy, because the stored record may change or move once the lock is released.
std::optional<zenmor::WsOrg> FakeWsOrgs::org(const std::string& workspaceId, const std::string& inn) {
  return state.locked([&](FakeModel&) -> std::optional<zenmor::WsOrg> {
    if (const auto* stored = findLocked(workspaceId, inn)) return *stored;
    return std::nullopt;
  });
}

// Takes no lock itself: the caller must hold it and drop the pointer before letting go, as adding
// to or erasing from the vector can move the records. An unknown workspace gets an empty store by
// the indexing, and the result is null.
const zenmor::WsOrg* FakeWsOrgs::findLocked(const std::string& workspaceId, const std::string& inn) {
  return catalogue::findBy(_stores[workspaceId], inn, wsInnOf);
}

std::optional<FakeReply> FakeWsOrgs::answer(const FakeCall& call, const FakeCaller* caller) {
  if (call.path.compare(0, wsOrgsPrefix.size(), wsOrgsPrefix) != 0 || !caller) return std::nullopt;
  // Without this refusal all callers who have not entered a workspace would share one store under
  // the empty id.
  if (caller->workspaceId.empty()) return catalogue::workspaceContextRequired();
  const std::string method = call.path.substr(wsOrgsPrefix.size());
  // The lock covers the registry as well, which CopyGlobal reads through findLocked while it is
  // held.
  return state.locked([&](FakeModel&) {
    return answerStore(_stores[caller->workspaceId], caller->workspaceId, method, call,
                       state.area<FakeOrgs>(), _batchFailures);
  });
}

}  // namespace test
