#pragma once

// The journal of one product in a resizable report window: on one stock (with the counted quantities
// of its inventories), on all stocks, or the entries of one supply-plan position (its own product and
// its substitutes). The 100 newest entries are loaded once when the window opens and again after each
// documents dialog; the table is read-only.

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/ws_stock.h"
#include "helpers/widgets/table/generic_table_row.h"

class QWidget;

// What the window asks for: the supply-plan position alone, or the product and the stock (either may
// be absent). Empty ids are left out.
struct ProductJournalQuery {
  std::optional<QString> productId{};
  std::optional<QString> stockId{};
  std::optional<QString> supplyPlanId{};
};
// The newest 100 entries of the query, newest first; a failure reaches the window, which shows it.
using ProductJournalLoader = std::function<QCoro::Task<QList<StockJournal>>(ProductJournalQuery query)>;

struct ProductJournalOptions {
  // The product's current balance on the viewed stock (the counted quantities start from it).
  std::optional<QString> stockBalance{};
  std::optional<QString> stockId{};
  std::optional<QString> supplyPlanId{};
};

// What the window shows: the product (its texts stand in where an entry lacks them) and the options.
struct ProductJournalContext {
  QString productId{};
  std::optional<QString> productArticle{};
  std::optional<QString> productModel{};
  std::optional<QString> productName{};
  ProductJournalOptions options{};

  bool isSupplyPlanJournal() const { return options.supplyPlanId.has_value(); }
};

namespace product_journal {

// "ws_product_journal_title", then " — " and the product's label when it has one.
QString title(const std::optional<QString>& article, const std::optional<QString>& model,
              const std::optional<QString>& name);
ProductJournalQuery query(const ProductJournalContext& context);
// The table id under which the window keeps its column widths.
QString tableId(const ProductJournalContext& context);
// The fields of the columns in order.
QStringList columnFields(const ProductJournalContext& context);
// One row per entry, keyed by the entry id, in the order given.
GenericTableRows rows(const ProductJournalContext& context, const QList<StockJournal>& entries);

}  // namespace product_journal

// Opens the window and completes when it has closed.
QCoro::Task<> showProductJournalDialog(QWidget* parent, ProductJournalLoader load,
                                       std::optional<QString> productArticle, QString productId,
                                       std::optional<QString> productModel,
                                       std::optional<QString> productName,
                                       ProductJournalOptions options = {});
