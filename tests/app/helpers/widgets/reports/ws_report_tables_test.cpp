// The report tables: each result kind's columns, cells and lines, the frame's height and empty state,
// the fulfilment average, and the unknown kind.

#include "helpers/widgets/reports/ws_report_tables.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <QTableView>

#include <gtest/gtest.h>

#include <ctime>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/preferences_fixture.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/text_fit.h"
#include "support/ui_test_support.h"

namespace {

// The one product used throughout. Its fields must stay in step with kProduct, which lists the
// same values in column order.
ReportProductInfo bolt() {
  ReportProductInfo product;
  product.productName = QStringLiteral("Bolt");
  product.productModel = QStringLiteral("M6");
  product.productArticle = QStringLiteral("B-6");
  product.manufacturer.shortName = QStringLiteral("Krep");
  product.unit = ReportUnitData{ReportUnitItem{QStringLiteral("pcs")}};
  return product;
}

MicroDateTime utc(int year, int month, int day, int hour, int minute) {
  return MicroDateTime::fromCalendarFields(year, month, day, hour, minute, 0, 0, MicroDateTime::Zone::Utc);
}

// Five cells and five titles that open the rows of the product-based reports; the cases add their
// own columns behind them.
const QStringList kProduct = {"Bolt", "M6", "B-6", "Krep", "pcs"};
const QStringList kProductTitles = {"Name", "Model", "Article", "Manufacturer", "Unit"};

// Null when the built widget is something other than a grid. The pointer is borrowed: the
// ReportTable still owns the widget, so it must outlive the use.
GenericTable* gridOf(const ReportTable& built) {
  return dynamic_cast<GenericTable*>(built.table.get());
}

// English is set for each test because the expected titles and lines are compared as literal
// texts.
class WsReportTablesTest : public ::testing::Test {
 protected:
  test::PreferencesFixture prefs{{.language = Language::english()}};
};

// One table of cases runs through the same checks, so a new result kind needs a new case and no
// new code. Each case gives the entry in field order and the row in column order, and the two
// often differ.
TEST_F(WsReportTablesTest, EveryResultKindLaysOutItsColumnsAndCells) {
  const MicroDateTime when = utc(2026, 1, 5, 9, 30);
  SupplyStatementReport statement;
  statement.entries = {{bolt(), "10", "4", "6", "2", "4"}};
  statement.supplyStockName = QStringLiteral("Main/Hall");
  statement.stockNames = {QStringLiteral("Main"), QStringLiteral("Supplier")};
  ProductCardReport card;
  card.product = bolt();
  // The flag after the quantity picks the type: true reads "Incoming", false "Outgoing". The
  // second entry has no date, which shows as a dash.
  card.entries = {{when, "Supplier", "Main", "5", true, "15", "first", "anna@example.ru"},
                  {std::nullopt, "Main", "Hall", "2", false, "13", "", "bob"}};
  OrganizationDebtsReport debts;
  // The debtor is the entry's last field but the second column after the product, and it also
  // feeds the "Debtor" line. Distinct values in each field make a swapped column visible.
  debts.entries = {{bolt(), "Main", "Supplier", "Supplier/Depot", "7", "Hall"}};

  const struct {
    const char* name;
    WsReportResult report;
    SupplyReportMode mode;
    QString tableId;
    QStringList titles;
    QList<QStringList> rows;
    QStringList infoLines;
    bool header;
  } cases[] = {
      {"abc",
       AbcAnalysisReport{{{bolt(), "340.5", 12, "61.2", "61.2", "A"}}},
       SupplyReportMode::fulfillment,
       "rpt_abc",
       kProductTitles + QStringList{"Movement", "Operations", "Share, %", "Cumulative, %", "Category"},
       {kProduct + QStringList{"340.5", "12", "61.2", "61.2", "A"}},
       {},
       false},
      {"user activity",
       UserActivityReport{{{"Anna", "anna@example.ru", 9, "1550.5", 2, 1, 0}}},
       SupplyReportMode::fulfillment,
       "rpt_activity",
       {"User", "E-mail", "Operations", "Total quantity", "Moves", "Inventories", "Storno"},
       {{"Anna", "anna@example.ru", "9", "1550.5", "2", "1", "0"}},
       {},
       false},
      {"storno",
       StornoReport{{{bolt(), when, std::nullopt, "5", "Main", "Returns", "anna", "bob", "typo"}}},
       SupplyReportMode::fulfillment,
       "rpt_storno",
       kProductTitles + QStringList{"Quantity", "Original date", "Storno date", "Source", "Destination",
                                    "Author", "Reversed by", "Note"},
       {kProduct + QStringList{"5", "05.01.2026 09:30", "—", "Main", "Returns", "anna", "bob", "typo"}},
       {},
       false},
      {"inventory",
       InventoryReport{{{bolt(), when, "76", "75", "-1", "anna", "Main"}}},
       SupplyReportMode::fulfillment,
       "rpt_inventory",
       kProductTitles + QStringList{"Date", "Stock", "Before", "After", "Difference", "User"},
       {kProduct + QStringList{"05.01.2026 09:30", "Main", "76", "75", "-1", "anna"}},
       {},
       false},
      {"organisation debts",
       debts,
       SupplyReportMode::fulfillment,
       "rpt_org_debts",
       kProductTitles + QStringList{"Target", "Debtor", "Creditor", "Source stock", "Debt"},
       {kProduct + QStringList{"Main", "Hall", "Supplier", "Supplier/Depot", "7"}},
       {"Debtor: Hall"},
       false},
      {"settlement",
       SettlementReport{{{bolt(), "Supplier", "Main", "200", "135", "65", "Supplier"}}},
       SupplyReportMode::fulfillment,
       "rpt_settlement",
       kProductTitles + QStringList{"Provider", "Target", "Planned", "Delivered", "Debt", "Actual source"},
       {kProduct + QStringList{"Supplier", "Main", "200", "135", "65", "Supplier"}},
       {},
       false},
      {"stock transfers",
       StockTransfersReport{{{bolt(), when, "15", "Main", "Hall", "shelf", "anna"}}},
       SupplyReportMode::fulfillment,
       "rpt_transfers",
       kProductTitles + QStringList{"Date", "Quantity", "Source", "Destination", "User", "Note"},
       {kProduct + QStringList{"05.01.2026 09:30", "15", "Main", "Hall", "anna", "shelf"}},
       {},
       false},
      {"product card",
       card,
       SupplyReportMode::fulfillment,
       "rpt_pcard",
       {"Date", "Source", "Destination", "Type", "Quantity", "Balance after", "User", "Note"},
       {{"05.01.2026 09:30", "Supplier", "Main", "Incoming", "5", "15", "anna@example.ru", "first"},
        {"—", "Main", "Hall", "Outgoing", "2", "13", "bob", ""}},
       {"Product: Bolt", "Model: M6", "Article: B-6", "Manufacturer: Krep", "Unit: pcs"},
       true},
      {"turnover",
       TurnoverReport{{{bolt(), "100", "35", "15", "120"}}},
       SupplyReportMode::fulfillment,
       "rpt_turnover",
       kProductTitles + QStringList{"Opening", "Incoming", "Outgoing", "Closing"},
       {kProduct + QStringList{"100", "35", "15", "120"}},
       {},
       false},
      {"stock balance",
       StockBalanceReport{{{bolt(), "135"}}},
       SupplyReportMode::overSupply,  // the mode matters to fulfilment answers only
       "rpt_balance",
       kProductTitles + QStringList{"Balance"},
       {kProduct + QStringList{"135"}},
       {},
       false},
      {"supply statement",
       statement,
       SupplyReportMode::fulfillment,
       "rpt_supply_statement",
       kProductTitles + QStringList{"Planned", "Delivered", "Remaining", "On stocks", "Needed"},
       {kProduct + QStringList{"10", "4", "6", "2", "4"}},
       {"Target stock: Main/Hall", "Stocks: Main, Supplier"},
       true},
      {"fulfilment",
       SupplyFulfillmentReport{{{bolt(), "200", "135", "-65", "67,5 %"}}},
       SupplyReportMode::fulfillment,
       "rpt_supply",
       kProductTitles + QStringList{"Planned", "Actual", "Difference", "%"},
       {kProduct + QStringList{"200", "135", "-65", "67,5 %"}},
       {"Average fulfilment: 67.50 % over 1 positions"},
       true},
      {"over-supply: no percentage, no header",
       SupplyFulfillmentReport{{{bolt(), "200", "240", "40", "120"}}},
       SupplyReportMode::overSupply,
       "rpt_oversupply",
       kProductTitles + QStringList{"Planned", "Actual", "Difference"},
       {kProduct + QStringList{"200", "240", "40"}},
       {},
       false},
      {"under-fulfilment: percentage, no header",
       SupplyFulfillmentReport{{{bolt(), "200", "100", "-100", "50"}}},
       SupplyReportMode::underFulfillment,
       "rpt_underfulfillment",
       kProductTitles + QStringList{"Planned", "Actual", "Difference", "%"},
       {kProduct + QStringList{"200", "100", "-100", "50"}},
       {},
       false},
  };
  // The same expectations are held against three places: the table's properties, the texts kept
  // for export and the model behind the grid.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportTable built = buildReportTable(c.report, c.mode);
    GenericTable* table = gridOf(built);
    // Fatal, since the lines below go through this pointer.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->props().tableId, c.tableId);
    EXPECT_EQ(built.result.titles, c.titles);
    EXPECT_EQ(built.result.rows(), c.rows);
    EXPECT_EQ(built.result.infoLines, c.infoLines);
    // Only the presence of a header is compared, not what it contains.
    EXPECT_EQ(bool(table->props().header), c.header);
    // The running number first, then the data columns; a read-only table without a toolbar.
    ASSERT_EQ(table->props().columns.size(), size_t(c.titles.size()) + 1);
    EXPECT_EQ(table->props().columns[0].field, QStringLiteral("_num"));
    EXPECT_EQ(table->props().columns[0].title, QStringLiteral("No."));
    for (const GenericTableColumn& column : table->props().columns) EXPECT_EQ(column.minWidth, 80);
    EXPECT_FALSE(table->props().showToolbar);
    EXPECT_EQ(table->props().rowHeight, 44);
    // The grid shows the export's texts, row by row, after the running number.
    const QAbstractItemModel* shown = table->gridView()->model();
    QList<QStringList> cells;
    for (int row = 0; row < shown->rowCount(); ++row) {
      QStringList texts;
      // Starts at 1 to leave out the running number, which the exported rows don't contain.
      for (int column = 1; column < shown->columnCount(); ++column)
        texts << shown->index(row, column).data().toString();
      cells << texts;
    }
    // Compared with the same list as the export above, so screen and spreadsheet can't drift apart
    // unnoticed.
    EXPECT_EQ(cells, c.rows);
  }
}

// The column titles read whole in either language in the report window's width (the window has the
// room; a column kept to its fixed width cut "Накопительно, %" and the like).
TEST_F(WsReportTablesTest, TheColumnTitlesReadWholeInEitherLanguage) {
  const MicroDateTime when = utc(2026, 1, 5, 9, 30);
  const struct {
    const char* name;
    WsReportResult report;
  } cases[] = {
      {"abc", AbcAnalysisReport{{{bolt(), "340.5", 12, "61.2", "61.2", "A"}}}},
      {"user activity", UserActivityReport{{{"Anna", "anna@example.ru", 9, "1550.5", 2, 1, 0}}}},
      {"storno", StornoReport{{{bolt(), when, std::nullopt, "5", "Main", "Returns", "anna", "bob", "typo"}}}},
      {"inventory", InventoryReport{{{bolt(), when, "76", "75", "-1", "anna", "Main"}}}},
      {"settlement", SettlementReport{{{bolt(), "Supplier", "Main", "200", "135", "65", "Supplier"}}}},
      {"stock transfers", StockTransfersReport{{{bolt(), when, "15", "Main", "Hall", "shelf", "anna"}}}},
      {"turnover", TurnoverReport{{{bolt(), "100", "35", "15", "120"}}}},
      {"fulfilment", SupplyFulfillmentReport{{{bolt(), "200", "135", "-65", "67,5 %"}}}},
  };
  // The language must change before the table is built, because the titles are looked up while
  // building. A failed change stops the test, as the cases would otherwise be judged in the
  // previous language.
  for (const Language& language : Language::languages()) {
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(language)));
    for (const auto& c : cases) {
      SCOPED_TRACE(language.code().toStdString() + " " + c.name);
      // Not const, unlike in the other tests, because the widget is released from it below.
      ReportTable built = buildReportTable(c.report, SupplyReportMode::fulfillment);
      // The table as the report window (1100 px wide) holds it inside its margins.
      QWidget window;
      auto* layout = new QVBoxLayout(&window);
      // release() gives up the unique ownership, and the layout makes the window the parent. The
      // window then deletes the table at the end of each round; keeping both owners would delete
      // it twice.
      layout->addWidget(built.table.release());
      // 1060 is the 1100 of the report window less its margins.
      test::showWindow(&window, QSize(1060, 400));
      test::processEventsFor(std::chrono::milliseconds(20));
      // Each cut text becomes a failure of its own, so one run lists them all.
      for (const test::CutText& cut : test::cutInterfaceTexts(&window)) ADD_FAILURE() << cut.describe();
    }
  }
}

TEST_F(WsReportTablesTest, TheHeightFollowsTheRowsBetween200And500AndAnEmptyResultShowsNoData) {
  // The heights fit 44 for each row plus 44 more, held between 200 and 500. Six rows give 6 * 44 +
  // 44 = 308 and ten give 484; three would give 176 and are raised to 200, eleven would give 528
  // and are lowered to 500.
  const struct {
    int rows;
    double height;
  } cases[] = {{0, 200}, {3, 200}, {6, 308}, {10, 484}, {11, 500}, {100000, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    EXPECT_EQ(reportTableHeight(c.rows), c.height);
  }
  TurnoverReport six;
  for (int i = 0; i < 6; ++i) six.entries << TurnoverEntry{bolt(), "1", "2", "3", "4"};
  // The temporary ReportTable lives until the end of the full expression, so the borrowed grid is
  // still valid when its height is read.
  EXPECT_EQ(gridOf(buildReportTable(six, SupplyReportMode::fulfillment))->props().fallbackHeight, 308);

  const ReportTable empty = buildReportTable(TurnoverReport{}, SupplyReportMode::fulfillment);
  EXPECT_EQ(gridOf(empty)->props().fallbackHeight, 200);
  EXPECT_EQ(gridOf(empty)->props().emptyText, QStringLiteral("No data for the chosen parameters"));
  EXPECT_TRUE(empty.result.rows().isEmpty());
  // Five product titles and four of the turnover: an empty result keeps its columns.
  EXPECT_EQ(empty.result.titles.size(), 9);
}

TEST_F(WsReportTablesTest, DatesAreShownInLocalTime) {
  // The zone belongs to the whole process, so it is put back for the tests that follow.
  const QByteArray saved = qgetenv("TZ");
  qputenv("TZ", "Europe/Moscow");  // three hours ahead of UTC
  // Makes the C library read the changed variable; setting it alone may leave the old zone in use.
  tzset();
  StockTransfersReport report{{{bolt(), utc(2026, 1, 5, 21, 7), "1", "", "", "", ""}}};
  const ReportTable built = buildReportTable(report, SupplyReportMode::fulfillment);
  // A row's texts are made when they are read.
  const QList<QStringList> rows = built.result.rows();
  // Restored before the check, and after rows() has been read: with the order reversed the texts
  // would be made in the old zone.
  qputenv("TZ", saved);
  tzset();
  // 21:07 UTC plus three hours is 00:07 on the next day, so the date has to move along with the
  // hour. Index 5 is the first column behind the five of the product.
  EXPECT_EQ(rows.at(0).at(5), QStringLiteral("06.01.2026 00:07"));
}

TEST_F(WsReportTablesTest, AProductCardWithoutDetailsHasOnlyItsNameLine) {
  // The name line stays even for an empty name, while model, article, manufacturer and unit drop
  // out when they are empty.
  for (const QString& name : {QStringLiteral("Bolt"), QString()}) {
    ProductCardReport card;
    card.product.productName = name;
    const ReportTable built = buildReportTable(card, SupplyReportMode::fulfillment);
    EXPECT_EQ(built.result.infoLines, QStringList{QStringLiteral("Product: ") + name});
  }
}

TEST_F(WsReportTablesTest, DebtorPathsAreListedOnceInOrder) {
  OrganizationDebtsReport debts;
  // The input is out of order, with a repeat and a blank: "b", "a", "", "a" must come out as "a,
  // b", sorted, each once, the blank skipped.
  for (const char* debtor : {"b", "a", "", "a"})
    debts.entries << OrganizationDebtEntry{bolt(), "", "", "", "1", debtor};
  EXPECT_EQ(buildReportTable(debts, SupplyReportMode::fulfillment).result.infoLines,
            QStringList{QStringLiteral("Debtor: a, b")});
  // When no entry names a debtor the whole line is left out, not shown with nothing behind it.
  OrganizationDebtsReport none{{{bolt(), "", "", "", "1", ""}}};
  EXPECT_TRUE(buildReportTable(none, SupplyReportMode::fulfillment).result.infoLines.isEmpty());
}

TEST_F(WsReportTablesTest, TheAverageCapsAtHundredCountsTextAsZeroAndRoundsHalfAwayFromZero) {
  // In the second case 150 counts as 100 and "abc" as 0, so (50 + 100 + 0) / 3 = 50.00; the text
  // still counts as a position. A decimal comma and a percent sign are accepted: (99.5 + 100) / 2
  // = 99.75. Halves move away from zero on both sides, 1.125 to 1.13 and -1.125 to -1.13, while
  // -0.001 rounds to zero and must lose its minus sign.
  const struct {
    QStringList percentages;
    QString line;
  } cases[] = {
      {{}, "No plan positions"},
      {{"50", "150", "abc"}, "Average fulfilment: 50.00 % over 3 positions"},
      {{"1.125"}, "Average fulfilment: 1.13 % over 1 positions"},
      {{"1.124999"}, "Average fulfilment: 1.12 % over 1 positions"},
      {{"99,5 %", "100%"}, "Average fulfilment: 99.75 % over 2 positions"},
      {{"0.1", "0.2"}, "Average fulfilment: 0.15 % over 2 positions"},
      {{"-1.125"}, "Average fulfilment: -1.13 % over 1 positions"},
      {{"-0.001"}, "Average fulfilment: 0.00 % over 1 positions"},
      {{"33.333", "33.333", "33.334"}, "Average fulfilment: 33.33 % over 3 positions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percentages.join(u'|').toStdString());
    SupplyFulfillmentReport report;
    for (const QString& pct : c.percentages)
      report.entries << SupplyFulfillmentEntry{bolt(), "", "", "", pct};
    // The line is made from the percentages alone; the quantities are left empty here.
    EXPECT_EQ(supplyFulfillmentLine(report), c.line);
  }
}

TEST_F(WsReportTablesTest, AnUnknownKindIsShownAsItsTextFormWithoutColumns) {
  const ReportTable built =
      buildReportTable(UnknownReport{QStringLiteral("Report(42)")}, SupplyReportMode::fulfillment);
  // Here the widget is a plain label, so gridOf() would give null. Code that takes a built table
  // can't assume a grid.
  auto* text = dynamic_cast<QLabel*>(built.table.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("Report(42)"));
  // Selectable with the mouse, so that a user can copy the text of a report that has no table.
  EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_TRUE(built.result.titles.isEmpty());
  EXPECT_TRUE(built.result.rows().isEmpty());
  EXPECT_TRUE(built.result.infoLines.isEmpty());
}

// The expected form is the type name, a dot and the value name, spelled out for each of the three
// modes so that renaming a value shows up here.
TEST_F(WsReportTablesTest, TheModeHasItsTextForm) {
  EXPECT_EQ(supplyReportModeText(SupplyReportMode::fulfillment),
            QStringLiteral("SupplyReportMode.fulfillment"));
  EXPECT_EQ(supplyReportModeText(SupplyReportMode::overSupply),
            QStringLiteral("SupplyReportMode.overSupply"));
  EXPECT_EQ(supplyReportModeText(SupplyReportMode::underFulfillment),
            QStringLiteral("SupplyReportMode.underFulfillment"));
}

}  // namespace
