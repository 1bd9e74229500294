#pragma once

// Organisations: the service's registry record keyed by INN (Org) and a workspace's own copy of one
// (WsOrg), which toOrg turns into the registry's shape so that the registry screens serve both.
// The requisites follow the Russian state registers (INN, OGRN, KPP, OKVED and the statistical codes);
// they are carried as the service sent them, neither checked nor formatted.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "domain/entities/micro_date_time.h"

struct OrgBranch {
  std::optional<QString> kpp{};
  std::optional<QString> addressFull{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};
};

struct OrgBankAccount {
  std::optional<QString> kpp{};
  std::optional<QString> settlementAccount{};
  std::optional<QString> bankName{};
  std::optional<QString> bik{};
  std::optional<QString> correspondentAccount{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};
};

struct Org {
  // What copyWith changes: a field given replaces the current one; one left out keeps it. A list
  // cannot be made absent this way.
  struct Changes {
    std::optional<QStringList> emails{};
    std::optional<QString> fullName{};
    std::optional<QString> inn{};
    std::optional<QString> ogrn{};
    std::optional<QStringList> phones{};
  };

  QString inn{};
  QString ogrn{};
  std::optional<QString> kpp{};
  QString fullName{};
  std::optional<QString> shortName{};
  std::optional<QString> managementFullName{};   // the head's full name
  std::optional<QString> managementShortName{};  // the head's short name
  std::optional<QString> managementPost{};       // the head's position
  std::optional<MicroDateTime> registrationDate{};
  std::optional<MicroDateTime> ogrnDate{};
  std::optional<QString> addressFull{};  // the registered address
  std::optional<QString> actualAddress{};
  std::optional<QString> okved{};
  std::optional<QString> okvedType{};
  std::optional<QString> okpo{};
  std::optional<QString> okato{};
  std::optional<QString> oktmo{};
  std::optional<QString> okogu{};
  std::optional<QString> okfs{};
  std::optional<qint64> branchCount{};
  std::optional<QList<OrgBranch>> branches{};
  std::optional<QList<OrgBankAccount>> bankAccounts{};
  std::optional<QStringList> phones{};
  std::optional<QStringList> emails{};
  // Where the service took the record from; "db" marks one already in the service's own registry.
  std::optional<QString> source{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};

  // The other 22 fields are always copied.
  Org copyWith(const Changes& changes) const;
};

struct WsOrgBranch {
  std::optional<QString> kpp{};
  std::optional<QString> addressFull{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};

  OrgBranch toOrgBranch() const { return {kpp, addressFull, createdAt, updatedAt}; }
};

struct WsOrgBankAccount {
  std::optional<QString> kpp{};
  std::optional<QString> settlementAccount{};
  std::optional<QString> bankName{};
  std::optional<QString> bik{};
  std::optional<QString> correspondentAccount{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};

  OrgBankAccount toOrgBankAccount() const {
    return {kpp, settlementAccount, bankName, bik, correspondentAccount, createdAt, updatedAt};
  }
};

// A workspace's copy of an organisation, addressed by its INN inside the workspace.
struct WsOrg {
  QString inn{};
  QString ogrn{};
  std::optional<QString> kpp{};
  QString fullName{};
  std::optional<QString> shortName{};
  std::optional<QString> managementFullName{};
  std::optional<QString> managementShortName{};
  std::optional<QString> managementPost{};
  std::optional<MicroDateTime> registrationDate{};
  std::optional<MicroDateTime> ogrnDate{};
  std::optional<QString> addressFull{};
  std::optional<QString> actualAddress{};
  std::optional<QString> okved{};
  std::optional<QString> okvedType{};
  std::optional<QString> okpo{};
  std::optional<QString> okato{};
  std::optional<QString> oktmo{};
  std::optional<QString> okogu{};
  std::optional<QString> okfs{};
  std::optional<qint64> branchCount{};
  std::optional<QList<WsOrgBranch>> branches{};
  std::optional<QList<WsOrgBankAccount>> bankAccounts{};
  std::optional<QStringList> phones{};
  std::optional<QStringList> emails{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};

  // The registry's shape of the same organisation; its source is absent.
  Org toOrg() const;
};

struct PaginatedOrgs {
  QList<Org> items{};
  qint64 page = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
};

struct PaginatedBankAccounts {
  QList<OrgBankAccount> items{};
  qint64 page = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
};

struct PaginatedBranches {
  QList<OrgBranch> items{};
  qint64 page = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
};

// The organisations a registry search found.
struct SearchOrgsResult {
  QList<Org> items{};
};

struct PaginatedWsOrgs {
  QList<WsOrg> items{};
  qint64 total = 0;
  qint64 page = 0;
  qint64 totalPages = 0;
};

struct PaginatedWsBranches {
  QList<WsOrgBranch> items{};
  qint64 total = 0;
  qint64 page = 0;
  qint64 limit = 0;
  qint64 totalPages = 0;
};

struct PaginatedWsBankAccounts {
  QList<WsOrgBankAccount> items{};
  qint64 total = 0;
  qint64 page = 0;
  qint64 limit = 0;
  qint64 totalPages = 0;
};
