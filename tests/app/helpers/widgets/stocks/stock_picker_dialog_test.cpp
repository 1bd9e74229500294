// The stock pickers driven like a user over loaders that answer from a stock tree in memory.

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "domain/entities/stock_tree.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/stocks/stock_picker_dialog.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "support/dialog_host.h"
#include "support/hostile_texts.h"
#include "support/model_tester.h"
#include "support/text_fit.h"

namespace {

// Builds one stock whose id is its path with "id-" in front, so "1.1" becomes "id-1.1" and a
// mix-up of ids and paths shows in a test. The name is read as UTF-8 because the tests pass
// Cyrillic. hasChildren is only what the stock says of itself: it is set by hand and not worked
// out from the tree.
Stock stock(const char* path, const char* name, const char* inn = "7700000001", bool hasChildren = false) {
  Stock s;
  s.id = QStringLiteral("id-") + QString::fromLatin1(path);
  s.path = QString::fromLatin1(path);
  s.name = QString::fromUtf8(name);
  s.inn = QString::fromLatin1(inn);
  s.hasChildren = hasChildren;
  return s;
}

// A tree in memory, answering as the service does, and counting what it was asked.
struct StockSource {
  // Parents stand before their descendants here. The loaders walk this list in order, so it also
  // decides the order of the answers.
  QList<Stock> stocks;
  QStringList asked;  // "top", "children <path>", "subtree <path>"
  bool failTop = false;

  // Loaders are asked by id, while the tree is told by paths. An unknown id gives an empty path,
  // for which both loaders below find nothing.
  QString pathOf(const QString& id) const {
    for (const Stock& s : stocks)
      if (s.id == id) return s.path;
    return {};
  }
  // The loaders capture this, so the source must stay in place while a picker uses them. They read
  // the list and failTop at the moment of the call, so a test can change either before opening a
  // picker.
  StockTopLevelLoader top() {
    return [this]() -> QCoro::Task<QList<Stock>> {
      // Noted before the failure check, so a refused request is counted too.
      asked.append(QStringLiteral("top"));
      // Thrown inside a coroutine, so the error is kept in the task and reaches the picker when it
      // awaits the answer, not when it calls the loader.
      if (failTop) throw std::runtime_error("refused");
      QList<Stock> out;
      for (const Stock& s : stocks)
        if (!s.path.contains(u'.')) out.append(s);
      co_return out;
    };
  }
  // Answers with direct children only. Dropping the last section turns "1.1.1" into "1.1", so that
  // stock is a child of 1.1 and not of 1. The test for a dot keeps top-level stocks, whose parent
  // path is empty, from matching an unknown id.
  StockChildrenLoader children() {
    return [this](QString parentId) -> QCoro::Task<QList<Stock>> {
      const QString parent = pathOf(parentId);
      asked.append(QStringLiteral("children ") + parent);
      QList<Stock> out;
      for (const Stock& s : stocks)
        if (s.path.section(u'.', 0, -2) == parent && s.path.contains(u'.')) out.append(s);
      co_return out;
    };
  }
  // The descendants in an order of the service's own choosing: deepest first.
  StockChildrenLoader subtree() {
    // The dot after the parent path keeps a stock "10" from counting as a descendant of "1".
    // Prepending turns the list round: for 1 the answer is 1.2, 1.1.1, 1.1, so a child comes
    // before its own parent and the picker must link them without relying on order.
    return [this](QString parentId) -> QCoro::Task<QList<Stock>> {
      const QString parent = pathOf(parentId);
      asked.append(QStringLiteral("subtree ") + parent);
      QList<Stock> out;
      for (const Stock& s : stocks)
        if (s.path.startsWith(parent + u'.')) out.prepend(s);
      co_return out;
    };
  }
};

class StockPickerDialogTest : public test::DialogHostTest {
 protected:
  // Any broken model rule noted during a test fails it here, even when all its own checks passed.
  void TearDown() override { EXPECT_EQ(models.reports(), QStringList()); }

  // Each picker's tree goes through Qt's model tester from the first look on: loads, expansions,
  // filters and checks.
  StockTreeView* tree(const char* dialogName) {
    auto* view = in<StockTreeView>(dialogName, "stockPickerTree");
    if (view) models.watch(view->treeModel());
    return view;
  }
  // Gives the paths of the rows from top to bottom. Children of a collapsed node are not among the
  // rows, so this is what the user sees and not all that is loaded.
  QStringList shownPaths(const char* dialogName) {
    QStringList out;
    for (const StockTreeRow& row : tree(dialogName)->treeModel()->rows()) out.append(row.node->stock.path);
    return out;
  }
  // Loads and expansions finish in the event loop, so tests wait here after each step that changes
  // the rows. The count must match exactly, and the calls are asserted because the steps after
  // them look rows up by path or index.
  bool waitForRows(const char* dialogName, int count) {
    return test::waitUntil([&] { return tree(dialogName)->treeModel()->rows().size() == count; });
  }
  // Returns -1 for a stock that is not among the rows. The click helpers pass the result straight
  // on, so the row must be shown before it is clicked.
  int rowOf(const char* dialogName, const QString& path) {
    const QList<StockTreeRow>& rows = tree(dialogName)->treeModel()->rows();
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i].node->stock.path == path) return i;
    return -1;
  }
  // Clicks the middle of the row, away from the expander. That selects in the single pickers and
  // toggles the check in the multi picker.
  void clickRow(const char* dialogName, const QString& path) {
    StockTreeView* view = tree(dialogName);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->rowRect(rowOf(dialogName, path)).center());
  }
  void clickExpander(const char* dialogName, const QString& path) {
    StockTreeView* view = tree(dialogName);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->expanderRect(rowOf(dialogName, path)).center());
  }
  void clickCheckBox(const char* dialogName, const QString& path) {
    StockTreeView* view = tree(dialogName);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->checkBoxRect(rowOf(dialogName, path)).center());
  }
  FormPrimaryButton* ok(const char* dialogName) {
    return in<FormPrimaryButton>(dialogName, "dialogSaveButton");
  }

  // Two organisations, told apart by inn: 1 with 1.1, 1.1.1 and 1.2 belongs to the first, 2 with
  // 2.1 to the second. Only 1, 1.1 and 2 say they have children.
  StockSource source{{stock("1", "Склад", "7700000001", true), stock("1.1", "Секция", "7700000001", true),
                      stock("1.1.1", "Полка"), stock("1.2", "Двор", "7700000001", false),
                      stock("2", "Чужой", "7800000002", true), stock("2.1", "Чужая секция", "7800000002")},
                     {},
                     false};
  ModelRulesWatch models;
};

TEST_F(StockPickerDialogTest, TheMovePickerOffersNeitherTheStockNorItsBranchNorAnotherOrganisation) {
  // A copy, which the filter then captures by value, so the rule does not depend on the source's
  // list.
  const Stock moving = source.stocks[1];  // 1.1
  StockPickerOptions options;
  options.title = QStringLiteral("ws_stock_target_stock");
  options.loadChildren = source.children();
  // For 1.1 this leaves 1 and 1.2: 1.1 is the stock itself, 1.1.1 lies in its branch, and 2 has
  // another inn.
  options.filter = [moving](const Stock& candidate) { return stock_tree::isMoveTarget(moving, candidate); };
  options.autoExpandTopLevel = true;
  // The call opens the dialog and returns a task that ends when the dialog closes. The test drives
  // the window in between and collects the result from the task at the end.
  auto picking = showStockPickerDialog(&window, source.top(), options);
  const char* d = "stockPickerDialog";
  ASSERT_TRUE(waitForRows(d, 2));
  EXPECT_EQ(shownPaths(d), QStringList({"1", "1.2"}));
  // 1.1 was filtered out, so its branch was never asked for.
  EXPECT_EQ(source.asked, QStringList({"top", "children 1"}));
  // Nothing is selected yet, so there is nothing to confirm.
  EXPECT_FALSE(ok(d)->isEnabled());

  clickRow(d, QStringLiteral("1"));
  ASSERT_TRUE(ok(d)->isEnabled());
  EXPECT_EQ(in<QLabel>(d, "stockPickerSelectedName")->text(), QStringLiteral("Склад"));
  test::click(ok(d));
  // Runs the event loop until the picker's task is done; OK makes it return the selected stock.
  const std::optional<Stock> picked = test::runTask(std::move(picking));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->path, QStringLiteral("1"));
}

TEST_F(StockPickerDialogTest, AutoExpansionClosesANodeWhoseChildrenAreAllFilteredOut) {
  StockPickerOptions options;
  options.loadChildren = source.children();
  // Refuses 2.1 alone, so 2 is loaded as a node that says it has children and ends up with none.
  options.filter = [](const Stock& candidate) { return candidate.path != QStringLiteral("2.1"); };
  // Despite its name the option goes on below the top level: 1.1 is opened as well, which is why
  // 1.1.1 is among the five rows.
  options.autoExpandTopLevel = true;
  auto picking = showStockPickerDialog(&window, source.top(), options);
  const char* d = "stockPickerDialog";
  ASSERT_TRUE(waitForRows(d, 5));
  EXPECT_EQ(shownPaths(d), QStringList({"1", "1.1", "1.1.1", "1.2", "2"}));
  const QList<StockTreeRow>& rows = tree(d)->treeModel()->rows();
  EXPECT_FALSE(rows.last().node->expanded) << "2 has no child left";
  // 1.2 and 1.1.1 do not say they have children: nothing is asked for them.
  EXPECT_EQ(source.asked, QStringList({"top", "children 1", "children 1.1", "children 2"}));
  test::click(in(d, "dialogCancelButton"));
  // Cancel ends the task with an empty optional, not with an error.
  EXPECT_FALSE(test::runTask(std::move(picking)));
}

TEST_F(StockPickerDialogTest, ThePathPickerNamesTheWholePathAndTheSelectionTestHoldsOk) {
  StockPathPickerOptions options;
  // Without autoExpandTopLevel the picker starts with the two top-level rows, and each further
  // level is loaded by a click on an expander.
  options.loadChildren = source.children();
  auto picking = showStockPickerDialogWithPath(&window, source.top(), options);
  const char* d = "stockPickerDialog";
  ASSERT_TRUE(waitForRows(d, 2));
  // A top-level stock with a path is level 1: indented by 32.
  EXPECT_EQ(tree(d)->expanderRect(0).left() - tree(d)->rowRect(0).left(), 32);
  clickExpander(d, QStringLiteral("1"));
  ASSERT_TRUE(waitForRows(d, 4));
  clickExpander(d, QStringLiteral("1.1"));
  ASSERT_TRUE(waitForRows(d, 5));
  // Collapsing keeps the children: expanding again asks nothing.
  clickExpander(d, QStringLiteral("1.1"));
  ASSERT_TRUE(waitForRows(d, 4));
  clickExpander(d, QStringLiteral("1.1"));
  ASSERT_TRUE(waitForRows(d, 5));
  // Two loads for three openings: the second opening of 1.1 used the children it already had.
  EXPECT_EQ(source.asked, QStringList({"top", "children 1", "children 1.1"}));

  clickRow(d, QStringLiteral("1.1.1"));
  test::click(ok(d));
  const std::optional<StockWithPath> picked = test::runTask(std::move(picking));
  ASSERT_TRUE(picked);
  // The names from the top level down to the picked stock are joined with a slash.
  EXPECT_EQ(picked->fullPathName, QStringLiteral("Склад/Секция/Полка"));
  EXPECT_EQ(picked->stock.id, QStringLiteral("id-1.1.1"));

  // canSelect keeps OK disabled for a refused stock until another row is selected.
  StockPickerOptions refusing;
  // Allows only the second organisation. Unlike filter, canSelect leaves the refused stock in the
  // list: 1 is still shown and can be clicked.
  refusing.canSelect = [](const Stock& s) { return s.inn == QStringLiteral("7800000002"); };
  refusing.topLevelOnly = true;
  refusing.loadChildren = source.children();
  // Cleared so that the check below counts only what the second picker asks for.
  source.asked.clear();
  auto second = showStockPickerDialog(&window, source.top(), refusing);
  ASSERT_TRUE(waitForRows(d, 2));
  EXPECT_TRUE(tree(d)->expanderRect(0).isNull()) << "top level only: no expanders";
  clickRow(d, QStringLiteral("1"));
  EXPECT_FALSE(ok(d)->isEnabled());
  // Where the expander would be, a click selects; nothing loads.
  QTest::mouseClick(tree(d)->viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree(d)->rowRect(1).topLeft() + QPoint(30, 20));
  EXPECT_EQ(source.asked, QStringList({"top"}));
  // The click landed on row 1, which is stock 2. Its inn passes canSelect, so OK is enabled again.
  ASSERT_TRUE(ok(d)->isEnabled());
  test::click(ok(d));
  const std::optional<Stock> allowed = test::runTask(std::move(second));
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->path, QStringLiteral("2"));
}

// A path joins names another user gave, and the reports show it in their headings: however the names
// are made, it is shown as one value is, ending with an ellipsis where it reaches a bound.
TEST_F(StockPickerDialogTest, APathOfHostileNamesIsShownWithinTheBoundsOfAValue) {
  const QChar ellipsis(0x2026);
  const auto count = [](const QString& text, auto&& test) {
    return std::count_if(text.cbegin(), text.cend(), test);
  };
  const auto isBreak = [](QChar c) { return c == u'\n'; };
  // Counts the Unicode characters that change text direction: embeddings and overrides (202A to
  // 202E), isolates (2066 to 2069), and the right-to-left and Arabic letter marks.
  const auto isBidiControl = [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200F || u == 0x061C;
  };
  // Each case is made to strain a different bound: the number of lines, the number of direction
  // controls, and the length.
  const struct {
    const char* name;
    QString stockName;
  } cases[] = {
      {"many short lines", QString::fromStdString(test::manyShortLines(64 * 1024))},
      {"bidirectional controls", QString::fromStdString(test::bidiOverrides(64 * 1024))},
      {"one long line", QString(64 * 1024, u'w')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stock named = stock("1.1", "");
    named.name = c.stockName;
    // Replaces the whole tree, so one top-level row is expected first and two after opening it.
    // The hostile name sits on the child, behind a harmless parent name.
    source.stocks = {stock("1", "Склад", "7700000001", true), named};
    StockPathPickerOptions options;
    options.loadChildren = source.children();
    auto picking = showStockPickerDialogWithPath(&window, source.top(), options);
    const char* d = "stockPickerDialog";
    ASSERT_TRUE(waitForRows(d, 1));
    clickExpander(d, QStringLiteral("1"));
    ASSERT_TRUE(waitForRows(d, 2));
    clickRow(d, QStringLiteral("1.1"));
    test::click(ok(d));
    const std::optional<StockWithPath> picked = test::runTask(std::move(picking));
    ASSERT_TRUE(picked);
    const QString& path = picked->fullPathName;
    // The cut is made at the end, so the parent's name in front survives. Only 20 characters go
    // into the failure message, which would otherwise print the hostile text.
    EXPECT_TRUE(path.startsWith(QStringLiteral("Склад/"))) << path.left(20).toStdString();
    EXPECT_TRUE(path.endsWith(ellipsis));
    // The ellipsis counts towards the length: the bound holds for the text as shown.
    EXPECT_LE(path.size(), kShownValueBound.length);
    // Strictly less, because n lines are separated by n - 1 breaks.
    EXPECT_LT(count(path, isBreak), kShownValueBound.lines);
    EXPECT_LE(count(path, isBidiControl), kMaxShownBidiControls);
  }
}

TEST_F(StockPickerDialogTest, AFailedTopLevelLoadShowsAnEmptyTree) {
  // Must be set before the picker opens, since the top level is loaded without any action of the
  // user.
  source.failTop = true;
  auto picking = showStockPickerDialog(&window, source.top());
  const char* d = "stockPickerDialog";
  auto* empty = in<MyText>(d, "stockPickerEmpty");
  // The dialog stays open after the failed load and shows the empty text in place of rows. The
  // wait is needed because the load ends after the dialog is already there.
  ASSERT_TRUE(test::waitUntil([&] { return empty->isVisible(); }));
  EXPECT_FALSE(ok(d)->isEnabled());
  test::click(in(d, "dialogCancelButton"));
  // Even after a failure the picker's task ends normally, with no stock.
  EXPECT_FALSE(test::runTask(std::move(picking)));
}

// The title, the buttons and the stock names read whole in either language: the supply plan's long
// Russian title ("Выберите склад-поставщик") was cut by a window of a fixed 400 px.
TEST_F(StockPickerDialogTest, TheTitleAndButtonsReadWholeInEitherLanguage) {
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(language)));
    StockPickerOptions options;
    // Translated after the language change, because tr_ answers in the language current at the
    // call.
    options.title = tr_(QStringLiteral("ws_supply_plan_select_provider"));
    auto picking = showStockPickerDialog(&window, source.top(), options);
    const char* d = "stockPickerDialog";
    ASSERT_TRUE(waitForRows(d, 2));
    // Gives the layout time to settle, so that texts are measured at their final sizes.
    test::processEventsFor(std::chrono::milliseconds(50));
    // Adds one failure for each cut text, so a single run names them all.
    for (const test::CutText& cut : test::cutInterfaceTexts(dialog(d))) ADD_FAILURE() << cut.describe();
    test::click(in(d, "dialogCancelButton"));
    EXPECT_FALSE(test::runTask(std::move(picking)));
  }
  // The language is shared by the whole process; without this, later tests would run in the last
  // language of the loop.
  Translator::resetForTesting();
}

// The pickers opened at their 400 px with a list of at least 480: a scroll bar under two short names,
// with nothing to scroll to. The list scrolls sideways only to what its rows need, up to 480, also for a
// name that shows bold once picked.
TEST_F(StockPickerDialogTest, TheListScrollsSidewaysOnlyToWhatItsNamesNeed) {
  const QString longName = QStringLiteral("Центральный распределительный склад");
  const struct {
    const char* name;
    bool multi;
    QString firstName;
    bool scrolls;
  } cases[] = {
      {"a report's picker, two short names", false, QStringLiteral("Склад"), false},
      {"the check-box picker, two short names", true, QStringLiteral("Склад"), false},
      {"a report's picker, a long name", false, longName, true},
      {"the check-box picker, a long name", true, longName, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    source.stocks[0].name = c.firstName;
    // The two pickers return tasks of different types. Each has its own optional, and only the one
    // that the case opens is filled.
    std::optional<QCoro::Task<std::optional<StockWithPath>>> one;
    std::optional<QCoro::Task<std::optional<QList<StockWithPath>>>> many;
    if (c.multi) {
      many.emplace(showMultiStockPickerDialog(&window, source.children(), source.subtree(), source.top(),
                                              QStringLiteral("ws_stock_picker_title")));
    } else {
      StockPathPickerOptions options;
      options.loadChildren = source.children();
      one.emplace(showStockPickerDialogWithPath(&window, source.top(), options));
    }
    const char* d = c.multi ? "multiStockPickerDialog" : "stockPickerDialog";
    ASSERT_TRUE(waitForRows(d, 2));
    auto* scroll = in<QScrollArea>(d, "stockPickerScroll");
    ASSERT_NE(scroll, nullptr);
    // Until the first layout the viewport has no width, and the check below would pass without
    // meaning anything.
    ASSERT_TRUE(test::waitUntil([&] { return scroll->viewport()->width() > 0; }));
    test::processEventsFor(std::chrono::milliseconds(50));
    // A precondition: in a window already 480 wide, the long name would have nothing to scroll to.
    ASSERT_LT(scroll->viewport()->width(), 480) << "the dialog opens narrower than the list's most";
    // The first row is picked before measuring because bold text is wider, so the list may have to
    // grow at this moment. The wait after it lets the new width take effect.
    if (c.multi) {
      clickCheckBox(d, QStringLiteral("1"));
    } else {
      clickRow(d, QStringLiteral("1"));
    }
    test::processEventsFor(std::chrono::milliseconds(50));
    QScrollBar* sideways = scroll->horizontalScrollBar();
    // The bar must be shown exactly when there is something to scroll to, so its visibility and
    // its range are checked against the same flag.
    EXPECT_EQ(sideways->isVisible(), c.scrolls);
    EXPECT_EQ(sideways->maximum() > 0, c.scrolls);
    EXPECT_LE(tree(d)->width(), 480);
    // The list is as wide as the first row needs, picked and bold: its name is not cut.
    EXPECT_GE(tree(d)->viewport()->width(), tree(d)->wholeRowWidth(tree(d)->treeModel()->rows().at(0)));
    test::click(in(d, "dialogCancelButton"));
    // The task is moved out of its optional and run to its end, so that the dialog is finished
    // before the next case opens one.
    if (c.multi) {
      EXPECT_FALSE(test::runTask(std::move(*many)));
    } else {
      EXPECT_FALSE(test::runTask(std::move(*one)));
    }
  }
}

TEST_F(StockPickerDialogTest, CheckingANodeChecksItsWholeSubtreeAndOkGivesTreeOrder) {
  auto picking = showMultiStockPickerDialog(&window, source.children(), source.subtree(), source.top(),
                                            QStringLiteral("ws_stock_picker_title"));
  const char* d = "multiStockPickerDialog";
  ASSERT_TRUE(waitForRows(d, 2));
  auto* counter = in<QLabel>(d, "stockPickerCounter");
  // With nothing checked, the counter is hidden and OK is disabled.
  EXPECT_FALSE(counter->isVisible());
  EXPECT_FALSE(ok(d)->isEnabled());

  // Expanded and collapsed children first; the check rebuilds them from the subtree, all checked and open.
  clickExpander(d, QStringLiteral("1"));
  ASSERT_TRUE(waitForRows(d, 4));
  // Kept so that the check further down can tell a rebuilt node from the one loaded by expanding.
  const StockTreeNodePtr loadedSection = tree(d)->treeModel()->rows().at(1).node;
  ASSERT_EQ(loadedSection->stock.path, QStringLiteral("1.1"));
  clickCheckBox(d, QStringLiteral("1"));
  ASSERT_TRUE(waitForRows(d, 5));
  // Each level keeps the service's order.
  EXPECT_EQ(shownPaths(d), QStringList({"1", "1.2", "1.1", "1.1.1", "2"}));
  for (const StockTreeRow& row : tree(d)->treeModel()->rows()) {
    SCOPED_TRACE(row.node->stock.path.toStdString());
    EXPECT_EQ(row.checked, row.node->stock.path != QStringLiteral("2"));
  }
  EXPECT_NE(tree(d)->treeModel()->rows().at(2).node, loadedSection) << "rebuilt";
  EXPECT_TRUE(tree(d)->treeModel()->rows().at(2).node->expanded);
  const QString selected = tr_(QStringLiteral("ws_stock_selected")) + QStringLiteral(": ");
  // Four are checked: 1, 1.2, 1.1 and 1.1.1.
  EXPECT_EQ(counter->text(), selected + u'4');

  // Unchecking 1.1 unchecks its loaded descendant; a tap on the row toggles like the box.
  clickRow(d, QStringLiteral("1.1"));
  // 1.1 and 1.1.1 are gone, leaving 1 and 1.2. The parent stays checked when a child is unchecked.
  EXPECT_EQ(counter->text(), selected + u'2');
  // Checks 1.1.1 again by itself; its parent 1.1 stays unchecked.
  clickRow(d, QStringLiteral("1.1.1"));
  // 2 says it has children: its subtree is asked for too.
  clickCheckBox(d, QStringLiteral("2"));
  ASSERT_TRUE(waitForRows(d, 6));
  // Unchecking 1.1 asked for nothing, nor did checking 1.1.1, which does not say it has children.
  EXPECT_EQ(source.asked, QStringList({"top", "children 1", "subtree 1", "subtree 2"}));

  test::click(ok(d));
  const std::optional<QList<StockWithPath>> picked = test::runTask(std::move(picking));
  ASSERT_TRUE(picked);
  QStringList names;
  for (const StockWithPath& each : *picked) names.append(each.fullPathName);
  // The result follows the rows, not the order of the clicks. 1.1 is missing as a stock of its
  // own, yet its name still stands in the path of 1.1.1.
  EXPECT_EQ(names, QStringList({"Склад", "Склад/Двор", "Склад/Секция/Полка", "Чужой", "Чужой/Чужая секция"}));
}

}  // namespace
