#pragma once

// Transport models of the organisation registry and of a workspace's organisations.

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "data/models/page_dtos.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/org.h"

namespace zenmor {
class Org;
class OrgBranch;
class OrgBankAccount;
class OrgsListResponse;
class SearchOrgsResponse;
class ListBranchesResponse;
class ListBankAccountsResponse;
class WsOrg;
class WsOrgBranchMessage;
class WsOrgBankAccountMessage;
class ListWsOrgsResponse;
class ListWsBranchesResponse;
class ListWsBankAccountsResponse;
}  // namespace zenmor

struct OrgBranchModel {
  std::optional<QString> kpp{};              // non-empty
  std::optional<QString> addressFull{};      // non-empty
  std::optional<MicroDateTime> createdAt{};  // time
  std::optional<MicroDateTime> updatedAt{};  // time

  static OrgBranchModel fromProto(const zenmor::OrgBranch& branch);
  nlohmann::ordered_json toJson() const;
  OrgBranch toDomain() const;
};

struct OrgBankAccountModel {
  std::optional<QString> kpp{};                   // non-empty
  std::optional<QString> settlementAccount{};     // non-empty
  std::optional<QString> bankName{};              // non-empty
  std::optional<QString> bik{};                   // non-empty
  std::optional<QString> correspondentAccount{};  // non-empty
  std::optional<MicroDateTime> createdAt{};       // time
  std::optional<MicroDateTime> updatedAt{};       // time

  static OrgBankAccountModel fromProto(const zenmor::OrgBankAccount& account);
  nlohmann::ordered_json toJson() const;
  OrgBankAccount toDomain() const;
};

// A registry organisation. inn, ogrn and fullName are copied; every other text is non-empty, the
// dates follow the time rule, branchCount is non-zero and the four lists are list-or-absent.
struct OrgModel {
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
  std::optional<QList<OrgBranchModel>> branches{};
  std::optional<QList<OrgBankAccountModel>> bankAccounts{};
  std::optional<QStringList> phones{};
  std::optional<QStringList> emails{};
  std::optional<QString> source{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};

  static OrgModel fromProto(const zenmor::Org& org);
  // What a list that names the organisation keeps of its record (a product's manufacturer): the INN
  // asked for, the names under the shown rule (only their start is decoded), and source "db", which
  // the registry's own answer means; every other field absent. Never to be saved back: the whole record
  // is read for an edit.
  static OrgModel headingFromProto(const QString& inn, const zenmor::Org& org);
  nlohmann::ordered_json toJson() const;
  Org toDomain() const;
};

// The workspace's copies of a branch and a bank account: the fields, rules and keys of the registry's.
struct WsOrgBranchModel {
  std::optional<QString> kpp{};
  std::optional<QString> addressFull{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};

  static WsOrgBranchModel fromProto(const zenmor::WsOrgBranchMessage& branch);
  nlohmann::ordered_json toJson() const;
  WsOrgBranch toDomain() const;
};

struct WsOrgBankAccountModel {
  std::optional<QString> kpp{};
  std::optional<QString> settlementAccount{};
  std::optional<QString> bankName{};
  std::optional<QString> bik{};
  std::optional<QString> correspondentAccount{};
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};

  static WsOrgBankAccountModel fromProto(const zenmor::WsOrgBankAccountMessage& account);
  nlohmann::ordered_json toJson() const;
  WsOrgBankAccount toDomain() const;
};

// A workspace's organisation: the registry fields under the rules of OrgModel, with the workspace's
// own alias, isOwn and notes in place of source.
struct WsOrgModel {
  QString id{};           // copy
  QString workspaceId{};  // copy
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
  std::optional<QList<WsOrgBranchModel>> branches{};
  std::optional<QList<WsOrgBankAccountModel>> bankAccounts{};
  std::optional<QStringList> phones{};
  std::optional<QStringList> emails{};
  std::optional<QString> alias{};  // non-empty: the workspace's own name for it
  bool isOwn = false;              // copy: the workspace's own organisation
  std::optional<QString> notes{};  // non-empty
  std::optional<MicroDateTime> createdAt{};
  std::optional<MicroDateTime> updatedAt{};

  static WsOrgModel fromProto(const zenmor::WsOrg& org);
  nlohmann::ordered_json toJson() const;
  // The entity keeps neither id, workspaceId, alias, isOwn nor notes.
  WsOrg toDomain() const;
};

struct OrgsListPaginatedDto : PagedDto<OrgModel> {
  static OrgsListPaginatedDto fromProto(const zenmor::OrgsListResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct BankAccountsListPaginatedDto : PagedDto<OrgBankAccountModel> {
  static BankAccountsListPaginatedDto fromProto(const zenmor::ListBankAccountsResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct BranchesListPaginatedDto : PagedDto<OrgBranchModel> {
  static BranchesListPaginatedDto fromProto(const zenmor::ListBranchesResponse& reply);
  nlohmann::ordered_json toJson() const;
};

// A registry search: the page numbers, then how many hits came from the service's own registry and
// how many from the outside one.
struct SearchOrgsResultDto : ListResponseDto<OrgModel> {
  qint64 dbCount = 0;
  qint64 dadataCount = 0;

  static SearchOrgsResultDto fromProto(const zenmor::SearchOrgsResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct ListWsOrgsResponseDto : ListResponseDto<WsOrgModel> {
  static ListWsOrgsResponseDto fromProto(const zenmor::ListWsOrgsResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct ListWsBranchesResponseDto : ListResponseDto<WsOrgBranchModel> {
  static ListWsBranchesResponseDto fromProto(const zenmor::ListWsBranchesResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct ListWsBankAccountsResponseDto : ListResponseDto<WsOrgBankAccountModel> {
  static ListWsBankAccountsResponseDto fromProto(const zenmor::ListWsBankAccountsResponse& reply);
  nlohmann::ordered_json toJson() const;
};
