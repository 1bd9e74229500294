// What the fixtures call, declared as the project declares its functions: the check reads here which
// answer references and which answer values.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DebtRow {
  std::string product;
  int debt = 0;
};

struct Ledger {
  std::vector<DebtRow> lines;  // a data member: part of the ledger
  Ledger* parent = nullptr;

  const std::vector<DebtRow>& debtRows() const { return lines; }  // a reference into the ledger
  std::vector<DebtRow> debtRowsCopy() const { return lines; }     // a value of its own
  const Ledger& ledgerItself() const { return *this; }
  std::optional<DebtRow> firstDebt() const {
    if (lines.empty()) return std::nullopt;
    return lines.front();
  }
};

// A new ledger each call, and one that lives on.
Ledger ledgerOf(int book);
Ledger& sharedLedger();
std::optional<std::string> labelOf(int book);
std::vector<std::pair<std::string, int>> debtPairsOf(int book);

namespace zenmor {
struct SettlementRow {
  std::string provider_id_;
  const std::string& provider_id() const { return provider_id_; }
};
// As a protobuf message: its accessors answer references into it.
struct SettlementResponse {
  std::vector<SettlementRow> entries_;
  const std::vector<SettlementRow>& entries() const { return entries_; }
};
struct DebtsRequest {
  std::string target_id_;
  const std::string& target_id() const { return target_id_; }
};
}  // namespace zenmor

zenmor::SettlementResponse settlementOf(int book, std::optional<std::string> creditor,
                                        const std::string& target);
