/*
 * Drives a PagedTableBox subclass through a shown window with simulated scrolling, typing and
 * clicks, and checks what reaches an in-memory list. TestBox implements the box's hooks on top of
 * FakeList: the box asks it for pages, rows, counts and pending requests, and the list records
 * what was asked. The fixture owns both the window and the list, and the tests change the list
 * directly to play the controller's part. Paging, the search delay and some row updates run from
 * the event loop, so steps are separated by settle() or waitUntil() before results are compared.
 */
#include "helpers/widgets/table/paged_table_box.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "helpers/services/localizations/language.h"
#include "helpers/services/messages/ui_message_log.h"
#include "support/preferences_fixture.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

using namespace std::chrono_literals;

namespace {

// Keeps the event loop running for a fixed time. Tests use it to let queued work finish and also
// to show that nothing further happens, which waiting for a condition could not prove.
void settle(std::chrono::milliseconds time = 30ms) {
  test::processEventsFor(time);
}

// A list controller as the family expects one: 45 items in pages of 20, a search on the service's
// side (items whose name contains the text), a selection and the two requests.
struct FakeList {
  int total = 45;
  int pageSize = 20;
  // Number of the last page fetched, counted from 1. Zero means nothing is loaded yet, and
  // totalCount() relies on that.
  int currentPage = 0;
  int totalPages = 0;
  QString search;
  // Ids fetched so far, in grid order. Row syncs, select-all and the action cells all work from
  // this list, so it must match what the grid shows.
  QStringList loaded;
  QSet<QString> selected;
  QSet<QString> busy;
  bool reloadRequested = false;
  bool rowSyncRequested = false;
  // Works once: fetchRows() clears it before throwing, so the following fetch succeeds.
  bool failNext = false;
  QList<int> pageRequests;  // the page number of each fetch
  QStringList resets;       // the search texts given to resetSearch

  QStringList matching() const {
    QStringList ids;
    for (int i = 1; i <= total; ++i) {
      const QString id = QStringLiteral("e%1").arg(i);
      if (search.isEmpty() || id.contains(search)) ids.append(id);
    }
    return ids;
  }
};

class TestBox : public PagedTableBox {
 public:
  // rebuild() calls virtual hooks, so it runs here, where TestBox's overrides are already in
  // effect and _list is bound. From the base constructor the calls would not reach them.
  explicit TestBox(FakeList& list) : _list(list) { rebuild(); }

  QStringList activated;
  QStringList actionClicks;
  QStringList ownClicks;
  int rowSyncs = 0;

  GenericTableRow rowFor(const QString& id) const {
    // The id serves as the row's key as well as its cell text, and the last argument takes the
    // checked state from the list's selection at the moment the row is built.
    return GenericTableRow({{"check", ""}, {"name", id}, {"documents", id}, {"action", id}}, id,
                           _list.selected.contains(id));
  }

 protected:
  QString tableId() const override { return "test_paged_v1"; }
  std::vector<GenericTableColumn> buildColumns() override {
    return {checkColumn(), column("name", "name", 200, 80), column("documents", "documents", 90, 70),
            actionColumn(120, 120)};
  }
  // Fetches the page after currentPage, or page 1 on reset. The page number is stored only once
  // the failure check has passed, so a failed fetch leaves currentPage and the loaded ids as they
  // were.
  QCoro::Task<GenericTablePage> fetchRows(bool reset) override {
    if (reset) {
      _list.currentPage = 0;
      _list.loaded.clear();
    }
    const int page = _list.currentPage + 1;
    // Recorded before the failure check, so failed requests count too.
    _list.pageRequests.append(page);
    if (_list.failNext) {
      _list.failNext = false;
      // Thrown inside a coroutine, the exception is kept in the task and surfaces where the task
      // is awaited.
      throw std::runtime_error("page failed");
    }
    const QStringList all = _list.matching();
    // Rounds up: 45 matches in pages of 20 give (45 + 19) / 20 = 3. No matches give 0, and the
    // page is then reported as the last one.
    _list.totalPages = int((all.size() + _list.pageSize - 1) / _list.pageSize);
    _list.currentPage = page;
    std::vector<GenericTableRow> rows;
    // mid() clips at the end of the list: page 3 starts at index 40 and yields the 5 remaining
    // ids.
    for (const QString& id : all.mid((page - 1) * _list.pageSize, _list.pageSize)) {
      _list.loaded.append(id);
      rows.push_back(rowFor(id));
    }
    co_return GenericTablePage{std::move(rows), _list.currentPage >= _list.totalPages};
  }
  QString pageFailureKey() const override { return "root.test_list.failed"; }
  // Only stores the text and forgets the loaded pages. The fetch that follows starts at page 1
  // because currentPage is 0 again.
  void resetSearch(const QString& text) override {
    _list.resets.append(text);
    _list.search = text;
    _list.currentPage = 0;
    _list.loaded.clear();
  }
  void selectAllShown() override {
    for (const QString& id : _list.loaded) _list.selected.insert(id);
  }
  void deselectAllShown() override { _list.selected.clear(); }
  void setRowSelected(const GenericTableRow& row, bool checked) override {
    const QString id = row.valueKey().value_or(QString());
    if (id.isEmpty()) return;
    if (checked) {
      _list.selected.insert(id);
    } else {
      _list.selected.remove(id);
    }
  }
  void activateRow(const QString& key) override { activated.append(key); }
  GenericTableRows shownRows() override {
    // Counts full row rebuilds, which lets tests tell a row sync from a page fetch.
    ++rowSyncs;
    std::vector<GenericTableRow> rows;
    for (const QString& id : _list.loaded) rows.push_back(rowFor(id));
    return rows;
  }
  qint64 totalCount() const override {
    // Reports 0 until a page has been fetched, which gives the "0 / 0" counter before the grid
    // loads.
    return qint64(_list.matching().size()) * (_list.currentPage > 0 ? 1 : 0);
  }
  bool hasMorePages() const override { return _list.currentPage < _list.totalPages; }
  // Reading the request also clears it, so one request leads to one reload. The row-sync request
  // below works the same way.
  bool takeReloadRequest() override { return std::exchange(_list.reloadRequested, false); }
  bool takeRowSyncRequest() override { return std::exchange(_list.rowSyncRequested, false); }
  PagedTableActionCell actionCell(const QString& key) override {
    PagedTableActionCell cell;
    // A key that is not loaded gets the default cell, without buttons.
    if (!_list.loaded.contains(key)) return cell;
    cell.draw = true;
    cell.busy = _list.busy.contains(key);
    cell.actions = {{"view", "<circle cx='12' cy='12' r='3'/>", Qt::blue, 12,
                     [this, key] { actionClicks.append("view " + key); }},
                    {"delete", "<path d='M5 5L19 19'/>", Qt::red, 0,
                     [this, key] { actionClicks.append("delete " + key); }}};
    return cell;
  }
  QSet<QString> ownClickFields() const override { return {"check", "action", "documents"}; }
  void onOwnCellClicked(const GenericTableCellEvent& event) override {
    ownClicks.append(event.field + " " + event.row.valueKey().value_or(QString()));
  }

 private:
  FakeList& _list;
};

class PagedTableBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetAppearance();
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == QStringLiteral("snackbar")) snackbars.append(headline);
    });
  }
  void TearDown() override {
    // The sink captures this fixture, so it is removed before the fixture goes away.
    UiMessageLog::setSinkForTesting({});
    // Destroys the box along with the window while the list it refers to still exists.
    window.reset();
  }

  TestBox* make() {
    box = new TestBox(list);
    // Adding the box to the layout makes it a child of the window, which then owns it. The box
    // pointer must not be used after the window is reset.
    window->layout()->addWidget(box);
    return box;
  }
  // Shows the box with a grid viewport of exactly `viewport` pixels.
  void showWithViewport(int viewport) {
    test::showWindow(window.get(), {900, 700});
    settle();
    // The header and other parts around the grid take a height not known in advance, so the window
    // is first shown at 700 px and then corrected by the measured difference.
    const int extra = viewport - grid()->viewport()->height();
    window->resize(900, 700 + extra);
    ASSERT_TRUE(test::waitUntil([this, viewport] { return grid()->viewport()->height() == viewport; }));
    settle(300ms);
  }
  QTableView* grid() const { return box->table()->gridView(); }
  QScrollBar* vbar() const { return grid()->verticalScrollBar(); }
  // Clicks the centre of a cell, or a point relative to its top left corner when an offset with a
  // non-negative x is given.
  void clickCell(int row, const QString& field, QPoint offset = QPoint(-1, -1)) {
    const int column = fieldColumn(field);
    const QRect rect = grid()->visualRect(grid()->model()->index(row, column));
    const QPoint at = offset.x() < 0 ? rect.center() : rect.topLeft() + offset;
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  int fieldColumn(const QString& field) const {
    const auto& columns = box->table()->props().columns;
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].field == field) return int(i);
    return -1;
  }

  test::PreferencesFixture prefs{{.language = Language::english()}};
  std::unique_ptr<QWidget> window;
  FakeList list;
  TestBox* box = nullptr;
  QStringList snackbars;
};

TEST_F(PagedTableBoxTest, PagesAsTheGridScrollsAndCountsTheVisibleRows) {
  make();
  EXPECT_EQ(box->counterText(), "0 / 0");  // before the grid has loaded
  showWithViewport(500);

  // The first page fills the 500 px view: ceil(500 / 49) = 11 of 45.
  EXPECT_EQ(list.pageRequests, QList<int>({1}));
  EXPECT_EQ(box->table()->loadedRowCount(), 20);
  EXPECT_TRUE(test::waitUntil([this] { return box->counterText() == "11 / 45"; }))
      << box->counterText().toStdString();

  // Scrolling to the end asks for page 2, then page 3, and stops at the last page.
  for (int i = 0; i < 5; ++i) {
    // Two scrolls are enough to reach page 3. The extra rounds show that no page 4 is requested.
    vbar()->setValue(vbar()->maximum());
    settle();
  }
  EXPECT_EQ(list.pageRequests, QList<int>({1, 2, 3}));
  EXPECT_EQ(box->table()->loadedRowCount(), 45);
  EXPECT_EQ(box->counterText(), "45 / 45");
}

TEST_F(PagedTableBoxTest, SearchTextSettlesAfter320MsAndRestartsFromTheFirstPage) {
  make();
  showWithViewport(500);
  list.pageRequests.clear();
  QLineEdit* field = box->searchField();

  // The pauses are what a typist makes. A machine that stalls past the delay has really paused that
  // long; then only the last text is asserted.
  test::DelayWindow pending(std::chrono::milliseconds(PagedTableBox::kSearchDebounceMs));
  QTest::keyClicks(field, "ab");
  settle(100ms);
  // Noted before the next key, because restart() begins a new window and would hide a stall
  // between "ab" and "c".
  const bool keptTyping = pending.open();
  pending.restart();
  QTest::keyClick(field, Qt::Key_C);
  settle(200ms);
  if (keptTyping && pending.open()) {
    EXPECT_TRUE(list.resets.isEmpty());  // not yet
  }
  ASSERT_TRUE(test::waitUntil([this] { return list.resets.contains("abc"); }));
  settle();
  if (keptTyping) {
    // A single entry shows that "ab" was never applied on its own.
    EXPECT_EQ(list.resets, QStringList({"abc"}));
    EXPECT_EQ(list.pageRequests, QList<int>({1}));
  } else {
    EXPECT_EQ(list.resets.last(), "abc");
  }

  struct Case {
    const char* name;
    QString typed;
    QString applied;
  } cases[] = {{"blanks around", "  e4  ", "e4"}, {"emptied", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.resets.clear();
    // Selecting everything makes the new text replace the old. The second case depends on this,
    // since its Backspace removes what the first case typed.
    field->selectAll();
    if (c.typed.isEmpty()) {
      QTest::keyClick(field, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(field, c.typed);
    }
    ASSERT_TRUE(test::waitUntil([this] { return !list.resets.isEmpty(); }));
    settle();
    EXPECT_EQ(list.resets, QStringList({c.applied}));
  }
  // The emptied filter shows the whole list again.
  EXPECT_TRUE(test::waitUntil([this] { return box->counterText() == "11 / 45"; }))
      << box->counterText().toStdString();
}

TEST_F(PagedTableBoxTest, AFailedPageShowsItsKeyAndStopsPagingUntilTheNextFilter) {
  make();
  showWithViewport(500);
  list.failNext = true;
  vbar()->setValue(vbar()->maximum());
  settle();
  ASSERT_EQ(list.pageRequests, QList<int>({1, 2}));
  ASSERT_EQ(snackbars.size(), 1);
  EXPECT_TRUE(snackbars[0].contains("root.test_list.failed")) << snackbars[0].toStdString();
  EXPECT_EQ(box->table()->loadedRowCount(), 20);

  // Paging has stopped.
  vbar()->setValue(0);
  // A scroll bar signals only a changed value, so the trip to the top makes this a new scroll to
  // the end.
  vbar()->setValue(vbar()->maximum());
  settle();
  EXPECT_EQ(list.pageRequests.size(), 2);

  // A filter change starts again from the first page.
  QTest::keyClicks(box->searchField(), "e");
  ASSERT_TRUE(test::waitUntil([this] { return list.pageRequests.size() > 2; }));
  settle();
  EXPECT_EQ(list.pageRequests.last(), 1);
  // Every id contains "e", so the filter still matches all 45 items and the first page again holds
  // 20.
  EXPECT_EQ(box->table()->loadedRowCount(), 20);
}

TEST_F(PagedTableBoxTest, ControllerRequestsWaitForTheGridAndAreTakenOnce) {
  make();
  list.reloadRequested = true;  // raised before the grid has loaded
  box->rebuild();
  EXPECT_TRUE(list.reloadRequested);
  showWithViewport(500);
  settle();
  EXPECT_FALSE(list.reloadRequested);
  EXPECT_EQ(list.pageRequests.last(), 1);
  EXPECT_EQ(box->table()->loadedRowCount(), 20);

  // A reload request wins over a row-sync request on the same rebuild.
  list.pageRequests.clear();
  list.reloadRequested = true;
  list.rowSyncRequested = true;
  box->rebuild();
  settle();
  EXPECT_EQ(list.pageRequests, QList<int>({1}));
  // The row-sync request was not even taken, so it stays pending for the next rebuild.
  EXPECT_TRUE(list.rowSyncRequested);
  const int syncs = box->rowSyncs;
  // Changing the list alone does not touch the grid. The row sync on the next rebuild brings the
  // check mark to e3, the row at index 2.
  list.selected.insert("e3");
  box->rebuild();
  EXPECT_FALSE(list.rowSyncRequested);
  EXPECT_EQ(box->rowSyncs, syncs + 1);
  EXPECT_TRUE(box->table()->gridRows()[2].checked());
  // With both requests already taken, another rebuild leaves the rows alone.
  box->rebuild();
  EXPECT_EQ(box->rowSyncs, syncs + 1);
}

TEST_F(PagedTableBoxTest, ClicksReachTheRowActionTheButtonsOrTheCellsOwnHandler) {
  make();
  showWithViewport(500);

  // Row indexes start at 0 and ids at 1, so row 1 is e2, row 2 is e3 and row 3 is e4.
  clickCell(1, "name");
  clickCell(1, "name");  // the same cell again acts again
  clickCell(2, "check");
  clickCell(3, "documents");
  EXPECT_EQ(box->activated, QStringList({"e2", "e2"}));
  EXPECT_EQ(list.selected, QSet<QString>({"e3"}));
  EXPECT_EQ(box->ownClicks, QStringList({"documents e4"}));

  // The buttons: view at the cell's left, delete 12 px after it; the gap itself does nothing.
  const QRect cell = grid()->visualRect(grid()->model()->index(0, fieldColumn("action")));
  // Must match the order and gaps that actionCell() returns, or the computed rectangles would miss
  // the real buttons.
  const std::vector<PagedTableAction> actions = {{"view", {}, {}, 12, {}}, {"delete", {}, {}, 0, {}}};
  const auto rects = PagedTableBox::actionButtonRects(actions, QRect(QPoint(4, 0), cell.size()));
  // QRect::right() is the last pixel inside the rectangle, hence the extra 1. With right at 31 and
  // the next left at 44, the gap is 44 - 31 - 1 = 12.
  EXPECT_EQ(rects[1].left() - rects[0].right() - 1, 12);
  clickCell(0, "action", rects[0].center());
  clickCell(0, "action", rects[1].center());
  clickCell(0, "action", QPoint(rects[0].right() + 6, rects[0].center().y()));
  EXPECT_EQ(box->actionClicks, QStringList({"view e1", "delete e1"}));

  // A busy row shows its spinner and its buttons do nothing.
  list.busy.insert("e1");
  // Repaints at once, so the busy state is drawn before the click.
  grid()->viewport()->repaint();
  clickCell(0, "action", rects[0].center());
  EXPECT_EQ(box->actionClicks.size(), 2);
  EXPECT_EQ(box->activated.size(), 2);
}

TEST_F(PagedTableBoxTest, CheckAllMirrorsIntoTheSelection) {
  make();
  showWithViewport(500);
  QHeaderView* header = grid()->horizontalHeader();
  // Section 0 is the check column, the first one buildColumns() returns.
  const int x = header->sectionViewportPosition(0) + header->sectionSize(0) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  // Only the loaded page is selected, 20 ids out of 45.
  EXPECT_EQ(list.selected.size(), 20);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  EXPECT_TRUE(list.selected.isEmpty());
}

TEST_F(PagedTableBoxTest, ATallerWindowIsFilledAgainAndAThemeSwitchRebuildsTheRows) {
  list.pageSize = 5;
  make();
  showWithViewport(200);
  // The loader goes on until the view is full.
  ASSERT_TRUE(test::waitUntil([&] { return box->table()->loadedRowCount() * 49 > 200; }));
  settle();
  const int before = box->table()->loadedRowCount();
  EXPECT_LT(before, 45);

  // A window made much taller: the rows no longer fill it, so paging starts again from page 1.
  list.pageRequests.clear();
  window->resize(900, 1400);
  ASSERT_TRUE(test::waitUntil([&] { return box->table()->loadedRowCount() > before; }));
  ASSERT_FALSE(list.pageRequests.isEmpty());
  EXPECT_EQ(list.pageRequests.first(), 1);

  const int syncs = box->rowSyncs;
  test::switchTheme(ThemeMode::dark);
  box->rebuild();
  // The rebuild itself leaves the rows as they are. The sync comes later from the event loop, and
  // the final check shows it happens just once.
  EXPECT_EQ(box->rowSyncs, syncs);  // after the frame
  EXPECT_TRUE(test::waitUntil([&] { return box->rowSyncs == syncs + 1; }));
  settle();
  EXPECT_EQ(box->rowSyncs, syncs + 1);
  test::switchTheme(ThemeMode::light);
}

TEST(PagedTableBoxDates, LocalTimeWithTheYearUnpadded) {
  struct Case {
    std::optional<QDateTime> value;
    QString expected;
  } cases[] = {
      {std::nullopt, "-"},
      {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), "2024-03-05 07:08:09"},
      {QDateTime(QDate(987, 11, 25), QTime(23, 0, 0)), "987-11-25 23:00:00"},
      {QDateTime(), "-"},
  };
  // Month, day and time keep two digits while the year 987 gets no leading zero. A missing value
  // and an invalid QDateTime both give "-".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    EXPECT_EQ(PagedTableBox::formatDateTime(c.value), c.expected);
  }
}

}  // namespace
