/*
 * Turns a typed report answer into a ReportTable: a grid widget to show and a result to export.
 * buildReportTable picks a builder by the answer's type; the builder lists its columns and a
 * function that makes one entry's cells, and _wrap joins them into both outputs, so screen and
 * spreadsheet draw on the same row texts. Columns and cells meet by field id, and a row's texts
 * are made when asked for, not up front. An answer of unknown kind becomes a plain text view
 * without rows. The average fulfilment line is worked out on decimal digits, so binary rounding
 * cannot shift its last digit.
 */
#include "helpers/widgets/reports/ws_report_tables.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "helpers/services/localizations/translator.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/decimal_text.h"
#include "helpers/utils/shown_date_time.h"
#include "helpers/widgets/kit/whole_text.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"
#include "helpers/widgets/table/generic_table.h"

namespace {

using decimal_text::Decimal;

// Pixels per row; the grid's row height and the height estimate in reportTableHeight both use it,
// so they stay in step.
constexpr double kRowHeight = 44;

// A column before it becomes a grid column. The field id links it to a cell; the title is already
// translated, and titleKey keeps the key it came from.
struct Column {
  QString title;
  QString field;
  double width;
  QString titleKey{};
};

// A data row of cells by field id.
using Cells = std::vector<std::pair<QString, QString>>;

Column _col(const char* titleKey, const char* field, double width) {
  return {tr_(QString::fromLatin1(titleKey)), QString::fromLatin1(field), width,
          QString::fromLatin1(titleKey)};
}

// The running number of the row, counted from 1, centred.
GenericTableColumn _numCol() {
  // This column belongs to the grid alone: _wrap adds it to the grid's columns but not to the
  // export titles. No row has a cell for "_num", so the renderer draws the number from the row
  // index, 0 becoming 1.
  GenericTableColumn column;
  column.title = tr_(QStringLiteral("rpt_col_num"));
  column.titleKey = QStringLiteral("rpt_col_num");
  column.field = QStringLiteral("_num");
  column.width = 80;
  column.minWidth = 80;
  column.stretch = 0;
  column.renderer = [](const GenericTableCellPaint& cell) {
    QFont font = cell.font;
    font.setPixelSize(13);
    // Save and restore keep this font and pen from leaking into the cells painted next.
    cell.painter->save();
    cell.painter->setFont(font);
    cell.painter->setPen(cell.textColor);
    cell.painter->drawText(cell.rect, Qt::AlignCenter, QString::number(cell.rowIndex + 1));
    cell.painter->restore();
  };
  return column;
}

// A date in local time as DD.MM.YYYY HH:MM; an em dash when absent.
QString _fmtDate(const std::optional<MicroDateTime>& date) {
  return shownDateTime(date, DateTimeForm::dayMinutes, u"—");
}

// The ids and their order mirror _productCells; a column added here needs a cell with the same id
// there, or it shows empty.
std::vector<Column> _productCols() {
  return {_col("rpt_col_name", "p_name", 200), _col("rpt_col_model", "p_model", 140),
          _col("rpt_col_article", "p_article", 120), _col("rpt_col_manufacturer", "p_mfr", 160),
          _col("rpt_col_unit", "p_unit", 80)};
}

// The same five ids as _productCols, in the same order, which lets textsOf find them by position.
Cells _productCells(const ReportProductInfo& product) {
  return {{QStringLiteral("p_name"), product.productName},
          {QStringLiteral("p_model"), product.productModel},
          {QStringLiteral("p_article"), product.productArticle},
          {QStringLiteral("p_mfr"), product.manufacturer.shortName},
          {QStringLiteral("p_unit"), product.unitName()}};
}

// The product block, then the report's own columns.
std::vector<Column> withProduct(std::vector<Column> own) {
  // Both overloads put the product part first, so columns and cells stay aligned when a builder
  // uses the two together.
  std::vector<Column> columns = _productCols();
  columns.insert(columns.end(), own.begin(), own.end());
  return columns;
}

Cells withProduct(const ReportProductInfo& product, Cells own) {
  Cells cells = _productCells(product);
  cells.insert(cells.end(), own.begin(), own.end());
  return cells;
}

// A column of lines in the small body text, weight 600, 2 apart, padded 8 on every side.
QWidget* linesHeader(const QStringList& lines) {
  auto* header = new QWidget();
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(2);
  for (const QString& line : lines) column->addWidget(stock_dialogs::_buildDataLabel(line, 600, true));
  return header;
}

// The texts of a report's rows in column order, made a row at a time from the report's entries.
struct RowTexts {
  // The row function takes an index from 0 to count - 1 and does no range check itself; callers
  // keep within the count.
  qsizetype count = 0;
  std::function<QStringList(qsizetype)> row;
};
using MakeRows = std::function<RowTexts(const std::vector<Column>& columns)>;

// Builders fill this by position, so the order of the fields matters: a builder with export lines
// but no header passes empty braces for headerLines first. tableId is a bare pointer and is given
// string literals, which outlive the frame.
struct Frame {
  std::vector<Column> columns;
  MakeRows rows;
  const char* tableId;
  QStringList headerLines{};  // shown above the grid when not empty
  QStringList infoLines{};
};

// The report's rows as the grid reads their cells: a row's texts are made when it is painted (the last
// kept, as a row is painted a cell at a time), so a report of 200,000 rows opens without making them all.
class ReportRows : public GenericTableRowSource {
 public:
  // The position of a field in _fields is also the position of its text in a row, because both
  // follow the same column list.
  ReportRows(const std::vector<Column>& columns, RowTexts rows) : _rows(std::move(rows)) {
    for (const Column& column : columns) _fields << column.field;
  }
  size_t size() const override { return size_t(_rows.count); }
  // Gives an empty value for a field that is no report column, such as the running number's
  // "_num", and for a row past the end. The cache fields are mutable because reading a cell is
  // const to the grid.
  QVariant value(size_t row, const QString& field) const override {
    const qsizetype column = _fields.indexOf(field);
    if (column < 0 || qsizetype(row) >= _rows.count) return {};
    // Ten cells read from row 5 make its texts once; the first cell of row 6 replaces them. The
    // starting value -1 matches no row, so the first read fills the cache.
    if (_lastRow != qsizetype(row)) {
      _last = _rows.row(qsizetype(row));
      _lastRow = qsizetype(row);
    }
    return _last.value(column);
  }

 private:
  QStringList _fields;
  RowTexts _rows;
  mutable qsizetype _lastRow = -1;
  mutable QStringList _last;
};

// A result row's texts in column order; a cell of no column's field is left out, a column without a cell
// is empty.
QStringList textsOf(const std::vector<Column>& columns, const Cells& cells) {
  // Each column gives exactly one text, so the result has as many texts as there are titles,
  // whatever cells came in.
  QStringList texts;
  texts.reserve(qsizetype(columns.size()));
  for (size_t col = 0; col < columns.size(); ++col) {
    const QString& field = columns[col].field;
    // The cells come in column order: the same position answers without a search.
    if (col < cells.size() && cells[col].first == field) {
      texts << cells[col].second;
      continue;
    }
    // Reached when the cells are shorter than the columns or in another order. With columns a, b
    // and the single cell a, column b is searched for, not found, and becomes an empty string; of
    // two cells with the same id the search takes the first.
    const auto cell =
        std::find_if(cells.begin(), cells.end(), [&](const auto& entry) { return entry.first == field; });
    texts << (cell == cells.end() ? QString() : cell->second);
  }
  return texts;
}

// The common frame: the data table under the running-number column, and the texts of the export.
ReportTable _wrap(Frame frame) {
  // Calls the frame's row maker once and gives its function to both the export result and the
  // grid. The export gets titles, rows and infoLines; the grid gets the running number, the same
  // columns and, if there are any, the header lines.
  ReportTable built;
  for (const Column& column : frame.columns) built.result.titles << column.title;
  RowTexts rows = frame.rows(frame.columns);
  built.result.rowCount = rows.count;
  // Copied here because rows is moved into the grid's source further down; swapping the two steps
  // would leave the export with a moved-from function.
  built.result.rowTexts = rows.row;
  built.result.infoLines = frame.infoLines;

  GenericTableProps props;
  props.tableId = QString::fromLatin1(frame.tableId);
  props.columns.push_back(_numCol());
  for (const Column& column : frame.columns) {
    GenericTableColumn grid;
    grid.title = column.title;
    grid.titleKey = column.titleKey;
    grid.field = column.field;
    grid.width = column.width;
    grid.minWidth = 80;
    props.columns.push_back(std::move(grid));
  }
  // Takes the same column list the titles came from, so a text lands under its own title on screen
  // as in the file.
  props.rowSource = std::make_shared<ReportRows>(frame.columns, std::move(rows));
  props.fallbackHeight = reportTableHeight(built.result.rowCount);
  props.isLoading = false;
  props.emptyText = tr_(QStringLiteral("rpt_no_data"));
  props.rowHeight = kRowHeight;
  props.showToolbar = false;
  props.pinCheckedRowsOnTop = false;
  // Without header lines no header widget is set, which avoids an empty padded strip above the
  // grid.
  if (!frame.headerLines.isEmpty()) props.header = linesHeader(frame.headerLines);
  built.table = std::make_unique<GenericTable>(std::move(props));
  built.table->setObjectName(QStringLiteral("reportTable"));
  return built;
}

// An entry's cells become its texts when the row is asked for. The rows share the answer's entries (a
// copy of the list is not a copy of its entries) and outlive the wrapping, so what makes the cells keeps
// its own copies of what it reads.
template <typename Entry, typename MakeCells>
MakeRows cellsOf(const QList<Entry>& entries, MakeCells make) {
  // Works in two steps: the builder binds the entries and the cell maker, then _wrap supplies the
  // columns. The inner function captures the columns by value because the frame that holds them is
  // gone once _wrap returns, while the grid and the export go on asking for rows.
  return [entries, make](const std::vector<Column>& columns) {
    return RowTexts{entries.size(), [entries, make, columns](qsizetype row) {
                      return textsOf(columns, make(entries.at(row)));
                    }};
  };
}

// Like the other builders, pairs each column id with a cell of the same id. The shares and the
// category are shown as they came in the answer; just the operation count is turned from a number
// into digits.
ReportTable _abcAnalysis(const AbcAnalysisReport& report) {
  return _wrap({withProduct({_col("rpt_col_movement", "movement", 100), _col("rpt_col_ops", "ops", 90),
                             _col("rpt_col_share", "share", 80), _col("rpt_col_cumul", "cumul", 90),
                             _col("rpt_col_category", "cat", 100)}),
                cellsOf(report.entries,
                        [](const AbcAnalysisEntry& e) {
                          return withProduct(e.product,
                                             {{QStringLiteral("movement"), e.totalMovement},
                                              {QStringLiteral("ops"), QString::number(e.operationCount)},
                                              {QStringLiteral("share"), e.sharePct},
                                              {QStringLiteral("cumul"), e.cumulativePct},
                                              {QStringLiteral("cat"), e.category}});
                        }),
                "rpt_abc"});
}

// The rows are about users, so there is no product block. The cell type is spelled out because a
// lambda cannot deduce its return type from bare braces.
ReportTable _userActivity(const UserActivityReport& report) {
  return _wrap({{_col("rpt_col_user", "user", 160), _col("rpt_col_email", "email", 180),
                 _col("rpt_col_ops", "ops", 90), _col("rpt_col_total_qty", "total", 110),
                 _col("rpt_col_moves", "moves", 110), _col("rpt_col_inv", "inv", 120),
                 _col("rpt_col_storno_count", "storno", 80)},
                cellsOf(report.entries,
                        [](const UserActivityEntry& e) {
                          return Cells{{QStringLiteral("user"), e.userName},
                                       {QStringLiteral("email"), e.userEmail},
                                       {QStringLiteral("ops"), QString::number(e.operationCount)},
                                       {QStringLiteral("total"), e.totalQuantity},
                                       {QStringLiteral("moves"), QString::number(e.moveCount)},
                                       {QStringLiteral("inv"), QString::number(e.inventoryCount)},
                                       {QStringLiteral("storno"), QString::number(e.stornoCount)}};
                        }),
                "rpt_activity"});
}

// The column titled as the author reads the field "orig_user", the user of the original operation,
// next to the user who made the storno. Both dates go through _fmtDate, so a missing one shows a
// dash and not an empty cell.
ReportTable _storno(const StornoReport& report) {
  return _wrap(
      {withProduct({_col("rpt_col_qty", "qty", 90), _col("rpt_col_orig_date", "orig_date", 150),
                    _col("rpt_col_storno_date", "storno_date", 150), _col("rpt_col_source", "source", 140),
                    _col("rpt_col_dest", "dest", 140), _col("rpt_col_author", "orig_user", 120),
                    _col("rpt_col_storno_user", "storno_user", 120), _col("rpt_col_note", "note", 160)}),
       cellsOf(report.entries,
               [](const StornoReportEntry& e) {
                 return withProduct(e.product, {{QStringLiteral("qty"), e.quantity},
                                                {QStringLiteral("orig_date"), _fmtDate(e.originalDate)},
                                                {QStringLiteral("storno_date"), _fmtDate(e.stornoDate)},
                                                {QStringLiteral("source"), e.sourceStockName},
                                                {QStringLiteral("dest"), e.destStockName},
                                                {QStringLiteral("orig_user"), e.originalUser},
                                                {QStringLiteral("storno_user"), e.stornoUser},
                                                {QStringLiteral("note"), e.note}});
               }),
       "rpt_storno"});
}

// The difference is the answer's own value; it is not worked out here from the before and after
// quantities.
ReportTable _inventory(const InventoryReport& report) {
  return _wrap({withProduct({_col("rpt_col_date", "date", 140), _col("rpt_col_stock", "stock", 150),
                             _col("rpt_col_before", "before", 90), _col("rpt_col_after", "after", 90),
                             _col("rpt_col_diff", "diff", 90), _col("rpt_col_user", "user", 140)}),
                cellsOf(report.entries,
                        [](const InventoryReportEntry& e) {
                          return withProduct(e.product, {{QStringLiteral("date"), _fmtDate(e.date)},
                                                         {QStringLiteral("stock"), e.stockName},
                                                         {QStringLiteral("before"), e.beforeQty},
                                                         {QStringLiteral("after"), e.afterQty},
                                                         {QStringLiteral("diff"), e.diffQty},
                                                         {QStringLiteral("user"), e.user}});
                        }),
                "rpt_inventory"});
}

// Besides the rows, gathers the debtors into one line for infoLines. The set both removes repeats
// and fixes the order, so the line does not depend on the order of the entries.
ReportTable _organizationDebts(const OrganizationDebtsReport& report) {
  // Distinct debtor paths in code-unit order.
  std::set<QString> debtors;
  for (const OrganizationDebtEntry& entry : report.entries) {
    // An empty path would otherwise sort first and leave a stray comma at the start of the line.
    if (!entry.debtorPath.isEmpty()) debtors.insert(entry.debtorPath);
  }
  QStringList info;
  // Paths B, A, an empty one and B again give "A, B" as the value; with no debtor named there is
  // no line at all.
  if (!debtors.empty()) {
    info << tr_(
        QStringLiteral("rpt_info_debtor"),
        {{QStringLiteral("value"), QStringList(debtors.begin(), debtors.end()).join(QStringLiteral(", "))}});
  }
  // The empty braces after the table id stand for headerLines: the debtor line goes into the
  // result for the export and is not put above the grid.
  return _wrap({withProduct({_col("rpt_col_target_path", "tgt", 200), _col("rpt_col_debtor", "debtor", 160),
                             _col("rpt_col_creditor_path", "cre", 200),
                             _col("rpt_col_source_path", "src", 220), _col("rpt_col_debt", "debt", 90)}),
                cellsOf(report.entries,
                        [](const OrganizationDebtEntry& e) {
                          return withProduct(e.product, {{QStringLiteral("tgt"), e.targetPath},
                                                         {QStringLiteral("debtor"), e.debtorPath},
                                                         {QStringLiteral("cre"), e.creditorPath},
                                                         {QStringLiteral("src"), e.sourceStockPath},
                                                         {QStringLiteral("debt"), e.debtQty}});
                        }),
                "rpt_org_debts",
                {},
                info});
}

// Planned, delivered and debt are shown as three values from the answer; the debt is not
// recomputed from the other two.
ReportTable _settlement(const SettlementReport& report) {
  return _wrap(
      {withProduct({_col("rpt_col_provider", "provider", 160), _col("rpt_col_target", "target", 160),
                    _col("rpt_col_planned", "planned", 90), _col("rpt_col_delivered", "delivered", 100),
                    _col("rpt_col_debt", "debt", 90), _col("rpt_col_actual_source", "actual", 140)}),
       cellsOf(report.entries,
               [](const SettlementEntry& e) {
                 return withProduct(e.product, {{QStringLiteral("provider"), e.providerName},
                                                {QStringLiteral("target"), e.targetName},
                                                {QStringLiteral("planned"), e.plannedQty},
                                                {QStringLiteral("delivered"), e.deliveredQty},
                                                {QStringLiteral("debt"), e.debtQty},
                                                {QStringLiteral("actual"), e.actualSource}});
               }),
       "rpt_settlement"});
}

// Shares the ids "source", "dest" and "note" with other reports; ids need to be distinct just
// within one report, since rows are looked up in their own column list.
ReportTable _stockTransfers(const StockTransfersReport& report) {
  return _wrap({withProduct({_col("rpt_col_date", "date", 140), _col("rpt_col_qty", "qty", 90),
                             _col("rpt_col_source", "source", 150), _col("rpt_col_dest", "dest", 150),
                             _col("rpt_col_user", "user", 140), _col("rpt_col_note", "note", 160)}),
                cellsOf(report.entries,
                        [](const StockTransferEntry& e) {
                          return withProduct(e.product, {{QStringLiteral("date"), _fmtDate(e.date)},
                                                         {QStringLiteral("qty"), e.quantity},
                                                         {QStringLiteral("source"), e.sourceStockName},
                                                         {QStringLiteral("dest"), e.destStockName},
                                                         {QStringLiteral("user"), e.user},
                                                         {QStringLiteral("note"), e.note}});
                        }),
                "rpt_transfers"});
}

// The product of a card: its name always, then model, article, manufacturer and unit when not empty.
QStringList _productInfoLines(const ReportProductInfo& product) {
  QStringList lines{
      tr_(QStringLiteral("rpt_info_product"), {{QStringLiteral("value"), product.productName}})};
  // The array sets the order of the optional lines. A product with a name and a unit but no model,
  // article or manufacturer gives two lines.
  const std::pair<const char*, QString> optional[] = {
      {"rpt_info_model", product.productModel},
      {"rpt_info_article", product.productArticle},
      {"rpt_info_manufacturer", product.manufacturer.shortName},
      {"rpt_info_unit", product.unitName()}};
  for (const auto& [key, value] : optional) {
    if (!value.isEmpty()) lines << tr_(QString::fromLatin1(key), {{QStringLiteral("value"), value}});
  }
  return lines;
}

// The product is the same for the whole card, so it stands in lines above the grid and in the
// export instead of taking five columns in each row.
ReportTable _productCard(const ProductCardReport& report) {
  const QStringList lines = _productInfoLines(report.product);
  // Translated once and captured by value in the cell maker, which runs long after this function
  // has returned. The rows therefore keep the words of the language in use when the card was
  // built.
  const QString incoming = tr_(QStringLiteral("rpt_op_incoming"));
  const QString outgoing = tr_(QStringLiteral("rpt_op_outgoing"));
  return _wrap({{_col("rpt_col_date", "date", 140), _col("rpt_col_source", "source", 150),
                 _col("rpt_col_dest", "dest", 150), _col("rpt_col_type", "type", 80),
                 _col("rpt_col_qty", "qty", 90), _col("rpt_col_after_balance", "after", 90),
                 _col("rpt_col_user", "user", 140), _col("rpt_col_note", "note", 160)},
                cellsOf(report.entries,
                        [incoming, outgoing](const ProductCardEntry& e) {
                          return Cells{{QStringLiteral("date"), _fmtDate(e.date)},
                                       {QStringLiteral("source"), e.sourceStockName},
                                       {QStringLiteral("dest"), e.destStockName},
                                       {QStringLiteral("type"), e.isIncoming ? incoming : outgoing},
                                       {QStringLiteral("qty"), e.quantity},
                                       {QStringLiteral("after"), e.balanceAfter},
                                       {QStringLiteral("user"), e.user},
                                       {QStringLiteral("note"), e.note}};
                        }),
                "rpt_pcard",
                lines,
                lines});
}

// The four quantities are passed through as they came; the closing balance is not summed here from
// the opening, incoming and outgoing ones.
ReportTable _turnover(const TurnoverReport& report) {
  return _wrap(
      {withProduct({_col("rpt_col_opening", "opening", 110), _col("rpt_col_incoming", "incoming", 100),
                    _col("rpt_col_outgoing", "outgoing", 100), _col("rpt_col_closing", "closing", 110)}),
       cellsOf(report.entries,
               [](const TurnoverEntry& e) {
                 return withProduct(e.product, {{QStringLiteral("opening"), e.openingBalance},
                                                {QStringLiteral("incoming"), e.incoming},
                                                {QStringLiteral("outgoing"), e.outgoing},
                                                {QStringLiteral("closing"), e.closingBalance}});
               }),
       "rpt_turnover"});
}

// The shortest product report: the product block and one balance column.
ReportTable _stockBalance(const StockBalanceReport& report) {
  return _wrap({withProduct({_col("rpt_col_balance", "balance", 100)}),
                cellsOf(report.entries,
                        [](const StockBalanceEntry& e) {
                          return withProduct(e.product, {{QStringLiteral("balance"), e.balance}});
                        }),
                "rpt_balance"});
}

// The same lines serve as the grid's header and as the export's infoLines, so the file names the
// stocks the screen names.
ReportTable _supplyStatement(const SupplyStatementReport& report) {
  const QStringList lines = supplyStatementContextLines(report);
  return _wrap(
      {withProduct({_col("rpt_col_planned", "planned", 90), _col("rpt_col_delivered", "delivered", 100),
                    _col("rpt_col_remaining", "remaining", 110), _col("rpt_col_on_stocks", "on_stocks", 100),
                    _col("rpt_col_need", "need", 100)}),
       cellsOf(report.entries,
               [](const SupplyStatementEntry& e) {
                 return withProduct(e.product, {{QStringLiteral("planned"), e.plannedQty},
                                                {QStringLiteral("delivered"), e.deliveredQty},
                                                {QStringLiteral("remaining"), e.remainingQty},
                                                {QStringLiteral("on_stocks"), e.onStocksQty},
                                                {QStringLiteral("need"), e.needQty}});
               }),
       "rpt_supply_statement", lines, lines});
}

// One entry type serves three modes. The percent column is left out for over-supply, each mode has
// its own table id, and the average line belongs to plain fulfilment alone.
ReportTable _supplyFulfillment(const SupplyFulfillmentReport& report, SupplyReportMode mode) {
  const bool withPercent = mode != SupplyReportMode::overSupply;
  std::vector<Column> own = {_col("rpt_col_planned", "planned", 90), _col("rpt_col_fact", "balance", 90),
                             _col("rpt_col_diff", "diff", 90)};
  if (withPercent) own.push_back(_col("rpt_col_pct", "pct", 70));
  Frame frame{withProduct(std::move(own)),
              cellsOf(report.entries,
                      [withPercent](const SupplyFulfillmentEntry& e) {
                        Cells cells = withProduct(e.product, {{QStringLiteral("planned"), e.plannedQty},
                                                              {QStringLiteral("balance"), e.balanceQty},
                                                              {QStringLiteral("diff"), e.diffQty}});
                        // Follows the same condition as the column above. The flag is captured by
                        // value because rows are made after this function has returned.
                        if (withPercent) cells.emplace_back(QStringLiteral("pct"), e.fulfillmentPct);
                        return cells;
                      }),
              "rpt_supply"};
  switch (mode) {
    case SupplyReportMode::fulfillment:
      // One assignment fills both lists, so the average shown above the grid is the one written to
      // the file.
      frame.headerLines = frame.infoLines = {supplyFulfillmentLine(report)};
      break;
    case SupplyReportMode::overSupply:
      frame.tableId = "rpt_oversupply";
      break;
    case SupplyReportMode::underFulfillment:
      frame.tableId = "rpt_underfulfillment";
      break;
  }
  return _wrap(std::move(frame));
}

// Shows the answer's text as it is when its kind has no builder. The result is left at its
// defaults, without titles or a row function, as there are no rows to export.
ReportTable unknownKind(const UnknownReport& report) {
  auto* text = new QLabel;
  text->setObjectName(QStringLiteral("reportUnknownText"));
  // With plain text format, anything in the answer that looks like markup is displayed as
  // characters and not rendered.
  text->setTextFormat(Qt::PlainText);
  setShownText(text, report.text, ShownTextKind::text);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont font = text->font();
  font.setPixelSize(13);
  text->setFont(font);
  ReportTable built;
  built.table.reset(withWayToWholeText(text, report.text, tr_(QStringLiteral("text_whole_title"))));
  return built;
}

// Reads a percentage with or without the sign and with either decimal mark: "95,5 %" loses the
// sign, becomes "95.5 " and is trimmed to "95.5". Trimming comes last because removing the sign
// can leave a space behind. Unreadable text gives no value, and the callers count that as zero.
std::optional<Decimal> percentValue(const QString& text) {
  QString cleaned = text;
  cleaned.remove(u'%');
  cleaned.replace(u',', u'.');
  return decimal_text::parse(cleaned.trimmed());
}

// A Decimal here is a sign, digits and a power of ten: 1 × 10² is 100. It is built once, so the
// reference returned stays valid.
const Decimal& hundred() {
  static const Decimal value{false, "1", 2};
  return value;
}

// The integral part of |value|, as decimal digits without leading zeros ("" for zero).
std::string integralDigits(const Decimal& value) {
  // With a non-negative exponent zeros are appended: digits "1" and exponent 2 give "100".
  // Otherwise the last digits are the fraction and are cut: "955" with exponent -1 gives "95", and
  // "5" with exponent -2 gives "".
  if (value.exponent >= 0)
    return value.isZero() ? std::string() : value.digits + std::string(size_t(value.exponent), '0');
  const size_t dropped = size_t(-value.exponent);
  return dropped >= value.digits.size() ? std::string()
                                        : value.digits.substr(0, value.digits.size() - dropped);
}

// The digits divided by a positive count, rounded toward zero.
std::string dividedDigits(const std::string& digits, qint64 divisor) {
  // Long division, one digit at a time, so the number may be longer than an integer type holds.
  // For "1000" by 3 the steps give 0, 3, 3, 3, and the leading 0 is skipped: "333". The divisor
  // must be positive; the caller returns early for an empty report, so it does not pass zero.
  std::string quotient;
  qint64 remainder = 0;
  for (const char digit : digits) {
    remainder = remainder * 10 + (digit - '0');
    // The remainder is below the divisor before each step, so this is a single digit from 0 to 9.
    const qint64 next = remainder / divisor;
    remainder %= divisor;
    if (!quotient.empty() || next != 0) quotient += std::to_string(next);
  }
  return quotient;
}

// Adds one to a number written in decimal digits.
void incrementDigits(std::string& digits) {
  // Carries from the right: "199" becomes "200". If every digit was 9 the loop runs out and a 1
  // goes in front, so "99" becomes "100".
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

// Gives fixed, untranslated names. The empty string after the switch covers a value that matches
// no enumerator.
QString supplyReportModeText(SupplyReportMode mode) {
  switch (mode) {
    case SupplyReportMode::fulfillment:
      return QStringLiteral("SupplyReportMode.fulfillment");
    case SupplyReportMode::overSupply:
      return QStringLiteral("SupplyReportMode.overSupply");
    case SupplyReportMode::underFulfillment:
      return QStringLiteral("SupplyReportMode.underFulfillment");
  }
  return {};
}

// Allows one row more than the data and keeps the result between 200 and 500: 0 rows give 44,
// raised to 200; 5 rows give 264; 11 rows give 528, cut to 500. Working in double and clamping
// before the cast keeps a huge row count from overflowing the int.
int reportTableHeight(qsizetype rowCount) {
  const double height = double(rowCount + 1) * kRowHeight;
  return int(std::clamp(height, 200.0, 500.0));
}

// The result is above zero when the percentage exceeds 100. Text that cannot be read is compared
// as zero and so counts as below 100.
int comparePercentTo100(const QString& percent) {
  return decimal_text::compare(percentValue(percent).value_or(Decimal{}), hundred());
}

// Averages the entries' percentages with two decimals. The sum is scaled by 1000 and divided as a
// digit string: 100, 100 and 0 give 200000 / 3 = 66666 thousandths, whose last 6 rounds 6666 up to
// 6667, shown as 66.67. Cutting the fraction before the division does not change the whole part of
// the quotient.
QString supplyFulfillmentLine(const SupplyFulfillmentReport& report) {
  if (report.entries.isEmpty()) return tr_(QStringLiteral("rpt_avg_fulfillment_empty"));
  Decimal sum;
  for (const SupplyFulfillmentEntry& entry : report.entries) {
    // An unreadable percentage adds nothing to the sum but still counts in the divisor, so it
    // lowers the average.
    Decimal value = percentValue(entry.fulfillmentPct).value_or(Decimal{});
    // Capping at 100 keeps a surplus on one product from hiding a shortfall on another: 150 and 50
    // average to 75.00, not 100.00.
    if (decimal_text::compare(value, hundred()) > 0) value = hundred();
    sum = decimal_text::add(sum, value);
  }
  // Half away from zero at two digits: |mean| × 1000, truncated, decides the last digit exactly.
  const std::string thousandths = dividedDigits(
      integralDigits(decimal_text::multiply(sum, Decimal{false, "1", 3})), report.entries.size());
  // Drops the thousandths digit, which then decides the rounding. A quotient of one digit has no
  // hundredths, so it starts from "0": "7" rounds up to "1", shown as 0.01.
  std::string hundredths = thousandths.size() > 1 ? thousandths.substr(0, thousandths.size() - 1) : "0";
  if (!thousandths.empty() && thousandths.back() >= '5') incrementDigits(hundredths);
  // Padding to three digits leaves one before the point: "5" becomes "005" and then "0.05".
  QString digits = QString::fromStdString(hundredths).rightJustified(3, u'0');
  digits.insert(digits.size() - 2, u'.');
  // The digits carry no sign, so it is put back here, except when the mean rounds to zero, which
  // would otherwise show as -0.00.
  if (sum.negative && hundredths != "0") digits.prepend(u'-');
  return tr_(
      QStringLiteral("rpt_avg_fulfillment_line"),
      {{QStringLiteral("pct"), digits}, {QStringLiteral("count"), QString::number(report.entries.size())}});
}

// The supply stock line comes first in each case; the line of stocks is added when the report
// names some, joined by commas.
QStringList supplyStatementContextLines(const SupplyStatementReport& report) {
  QStringList lines{
      tr_(QStringLiteral("rpt_info_supply_stock"), {{QStringLiteral("value"), report.supplyStockName}})};
  if (!report.stockNames.isEmpty()) {
    lines << tr_(QStringLiteral("rpt_info_stocks"),
                 {{QStringLiteral("value"), report.stockNames.join(QStringLiteral(", "))}});
  }
  return lines;
}

// The single entry point for building a table. The mode matters to a supply fulfilment answer and
// is ignored for the other kinds.
ReportTable buildReportTable(const WsReportResult& report, SupplyReportMode mode) {
  // One overload per kind of answer. std::visit needs a call that fits each alternative of the
  // variant, so a kind added there without a matching overload here stops the build instead of
  // failing at run time.
  struct Dispatch {
    SupplyReportMode mode;
    ReportTable operator()(const AbcAnalysisReport& r) const { return _abcAnalysis(r); }
    ReportTable operator()(const UserActivityReport& r) const { return _userActivity(r); }
    ReportTable operator()(const StornoReport& r) const { return _storno(r); }
    ReportTable operator()(const InventoryReport& r) const { return _inventory(r); }
    ReportTable operator()(const OrganizationDebtsReport& r) const { return _organizationDebts(r); }
    ReportTable operator()(const SettlementReport& r) const { return _settlement(r); }
    ReportTable operator()(const StockTransfersReport& r) const { return _stockTransfers(r); }
    ReportTable operator()(const ProductCardReport& r) const { return _productCard(r); }
    ReportTable operator()(const TurnoverReport& r) const { return _turnover(r); }
    ReportTable operator()(const StockBalanceReport& r) const { return _stockBalance(r); }
    ReportTable operator()(const SupplyStatementReport& r) const { return _supplyStatement(r); }
    // The one overload that reads the stored mode, since the same answer type serves all three
    // modes.
    ReportTable operator()(const SupplyFulfillmentReport& r) const { return _supplyFulfillment(r, mode); }
    ReportTable operator()(const UnknownReport& r) const { return unknownKind(r); }
  };
  return std::visit(Dispatch{mode}, report);
}
