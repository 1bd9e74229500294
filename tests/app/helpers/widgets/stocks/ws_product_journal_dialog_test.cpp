// The product journal window: its title, what it asks for in each of its three uses, the rows it
// makes of the entries (counted quantities on a stock, delivery kinds of a supply-plan position), a
// failed load, and the documents of an entry with the reload after them.

#include <QTableView>

#include <gtest/gtest.h>

#include <stdexcept>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/documents/documents_dialog_hook.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/stocks/ws_product_journal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/dialog_host.h"
#include "support/preferences_fixture.h"
#include "support/shown_messages.h"
#include "support/table_clicks.h"

namespace {

// Builds a journal entry. An empty dt or kt leaves that stock id unset, and isActive follows from
// dt: an entry with a receiving stock is active, one with only a kt is not. The time is counted
// back from a fixed moment in UTC, so the expected texts do not depend on the clock.
StockJournal entry(const char* id, const char* productId, const char* quantity, const char* dt,
                   const char* kt, bool inventory, qint64 secondsAgo) {
  StockJournal e;
  e.id = QString::fromLatin1(id);
  e.productId = QString::fromLatin1(productId);
  e.quantity = QString::fromLatin1(quantity);
  if (*dt) e.stockDtId = QString::fromLatin1(dt);
  if (*kt) e.stockKtId = QString::fromLatin1(kt);
  e.isActive = *dt != 0;
  e.isInventory = inventory;
  e.createdAt = MicroDateTime::fromQDateTime(QDateTime::fromSecsSinceEpoch(1767225600 - secondsAgo, Qt::UTC));
  return e;
}

// Collects one field of all rows, in row order and as text, so a whole column can be compared with
// a list.
QStringList column(const GenericTableRows& rows, const char* field) {
  QStringList out;
  for (const GenericTableRow& row : rows)
    out.append(genericTableValueText(row.value(QString::fromLatin1(field))));
  return out;
}

TEST(ProductJournalRules, TitleQueryAndColumnsForEachUse) {
  // The second text names the product when it has one. Here it is only a space, which counts as
  // empty, so the first is used. With none of the three texts, the title stands alone without a
  // dash.
  EXPECT_EQ(product_journal::title(QStringLiteral("A-1"), QStringLiteral(" "), QStringLiteral("Болт")),
            tr_(QStringLiteral("ws_product_journal_title")) + QStringLiteral(" — A-1"));
  EXPECT_EQ(product_journal::title(QString(), QString(), std::nullopt),
            tr_(QStringLiteral("ws_product_journal_title")));

  // The context has product p1 in all the cases; what varies is the options. An empty stock id
  // must become no stock id rather than a search for an empty one. A supply plan wins over both
  // the product and the stock, has ten columns instead of six, and gets its own table id.
  const struct {
    const char* what;
    ProductJournalOptions options;
    std::optional<QString> productId, stockId, supplyPlanId;
    const char* tableId;
    int columns;
  } cases[] = {
      {"products table",
       {},
       QStringLiteral("p1"),
       std::nullopt,
       std::nullopt,
       "ws_product_journal_dialog",
       6},
      {"stocks screen",
       {.stockBalance = QStringLiteral("10"), .stockId = QStringLiteral("s1")},
       QStringLiteral("p1"),
       QStringLiteral("s1"),
       std::nullopt,
       "ws_product_journal_dialog",
       6},
      {"empty stock id left out",
       {.stockId = QString()},
       QStringLiteral("p1"),
       std::nullopt,
       std::nullopt,
       "ws_product_journal_dialog",
       6},
      {"supply plan: its id alone",
       {.stockId = QStringLiteral("s1"), .supplyPlanId = QStringLiteral("plan")},
       std::nullopt,
       std::nullopt,
       QStringLiteral("plan"),
       "ws_product_journal_supply_plan_dialog",
       10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProductJournalContext context{.productId = QStringLiteral("p1"), .options = c.options};
    const ProductJournalQuery query = product_journal::query(context);
    EXPECT_EQ(query.productId, c.productId);
    EXPECT_EQ(query.stockId, c.stockId);
    EXPECT_EQ(query.supplyPlanId, c.supplyPlanId);
    EXPECT_EQ(product_journal::tableId(context), QString::fromLatin1(c.tableId));
    EXPECT_EQ(product_journal::columnFields(context).size(), c.columns);
  }
}

TEST(ProductJournalRules, RowsOnAStockShowCountedInventories) {
  // Newest first: an inventory of +3 into S, then a receipt of +4 into S, a transfer out of S.
  const QList<StockJournal> entries{entry("inv", "p1", "3", "S", "", true, 10),
                                    entry("rec", "p1", "4.000", "S", "", false, 20),
                                    entry("out", "p1", "2", "", "S", false, 30)};
  // Only the inventory's quantity depends on the options. With both a stock and its balance, the
  // newest entry shows the balance of 10 itself. If either is missing, it shows its change, "+3".
  // The other rows stay as they are, with "4.000" shortened to "4".
  const struct {
    const char* what;
    ProductJournalOptions options;
    QStringList quantities, signs;
  } cases[] = {
      {"stock with balance 10",
       {.stockBalance = QStringLiteral("10"), .stockId = QStringLiteral("S")},
       {"10", "4", "2"},
       {"+", "+", "-"}},
      {"stock without a balance", {.stockId = QStringLiteral("S")}, {"+3", "4", "2"}, {"+", "+", "-"}},
      {"no stock", {.stockBalance = QStringLiteral("10")}, {"+3", "4", "2"}, {"+", "+", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProductJournalContext context{.productId = QStringLiteral("p1"), .options = c.options};
    const GenericTableRows rows = product_journal::rows(context, entries);
    EXPECT_EQ(column(rows, "quantity"), c.quantities);
    // The field holds a sign: plus for the entries into S, minus for the one out of it.
    EXPECT_EQ(column(rows, "is_active"), c.signs);
    // The transfer out is "active" too, though its isActive is false: this column only tells
    // inventories from other entries.
    EXPECT_EQ(column(rows, "status"), QStringList({"inventory", "active", "active"}));
    // The documents cell carries the entry's id.
    EXPECT_EQ(column(rows, "documents"), QStringList({"inv", "rec", "out"}));
    // The first entry lies 10 seconds before a midnight in UTC, hence 23:59:50.
    EXPECT_EQ(column(rows, "created_at").first(), QStringLiteral("2025-12-31 23:59:50"));
  }
}

TEST(ProductJournalRules, SupplyPlanRowsTellThePlannedProductFromSubstitutes) {
  // The product p1 is the one in the context, so this row is the planned one; p2 differs and
  // counts as a substitute.
  StockJournal planned = entry("a", "p1", "5", "S", "", false, 10);
  planned.productName = QStringLiteral("Болт");
  StockJournal substitute = entry("b", "p2", "1", "S", "", false, 20);
  const ProductJournalContext context{.productId = QStringLiteral("p1"),
                                      .options = {.supplyPlanId = QStringLiteral("plan")}};
  const GenericTableRows rows = product_journal::rows(context, {planned, substitute});
  EXPECT_EQ(column(rows, "delivery_kind"),
            QStringList({tr_(QStringLiteral("ws_product_journal_kind_plan")),
                         tr_(QStringLiteral("ws_product_journal_kind_substitute"))}));
  // A substitute without a product name gives an empty cell and not a missing row.
  EXPECT_EQ(column(rows, "product_name"), QStringList({QStringLiteral("Болт"), QString()}));
}

class ProductJournalDialogTest : public test::DialogHostTest {
 protected:
  // The table keeps its column widths in the preferences.
  test::PreferencesFixture prefs;

  // The opener is set for the whole process, and a test's opener refers to its local variables, so
  // it must not outlive the test.
  void TearDown() override { setDocumentsDialogOpener({}); }

  // Gives null when the dialog is not open, so a test can assert on the table alone.
  GenericTable* table() {
    AppModalDialog* d = dialog("productJournalDialog");
    return d ? d->findChild<GenericTable*>(QStringLiteral("productJournalTable")) : nullptr;
  }
  // Does nothing when the dialog is already gone.
  void close() {
    if (AppModalDialog* d = dialog("productJournalDialog")) d->reject();
  }
};

TEST_F(ProductJournalDialogTest, LoadsOnceShowsRowsAndReloadsAfterTheDocuments) {
  QList<ProductJournalQuery> queries;
  StockJournal withDocs = entry("e1", "p1", "4", "S", "", false, 10);
  withDocs.documents.append(Document{});
  // Records each query and gives the same single row every time, so a reload shows only in the
  // number of queries. The list is captured by reference and must live until the dialog's task has
  // ended.
  ProductJournalLoader load = [&queries,
                               withDocs](ProductJournalQuery query) -> QCoro::Task<QList<StockJournal>> {
    queries.append(query);
    co_return QList<StockJournal>{withDocs};
  };
  std::optional<DocumentsDialogRequest> opened;
  // Stands in for the documents window: it keeps the request and returns at once, as if the user
  // had closed the window straight away.
  setDocumentsDialogOpener([&opened](QWidget*, DocumentsDialogRequest request) -> QCoro::Task<> {
    opened = request;
    co_return;
  });
  auto shown = showProductJournalDialog(
      &window, load, QStringLiteral("A-1"), QStringLiteral("p1"), QStringLiteral("M6"),
      QStringLiteral("Болт"), {.stockBalance = QStringLiteral("4"), .stockId = QStringLiteral("S")});
  GenericTable* grid = table();
  ASSERT_NE(grid, nullptr);
  // Waits for the row and for the end of loading together, so the clicks below meet a table that
  // is ready.
  ASSERT_TRUE(test::waitUntil([&] { return grid->gridRows().size() == 1 && !grid->props().isLoading; }));
  ASSERT_EQ(queries.size(), 1);
  EXPECT_EQ(queries[0].productId, QStringLiteral("p1"));
  EXPECT_EQ(queries[0].stockId, QStringLiteral("S"));
  EXPECT_EQ(grid->props().tableId, QStringLiteral("ws_product_journal_dialog"));
  auto* frame = dialog("productJournalDialog")->findChild<ReportModalTemplate*>();
  ASSERT_NE(frame, nullptr);
  // Both A-1 and M6 were given, and M6 is the one shown.
  EXPECT_EQ(frame->title(), tr_(QStringLiteral("ws_product_journal_title")) + QStringLiteral(" — M6"));

  EXPECT_EQ(test::tableCellToolTip(grid, 0, QStringLiteral("documents")), tr_("ws_document_title"));
  // A click on the documents cell opens the entry's documents with the product's texts, then reloads.
  QTableView* view = grid->gridView();
  // The column is looked up by field, so the test does not depend on its position. Default options
  // give the same six columns as a stock does.
  const int docs = int(product_journal::columnFields({}).indexOf(QStringLiteral("documents")));
  const QRect cell = view->visualRect(view->model()->index(0, docs));
  // Aims near the left edge of the cell and at half its height, not at its middle.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(14, cell.height() / 2));
  // The second query is the reload, which comes after the opener has returned, so the request can
  // be read right after this wait.
  ASSERT_TRUE(test::waitUntil([&] { return queries.size() == 2; }));
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->entityType, QStringLiteral("stock_journal"));
  EXPECT_EQ(opened->entityId, QStringLiteral("e1"));
  EXPECT_EQ(opened->productModel, QStringLiteral("M6"));
  EXPECT_EQ(opened->productName, QStringLiteral("Болт"));

  // A click elsewhere opens nothing.
  opened.reset();
  const QRect note = view->visualRect(view->model()->index(0, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, note.center());
  // There is no event to wait for when nothing should happen, so the test allows a short time in
  // which a wrongly opened window would show up.
  QTest::qWait(50);
  EXPECT_FALSE(opened.has_value());
  close();
  // Finishes the dialog's task while the variables that the loader and the opener refer to still
  // exist.
  test::runTask(std::move(shown));
}

TEST_F(ProductJournalDialogTest, AFailedLoadShowsTheErrorAndAnEmptyTable) {
  // Created before the dialog, so the message about the failed load is caught.
  test::ShownMessages messages;
  ProductJournalLoader load = [](ProductJournalQuery) -> QCoro::Task<QList<StockJournal>> {
    throw std::runtime_error("offline");
    // Never reached, but it makes the lambda a coroutine. The exception then travels in the task,
    // as a real failed request would, instead of leaving the call itself.
    co_return QList<StockJournal>{};
  };
  auto shown = showProductJournalDialog(&window, load, std::nullopt, QStringLiteral("p1"), std::nullopt,
                                        std::nullopt, {.supplyPlanId = QStringLiteral("plan")});
  GenericTable* grid = table();
  ASSERT_NE(grid, nullptr);
  // Loading must end after a failure as well, or the table would stay in its waiting state.
  ASSERT_TRUE(test::waitUntil([&] { return !grid->props().isLoading; }));
  EXPECT_TRUE(grid->gridRows().empty());
  EXPECT_EQ(grid->props().emptyText, tr_(QStringLiteral("ws_product_journal_empty")));
  // The ten supply-plan columns are there although no entry ever arrived: they follow from the
  // options and not from the data.
  EXPECT_EQ(grid->props().columns.size(), 10u);
  // The user is told of the failure, because an empty table alone would look like a journal
  // without entries.
  EXPECT_FALSE(messages.texts().isEmpty());
  close();
  test::runTask(std::move(shown));
}

}  // namespace
