#pragma once

// How a journal entry shows its movement: the sign ("+" or "-"), the quantity text, and the counted
// quantity of inventories reconstructed from a product's current balance on one stock.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "domain/entities/ws_stock.h"

// "+" or "-" with no viewed stock.
QString journalMovementSignFull(const StockJournalFull& entry);
// "+" or "-" as seen from the viewed stock (absent: none).
QString journalMovementSign(const StockJournal& entry, const std::optional<QString>& viewedStockId);

// The quantity text with no counted quantity and no viewed stock.
QString journalQuantityDisplayFull(const StockJournalFull& entry);
// The quantity text: an inventory shows its counted quantity when there is one, else its signed
// difference as seen from the viewed stock; other entries their plain quantity.
QString journalQuantityDisplay(const StockJournal& entry, const std::optional<QString>& countedQuantity,
                               const std::optional<QString>& viewedStockId);

// A quantity for display: integral values without a fraction (5.0 → "5", 1e3 → "1000", -0.0 → "0"),
// others as the shortest text of the double (2.50 → "2.5"); text that is not a finite number stays
// as it is. Absent in, absent out.
std::optional<QString> formatJournalQuantity(const std::optional<QString>& text);
// The trimmed text as a decimal number with a point (optional sign and exponent); nothing otherwise.
std::optional<double> parseJournalQuantity(const std::optional<QString>& text);

// Entry id → the balance right after each inventory entry that moved the product on the stock,
// walking back from the current balance through the entries newest first (entries of equal time keep
// their order). The arithmetic is exact decimal. An absent or unparsable balance gives an empty map.
QHash<QString, QString> buildInventoryCountedQuantities(const std::optional<QString>& currentBalance,
                                                        const QList<StockJournal>& entries,
                                                        const QString& stockId);
