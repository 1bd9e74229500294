/*
 * Builds a modal window that lists stock journal entries in a table and lets the user open the
 * documents of an entry. The state sits in one shared JournalWindow: coroutines hold it strongly
 * across their waits, while the table callbacks hold it weakly. Data runs from the context through
 * product_journal::query to the caller's loader, then into the stored entries, and repaint turns
 * those into rows. A click on a documents cell goes the other way, from the cell's entry id back
 * to the stored entry, and ends in another load. The context must be filled before the columns are
 * built, because the supply-plan mode decides which columns exist.
 */
#include "helpers/widgets/stocks/ws_product_journal_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "domain/entities/product.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/utils/journal_entry_status.h"
#include "helpers/utils/journal_stock_quantity.h"
#include "helpers/widgets/documents/documents_dialog_hook.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/stocks/journal_documents_cell.h"
#include "helpers/widgets/stocks/ws_journal_dialogs.h"
#include "helpers/widgets/table/generic_table.h"

namespace {

const QString kLoadFailedKey = QStringLiteral("root.journal_list.failed");

// An empty id counts as absent, so the query never carries a filter on an empty string.
std::optional<QString> nonEmpty(const std::optional<QString>& id) {
  if (!id || id->isEmpty()) return std::nullopt;
  return id;
}

QString textOrEmpty(const std::optional<QString>& value) {
  return value.value_or(QString());
}

// An empty own text counts as missing too: own "" with fallback "X1" gives "X1". The fallback is
// returned unchecked, so the result can still be empty or absent.
std::optional<QString> orFallback(const std::optional<QString>& own, const std::optional<QString>& fallback) {
  return own && !own->isEmpty() ? own : fallback;
}

GenericTableRow rowForEntry(const ProductJournalContext& context, const StockJournal& entry,
                            const QHash<QString, QString>& counted) {
  const std::optional<QString>& stockId = context.options.stockId;
  const auto found = counted.constFind(entry.id);
  // An entry without a counted quantity passes nullopt on, which stays distinct from a count that
  // is an empty text.
  const std::optional<QString> countedQuantity =
      found == counted.constEnd() ? std::nullopt : std::optional<QString>(*found);
  // The documents cell carries the entry id instead of a count; the column's renderer and the
  // click handler both use it to find the entry. Status holds a key that the status renderer
  // receives as the cell's value.
  std::vector<GenericTableRow::Cell> cells{
      {QStringLiteral("created_at"), journalDateTimeText(entry.createdAt)},
      {QStringLiteral("status"), journalEntryStatusKey(entry.isCancelled, entry.isInventory, entry.stornoId)},
      {QStringLiteral("documents"), entry.id},
      {QStringLiteral("quantity"), journalQuantityDisplay(entry, countedQuantity, stockId)},
      {QStringLiteral("is_active"), journalMovementSign(entry, stockId)},
      {QStringLiteral("note"), textOrEmpty(entry.note)},
  };
  // These fields must stay the same as the extra ones in buildColumns and columnFields, since
  // cells are matched to columns by field name.
  if (context.isSupplyPlanJournal()) {
    cells.emplace_back(QStringLiteral("product_name"), textOrEmpty(entry.productName));
    cells.emplace_back(QStringLiteral("product_model"), textOrEmpty(entry.productModel));
    cells.emplace_back(QStringLiteral("product_article"), textOrEmpty(entry.productArticle));
    // The planned product came, or one of its substitutes.
    cells.emplace_back(
        QStringLiteral("delivery_kind"),
        tr_(entry.productId == context.productId ? QStringLiteral("ws_product_journal_kind_plan")
                                                 : QStringLiteral("ws_product_journal_kind_substitute")));
  }
  return GenericTableRow(std::move(cells), entry.id);
}

// The window's state: what the caller gave, the entries as last loaded and the table.
struct JournalWindow {
  ProductJournalContext context;
  ProductJournalLoader load;
  // Replaced only by a successful load, so a failed reload leaves the earlier entries on display.
  QList<StockJournal> entries;
  // Starts true so that the first repaint, which runs before any load, shows the loading state and
  // not the empty text.
  bool isLoading = true;
  // Turns null when the dialog is destroyed; the coroutines test it after each wait before they
  // touch the window again.
  QPointer<AppModalDialog> dialog;
  QPointer<GenericTable> table;
  std::vector<GenericTableColumn> columns;

  // Returns a copy, so a caller may keep the entry while a reload replaces the list.
  std::optional<StockJournal> findEntry(const QString& id) const {
    for (const StockJournal& entry : entries) {
      if (entry.id == id) return entry;
    }
    return std::nullopt;
  }
};
using WindowPtr = std::shared_ptr<JournalWindow>;

void repaint(const WindowPtr& window);
QCoro::Task<> loadEntries(WindowPtr window);

// Takes the window and the entry by value: both must outlive the wait for the documents dialog,
// and the context reference below points into the window.
QCoro::Task<> openDocuments(WindowPtr window, StockJournal entry) {
  const ProductJournalContext& context = window->context;
  DocumentsDialogRequest request{
      .entityType = QStringLiteral("stock_journal"),
      .entityId = entry.id,
      .productModel = orFallback(entry.productModel, context.productModel),
      .productArticle = orFallback(entry.productArticle, context.productArticle),
      .productName = orFallback(entry.productName, context.productName),
  };
  auto shown = openDocumentsDialog(window->dialog, std::move(request));
  co_await std::move(shown);
  // The document counts may have changed.
  if (!window->dialog) co_return;
  auto reload = loadEntries(window);
  co_await std::move(reload);
}

// The order of the columns here must match columnFields. The window's context must already be set.
std::vector<GenericTableColumn> buildColumns(const WindowPtr& window) {
  const auto col = [](const char* field, const char* titleKey, double width, double minWidth) {
    GenericTableColumn column;
    column.field = QString::fromLatin1(field);
    column.title = tr_(QString::fromLatin1(titleKey));
    column.titleKey = QString::fromLatin1(titleKey);
    column.width = width;
    column.minWidth = minWidth;
    return column;
  };
  GenericTableColumn status = col("status", "admin_journal_storno", 108, 96);
  // The size 13 is used for painting and again for the fitting font below; change both together,
  // or the fitted width no longer matches the painted label.
  status.renderer = [](const GenericTableCellPaint& cell) {
    JournalEntryStatusLabel::paint(cell.painter, cell.rect, cell.value.toString(), 13);
  };
  status.fitTextKeys = JournalEntryStatusLabel::textKeys();
  status.fitFont = JournalEntryStatusLabel::font(13);
  GenericTableColumn documents = col("documents", "ws_document_title", 108, 96);
  documents.toolTip = JournalDocumentsCell::toolTip();
  // The columns are stored in the window itself, so a strong capture would make a cycle and the
  // window would never be freed.
  const std::weak_ptr<JournalWindow> weak = window;
  documents.renderer = [weak](const GenericTableCellPaint& cell) {
    const WindowPtr self = weak.lock();
    const QString id = cell.value.toString();
    if (!self || id.isEmpty()) return;
    const std::optional<StockJournal> entry = self->findEntry(id);
    if (!entry) return;
    JournalDocumentsCell::paint(cell.painter, cell.rect, int(entry->documents.size()), cell.hovered);
  };
  std::vector<GenericTableColumn> columns{col("created_at", "admin_journal_created_at", 168, 130), status};
  if (window->context.isSupplyPlanJournal()) {
    columns.push_back(col("product_name", "admin_journal_product_name", 180, 120));
    columns.push_back(col("product_model", "admin_journal_product_model", 140, 100));
    columns.push_back(col("product_article", "admin_journal_product_article", 120, 90));
    columns.push_back(col("delivery_kind", "ws_product_journal_col_delivered", 110, 96));
  }
  columns.push_back(documents);
  columns.push_back(col("quantity", "admin_journal_quantity", 96, 72));
  columns.push_back(col("is_active", "admin_journal_is_active", 88, 72));
  columns.push_back(col("note", "admin_journal_note", 200, 120));
  return columns;
}

// Rebuilds the table's full properties from the window state, so a change of state becomes visible
// only after a call to this. Does nothing once the table is gone.
void repaint(const WindowPtr& window) {
  if (!window->table) return;
  GenericTableProps props;
  props.tableId = product_journal::tableId(window->context);
  props.columns = window->columns;
  props.rows = product_journal::rows(window->context, window->entries);
  props.showToolbar = false;
  props.emptyText = tr_(QStringLiteral("ws_product_journal_empty"));
  props.isLoading = window->isLoading;
  props.rowHeight = 48;
  props.fallbackHeight = 480;
  const std::weak_ptr<JournalWindow> weak = window;
  props.onActiveCellChanged = [weak](const GenericTableCellEvent& event) {
    const WindowPtr self = weak.lock();
    // Only the documents column reacts; a change of the active cell in other columns is ignored.
    if (!self || event.field != u"documents" || !self->dialog) return;
    const std::optional<StockJournal> entry =
        self->findEntry(genericTableValueText(event.row.value(u"documents")));
    if (!entry) return;
    launchIn(self->dialog, openDocuments(self, *entry), QStringLiteral("journal documents"));
  };
  window->table->rebuild(std::move(props));
}

// Shows the loading state, waits for the loader, then stores the result or reports the error, and
// repaints in both cases.
QCoro::Task<> loadEntries(WindowPtr window) {
  window->isLoading = true;
  repaint(window);
  // A failure arrives as a value in the attempt, so the code after the wait still runs and can end
  // the loading state.
  auto loading = attempt(window->load(product_journal::query(window->context)));
  Attempt<QList<StockJournal>> loaded = co_await std::move(loading);
  // The user may close the window while the load is pending; the result is then dropped without a
  // message.
  if (!window->dialog) co_return;
  if (loaded.failed()) {
    AppTooltipNotifier::instance().showErrorFromException(loaded.error, kLoadFailedKey);
  } else {
    window->entries = std::move(*loaded.value);
  }
  window->isLoading = false;
  repaint(window);
}

}  // namespace

namespace product_journal {

QString title(const std::optional<QString>& article, const std::optional<QString>& model,
              const std::optional<QString>& name) {
  const QString label = productDisplayLabel(article, model, name);
  const QString text = tr_(QStringLiteral("ws_product_journal_title"));
  return label.isEmpty() ? text : text + QStringLiteral(" — ") + label;
}

// A supply-plan query leaves the product id out because substitutes carry other product ids and a
// product filter would exclude them.
ProductJournalQuery query(const ProductJournalContext& context) {
  if (context.isSupplyPlanJournal())
    return ProductJournalQuery{.supplyPlanId = nonEmpty(context.options.supplyPlanId)};
  return ProductJournalQuery{.productId = nonEmpty(context.productId),
                             .stockId = nonEmpty(context.options.stockId)};
}

// The two modes have different column sets, so each keeps its widths under its own id.
QString tableId(const ProductJournalContext& context) {
  return context.isSupplyPlanJournal() ? QStringLiteral("ws_product_journal_supply_plan_dialog")
                                       : QStringLiteral("ws_product_journal_dialog");
}

// Six fields for a product journal, ten for a supply-plan one.
QStringList columnFields(const ProductJournalContext& context) {
  QStringList fields{QStringLiteral("created_at"), QStringLiteral("status")};
  if (context.isSupplyPlanJournal())
    fields << QStringLiteral("product_name") << QStringLiteral("product_model")
           << QStringLiteral("product_article") << QStringLiteral("delivery_kind");
  fields << QStringLiteral("documents") << QStringLiteral("quantity") << QStringLiteral("is_active")
         << QStringLiteral("note");
  return fields;
}

GenericTableRows rows(const ProductJournalContext& context, const QList<StockJournal>& entries) {
  // Computed once from the whole list, before the rows are made, as each row only looks up its own
  // entry id. Without a stock the map is empty and no row gets a counted quantity.
  const QHash<QString, QString> counted =
      context.options.stockId
          ? buildInventoryCountedQuantities(context.options.stockBalance, entries, *context.options.stockId)
          : QHash<QString, QString>();
  std::vector<GenericTableRow> out;
  out.reserve(size_t(entries.size()));
  for (const StockJournal& entry : entries) out.push_back(rowForEntry(context, entry, counted));
  return GenericTableRows(std::move(out));
}

}  // namespace product_journal

QCoro::Task<> showProductJournalDialog(QWidget* parent, ProductJournalLoader load,
                                       std::optional<QString> productArticle, QString productId,
                                       std::optional<QString> productModel,
                                       std::optional<QString> productName, ProductJournalOptions options) {
  auto window = std::make_shared<JournalWindow>();
  // Must come before buildColumns, which reads the mode from the context.
  window->context = ProductJournalContext{.productId = std::move(productId),
                                          .productArticle = std::move(productArticle),
                                          .productModel = std::move(productModel),
                                          .productName = std::move(productName),
                                          .options = std::move(options)};
  window->load = std::move(load);
  window->columns = buildColumns(window);

  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("productJournalDialog"));
  window->dialog = dialog;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  // Only the table id is given here; the first repaint supplies columns and rows.
  GenericTableProps initial;
  initial.tableId = product_journal::tableId(window->context);
  auto* table = new GenericTable(std::move(initial), content);
  table->setObjectName(QStringLiteral("productJournalTable"));
  column->addWidget(table);
  window->table = table;

  const ProductJournalContext& context = window->context;
  ReportModalOptions frame;
  frame.title = product_journal::title(context.productArticle, context.productModel, context.productName);
  // The default column widths add up to 768 for a product journal; the four supply-plan columns
  // add 550, making 1318, so that mode gets the wider frame.
  frame.initialWidth = context.isSupplyPlanJournal() ? 1180 : 920;
  frame.initialHeight = 520;
  frame.minWidth = context.isSupplyPlanJournal() ? 720 : 520;
  frame.minHeight = 360;
  frame.fillPhoneScreen = true;
  dialog->setContent(new ReportModalTemplate(content, frame));
  repaint(window);
  // Calling an empty std::function throws, so without a loader the window leaves the loading state
  // at once and shows the empty text.
  if (window->load) {
    launchIn(dialog, loadEntries(window), QStringLiteral("product journal"));
  } else {
    window->isLoading = false;
    repaint(window);
  }
  // The load was launched and not awaited, so the dialog opens while it runs. This coroutine holds
  // the window until the dialog closes, which keeps the weak captures in the table callbacks valid
  // for that time.
  auto shown = runModalDialog(dialog);
  co_await std::move(shown);
}
