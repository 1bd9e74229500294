#pragma once

// What the fake's catalogue areas (the organisation registry, the workspace organisations, the global
// units and the workspace products) share: one page of a stored list, case-insensitive text search,
// the service's refusals, and the sub-records of an organisation (branches, bank accounts, phones,
// e-mails), which the registry and the workspace keep in the same shape under other message types.

#include "fake_backend/fake_area.h"

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace test::catalogue {

// A page of `count` stored items: the indices [first, end) of page `page` (from 1) of `limit` items.
struct Page {
  int first = 0;
  int end = 0;
  int page = 1;
  int limit = 20;
  int totalPages = 0;
};

inline Page pageOf(std::size_t count, int page, int limit) {
  Page p;
  p.limit = limit > 0 ? limit : 20;
  p.page = std::max(page, 1);
  p.first = std::min(static_cast<int>(count), (p.page - 1) * p.limit);
  p.end = std::min(static_cast<int>(count), p.first + p.limit);
  p.totalPages = (static_cast<int>(count) + p.limit - 1) / p.limit;
  return p;
}

// Writes one page of `items` into a list response with total, page, limit and total_pages.
template <typename Response, typename Item, typename Add>
void writePage(Response& response, const std::vector<Item>& items, int page, int limit, Add add) {
  const Page p = pageOf(items.size(), page, limit);
  for (int i = p.first; i < p.end; ++i) add(items[static_cast<std::size_t>(i)]);
  response.set_total(static_cast<int64_t>(items.size()));
  response.set_page(p.page);
  response.set_limit(p.limit);
  response.set_total_pages(p.totalPages);
}

// Whether any of the texts contains `search` regardless of case; an empty search matches all.
inline bool matches(const std::string& search, std::initializer_list<std::string> texts) {
  if (search.empty()) return true;
  const QString needle = QString::fromStdString(search);
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
    return QString::fromStdString(text).contains(needle, Qt::CaseInsensitive);
  });
}

inline FakeReply notFound(const std::string& what) {
  return FakeReply::serviceError({.code = 40400,
                                  .http = 404,
                                  .grpc = grpc::StatusCode::NOT_FOUND,
                                  .messageEn = what + " not found",
                                  .messageRu = "Не найдено: " + russianRecordName(what)});
}

inline FakeReply alreadyExists(const std::string& what) {
  return FakeReply::serviceError({.code = 40900,
                                  .http = 409,
                                  .grpc = grpc::StatusCode::ALREADY_EXISTS,
                                  .messageEn = what + " already exists",
                                  .messageRu = "Уже существует: " + russianRecordName(what)});
}

// A workspace method called with a user token.
inline FakeReply workspaceContextRequired() {
  return FakeReply::serviceError({.code = 21028,
                                  .http = 403,
                                  .grpc = grpc::StatusCode::FAILED_PRECONDITION,
                                  .messageEn = "Workspace context required",
                                  .messageRu = "Требуется контекст рабочего пространства"});
}

// The first item of `items` for which `key(item)` equals `wanted`; null when none.
template <typename Items, typename Key>
auto* findBy(Items& items, const std::string& wanted, Key key) {
  for (auto& item : items)
    if (key(item) == wanted) return &item;
  return static_cast<std::remove_reference_t<decltype(*items.begin())>*>(nullptr);
}

// The phone and e-mail lists of an organisation (a repeated string field).
template <typename Repeated>
std::vector<std::string> texts(const Repeated& field) {
  return {field.begin(), field.end()};
}

// Adds, replaces or removes one entry of a contact list; false when the entry to replace or remove is
// not there, or the one to add is there already.
template <typename Repeated>
bool addContact(Repeated& field, const std::string& value) {
  if (std::find(field.begin(), field.end(), value) != field.end()) return false;
  *field.Add() = value;
  return true;
}
template <typename Repeated>
bool replaceContact(Repeated& field, const std::string& oldValue, const std::string& newValue) {
  for (auto& entry : field) {
    if (entry == oldValue) {
      entry = newValue;
      return true;
    }
  }
  return false;
}
template <typename Repeated>
bool removeContact(Repeated& field, const std::string& value) {
  for (int i = 0; i < field.size(); ++i) {
    if (field.Get(i) == value) {
      field.erase(field.begin() + i);
      return true;
    }
  }
  return false;
}

// The sub-records of an organisation message `Org` (registry or workspace): branches keyed by KPP and
// bank accounts keyed by settlement account, with their paged lists, and the contact lists. `method`
// is the method name without the service; none when it is not one of the sub-record methods.
template <typename Org, typename Requests>
std::optional<FakeReply> answerSubRecords(Org& org, const std::string& method, const FakeCall& call) {
  using Q = Requests;
  if (method == "ListBranches") {
    const auto& r = call.requestAs<typename Q::ListBranches>();
    std::vector<typename Q::Branch> found;
    for (const auto& b : org.branches())
      if (matches(r.search(), {b.kpp(), b.address_full()})) found.push_back(b);
    typename Q::ListBranchesResponse response;
    writePage(response, found, r.page(), r.limit(), [&](const auto& b) { *response.add_branches() = b; });
    return FakeReply::message(response);
  }
  if (method == "ListBankAccounts") {
    const auto& r = call.requestAs<typename Q::ListBankAccounts>();
    std::vector<typename Q::BankAccount> found;
    for (const auto& a : org.bank_accounts())
      if (matches(r.search(), {a.settlement_account(), a.bank_name(), a.bik()})) found.push_back(a);
    typename Q::ListBankAccountsResponse response;
    writePage(response, found, r.page(), r.limit(),
              [&](const auto& a) { *response.add_bank_accounts() = a; });
    return FakeReply::message(response);
  }
  if (method == "DeleteBranch") {
    const auto& r = call.requestAs<typename Q::DeleteBranch>();
    auto* branches = org.mutable_branches();
    for (int i = 0; i < branches->size(); ++i) {
      if (branches->Get(i).kpp() == r.kpp()) {
        branches->erase(branches->begin() + i);
        org.set_branch_count(branches->size());
        return fakeMessageReply("Филиал удалён");
      }
    }
    return notFound("branch " + r.kpp());
  }
  if (method == "DeleteBankAccount") {
    const auto& r = call.requestAs<typename Q::DeleteBankAccount>();
    auto* accounts = org.mutable_bank_accounts();
    for (int i = 0; i < accounts->size(); ++i) {
      if (accounts->Get(i).settlement_account() == r.settlement_account()) {
        accounts->erase(accounts->begin() + i);
        return fakeMessageReply("Счёт удалён");
      }
    }
    return notFound("bank account " + r.settlement_account());
  }
  if (method == "GetPhones") {
    typename Q::GetPhonesResponse response;
    *response.mutable_phones() = org.phones();
    return FakeReply::message(response);
  }
  if (method == "GetEmails") {
    typename Q::GetEmailsResponse response;
    *response.mutable_emails() = org.emails();
    return FakeReply::message(response);
  }
  const auto contact = [&](bool done, const std::string& what) {
    return done ? fakeMessageReply("Контакты обновлены") : notFound(what);
  };
  if (method == "CreatePhone") {
    const auto& r = call.requestAs<typename Q::CreatePhone>();
    if (!addContact(*org.mutable_phones(), r.phone())) return alreadyExists("phone " + r.phone());
    return fakeMessageReply("Телефон добавлен");
  }
  if (method == "UpdatePhone") {
    const auto& r = call.requestAs<typename Q::UpdatePhone>();
    return contact(replaceContact(*org.mutable_phones(), r.old_phone(), r.new_phone()),
                   "phone " + r.old_phone());
  }
  if (method == "DeletePhone") {
    const auto& r = call.requestAs<typename Q::DeletePhone>();
    return contact(removeContact(*org.mutable_phones(), r.phone()), "phone " + r.phone());
  }
  if (method == "CreateEmail") {
    const auto& r = call.requestAs<typename Q::CreateEmail>();
    if (!addContact(*org.mutable_emails(), r.email())) return alreadyExists("e-mail " + r.email());
    return fakeMessageReply("Адрес добавлен");
  }
  if (method == "UpdateEmail") {
    const auto& r = call.requestAs<typename Q::UpdateEmail>();
    return contact(replaceContact(*org.mutable_emails(), r.old_email(), r.new_email()),
                   "e-mail " + r.old_email());
  }
  if (method == "DeleteEmail") {
    const auto& r = call.requestAs<typename Q::DeleteEmail>();
    return contact(removeContact(*org.mutable_emails(), r.email()), "e-mail " + r.email());
  }
  return std::nullopt;
}

}  // namespace test::catalogue
