#include "helpers/widgets/table/generic_table.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>

#include "core/app_paths.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/widgets/table/generic_table_model.h"
#include "helpers/widgets/table/table_viewport_paging.h"
#include "support/heap_in_use.h"
#include "support/model_tester.h"
#include "support/run_task.h"
#include "support/text_fit.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

using namespace std::chrono_literals;

namespace {

GenericTableRow item(int id, bool checked = false) {
  return GenericTableRow({{"id", id}, {"name", QStringLiteral("Item %1").arg(id)}}, QString::number(id),
                         checked);
}

std::vector<GenericTableRow> items(int from, int to) {
  std::vector<GenericTableRow> rows;
  for (int i = from; i <= to; ++i) rows.push_back(item(i));
  return rows;
}

QStringList idsOf(const std::vector<GenericTableRow>& rows) {
  QStringList ids;
  for (const auto& row : rows) ids.append(row.value(u"id").toString() + (row.checked() ? "*" : ""));
  return ids;
}

GenericTableColumn column(const QString& title, const QString& field, double width, double minWidth) {
  GenericTableColumn c;
  c.title = title;
  c.field = field;
  c.width = width;
  c.minWidth = minWidth;
  return c;
}

std::vector<GenericTableColumn> basicColumns() {
  return {column("Id", "id", 100, 80), column("Name", "name", 200, 80)};
}

std::vector<GenericTableColumn> checkColumns() {
  GenericTableColumn check = column("", "check", 48, 48);
  check.isCheckColumn = true;
  return {check, column("Id", "id", 100, 80), column("Name", "name", 200, 80)};
}

// A screen's controller as the table expects one: it holds the pages, makes next-page requests
// single-flight, and rebuilds the table on every change.
struct Pager {
  GenericTable* table = nullptr;
  GenericTableProps base;
  std::vector<GenericTableRow> rows;
  int total = 0;
  int pageSize = 20;
  bool loadingMore = false;
  bool deliverAutomatically = true;
  int requests = 0;
  // When set, the time of the latest request on this clock, in ms.
  const QElapsedTimer* clock = nullptr;
  qint64 lastRequestAt = -1;

  GenericTableProps props() {
    GenericTableProps p = base;
    p.rows = rows;
    p.hasMore = int(rows.size()) < total;
    p.isLoadingMore = loadingMore;
    p.onLoadMore = [this] { loadMore(); };
    return p;
  }
  void rebuild() { table->rebuild(props()); }
  void loadMore() {
    ++requests;
    if (clock) lastRequestAt = clock->elapsed();
    if (loadingMore) return;
    loadingMore = true;
    rebuild();
    if (deliverAutomatically) QTimer::singleShot(0, table, [this] { deliver(); });
  }
  void deliver() {
    const int from = int(rows.size()) + 1;
    const int to = std::min(total, from + pageSize - 1);
    for (auto& row : items(from, to)) rows.push_back(row);
    loadingMore = false;
    rebuild();
  }
};

class GenericTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_dir.isValid());
    AppPaths::setPreferencesFileForTesting(_dir.filePath(QStringLiteral("preferences.ini")));
    LocalStorage::resetForTesting();
    test::runTask(LocalStorage::init());
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(Language::languages().at(0))));
    test::resetAppearance();
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
  }
  void TearDown() override {
    if (rules) {
      EXPECT_EQ(rules->reports(), QStringList());
    }
    rules.reset();
    window.reset();
    Translator::resetForTesting();
    LocalStorage::resetForTesting();
    AppPaths::resetForTesting();
  }

  GenericTable* create(GenericTableProps props) {
    table = new GenericTable(std::move(props), window.get());
    window->layout()->addWidget(table);
    // The grid's model goes through Qt's model tester on every rebuild, page and check.
    rules = std::make_unique<ModelRulesCheck>(table->gridView()->model());
    return table;
  }
  void display(QSize size = {800, 600}) {
    test::showWindow(window.get(), size);
    settle();
  }
  GenericTable* show(GenericTableProps props, QSize size = {800, 600}) {
    create(std::move(props));
    display(size);
    return table;
  }
  // The first 100 rows of 1,000, more than the view holds; the test delivers each next page.
  void showFirstOfManyPages(const char* tableId, Pager& pager) {
    pager.base.tableId = tableId;
    pager.base.columns = basicColumns();
    pager.rows = items(1, 100);
    pager.total = 1000;
    pager.deliverAutomatically = false;
    pager.table = create(pager.props());
    display();
  }

  // Lets queued work (frames, deliveries) run.
  static void settle() { test::processEventsFor(30ms); }

  QTableView* grid() const { return table->gridView(); }
  QScrollBar* vbar() const { return grid()->verticalScrollBar(); }
  QWidget* currentArea() const {
    return table->findChild<QStackedWidget*>("genericTableArea")->currentWidget();
  }
  QString areaName() const { return currentArea()->objectName(); }
  int viewportHeight() const { return grid()->viewport()->height(); }

  void clickCell(int row, int column) {
    const QRect rect = grid()->visualRect(grid()->model()->index(row, column));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }
  void clickHeader(int column) {
    QHeaderView* header = grid()->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  }

  std::unique_ptr<QWidget> window;
  GenericTable* table = nullptr;
  std::unique_ptr<ModelRulesCheck> rules;

 private:
  QTemporaryDir _dir;
};

// ----- Building

// Screens build their tables anew on every visit; a table built and gone leaves nothing behind (its
// search box's icon, made anew on every build, used to leave Qt's pixmap cache a copy each time).
TEST_F(GenericTableTest, TablesBuiltAgainAndAgainLeaveNothingBehind) {
  GenericTableProps props;
  props.columns = basicColumns();
  props.rows = GenericTableRows(items(1, 5));
  props.showToolbar = true;
  props.searchHint = QStringLiteral("Filter");
  show(props);
  const auto rebuild = [&] {
    delete table;
    create(props);
    settle();
  };
  // A table that left its icon's copy behind left more than a kilobyte each time.
  const qint64 left = test::heapLeftByABatch(4, 25, rebuild);
  std::cout << "  bytes left by 25 tables built: " << left << std::endl;
  EXPECT_LT(left, 8 * 1024) << "bytes left by 25 tables built";
}

// ----- Paging

TEST_F(GenericTableTest, AsksForTheNextPageWithin240PixelsOfTheEnd) {
  Pager pager;
  showFirstOfManyPages("paging_v1", pager);
  ASSERT_TRUE(table->isGridMounted());
  ASSERT_GT(vbar()->maximum(), 1000);
  EXPECT_EQ(pager.requests, 0);  // the rows overflow the view

  vbar()->setValue(vbar()->maximum() - 241);
  EXPECT_EQ(pager.requests, 0);
  vbar()->setValue(vbar()->maximum() - 240);
  EXPECT_EQ(pager.requests, 1);

  // While the page loads nothing is asked for, however the user scrolls.
  ASSERT_TRUE(pager.loadingMore);
  for (int value : {vbar()->maximum() - 100, vbar()->maximum(), vbar()->maximum() - 5})
    vbar()->setValue(value);
  settle();
  EXPECT_EQ(pager.requests, 1);

  // The page arrives: the rows grow below without moving what the user looks at.
  const int before = vbar()->value();
  pager.deliver();
  settle();
  EXPECT_EQ(vbar()->value(), before);
  EXPECT_EQ(table->loadedRowCount(), 120);
  EXPECT_EQ(pager.requests, 1);
}

// A page whose rows the screen's filters all hide leaves the user at the end of the rows, where no
// scrolling asks again: the table asks for the next page itself, until one brings a row to show.
TEST_F(GenericTableTest, AtTheEndAPageOfHiddenRowsAsksForTheNext) {
  Pager pager;
  showFirstOfManyPages("hidden_page_v1", pager);
  ASSERT_GT(vbar()->maximum(), 0);
  vbar()->setValue(vbar()->maximum());
  ASSERT_EQ(pager.requests, 1);

  // Every row of the page filtered out: the same rows, the load ended.
  pager.loadingMore = false;
  pager.rebuild();
  settle();
  EXPECT_EQ(pager.requests, 2) << "the list stopped at the end of the rows it shows";

  // A page that shows rows below the end lets the user scroll on: nothing more is asked.
  pager.deliver();
  settle();
  EXPECT_EQ(table->loadedRowCount(), 120);
  EXPECT_LT(vbar()->value(), vbar()->maximum());
  EXPECT_EQ(pager.requests, 2);
}

TEST_F(GenericTableTest, FillsTheViewportPageByPageWithoutScrolling) {
  Pager pager;
  pager.base.tableId = "fill_v1";
  pager.base.columns = basicColumns();
  pager.pageSize = 3;
  pager.rows = items(1, 3);
  pager.total = 1000;
  pager.table = create(pager.props());
  QSignalSpy settled(table, &GenericTable::metricsSettled);
  display({800, 900});
  // The pages follow one another until one overflows the view; the first size's quiet time passes.
  const double pitch = table->rowPitch();
  ASSERT_TRUE(test::waitUntil([&] {
    return !pager.loadingMore && table->loadedRowCount() * pitch > viewportHeight() && settled.count() > 0;
  }));
  settle();

  const int rows = table->loadedRowCount();
  EXPECT_GT(pager.requests, 1);
  EXPECT_EQ(rows, 3 * (pager.requests + 1));
  // Stopped with the first page that overflows the view.
  EXPECT_GT(rows * pitch, viewportHeight());
  EXPECT_LE((rows - pager.pageSize) * pitch, viewportHeight());
  EXPECT_GT(vbar()->maximum(), 0);

  // Growing the window asks again, once it has been still for a moment.
  const int requests = pager.requests;
  QElapsedTimer sinceResize;
  sinceResize.start();
  pager.clock = &sinceResize;
  window->resize(800, 1400);
  ASSERT_TRUE(test::waitUntil([&] { return pager.requests > requests; }));
  // A coarse timer may fire up to 5 % early, and both clocks count whole milliseconds.
  EXPECT_GE(pager.lastRequestAt, kTableMetricsQuietMs * 95 / 100 - 2)
      << "asked before the window had been still";
  pager.clock = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return !pager.loadingMore && table->loadedRowCount() * pitch > viewportHeight(); }));
}

TEST_F(GenericTableTest, FillCheckGuards) {
  Pager pager;
  pager.base.tableId = "guards_v1";
  pager.base.columns = basicColumns();
  pager.rows = items(1, 2);
  pager.total = 2;  // no further pages
  pager.deliverAutomatically = false;
  pager.table = create(pager.props());
  display();
  EXPECT_EQ(pager.requests, 0);  // an empty viewport, but nothing more to ask for

  // A load that ends with the same rows checks the viewport once more.
  pager.total = 100;
  pager.loadingMore = true;
  pager.rebuild();
  settle();
  EXPECT_EQ(pager.requests, 0);
  pager.loadingMore = false;
  pager.rebuild();
  settle();
  EXPECT_EQ(pager.requests, 1);

  // isLoading stops requests as isLoadingMore does.
  pager.loadingMore = false;
  pager.base.isLoading = true;
  pager.rows = items(1, 3);
  pager.rebuild();
  settle();
  EXPECT_EQ(pager.requests, 1);
}

// ----- The counter

TEST(TableRowCounterTest, LastVisibleRow) {
  struct Case {
    const char* name;
    std::optional<TableScrollPosition> position;
    int loaded;
    int expected;
  } cases[] = {
      {"first screen", TableScrollPosition{0, 57 * 49 - 480, 480}, 57, 10},  // 480 / 49 = 9.8
      {"end of the list", TableScrollPosition{57 * 49 - 480, 57 * 49 - 480, 480}, 57, 57},
      {"exactly two rows", TableScrollPosition{0, 100, 98}, 57, 2},
      {"scrolled a little", TableScrollPosition{1, 100, 98}, 57, 3},
      {"fewer rows than fit", TableScrollPosition{0, 0, 480}, 4, 4},
      {"no position", std::nullopt, 23, 23},
      {"no rows", TableScrollPosition{0, 0, 480}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tableLastVisibleRow(c.position, 49, c.loaded), c.expected);
  }
  EXPECT_EQ(tableRowCounterText(10, 57), QStringLiteral("10 / 57"));
  EXPECT_EQ(gridFedRowCounterText(nullptr, 57), QStringLiteral("0 / 57"));
}

TEST_F(GenericTableTest, GridFedTableLoadsItsOwnPagesAndCountsVisibleRows) {
  QList<std::optional<int>> requests;  // the id of the last row of each request
  GenericTableProps props;
  props.tableId = "grid_fed_v1";
  props.columns = basicColumns();
  props.fetchPage = [&requests](GenericTablePageRequest request) -> QCoro::Task<GenericTablePage> {
    const int after = request.lastRow ? request.lastRow->value(u"id").toInt() : 0;
    requests.append(request.lastRow ? std::optional<int>(after) : std::nullopt);
    const int last = std::min(57, after + 10);
    co_return GenericTablePage{items(after + 1, last), last >= 57};
  };
  show(std::move(props), {800, 900});
  settle();

  // The first page did not fill the tall view, so the loader went on by itself.
  ASSERT_GE(requests.size(), 2);
  EXPECT_EQ(requests[0], std::nullopt);
  EXPECT_EQ(requests[1], 10);
  EXPECT_GT(table->loadedRowCount() * table->rowPitch(), viewportHeight());
  const int loaded = table->loadedRowCount();
  EXPECT_EQ(loaded, 10 * int(requests.size()));

  const int visible = int(std::ceil(viewportHeight() / table->rowPitch()));
  EXPECT_EQ(gridFedRowCounterText(table, 57), QStringLiteral("%1 / 57").arg(visible));

  // Scrolling to the very end loads the rest; the counter then reads the total.
  QSignalSpy pages(table, &GenericTable::pageLoaded);
  while (table->loadedRowCount() < 57 && pages.size() < 10) {
    vbar()->setValue(vbar()->maximum());
    settle();
  }
  EXPECT_EQ(table->loadedRowCount(), 57);
  vbar()->setValue(vbar()->maximum());
  EXPECT_EQ(gridFedRowCounterText(table, 57), QStringLiteral("57 / 57"));

  // A restart goes back to the first page and replaces the rows.
  requests.clear();
  requestInfinityScrollFill(table);
  settle();
  ASSERT_FALSE(requests.isEmpty());
  EXPECT_EQ(requests[0], std::nullopt);
  EXPECT_EQ(vbar()->value(), 0);
  EXPECT_EQ(idsOf(table->gridRows()).first(), QStringLiteral("1"));
}

// ----- Checked rows

TEST_F(GenericTableTest, CheckedRowsSurvivePagingAndSearchingAndArePinned) {
  std::vector<GenericTableRowCheckedEvent> events;
  GenericTableProps props;
  props.tableId = "checked_v1";
  props.columns = checkColumns();
  props.rows = items(1, 5);
  props.onRowChecked = [&events](const GenericTableRowCheckedEvent& e) { events.push_back(e); };
  show(props);

  clickCell(2, 0);  // the user checks row 3
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].isAll);
  EXPECT_TRUE(events[0].isChecked);
  EXPECT_EQ(events[0].row->key(), QStringLiteral("value_key:3"));
  EXPECT_EQ(idsOf(table->gridRows()), (QStringList{"3*", "1", "2", "4", "5"}));  // pinned on top

  // The caller keeps the flag and moves on to the next page, then searches row 3 away.
  std::vector<GenericTableRow> page1 = items(1, 5);
  page1[2] = item(3, true);
  props.rows = page1;
  table->rebuild(props);
  props.rows = items(6, 8);
  table->rebuild(props);
  EXPECT_EQ(idsOf(table->gridRows()), (QStringList{"3*", "6", "7", "8"}));
  props.rows = {};
  table->rebuild(props);
  EXPECT_EQ(areaName(), QStringLiteral("genericTableGrid"));  // the checked row, not the empty text
  EXPECT_EQ(idsOf(table->gridRows()), (QStringList{"3*"}));
  EXPECT_EQ(idsOf(table->checkedRows()), (QStringList{"3*"}));

  // Unchecking all rows empties the cache, the rows not shown included.
  props.rows = items(6, 8);
  table->rebuild(props);
  clickCell(1, 0);  // row 6
  EXPECT_EQ(idsOf(table->checkedRows()), (QStringList{"3*", "6*"}));
  clickHeader(0);  // not all checked: checks every shown row
  EXPECT_EQ(idsOf(table->checkedRows()), (QStringList{"3*", "6*", "7*", "8*"}));
  EXPECT_TRUE(events.back().isAll);
  EXPECT_TRUE(events.back().isChecked);
  clickHeader(0);
  EXPECT_TRUE(table->checkedRows().empty());
  EXPECT_FALSE(events.back().isChecked);
  props.rows = items(6, 8);
  table->rebuild(props);
  EXPECT_EQ(idsOf(table->gridRows()), (QStringList{"6", "7", "8"}));
}

TEST_F(GenericTableTest, CallerFlagsAndResetTokenDecideTheCache) {
  GenericTableProps props;
  props.tableId = "token_v1";
  props.columns = checkColumns();
  props.rows = {item(1), item(2, true), item(3)};
  props.selectionResetToken = 3;
  show(props);
  EXPECT_EQ(idsOf(table->checkedRows()), (QStringList{"2*"}));

  clickCell(1, 0);  // row 1 (row 2 is pinned first)
  EXPECT_EQ(idsOf(table->checkedRows()), (QStringList{"2*", "1*"}));

  // The caller rebuilds row 1 unchecked: its flag wins over the user's click.
  table->rebuild(props);
  EXPECT_EQ(idsOf(table->checkedRows()), (QStringList{"2*"}));

  props.rows = {item(4)};
  table->rebuild(props);  // same token: row 2 stays though it is not shown
  EXPECT_EQ(idsOf(table->checkedRows()), (QStringList{"2*"}));
  props.selectionResetToken = 4;
  table->rebuild(props);
  EXPECT_TRUE(table->checkedRows().empty());
  EXPECT_EQ(idsOf(table->gridRows()), (QStringList{"4"}));

  // Without pinning the caller's order stays.
  props.pinCheckedRowsOnTop = false;
  props.rows = {item(1), item(2), item(3, true)};
  table->rebuild(props);
  EXPECT_EQ(idsOf(table->gridRows()), (QStringList{"1", "2", "3*"}));
}

// A caller that keeps its rows in a form of its own: ids 1 to `count`, the checked ones first, read
// through a source that holds the checks; every click it takes rebuilds the table.
struct CheckingSource : GenericTableRowSource {
  std::vector<int> order;  // ids as shown
  size_t checkedRows = 0;

  CheckingSource(int count, const QSet<int>& checked) {
    for (int id = 1; id <= count; ++id)
      if (checked.contains(id)) order.push_back(id);
    checkedRows = order.size();
    for (int id = 1; id <= count; ++id)
      if (!checked.contains(id)) order.push_back(id);
  }
  size_t size() const override { return order.size(); }
  QVariant value(size_t row, const QString& field) const override {
    if (field == u"id") return order[row];
    if (field == u"name") return QStringLiteral("Item %1").arg(order[row]);
    return {};
  }
  std::optional<QString> valueKey(size_t row) const override { return QString::number(order[row]); }
  bool checked(size_t row) const override { return row < checkedRows; }
  size_t checkedCount() const override { return checkedRows; }
};

struct CheckingCaller {
  GenericTable* table = nullptr;
  int count = 300;
  QSet<int> checked;
  bool takesClicks = true;
  std::vector<GenericTableRowCheckedEvent> events;

  GenericTableProps props() {
    GenericTableProps p;
    p.tableId = "source_checks_v1";
    p.columns = checkColumns();
    p.rowSource = std::make_shared<CheckingSource>(count, checked);
    p.onRowChecked = [this](const GenericTableRowCheckedEvent& event) {
      events.push_back(event);
      if (!takesClicks) return;
      if (event.isAll) {
        checked.clear();
        for (int id = 1; event.isChecked && id <= count; ++id) checked.insert(id);
      } else if (event.isChecked) {
        checked.insert(event.row->valueKey()->toInt());
      } else {
        checked.remove(event.row->valueKey()->toInt());
      }
      table->rebuild(props());
    };
    return p;
  }
};

// A source with check boxes: the table paints the checks the source holds and tells the caller of the
// user's clicks, one row's (with the row's key) or the header's; the caller's rebuild brings the change,
// and the view stays where the user scrolled.
TEST_F(GenericTableTest, ASourceKeepsItsChecksAndTheTableTellsTheCallerOfClicks) {
  CheckingCaller caller;
  caller.table = show(caller.props());
  auto* model = qobject_cast<GenericTableModel*>(grid()->model());
  ASSERT_NE(model, nullptr);
  vbar()->setValue(3000);
  settle();
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);

  const int row = grid()->rowAt(viewportHeight() / 2);
  ASSERT_GT(row, 20);
  const int id = table->rowAt(row).value(u"id").toInt();
  clickCell(row, 0);
  ASSERT_EQ(caller.events.size(), 1u);
  EXPECT_FALSE(caller.events[0].isAll);
  EXPECT_TRUE(caller.events[0].isChecked);
  EXPECT_EQ(caller.events[0].rowIndex, row);
  EXPECT_EQ(caller.events[0].row->key(), QStringLiteral("value_key:%1").arg(id));
  EXPECT_EQ(table->rowAt(0).value(u"id").toInt(), id);
  EXPECT_TRUE(table->rowAt(0).checked());
  EXPECT_FALSE(table->rowAt(1).checked());
  EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(model->allCheckedState(), Qt::PartiallyChecked);
  EXPECT_EQ(vbar()->value(), 3000);
  EXPECT_EQ(resets.size(), 0);
  // The caller holds the checks; the table keeps no row of its own.
  EXPECT_TRUE(table->checkedRows().empty());
  EXPECT_TRUE(table->gridRows().empty());

  clickHeader(0);  // some checked: checks every row
  EXPECT_TRUE(caller.events.back().isAll);
  EXPECT_TRUE(caller.events.back().isChecked);
  EXPECT_EQ(model->allCheckedState(), Qt::Checked);
  clickHeader(0);
  EXPECT_FALSE(caller.events.back().isChecked);
  EXPECT_EQ(model->allCheckedState(), Qt::Unchecked);

  // A click the caller does not take leaves the row as its source says.
  caller.takesClicks = false;
  clickCell(row, 0);
  EXPECT_EQ(caller.events.size(), 4u);
  EXPECT_FALSE(table->rowAt(row).checked());

  // Fewer rows (a search): they replace the rows, and the view keeps its place as far as they reach.
  caller.count = 40;
  table->rebuild(caller.props());
  settle();
  EXPECT_EQ(table->loadedRowCount(), 40);
  EXPECT_EQ(resets.size(), 1);
  EXPECT_EQ(vbar()->value(), vbar()->maximum());
  EXPECT_FALSE(grid()->viewport()->grab().isNull());
}

// ----- Rebuilding

TEST_F(GenericTableTest, RebuildingWithEqualRowsKeepsTheView) {
  GenericTableProps props;
  props.tableId = "rebuild_v1";
  props.columns = basicColumns();
  props.rows = items(1, 300);
  show(props);
  vbar()->setValue(3000);
  QSignalSpy resets(grid()->model(), &QAbstractItemModel::modelReset);
  QSignalSpy changes(grid()->model(), &QAbstractItemModel::dataChanged);

  // A new list of rows made afresh but equal, and flags that change nothing in the rows.
  props.rows = items(1, 300);
  props.isBusy = true;
  table->rebuild(props);
  settle();
  EXPECT_EQ(vbar()->value(), 3000);
  EXPECT_EQ(resets.size(), 0);
  EXPECT_EQ(changes.size(), 0);

  // One changed cell repaints that row only.
  auto rows = items(1, 300);
  rows[150] = GenericTableRow({{"id", 151}, {"name", "renamed"}}, QStringLiteral("151"));
  props.rows = rows;
  table->rebuild(props);
  EXPECT_EQ(vbar()->value(), 3000);
  EXPECT_EQ(resets.size(), 0);
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes[0][0].toModelIndex().row(), 150);
  EXPECT_EQ(grid()->model()->index(150, 1).data().toString(), QStringLiteral("renamed"));

  // Rows in another order are replaced, and the view stays where it was.
  std::reverse(rows.begin(), rows.end());
  props.rows = rows;
  table->rebuild(props);
  settle();
  EXPECT_EQ(resets.size(), 1);
  EXPECT_EQ(vbar()->value(), 3000);
}

// ----- States, toolbar and clicks

TEST_F(GenericTableTest, LoadingEmptyAndBusyStates) {
  int refreshes = 0;
  QStringList filters;
  GenericTableProps props;
  props.tableId = "states_v1";
  props.columns = basicColumns();
  props.isLoading = true;
  props.showRefresh = true;
  props.emptyText = "Nothing here";
  props.searchHint = "Filter";
  props.onFilterChanged = [&filters](const QString& text) { filters.append(text); };
  props.onRefresh = [&refreshes]() -> QCoro::Task<> {
    ++refreshes;
    co_return;
  };
  show(props);
  auto* busy = table->findChild<QWidget*>("genericTableBusy");
  auto* refresh = table->findChild<QToolButton*>("genericTableRefresh");
  ASSERT_TRUE(busy && refresh);

  EXPECT_EQ(areaName(), QStringLiteral("genericTableSpinner"));
  EXPECT_TRUE(busy->isVisible());
  EXPECT_FALSE(refresh->isEnabled());
  EXPECT_EQ(refresh->toolTip(), QStringLiteral("Refresh"));

  props.rows = items(1, 3);
  table->rebuild(props);
  EXPECT_EQ(areaName(), QStringLiteral("genericTableGrid"));  // rows shown, the toolbar spins
  EXPECT_TRUE(busy->isVisible());

  props.rows = {};
  props.isLoading = false;
  table->rebuild(props);
  EXPECT_EQ(areaName(), QStringLiteral("genericTableEmpty"));
  EXPECT_FALSE(busy->isVisible());
  EXPECT_TRUE(refresh->isEnabled());
  test::click(refresh);
  settle();
  EXPECT_EQ(refreshes, 1);

  props.isBusy = true;
  table->rebuild(props);
  EXPECT_TRUE(busy->isVisible());
  EXPECT_FALSE(refresh->isEnabled());

  QTest::keyClicks(table->searchField(), "ab");
  EXPECT_EQ(filters, (QStringList{"a", "ab"}));
  EXPECT_EQ(table->searchField()->placeholderText(), QStringLiteral("Filter"));

  props.isLoadingMore = true;
  props.rows = items(1, 3);
  table->rebuild(props);
  EXPECT_TRUE(table->findChild<QWidget*>("genericTableLoadingMore")->isVisible());

  // The caller's counter stands at the end of the search field, after the spinner.
  auto* counter = new QLabel("3 / 40");
  props.toolbarTrailing = counter;
  table->rebuild(props);
  EXPECT_TRUE(counter->isVisible());
  EXPECT_EQ(counter->parentWidget(), busy->parentWidget());
  EXPECT_GT(counter->x(), busy->x());
}

TEST_F(GenericTableTest, GridFedTableShowsItsEmptyTextOverTheGrid) {
  GenericTableProps props;
  props.tableId = "grid_fed_empty_v1";
  props.columns = basicColumns();
  props.emptyText = "Nothing here";
  props.fetchPage = [](GenericTablePageRequest) -> QCoro::Task<GenericTablePage> {
    co_return GenericTablePage{};
  };
  show(props);
  EXPECT_EQ(areaName(), QStringLiteral("genericTableGrid"));
  EXPECT_TRUE(table->findChild<QWidget*>("genericTableGridEmpty")->isVisible());
}

TEST_F(GenericTableTest, FollowsTheThemeSetting) {
  GenericTableProps props;
  props.tableId = "theme_v1";
  props.columns = basicColumns();
  props.rows = items(1, 3);
  show(props);
  const QColor light = grid()->palette().color(QPalette::Base);
  test::switchTheme(ThemeMode::dark);
  settle();
  const QColor dark = grid()->palette().color(QPalette::Base);
  EXPECT_NE(light, dark);
  EXPECT_LT(dark.lightness(), light.lightness());
  test::switchTheme(ThemeMode::light);
  settle();
  EXPECT_EQ(grid()->palette().color(QPalette::Base), light);
}

// A name of ten megabytes, as another user may give one: the delegate elided the whole of it on every
// paint (1.8 s each in an optimised build); it elides only the start that the cell can show.
TEST_F(GenericTableTest, ARowWithATenMegabyteNamePaintsInBoundedTime) {
  const QString name = QString(10 * 1024 * 1024, u'ж');
  GenericTableProps props;
  props.tableId = "long_name_v1";
  props.columns = basicColumns();
  props.rows = {GenericTableRow({{"id", 1}, {"name", name}}, QStringLiteral("1")), item(2)};
  show(props);
  const qint64 started = test::threadCpuMs();
  for (int paint = 0; paint < 3; ++paint) (void)grid()->viewport()->grab();
  const qint64 ms = test::threadCpuMs() - started;
  EXPECT_LT(ms, 1000) << "three paints took " << ms << " ms";
}

TEST_F(GenericTableTest, ClicksOnCells) {
  QList<QPair<int, QString>> clicks;
  GenericTableProps props;
  props.tableId = "clicks_v1";
  props.columns = basicColumns();
  props.rows = items(1, 3);
  props.onActiveCellChanged = [&clicks](const GenericTableCellEvent& e) {
    clicks.append({e.rowIndex, e.field});
  };
  show(props);

  clickCell(1, 1);
  clickCell(1, 1);  // the same cell again is a change again
  clickCell(2, 0);
  EXPECT_EQ(clicks, (QList<QPair<int, QString>>{{1, "name"}, {1, "name"}, {2, "id"}}));
  EXPECT_FALSE(grid()->currentIndex().isValid());

  const QRect cell = grid()->visualRect(grid()->model()->index(0, 1));
  QTest::mouseMove(grid()->viewport(), cell.center());
  EXPECT_EQ(grid()->viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(GenericTableTest, CardPaddingFollowsTheWidth) {
  GenericTableProps props;
  props.tableId = "padding_v1";
  props.columns = basicColumns();
  props.rows = items(1, 3);
  show(props, {599, 400});
  QWidget* toolbar = table->findChild<QWidget*>("genericTableToolbar");
  const int narrow = toolbar->mapTo(table, QPoint(0, 0)).x();
  window->resize(600, 400);
  settle();
  const int wide = toolbar->mapTo(table, QPoint(0, 0)).x();
  EXPECT_EQ(wide - narrow, 20 - 6);
}

// ----- Column widths

TEST_F(GenericTableTest, SavedWidthsRespectMinimumsAndSurviveTitleChanges) {
  test::runTask(LocalStorage::setColumnWidths("widths_v1", {{"id", 40}, {"name", 120}}));
  GenericTableProps props;
  props.tableId = "widths_v1";
  props.columns = basicColumns();
  props.rows = items(1, 3);
  props.fillWidth = false;  // the widths as given and saved, without a share of the room
  show(props);
  QHeaderView* header = grid()->horizontalHeader();
  EXPECT_EQ(header->sectionSize(0), 100);  // 40 is below the minimum of 80
  EXPECT_EQ(header->sectionSize(1), 120);

  // The user drags: never below the minimum, and the widths are kept.
  header->resizeSection(1, 50);
  EXPECT_EQ(header->sectionSize(1), 80);
  header->resizeSection(0, 150);
  const QMap<QString, double> dragged{{"id", 150}, {"name", 80}};
  EXPECT_TRUE(test::waitUntil([&] { return LocalStorage::getColumnWidths("widths_v1") == dragged; }))
      << LocalStorage::getColumnWidths("widths_v1").size();

  // New titles keep the dragged widths; new fields read the saved ones again.
  props.columns[0].title = "Number";
  table->rebuild(props);
  EXPECT_EQ(header->sectionSize(0), 150);
  EXPECT_EQ(grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Number"));
  test::runTask(LocalStorage::setColumnWidths("widths_v1", {{"id", 90}, {"name", 95}, {"qty", 130}}));
  props.columns.push_back(column("Qty", "qty", 100, 80));
  table->rebuild(props);
  EXPECT_EQ(header->sectionSize(0), 90);
  EXPECT_EQ(header->sectionSize(1), 95);
  EXPECT_EQ(header->sectionSize(2), 130);

  // A stored text that is not a map of widths changes nothing.
  LocalStorage::handle()->setValue("table_column_widths_widths_v1", "not json");
  props.columns.pop_back();
  table->rebuild(props);
  EXPECT_EQ(header->sectionSize(0), 100);
  EXPECT_EQ(header->sectionSize(1), 200);
}

// Titles and status texts measured in every language: built in English, switched to Russian as the
// language switch does (new titles, the widths kept), nothing is cut, and no English width is taken
// from a Russian one either way.
TEST_F(GenericTableTest, ColumnsHoldTheirTitlesAndStatusTextsInEveryLanguage) {
  const QStringList statuses{"admin_journal_status_active", "admin_journal_status_inventory"};
  const auto columns = [&] {
    GenericTableColumn maker = titledColumn("maker", "admin_journal_manufacturer_name", 80, 80);
    GenericTableColumn status = titledColumn("status", "admin_journal_storno", 80, 80);
    status.fitTextKeys = statuses;
    status.renderer = [](const GenericTableCellPaint& cell) {
      const QString text = tr_(cell.value.toString());
      cell.painter->drawText(cell.rect, Qt::AlignLeft | Qt::AlignVCenter,
                             cell.painter->fontMetrics().elidedText(text, Qt::ElideRight, cell.rect.width()));
    };
    GenericTableColumn org = titledColumn("org", "admin_journal_stock_kt_org", 80, 80);
    return std::vector<GenericTableColumn>{maker, status, org};
  };
  const auto rows = [&] {
    std::vector<GenericTableRow> list;
    for (int i = 0; i < statuses.size(); ++i)
      list.push_back(GenericTableRow({{"maker", QString()}, {"status", statuses[i]}, {"org", QString()}},
                                     QString::number(i)));
    return list;
  };
  GenericTableProps props;
  props.tableId = "languages_v1";
  props.columns = columns();
  props.rows = rows();
  props.fillWidth = false;
  show(props, {400, 300});
  for (const test::CutText& cut : test::cutInterfaceTexts(window.get()))
    ADD_FAILURE() << "en " << cut.describe();

  ASSERT_TRUE(test::runTask(Translator::changeLanguage(Language::languages().at(1))));
  props.columns = columns();
  table->rebuild(props);
  settle();
  EXPECT_EQ(grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Производитель"));
  for (const test::CutText& cut : test::cutInterfaceTexts(window.get()))
    ADD_FAILURE() << "ru " << cut.describe();

  // A narrow width saved before (every column at its minimum) gives way to the texts.
  test::runTask(LocalStorage::setColumnWidths("languages_v2", {{"maker", 80}, {"status", 80}, {"org", 80}}));
  props.tableId = "languages_v2";
  auto* again = new GenericTable(props, window.get());
  window->layout()->addWidget(again);
  settle();
  for (const test::CutText& cut : test::cutInterfaceTexts(again)) ADD_FAILURE() << "saved " << cut.describe();
  // The user cannot drag a column narrower than its texts either.
  QHeaderView* header = again->gridView()->horizontalHeader();
  const int least = header->sectionSize(1);
  header->resizeSection(1, 40);
  EXPECT_EQ(header->sectionSize(1), least);
}

TEST_F(GenericTableTest, ColumnsShareTheRoomTheWindowHas) {
  GenericTableProps props;
  props.tableId = "fill_v1";
  props.columns = checkColumns();
  props.rows = items(1, 3);
  show(props, {800, 400});
  QHeaderView* header = grid()->horizontalHeader();
  const auto used = [&] { return header->length(); };
  const int room = grid()->viewport()->width();
  // No blank strip: the text columns take the room by their widths, the check box keeps its own.
  EXPECT_EQ(used(), room);
  EXPECT_EQ(header->sectionSize(0), 48);
  const int extra = room - (48 + 100 + 200);
  EXPECT_NEAR(header->sectionSize(1), 100 + extra / 3.0, 1.5);
  EXPECT_NEAR(header->sectionSize(2), 200 + 2 * extra / 3.0, 1.5);

  // A column the user drags keeps that width; the others take up the room again.
  header->resizeSection(2, 300);
  EXPECT_EQ(header->sectionSize(2), 300);
  EXPECT_EQ(used(), room);
  // Saved are the columns' own widths, not the share of this window.
  const QMap<QString, double> own{{"check", 48}, {"id", 100}, {"name", 300}};
  EXPECT_TRUE(test::waitUntil([&] { return LocalStorage::getColumnWidths("fill_v1") == own; }))
      << LocalStorage::getColumnWidths("fill_v1").value("id");

  // In a narrow window every column has its own width, and the grid scrolls sideways.
  window->resize(300, 400);
  settle();
  EXPECT_EQ(header->sectionSize(1), 100);
  EXPECT_EQ(header->sectionSize(2), 300);
  EXPECT_GT(grid()->horizontalScrollBar()->maximum(), 0);
  window->resize(900, 400);
  settle();
  EXPECT_EQ(used(), grid()->viewport()->width());
}

// The row's buttons ended under the scroll bar at the program's size (the products' last one was reached
// only by scrolling sideways): the text columns before them give width, down to what their texts need,
// until the buttons end in the room; the columns after them are reached by scrolling as before, and the
// columns' own widths are the ones saved.
TEST_F(GenericTableTest, TheRowsButtonsStayInSightWhereTheColumnsBeforeThemCanGiveWidth) {
  GenericTableProps props;
  props.tableId = "actions_v1";
  GenericTableColumn check = column("", "check", 48, 48);
  check.isCheckColumn = true;
  props.columns = {check, column("Name", "name", 300, 100), column("Model", "model", 200, 80),
                   column("Actions", "action", 150, 150), column("Created", "created", 200, 120)};
  props.rows = items(1, 3);
  show(props, {700, 400});
  QHeaderView* header = grid()->horizontalHeader();
  const auto actionsEnd = [&] { return header->sectionViewportPosition(3) + header->sectionSize(3); };
  const int room = grid()->viewport()->width();
  ASSERT_LT(48 + 100 + 80 + 150, room) << "the case needs room for the buttons at the least widths";
  ASSERT_GT(48 + 300 + 200 + 150, room) << "and none at the columns' own widths";
  EXPECT_LE(actionsEnd(), room);
  EXPECT_GE(actionsEnd(), room - 2) << "no more given than needed";
  EXPECT_GE(header->sectionSize(1), 100);
  EXPECT_GE(header->sectionSize(2), 80);
  EXPECT_GT(header->sectionSize(1), header->sectionSize(2)) << "each gives in proportion to what it has over";
  EXPECT_EQ(header->sectionSize(3), 150);
  EXPECT_EQ(header->sectionSize(4), 200) << "the columns after the buttons keep their width";
  EXPECT_GT(grid()->horizontalScrollBar()->maximum(), 0);

  // A column the user drags keeps that width; the other gives what it can.
  header->resizeSection(1, 320);
  settle();
  EXPECT_EQ(header->sectionSize(1), 320);
  EXPECT_EQ(header->sectionSize(2), std::max(80, grid()->viewport()->width() - (48 + 320 + 150)));
  EXPECT_LE(actionsEnd(), grid()->viewport()->width());
  const QMap<QString, double> own{
      {"check", 48}, {"name", 320}, {"model", 200}, {"action", 150}, {"created", 200}};
  EXPECT_TRUE(test::waitUntil([&] { return LocalStorage::getColumnWidths("actions_v1") == own; }))
      << "saved are the columns' own widths";

  // With room enough for all of them, every column has its own width again (and a share of the rest).
  window->resize(1400, 400);
  settle();
  EXPECT_GE(header->sectionSize(2), 200);
}

}  // namespace
