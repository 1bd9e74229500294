/*
 * Turns the journal entries of a controller into the rows, columns and action buttons of a paged
 * table. Rows are made along two paths, a page at a time in fetchRows() and all together in
 * shownRows(), and both use rowForEntry(). The documents and action cells carry only the entry id;
 * painting and clicks look the entry up in the controller again and skip it if it is no longer
 * found. The field names in rowForEntry(), buildColumns() and ownClickFields() have to agree.
 * Search, selection and paging state live in the controller, and user actions on an entry leave
 * through the Actions callbacks.
 */
#include "view/apps/workspace/ws_journal_table_box.h"

#include <QPainter>

#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/journal_entry_status.h"
#include "helpers/utils/journal_stock_quantity.h"
#include "helpers/widgets/stocks/journal_documents_cell.h"

namespace {

// Bare SVG shapes without a root element or a colour; the colour is given where each glyph is
// used.
const QByteArray kViewGlyph = QByteArrayLiteral(
    "<path d='M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7-10-7-10-7z'/><circle cx='12' cy='12' r='3'/>");
const QByteArray kStornoGlyph =
    QByteArrayLiteral("<path d='M9 14L4 9l5-5'/><path d='M4 9h11a5 5 0 0 1 0 10h-3'/>");
const QByteArray kCheckCircleGlyph =
    QByteArrayLiteral("<circle cx='12' cy='12' r='9'/><path d='M8 12l3 3 5-6'/>");

QString cellTextOr(const std::optional<QString>& value) {
  return value.value_or(QString());
}

}  // namespace

// rebuild() has to run in the constructor body: by then _controller and _actions are set, and
// virtual calls reach the overrides of this class, which they would not do from the base
// constructor.
WsJournalTableBox::WsJournalTableBox(WsJournalListController* controller, Actions actions, QWidget* parent)
    : PagedTableBox(parent), _controller(controller), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("wsJournalTableBox"));
  rebuild();
}

// Each cell is keyed by the field name of its column. The status cell holds a key that the
// column's renderer turns into a label, and the check cell stays empty because the checked state
// is passed to the row separately. That state is read at the time of building, so a later
// selection change needs a new row or a sync. An entry with an empty id gets no row key, and
// setRowSelected() then ignores it.
GenericTableRow WsJournalTableBox::rowForEntry(const StockJournalFull& entry) const {
  const std::optional<QDateTime> created =
      entry.createdAt ? std::optional<QDateTime>(entry.createdAt->toQDateTime()) : std::nullopt;
  std::vector<GenericTableRow::Cell> cells{
      {QStringLiteral("check"), QString()},
      {QStringLiteral("created_at"), formatDateTime(created)},
      {QStringLiteral("status"), journalEntryStatusKey(entry.isCancelled, entry.isInventory, entry.stornoId)},
      {QStringLiteral("documents"), entry.id},
      {QStringLiteral("action"), entry.id},
      {QStringLiteral("product_name"), entry.productName},
      {QStringLiteral("product_model"), entry.productModel},
      {QStringLiteral("product_article"), entry.productArticle},
      {QStringLiteral("manufacturer_name"), entry.manufacturerShortName},
      {QStringLiteral("product_units"), entry.productUnits ? entry.productUnits->base.name : QString()},
      {QStringLiteral("quantity"), journalQuantityDisplayFull(entry)},
      {QStringLiteral("is_active"), journalMovementSignFull(entry)},
      {QStringLiteral("stock_dt_name"), cellTextOr(entry.stockDtName)},
      {QStringLiteral("stock_dt_org"), cellTextOr(entry.stockDtOrgName)},
      {QStringLiteral("stock_kt_name"), cellTextOr(entry.stockKtName)},
      {QStringLiteral("stock_kt_org"), cellTextOr(entry.stockKtOrgName)},
      {QStringLiteral("user_email"), entry.userEmail},
      {QStringLiteral("note"), cellTextOr(entry.note)},
  };
  const bool checked = _controller && _controller->isEntrySelected(entry.id);
  return GenericTableRow(std::move(cells),
                         entry.id.isEmpty() ? std::nullopt : std::optional<QString>(entry.id), checked);
}

std::vector<GenericTableColumn> WsJournalTableBox::buildColumns() {
  GenericTableColumn status =
      column(QStringLiteral("status"), QStringLiteral("admin_journal_storno"), 100, 80);
  // The size 13 appears again in fitFont below, so that the font given for fitting is the one the
  // label is painted with. Change both together.
  status.renderer = [](const GenericTableCellPaint& cell) {
    JournalEntryStatusLabel::paint(cell.painter, cell.rect, cell.value.toString(), 13);
  };
  status.fitTextKeys = JournalEntryStatusLabel::textKeys();
  status.fitFont = JournalEntryStatusLabel::font(13);
  GenericTableColumn documents =
      column(QStringLiteral("documents"), QStringLiteral("ws_document_title"), 90, 70);
  documents.toolTip = JournalDocumentsCell::toolTip();
  // The renderer is stored in the column and runs later, so it guards the table with a QPointer.
  // It looks the entry up on each paint, so the document count comes from the controller's present
  // data and not from the time the row was built.
  documents.renderer = [self = QPointer<WsJournalTableBox>(this)](const GenericTableCellPaint& cell) {
    if (!self || !self->_controller) return;
    const QString id = cell.value.toString();
    if (id.isEmpty()) return;
    const std::optional<StockJournalFull> entry = self->_controller->findEntryById(id);
    if (!entry) return;
    JournalDocumentsCell::paint(cell.painter, cell.rect, int(entry->documents.size()), cell.hovered);
  };
  GenericTableColumn isActive =
      column(QStringLiteral("is_active"), QStringLiteral("admin_journal_is_active"), 80, 60);
  // Only a "+" movement gets the check mark; for other values the cell stays blank.
  isActive.renderer = [](const GenericTableCellPaint& cell) {
    if (cell.value.toString() != u"+") return;
    // The pixmap is made for the pixel ratio of the device being painted on, so that it stays
    // sharp on scaled displays; without a device the ratio is 1.
    const qreal ratio = cell.painter->device() ? cell.painter->device()->devicePixelRatioF() : 1.0;
    // Half of the 18 pixel icon is taken off the centre on both axes: with the centre at x = 40
    // the icon starts at 31.
    cell.painter->drawPixmap(QPoint(cell.rect.center().x() - 9, cell.rect.center().y() - 9),
                             strokeIconPixmap(kCheckCircleGlyph, palette::kGreen500, 18, ratio));
  };
  return {
      checkColumn(),
      // Wide enough for a whole date and time with seconds ("2026-01-01 00:00:00").
      column(QStringLiteral("created_at"), QStringLiteral("admin_journal_created_at"), 170, 80),
      status,
      documents,
      actionColumn(120, 120),
      column(QStringLiteral("product_name"), QStringLiteral("admin_journal_product_name"), 180, 80),
      column(QStringLiteral("product_model"), QStringLiteral("admin_journal_product_model"), 140, 80),
      column(QStringLiteral("product_article"), QStringLiteral("admin_journal_product_article"), 140, 80),
      column(QStringLiteral("manufacturer_name"), QStringLiteral("admin_journal_manufacturer_name"), 170, 80),
      column(QStringLiteral("product_units"), QStringLiteral("admin_journal_product_units"), 80, 80),
      column(QStringLiteral("quantity"), QStringLiteral("admin_journal_quantity"), 110, 80),
      isActive,
      column(QStringLiteral("stock_dt_name"), QStringLiteral("admin_journal_stock_dt"), 160, 80),
      column(QStringLiteral("stock_dt_org"), QStringLiteral("admin_journal_stock_dt_org"), 160, 80),
      column(QStringLiteral("stock_kt_name"), QStringLiteral("admin_journal_stock_kt"), 160, 80),
      column(QStringLiteral("stock_kt_org"), QStringLiteral("admin_journal_stock_kt_org"), 160, 80),
      column(QStringLiteral("user_email"), QStringLiteral("admin_journal_user_name"), 180, 80),
      column(QStringLiteral("note"), QStringLiteral("admin_journal_note"), 200, 80),
  };
}

// Loads the next page through the controller and converts it to rows. Without a controller it
// returns an empty page marked as the last one, so there is nothing further to ask for.
QCoro::Task<GenericTablePage> WsJournalTableBox::fetchRows(bool reset) {
  const QPointer<WsJournalTableBox> self(this);
  const QPointer<WsJournalListController> controller = _controller;
  if (!controller) co_return GenericTablePage{{}, true};
  auto fetch = controller->fetchPageForScroll(reset);
  const auto [entries, isLast] = co_await std::move(fetch);
  GenericTablePage page{{}, isLast};
  // The table may have been destroyed during the await, and rowForEntry() reads its members. In
  // that case the page goes back without rows.
  if (!self) co_return page;
  page.rows.reserve(size_t(entries.size()));
  for (const StockJournalFull& entry : entries) page.rows.push_back(rowForEntry(entry));
  co_return page;
}

void WsJournalTableBox::resetSearch(const QString& trimmedText) {
  if (_controller) _controller->resetSearchState(trimmedText);
}

// Selecting everything is a task, so it is launched on the controller and may still be running
// when this returns; stopSelectAll() is the way to interrupt it. Deselecting is a plain call.
void WsJournalTableBox::selectAllShown() {
  if (_controller) _controller->launch(_controller->selectAllFiltered());
}

void WsJournalTableBox::deselectAllShown() {
  if (_controller) _controller->deselectAllFiltered();
}

void WsJournalTableBox::stopSelectAll() {
  if (_controller) _controller->stopSelectingAll();
}

void WsJournalTableBox::setRowSelected(const GenericTableRow& row, bool checked) {
  const QString id = row.valueKey().value_or(QString());
  if (!id.isEmpty() && _controller) _controller->setEntrySelected(id, checked);
}

// The action cell is the fallback for a row without a key. Rows from rowForEntry() take both from
// the same entry id, so for them an empty key also ends in an empty result.
QString WsJournalTableBox::clickKey(const GenericTableRow& row) const {
  const QString key = row.valueKey().value_or(QString());
  if (!key.isEmpty()) return key;
  const QVariant action = row.value(u"action");
  return action.isValid() && !action.isNull() ? action.toString() : QString();
}

// The key is resolved again at the click, so a row whose entry has since left the controller opens
// nothing.
void WsJournalTableBox::activateRow(const QString& key) {
  if (!_controller || !_actions.onView) return;
  if (const auto entry = _controller->findEntryById(key)) _actions.onView(*entry);
}

// Clicks in these columns have a meaning of their own. Of the three, onOwnCellClicked() acts on
// "documents" only.
QSet<QString> WsJournalTableBox::ownClickFields() const {
  return {QStringLiteral("check"), QStringLiteral("action"), QStringLiteral("documents")};
}

void WsJournalTableBox::onOwnCellClicked(const GenericTableCellEvent& event) {
  if (event.field != u"documents" || !_controller || !_actions.onDocuments) return;
  const QString id = genericTableValueText(event.row.value(u"documents"));
  if (id.isEmpty()) return;
  if (const auto entry = _controller->findEntryById(id)) _actions.onDocuments(*entry);
}

// Builds the rows afresh from the filtered entries, which also brings their check marks up to date
// with the controller's selection.
GenericTableRows WsJournalTableBox::shownRows() {
  std::vector<GenericTableRow> rows;
  if (!_controller) return rows;
  rows.reserve(size_t(_controller->filteredEntries().size()));
  for (const StockJournalFull& entry : _controller->filteredEntries()) rows.push_back(rowForEntry(entry));
  return rows;
}

qint64 WsJournalTableBox::totalCount() const {
  return _controller ? _controller->totalCount() : 0;
}

bool WsJournalTableBox::hasMorePages() const {
  return _controller && _controller->hasMorePages();
}

// Reading the flag also clears it, so one request is answered once: a second call returns false
// until the controller sets it again. Don't call this just to look. takeRowSyncRequest() does the
// same with its own flag.
bool WsJournalTableBox::takeReloadRequest() {
  return _controller && std::exchange(_controller->reloadRequested, false);
}

bool WsJournalTableBox::takeRowSyncRequest() {
  return _controller && std::exchange(_controller->rowsReady, false);
}

// Describes the buttons of one row. An unknown entry or a lost controller yields the default cell,
// whose draw flag is not set here.
PagedTableActionCell WsJournalTableBox::actionCell(const QString& key) {
  PagedTableActionCell cell;
  if (!_controller) return cell;
  const std::optional<StockJournalFull> entry = _controller->findEntryById(key);
  if (!entry) return cell;
  cell.draw = true;
  cell.busy = _controller->isEntryBusy(key);
  const StockJournalFull e = *entry;
  // Binds copies of the callback and the entry, so a button still works on its own data if the
  // controller's list changes meanwhile. An unset callback makes the click do nothing.
  auto call = [](const EntryAction& action, const StockJournalFull& target) {
    return [action, target] {
      if (action) action(target);
    };
  };
  cell.actions.push_back(
      {QStringLiteral("view"), kViewGlyph, palette::kBlue500, 6, call(_actions.onView, e)});
  if (journalEntryCanStorno(e.isCancelled, e.isInventory, e.stornoId))
    cell.actions.push_back(
        {QStringLiteral("storno"), kStornoGlyph, palette::kRed600, 0, call(_actions.onStorno, e)});
  // Widens the gap before delete, whichever button comes last at this point. With storno the gaps
  // are 6 after view and 0 + 6 = 6 after storno; without it view gets 6 + 6 = 12. The line must
  // stay between the storno and delete entries.
  cell.actions.back().gapAfter += 6;
  cell.actions.push_back(
      {QStringLiteral("delete"), stroke_glyph::kTrash, palette::kRed600, 0, call(_actions.onDelete, e)});
  return cell;
}
