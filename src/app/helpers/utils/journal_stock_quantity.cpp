/*
 * Works out the sign and quantity text of a stock movement and rebuilds the counted amounts of
 * inventories. Both entry types are first reduced to JournalQtyView, after which one set of rules
 * serves them. The counted amounts come from a walk back in time that starts at the current
 * balance and undoes one entry after another; a text from the resulting map can be passed to
 * journalQuantityDisplay as the counted quantity. The walk adds in decimal so that no binary
 * rounding builds up, while formatting for display goes through a double.
 */
#include "helpers/utils/journal_stock_quantity.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "helpers/utils/decimal_text.h"

namespace {

// The five fields the sign and quantity rules read, so that both entry types follow the same rules.
struct JournalQtyView {
  QString quantity;
  std::optional<QString> stockDtId;
  std::optional<QString> stockKtId;
  bool isActive = false;
  bool isInventory = false;

  static JournalQtyView fromFull(const StockJournalFull& e) {
    return {e.quantity, e.stockDtId, e.stockKtId, e.isActive, e.isInventory};
  }
  static JournalQtyView fromJournal(const StockJournal& e) {
    return {e.quantity, e.stockDtId, e.stockKtId, e.isActive, e.isInventory};
  }
};

// An empty id counts as no stock at all.
bool present(const std::optional<QString>& id) {
  return id && !id->isEmpty();
}

bool equalsStock(const std::optional<QString>& id, const QString& stockId) {
  return id && *id == stockId;
}

QString movementSign(const JournalQtyView& v, const std::optional<QString>& viewed) {
  // For an inventory the receiving side is tested first, so an entry that names both stocks gets a
  // plus when no stock is viewed.
  if (v.isInventory) {
    if (!viewed) {
      if (present(v.stockDtId)) return QStringLiteral("+");
      if (present(v.stockKtId)) return QStringLiteral("-");
    } else {
      if (equalsStock(v.stockDtId, *viewed)) return QStringLiteral("+");
      if (equalsStock(v.stockKtId, *viewed)) return QStringLiteral("-");
    }
  }
  // Reached by other entries and by inventories whose stocks do not match; the active flag alone
  // decides then, whichever stock is viewed.
  return v.isActive ? QStringLiteral("+") : QStringLiteral("-");
}

QString quantityDisplay(const JournalQtyView& v, const std::optional<QString>& counted,
                        const std::optional<QString>& viewed) {
  // The result can be dereferenced unchecked, because formatJournalQuantity gives nothing only for
  // an absent text and a QString argument is never absent.
  if (!v.isInventory) return *formatJournalQuantity(v.quantity);
  if (counted && !counted->isEmpty()) return *formatJournalQuantity(*counted);
  const QString q = *formatJournalQuantity(v.quantity);
  if (!viewed) {
    if (present(v.stockKtId)) return u'-' + q;
    if (present(v.stockDtId)) return u'+' + q;
    return q;
  }
  if (equalsStock(v.stockKtId, *viewed)) return u'-' + q;
  if (equalsStock(v.stockDtId, *viewed)) return u'+' + q;
  return q;
}

// The entry's effect on the stock: + quantity into it, - quantity out of it, 0 otherwise; the
// receiving side wins when both name the stock.
decimal_text::Decimal signedStockEffect(const JournalQtyView& v, const QString& stockId) {
  decimal_text::Decimal quantity = decimal_text::parseOrZero(v.quantity);
  if (equalsStock(v.stockDtId, stockId)) return quantity;
  if (equalsStock(v.stockKtId, stockId)) {
    // Zero keeps its sign, so that no negative zero arises.
    if (!quantity.isZero()) quantity.negative = !quantity.negative;
    return quantity;
  }
  return {};
}

qint64 entryTime(const StockJournal& entry) {
  // An entry without a time counts as the start of 1970, which puts it behind later dated entries
  // in the newest-first order.
  return entry.createdAt ? entry.createdAt->millisecondsSinceEpoch() : 0;
}

}  // namespace

QString journalMovementSignFull(const StockJournalFull& entry) {
  return movementSign(JournalQtyView::fromFull(entry), std::nullopt);
}

QString journalMovementSign(const StockJournal& entry, const std::optional<QString>& viewedStockId) {
  return movementSign(JournalQtyView::fromJournal(entry), viewedStockId);
}

QString journalQuantityDisplayFull(const StockJournalFull& entry) {
  return quantityDisplay(JournalQtyView::fromFull(entry), std::nullopt, std::nullopt);
}

QString journalQuantityDisplay(const StockJournal& entry, const std::optional<QString>& countedQuantity,
                               const std::optional<QString>& viewedStockId) {
  return quantityDisplay(JournalQtyView::fromJournal(entry), countedQuantity, viewedStockId);
}

std::optional<double> parseJournalQuantity(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
  if (!number.match(trimmed).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  if (!ok && !std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<QString> formatJournalQuantity(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const std::optional<double> value = parseJournalQuantity(text);
  if (!value || !std::isfinite(*value)) return text;
  const double v = *value;
  // The bound stays just below 2^63 (about 9.22e18), beyond which the conversion to qint64 would
  // be undefined.
  if (v == std::trunc(v) && std::fabs(v) < 9.2e18) return QString::number(qint64(v));
  QString shortest = decimal_text::numberToText(v);
  // Whole numbers too large for the branch above arrive here as well, so a trailing ".0" is cut.
  if (shortest.endsWith(QStringLiteral(".0"))) shortest.chop(2);
  return shortest;
}

QHash<QString, QString> buildInventoryCountedQuantities(const std::optional<QString>& currentBalance,
                                                        const QList<StockJournal>& entries,
                                                        const QString& stockId) {
  QHash<QString, QString> counted;
  if (!currentBalance) return counted;
  const std::optional<decimal_text::Decimal> balance = decimal_text::parse(*currentBalance);
  if (!balance) return counted;

  // Sorting pointers avoids copying the entries; they stay valid because the list is not changed
  // during the call.
  std::vector<const StockJournal*> ordered;
  ordered.reserve(size_t(entries.size()));
  for (const StockJournal& entry : entries) ordered.push_back(&entry);
  std::stable_sort(ordered.begin(), ordered.end(), [](const StockJournal* a, const StockJournal* b) {
    return entryTime(*a) > entryTime(*b);
  });

  decimal_text::Decimal running = *balance;
  for (const StockJournal* entry : ordered) {
    decimal_text::Decimal effect = signedStockEffect(JournalQtyView::fromJournal(*entry), stockId);
    // Skips entries that do not touch this stock and those that moved nothing; such an inventory
    // gets no place in the map.
    if (effect.isZero()) continue;
    // At this point the running balance still includes this entry, so it is the balance right
    // after it. A cancelled inventory is not recorded, but its effect is undone below like the
    // others.
    if (entry->isInventory && !entry->isCancelled)
      counted.insert(entry->id, *formatJournalQuantity(decimal_text::toPlainText(running)));
    // With a balance of 10, a newest inventory of +3 is recorded as 10 and leaves 7; an older
    // issue of 2 then takes the balance back to 9.
    effect.negative = !effect.negative;
    running = decimal_text::add(running, effect);
  }
  return counted;
}
