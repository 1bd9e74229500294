// Clean: the safe forms, and look-alikes the check must not take for the unsafe shape.
#include <QByteArray>
#include <QProcess>

#include "ledger.h"

// A default argument lives as long as the call it is passed to.
int countOf(int book, const std::vector<DebtRow>& rows = ledgerOf(0).debtRows());

int sums(int book, const Ledger& kept, const Ledger* pointer, QProcess& process) {
  int count = 0;
  // A comment may say for (const auto& row : ledgerOf(book).debtRows()) freely.
  const char* text = "for (const auto& row : ledgerOf(book).debtRows())";
  for (const DebtRow& row : ledgerOf(book).debtRowsCopy()) count += row.debt;  // a value, kept alive
  for (const DebtRow& row : ledgerOf(book).lines) count += row.debt;           // a member, kept with it
  const Ledger ledger = ledgerOf(book);
  for (const DebtRow& row : ledger.debtRows()) count += row.debt;
  for (const DebtRow& row : sharedLedger().debtRows()) count += row.debt;
  for (const DebtRow& row : kept.ledgerItself().debtRows()) count += row.debt;
  for (const DebtRow& row : pointer->debtRows()) count += row.debt;
  for (const DebtRow& row : std::as_const(kept).debtRows()) count += row.debt;
  for (const QByteArray& line : process.readAll().split('\n')) count += int(line.size());
  for (const auto& [product, debt] : debtPairsOf(book)) count += debt;
  for (int i = 0; i < int(ledgerOf(book).debtRows().size()); ++i) ++count;
  const auto copy = ledgerOf(book).debtRows();
  const DebtRow& first = kept.debtRows().front();
  const auto& whole = ledgerOf(book);
  const std::optional<std::string> label = labelOf(book);
  if (const auto& value = label.value(); !value.empty()) ++count;
  const auto& sum = count + 1 > 2 ? first : kept.lines[0];
  return count + int(copy.size()) + first.debt + int(whole.lines.size()) + sum.debt + int(*text);
}
