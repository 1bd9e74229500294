/*
 * Answers the organisation registry's calls from memory, so that a test can seed organisations and
 * then read, change and delete them as a client would. FakeOrgs::answer takes the method name from
 * the call path and tries the branches in order: first those that work on the whole registry, then
 * those that need one stored organisation. Two containers hold the data: _registry, where an INN
 * appears once, and _outside, which calls only read. FetchCreate and the refreshing calls copy
 * from the second into the first. The whole dispatch runs under the state's lock, so the helpers
 * called inside it use findLocked and not org().
 */
#include "fake_backend/fake_orgs.h"

#include "api/pb/common.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_catalogue_records.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"

namespace test {
namespace {

const std::string orgsPrefix = "/zenmor.OrgsService/";

// The message types that the shared answerSubRecords template is given at the end of
// FakeOrgs::answer. Creating and updating branches and bank accounts have no request type here,
// because answer handles those four methods itself before it gets to that call.
struct RegistryRequests {
  using Branch = zenmor::OrgBranch;
  using BankAccount = zenmor::OrgBankAccount;
  using ListBranches = zenmor::ListBranchesRequest;
  using ListBranchesResponse = zenmor::ListBranchesResponse;
  using ListBankAccounts = zenmor::ListBankAccountsRequest;
  using ListBankAccountsResponse = zenmor::ListBankAccountsResponse;
  using DeleteBranch = zenmor::DeleteBranchRequest;
  using DeleteBankAccount = zenmor::DeleteBankAccountRequest;
  using GetPhonesResponse = zenmor::GetPhonesResponse;
  using GetEmailsResponse = zenmor::GetEmailsResponse;
  using CreatePhone = zenmor::CreatePhoneRequest;
  using UpdatePhone = zenmor::UpdatePhoneRequest;
  using DeletePhone = zenmor::DeletePhoneRequest;
  using CreateEmail = zenmor::CreateEmailRequest;
  using UpdateEmail = zenmor::UpdateEmailRequest;
  using DeleteEmail = zenmor::DeleteEmailRequest;
};

// The key reader handed to catalogue::findBy wherever a stored organisation is looked up for
// writing.
std::string innOf(const zenmor::Org& org) {
  return org.inn();
}

// The requisites of a create or update request (both carry the same fields).
template <typename Request>
void copyRequisites(const Request& r, zenmor::Org& org) {
  // The plain fields are copied without a check, so a field left empty in an update request clears
  // the stored value. Phones and e-mails are likewise replaced as whole lists, not merged.
  org.set_inn(r.inn());
  org.set_ogrn(r.ogrn());
  org.set_kpp(r.kpp());
  org.set_full_name(r.full_name());
  org.set_short_name(r.short_name());
  org.set_management_full_name(r.management_full_name());
  org.set_management_short_name(r.management_short_name());
  org.set_management_post(r.management_post());
  org.set_address_full(r.address_full());
  org.set_actual_address(r.actual_address());
  org.set_okved(r.okved());
  org.set_okved_type(r.okved_type());
  org.set_okpo(r.okpo());
  org.set_okato(r.okato());
  org.set_oktmo(r.oktmo());
  org.set_okogu(r.okogu());
  org.set_okfs(r.okfs());
  *org.mutable_phones() = r.phones();
  *org.mutable_emails() = r.emails();
  // The dates are message fields with presence: a request that omits one leaves the stored date as
  // it was, unlike the plain fields above.
  if (r.has_registration_date()) *org.mutable_registration_date() = r.registration_date();
  if (r.has_ogrn_date()) *org.mutable_ogrn_date() = r.ogrn_date();
}

// The INN field of a sub-record request.
}  // namespace

// Seeding an INN a second time overwrites the record where it stands, so the organisation keeps
// its place in the listing order and the INN stays unique.
void FakeOrgs::seedOrg(zenmor::Org org) {
  state.locked([&](FakeModel&) {
    org.set_source("db");
    if (auto* stored = catalogue::findBy(_registry, org.inn(), innOf)) {
      *stored = std::move(org);
    } else {
      _registry.push_back(std::move(org));
    }
  });
}

void FakeOrgs::seedOutside(zenmor::Org org) {
  state.locked([&](FakeModel&) {
    org.set_source("egrul");
    // std::move is only a cast here: the key is read from org and copied into the map before the
    // assignment takes the contents. Seeding the same INN again replaces the entry.
    _outside[org.inn()] = std::move(org);
  });
}

// Returns a copy, so the caller can go on using it after the lock is released, whatever later
// calls do to the registry.
std::optional<zenmor::Org> FakeOrgs::org(const std::string& inn) {
  return state.locked([&](FakeModel&) -> std::optional<zenmor::Org> {
    if (const auto* stored = findLocked(inn)) return *stored;
    return std::nullopt;
  });
}

// The pointer goes straight into the vector, so it holds only until an organisation is added or
// erased; use it under the same lock and don't keep it.
const zenmor::Org* FakeOrgs::findLocked(const std::string& inn) const {
  for (const auto& org : _registry)
    if (org.inn() == inn) return &org;
  return nullptr;
}

std::optional<FakeReply> FakeOrgs::answer(const FakeCall& call, const FakeCaller* caller) {
  // No value means that the call is not answered here: either it belongs to another service or it
  // came without a caller. A path shorter than the prefix simply compares unequal.
  if (call.path.compare(0, orgsPrefix.size(), orgsPrefix) != 0 || !caller) return std::nullopt;
  const std::string method = call.path.substr(orgsPrefix.size());
  return state.locked([&](FakeModel&) -> std::optional<FakeReply> {
    if (method == "List") {
      const auto& r = call.requestAs<zenmor::ListOrgsRequest>();
      // The matches are gathered in full before paging, so writePage gets the complete result
      // along with the requested page and limit.
      std::vector<zenmor::Org> found;
      for (const auto& org : _registry)
        if (catalogue::matches(r.search(), {org.inn(), org.short_name(), org.full_name()}))
          found.push_back(org);
      zenmor::OrgsListResponse response;
      catalogue::writePage(response, found, r.page(), r.limit(),
                           [&](const auto& o) { *response.add_orgs() = o; });
      return FakeReply::message(response);
    }
    if (method == "ListINNs") {
      zenmor::ListINNsResponse response;
      for (const auto& org : _registry) response.add_inns(org.inn());
      return FakeReply::message(response);
    }
    if (method == "Search") {
      const auto& r = call.requestAs<zenmor::SearchOrgsRequest>();
      zenmor::SearchOrgsResponse response;
      // Stored hits go in first, in registry order; outside hits follow in INN order, since
      // _outside is a sorted map.
      for (const auto& org : _registry) {
        if (catalogue::matches(r.query(), {org.inn(), org.short_name(), org.full_name()})) {
          *response.add_orgs() = org;
          response.set_db_count(response.db_count() + 1);
        }
      }
      for (const auto& [inn, org] : _outside) {
        // An INN present in both places is reported once, as the stored record. With A stored and
        // A and B outside, all matching the query, the answer holds A and B, with db_count 1,
        // dadata_count 1 and total 2.
        if (!findLocked(inn) &&
            catalogue::matches(r.query(), {org.inn(), org.short_name(), org.full_name()})) {
          *response.add_orgs() = org;
          response.set_dadata_count(response.dadata_count() + 1);
        }
      }
      response.set_total(response.orgs_size());
      // All hits are returned together, so the answer is page 1 of 1, even when nothing matched
      // and the total is 0.
      response.set_page(1);
      response.set_total_pages(1);
      return FakeReply::message(response);
    }
    if (method == "Create") {
      const auto& r = call.requestAs<zenmor::CreateOrgRequest>();
      // Create and FetchCreate both refuse a stored INN before adding; the single-record lookups
      // and the deletes' counting rely on there being no duplicates.
      if (findLocked(r.inn())) return catalogue::alreadyExists("organisation " + r.inn());
      zenmor::Org org;
      copyRequisites(r, org);
      // The count is taken from the request, as no branch records exist yet; CreateBranch later
      // replaces it with the size of the branch list.
      org.set_branch_count(r.branch_count());
      org.set_source("db");
      _registry.push_back(std::move(org));
      return fakeMessageReply("Организация создана");
    }
    if (method == "FetchCreate") {
      const std::string inn = call.requestAs<zenmor::FetchCreateRequest>().inn();
      if (findLocked(inn)) return catalogue::alreadyExists("organisation " + inn);
      const auto outside = _outside.find(inn);
      if (outside == _outside.end()) return catalogue::notFound("organisation " + inn);
      // Works on a copy, so the outside entry keeps its own source mark and can be fetched again
      // after the stored organisation is deleted.
      zenmor::Org org = outside->second;
      org.set_source("db");
      _registry.push_back(std::move(org));
      return fakeMessageReply("Организация создана");
    }
    if (method == "Get") {
      const std::string inn = call.requestAs<zenmor::GetOrgRequest>().inn();
      const auto* org = findLocked(inn);
      if (!org) return catalogue::notFound("organisation " + inn);
      zenmor::OrgResponse response;
      *response.mutable_org() = *org;
      return FakeReply::message(response);
    }
    if (method == "Update") {
      const auto& r = call.requestAs<zenmor::UpdateOrgRequest>();
      // findBy gives access to the stored element itself, so the copy below edits it in place. Its
      // INN can't change, being the one it was found by, and its source, branches, bank accounts
      // and branch count are left alone.
      auto* org = catalogue::findBy(_registry, r.inn(), innOf);
      if (!org) return catalogue::notFound("organisation " + r.inn());
      copyRequisites(r, *org);
      return fakeMessageReply("Организация обновлена");
    }
    if (method == "Delete") {
      const std::string inn = call.requestAs<zenmor::DeleteOrgRequest>().inn();
      // erase_if drops whatever matches without complaint, so an unchanged size is what tells that
      // the INN was unknown.
      const auto before = _registry.size();
      std::erase_if(_registry, [&](const zenmor::Org& o) { return o.inn() == inn; });
      if (_registry.size() == before) return catalogue::notFound("organisation " + inn);
      return fakeMessageReply("Организация удалена");
    }
    if (method == "DeleteBatch") {
      zenmor::DeleteOrgBatchResponse response;
      // Each INN stands alone: an unknown one adds an error text and the loop goes on. Naming a
      // stored INN twice gives deleted 1 and one error, because the second pass no longer finds
      // it.
      for (const auto& inn : call.requestAs<zenmor::DeleteOrgBatchRequest>().inns()) {
        const auto before = _registry.size();
        std::erase_if(_registry, [&](const zenmor::Org& o) { return o.inn() == inn; });
        if (_registry.size() == before) {
          response.add_errors(fakeText("Organisation not found: ", "Организация не найдена: ") + inn);
        } else {
          response.set_deleted(response.deleted() + 1);
        }
      }
      return FakeReply::message(response);
    }
    // Refreshing copies the outside source's requisites over the stored ones; the contacts stay.
    const auto refresh = [&](const std::string& inn) -> std::optional<std::string> {
      // Yields no value on success and the error text on failure, so a filled optional means that
      // nothing was changed. The INN must be known on both sides, in the registry and in the
      // outside source.
      auto* org = catalogue::findBy(_registry, inn, innOf);
      const auto outside = _outside.find(inn);
      if (!org) return fakeText("Organisation not found: ", "Организация не найдена: ") + inn;
      if (outside == _outside.end())
        return fakeText("No data in the outside source: ", "Нет данных во внешнем источнике: ") + inn;
      // The new record is put together aside: the lists to keep are read from the stored one
      // before it is overwritten, and the outside entry itself stays untouched.
      zenmor::Org fresh = outside->second;
      *fresh.mutable_phones() = org->phones();
      *fresh.mutable_emails() = org->emails();
      *fresh.mutable_branches() = org->branches();
      *fresh.mutable_bank_accounts() = org->bank_accounts();
      fresh.set_source("db");
      *org = std::move(fresh);
      return std::nullopt;
    };
    if (method == "FetchUpdate") {
      const std::string inn = call.requestAs<zenmor::FetchUpdateRequest>().inn();
      // Only the fact of failure is used here; both of refresh's error texts become the same
      // not-found reply. The batch call below passes the texts on.
      if (const auto error = refresh(inn)) return catalogue::notFound("organisation " + inn);
      return fakeMessageReply("Организация обновлена");
    }
    if (method == "FetchUpdateBatch") {
      zenmor::FetchUpdateBatchResponse response;
      for (const auto& inn : call.requestAs<zenmor::FetchUpdateBatchRequest>().inns()) {
        // A failed INN doesn't stop the batch. INNs refreshed before it stay refreshed, and those
        // after it are still tried.
        if (const auto error = refresh(inn)) {
          response.add_errors(*error);
        } else {
          response.set_updated(response.updated() + 1);
        }
      }
      return FakeReply::message(response);
    }

    // The sub-records of one stored organisation.
    const std::string inn = requestInn(call);
    // Each method name that matched nothing above ends up here, so an unknown INN is refused
    // before the sub-record or even the method name is looked at.
    auto* org = catalogue::findBy(_registry, inn, innOf);
    if (!org) return catalogue::notFound("organisation " + inn);
    if (method == "CreateBranch" || method == "UpdateBranch") {
      // Both request types carry the same branch message, so one reference serves both methods
      // without a copy.
      const zenmor::OrgBranch& branch = method == "CreateBranch"
                                            ? call.requestAs<zenmor::CreateBranchRequest>().branch()
                                            : call.requestAs<zenmor::UpdateBranchRequest>().branch();
      // A branch is identified by its KPP within its organisation; two organisations may hold
      // branches with the same KPP.
      auto* stored = catalogue::findBy(*org->mutable_branches(), branch.kpp(),
                                       [](const zenmor::OrgBranch& b) { return b.kpp(); });
      if (method == "CreateBranch") {
        if (stored) return catalogue::alreadyExists("branch " + branch.kpp());
        *org->add_branches() = branch;
        // Recounted from the list and not incremented, so the number agrees with the stored
        // branches whatever count the organisation came with.
        org->set_branch_count(org->branches_size());
      } else {
        // An update can't change the KPP, since that is how the branch is found; all its other
        // fields are replaced by the request's.
        if (!stored) return catalogue::notFound("branch " + branch.kpp());
        *stored = branch;
      }
      return fakeMessageReply("Филиал сохранён");
    }
    if (method == "CreateBankAccount" || method == "UpdateBankAccount") {
      const zenmor::OrgBankAccount& account =
          method == "CreateBankAccount" ? call.requestAs<zenmor::CreateBankAccountRequest>().bank_account()
                                        : call.requestAs<zenmor::UpdateBankAccountRequest>().bank_account();
      // The same scheme as for branches, with the settlement account number as the key: creating
      // refuses a number already present, updating refuses one that is absent.
      auto* stored =
          catalogue::findBy(*org->mutable_bank_accounts(), account.settlement_account(),
                            [](const zenmor::OrgBankAccount& a) { return a.settlement_account(); });
      if (method == "CreateBankAccount") {
        if (stored) return catalogue::alreadyExists("bank account " + account.settlement_account());
        *org->add_bank_accounts() = account;
      } else {
        if (!stored) return catalogue::notFound("bank account " + account.settlement_account());
        *stored = account;
      }
      return fakeMessageReply("Счёт сохранён");
    }
    // The remaining sub-record methods go to the shared implementation, which gets the stored
    // organisation itself, still under the lock taken above.
    return catalogue::answerSubRecords<zenmor::Org, RegistryRequests>(*org, method, call);
  });
}

}  // namespace test
