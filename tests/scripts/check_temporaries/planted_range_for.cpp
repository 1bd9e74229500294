// Planted: range-for loops over what a temporary answers by reference. Every line marked "found" must be
// reported, and no other.
#include "ledger.h"

int debts(int book, const zenmor::DebtsRequest& request, bool mine) {
  int count = 0;
  // The shape as it stood in the fake service's reports.
  for (const auto& row : settlementOf(book, {}, request.target_id()).entries()) {  // found
    count += row.provider_id().empty() ? 0 : 1;
  }
  for (const DebtRow& row : ledgerOf(book).debtRows()) count += row.debt;                    // found
  for (const DebtRow& row : ledgerOf(book).ledgerItself().debtRows()) count += row.debt;     // found
  for (const DebtRow& row : Ledger{}.debtRows()) count += row.debt;                          // found
  for (char c : ledgerOf(book).firstDebt().value().product) count += c;                      // found
  for (const DebtRow& row : mine ? sharedLedger().debtRows() : ledgerOf(book).debtRows()) {  // found
    count += row.debt;
  }
  return count;
}
