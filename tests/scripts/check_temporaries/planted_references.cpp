// Planted: references bound to what a temporary answers by reference. Every line marked "found" must be
// reported, and no other.
#include "ledger.h"

int firstDebt(int book) {
  const auto& rows = ledgerOf(book).debtRows();                                             // found
  const DebtRow& first = ledgerOf(book).debtRows().front();                                 // found
  auto&& again = ledgerOf(book).ledgerItself();                                             // found
  const std::string& label = labelOf(book).value();                                         // found
  const auto& [product, debt] = debtPairsOf(book)[0];                                       // found
  const DebtRow& inner = ledgerOf(book).lines[0];                                           // found
  if (const auto& row = ledgerOf(book).firstDebt().value(); row.debt > 0) return row.debt;  // found
  return static_cast<int>(rows.size()) + first.debt + static_cast<int>(again.lines.size()) +
         static_cast<int>(label.size()) + static_cast<int>(product.size()) + debt + inner.debt;
}
