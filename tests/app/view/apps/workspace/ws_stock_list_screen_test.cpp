// The stocks screen on its route against the fake service: the tree with the root row, the products
// of the selected stock with the filter and the counter, the enabling of the toolbar and the panel's
// buttons, the split of the panels and the display of decimal texts.

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "api/pb/ws_stocks.pb.h"
#include "controller/apps/workspace/ws_stock_list_controller.h"
#include "controller/documents_access.h"
#include "fake_backend/fake_area.h"
#include "fake_backend/fake_orgs.h"
#include "fake_backend/fake_ws_orgs.h"
#include "fake_backend/fake_ws_products.h"
#include "fake_backend/fake_ws_stocks.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/csv_header_controller.h"
#include "helpers/utils/picked_file.h"
#include "helpers/utils/platform_file_bytes.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/documents/documents_dialog_hook.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/file_dialogs_double.h"
#include "support/hostile_texts.h"
#include "support/model_tester.h"
#include "support/run_task.h"
#include "support/shown_bounds.h"
#include "support/sign_in_pages_test.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/ws_stock_list_screen.h"

namespace {

// The cases fix three rules: surrounding spaces go, zeros at the end of a fraction go together
// with a point left bare, and a text that is not a plain decimal comes back as it was. So "2.500"
// gives "2.5" and " 12.000 " gives "12", while "1.5e-7", "n/a" and the empty text are unchanged.
// "-0" keeps its sign, so the function works on the text and does not normalise the number.
TEST(WsStockScreenRules, FormatDecimalWritesTheShortestPlainText) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"10.000", "10"}, {"1.50", "1.5"},      {"0.0", "0"},   {"-0", "-0"},     {"abc", "abc"},
               {"", ""},         {"1.5e-7", "1.5e-7"}, {"n/a", "n/a"}, {"2.500", "2.5"}, {" 12.000 ", "12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ws_stock_screen::formatDecimal(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
  }
}

// In the three heights tried here the two parts add up to the height less 8: 148 + 144 = 292 for
// 300, 400 + 600 = 1000 for 1008, and 42 for 50. A change of the space between the panels has to
// change all of these numbers together.
TEST(WsStockScreenRules, SplitAndGutter) {
  // At a height of 300 the fraction has no say: 0.15, 0.4 and 0.85 of 292 would be about 44, 117
  // and 248, yet each gives the tree 148 and the products 144.
  for (double fraction : {0.15, 0.4, 0.85}) {
    const ws_stock_screen::PanelHeights heights = ws_stock_screen::splitPanelHeights(300, fraction);
    EXPECT_EQ(heights.tree, 148);
    EXPECT_EQ(heights.products, 144);
  }
  // With enough height the fraction decides: 1008 - 8 leaves 1000, and 0.4 of it is 400 for the
  // tree and the other 600 for the products.
  const ws_stock_screen::PanelHeights tall = ws_stock_screen::splitPanelHeights(1008, 0.4);
  EXPECT_EQ(tall.tree, 400);
  EXPECT_EQ(tall.products, 600);
  // For a height too small for either panel only the sum is fixed, not how the 42 pixels are
  // divided, so the rule for that division may change without touching this test.
  const ws_stock_screen::PanelHeights tiny = ws_stock_screen::splitPanelHeights(50, 0.4);
  EXPECT_EQ(tiny.tree + tiny.products, 42);
  // The wide margin turns into the narrow one somewhere between 1185 and 1190. The same two widths
  // are tried on the real window in TheMarginFollowsTheWindowWidthAndTheRootRowHasNoCheckBox, so
  // both tests move together if the limit does.
  EXPECT_EQ(ws_stock_screen::gutterForWidth(1190), 24);
  EXPECT_EQ(ws_stock_screen::gutterForWidth(1185), 12);
}

// The fixture signs a user in, connects the session to a workspace of the fake backend and gives
// the tests helpers that act through real clicks. A test seeds stocks and balances through store()
// first, opens the screen after that, and then compares what the screen shows with the requests
// the backend has recorded. The helpers find dialogs and buttons by object name, so renaming a
// widget breaks the tests that use it.
class WsStockListScreenTest : public test::SignInPagesTest {
 protected:
  // The order matters: the base class comes first, the account's id is needed for the workspace's
  // member list, and the login has to succeed before the session is connected to the workspace.
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    const std::string anna =
        backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass"});
    workspace = backend.state().addWorkspace({.name = "Склад", .memberIds = {anna}});
    // A login without an error gives nullopt. The check is fatal on purpose: googletest skips the
    // body of a test whose SetUp failed fatally, so a broken login shows as itself and not as a
    // row of failures on the screen.
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspace),
                                                              QStringLiteral("Склад")));
    // The documents steps as the program registers them.
    installWorkspaceDocumentsDialogs();
  }
  // The model tester's reports are read before the base class takes down what it set up. Reading
  // them here makes every test of the fixture that opens the screen a check of the tree model's
  // rules too, with nothing to write in the test itself.
  void TearDown() override {
    EXPECT_EQ(models.reports(), QStringList());
    // The documents hooks are set through free functions and not through the fixture, so they
    // would outlive it. Each is emptied here so that a later test in the same process does not
    // open this fixture's dialogs.
    setDocumentsDialogOpener({});
    setBulkDocumentsDialogOpener({});
    setOperationDocumentsAttach({});
    test::SignInPagesTest::TearDown();
  }

  // Seeding goes straight into the fake's state and makes no service call, so it does not add to
  // the call counts the tests compare.
  test::FakeWsStocks& store() { return backend.state().area<test::FakeWsStocks>(); }

  // Returns null when the route shows no such screen, with the failure already recorded; callers
  // must check the pointer before using it. The checks here are EXPECT because a function that
  // returns a value cannot use ASSERT. On return the tree has been loaded and nothing has been
  // clicked, so the root row is still the selected one.
  WsStockListScreen* openScreen() {
    open(QStringLiteral("/app/ws/warehouses"));
    // findChild looks at descendants and never at the object it is called on, so the case where
    // the page itself is the screen needs the cast on the next line.
    auto* screen = navigator().currentPage()->findChild<WsStockListScreen*>();
    if (!screen) screen = qobject_cast<WsStockListScreen*>(navigator().currentPage());
    EXPECT_NE(screen, nullptr);
    if (screen) {
      // The tree's model goes through Qt's model tester from its first rows on: loads, expansions,
      // checks, new stocks.
      models.watch(screen->treeView()->treeModel());
      EXPECT_TRUE(test::waitUntil([&] { return !screen->controller()->isTreeLoading(); }));
    }
    return screen;
  }
  // The screen with its first stock selected and its balances loaded.
  WsStockListScreen* openOnFirstStock() {
    WsStockListScreen* screen = openScreen();
    if (!screen) return nullptr;
    // Row 0 is the root row, so the first seeded stock is row 1. The same shift holds wherever a
    // test names a tree row by its number.
    clickRow(screen->treeView(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return idle(screen); }));
    return screen;
  }
  // One action can run through several stages, such as a call, a reload of the tree and a reload
  // of the balances. Looking at a single flag could end a wait between two of them, so the three
  // are read together.
  static bool idle(WsStockListScreen* screen) {
    return !screen->controller()->isTreeLoading() && !screen->controller()->isProductsLoading() &&
           !screen->controller()->isBusy();
  }
  // Clicks 20 pixels in from the right edge, halfway down the row, so that the click counts as a
  // selection; checks are made through checkBoxRect instead. Nothing here scrolls, so the row must
  // already lie within the viewport.
  static void clickRow(StockTreeView* tree, int row) {
    const QRect rect = tree->rowRect(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 20, rect.center().y()));
  }
  // Lists the rows the tree model holds now, the root row first, so an index in this list is also
  // the row number that clickRow and rowRect take. Stocks under a collapsed parent are not in it.
  static QStringList treeNames(StockTreeView* tree) {
    QStringList out;
    for (const StockTreeRow& row : tree->treeModel()->rows()) out.append(row.node->stock.name);
    return out;
  }
  // Reads the loaded rows in the order the table shows them, which lets a test compare filtering
  // and ordering in one go.
  static QStringList tableNames(GenericTable* table) {
    QStringList out;
    for (int i = 0; i < table->loadedRowCount(); ++i) out.append(table->rowAt(i).value(u"name").toString());
    return out;
  }
  // A button that is not found records a failure as well as returning false. Without that, a check
  // that a button is disabled would pass when the button had been renamed or removed.
  static bool enabled(const QString& name) {
    auto* button = find<QToolButton>(name);
    EXPECT_NE(button, nullptr) << name.toStdString();
    return button && button->isEnabled();
  }

  // The newest visible dialog of that name, once shown.
  AppModalDialog* dialog(const char* name) {
    // The pointer is set inside the wait's condition, so a time-out leaves it null and the caller
    // gets null instead of an old dialog. The result of the wait is not reported here; callers
    // check the pointer.
    AppModalDialog* found = nullptr;
    test::waitUntil(
        [&] { return (found = test::shownDialog(&window, QString::fromLatin1(name))) != nullptr; });
    return found;
  }
  // Unlike dialog(), this does not wait for the dialog: it handles the pending events once and
  // looks. That makes it fit for saying that a dialog is absent, and for use as the condition of a
  // wait for a dialog to close.
  bool isOpen(const char* name) {
    QCoreApplication::processEvents();
    return test::shownDialog(&window, QString::fromLatin1(name)) != nullptr;
  }
  // Waits for the dialog and then searches it once for the child, so the child has to exist by the
  // time the dialog is visible. Gives null if either is missing or the child is of another type.
  // Searching inside a named dialog keeps apart widgets that share a name in two dialogs open at
  // the same time.
  template <typename T = QWidget>
  T* in(const char* dialogName, const char* name) {
    AppModalDialog* d = dialog(dialogName);
    return d ? d->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  // A bolt in the catalogue and the stocks: the screen on the first stock, its receipt opened and the
  // bolt picked.
  void openReceiptOfABolt(WsStockListScreen*& screen) {
    // The product is seeded twice under the id "p1": in the catalogue, which the product search
    // lists, and in the stocks' fake. A stock must have been seeded by the caller beforehand,
    // since the receipt goes to the selected one. The screen comes back through the reference
    // because ASSERT needs a void function, and callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop when it fails.
    zenmor::WsProduct bolt;
    bolt.set_id("p1");
    bolt.set_name("Болт");
    bolt.set_is_active(true);
    backend.state().area<test::FakeWsProducts>().seedProduct(workspace, bolt);
    store().seedProduct(workspace, "p1", "Болт");
    screen = openOnFirstStock();
    ASSERT_NE(screen, nullptr);
    test::click(find<QToolButton>(QStringLiteral("stockReceiptButton")));
    auto* list = in<PagedPickerList>("productSearchDialog", "productSearchList");
    ASSERT_NE(list, nullptr);
    // The row count is checked along with the loaded flag, so that the click below has exactly one
    // row to hit: the bolt.
    ASSERT_TRUE(test::waitUntil([&] { return list->isLoaded() && list->rows().size() == 1; }));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                      list->view()->visualRect(list->view()->model()->index(0, 0)).center());
  }
  // The dialogs used here give their confirming button the same object name, so the dialog's own
  // name is what tells them apart, for example when the stock picker is open over the transfer.
  void save(const char* dialogName) { test::click(in(dialogName, "dialogSaveButton")); }
  // Selecting everything first makes the insert replace the text already in the field, as in the
  // rename dialog, instead of adding to it. A null field ends this helper alone; the test that
  // called it goes on and fails at its next check.
  static void type(QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    field->selectAll();
    field->insert(text);
  }
  // Clicks a row of a tree view (a stock picker's) by the stock's name.
  static void clickStock(StockTreeView* tree, const QString& name) {
    // Waits for the name first, because a picker's tree may still be loading when its dialog
    // appears. The first row of that name is taken, so a test that uses this needs names that
    // differ within the tree.
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return treeNames(tree).contains(name); }));
    clickRow(tree, int(treeNames(tree).indexOf(name)));
  }
  // A time-out is recorded as a fatal failure of this helper and does not stop the calling test.
  void waitIdle(WsStockListScreen* screen) {
    ASSERT_TRUE(test::waitUntil([&] { return idle(screen); }));
  }
  // Row and column are those of the grid's own model, and column 0 holds the check box. The cell
  // must be in view, as nothing here scrolls to it.
  static void clickCell(GenericTable* table, int row, int column) {
    QTableView* view = table->gridView();
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // When the method was never called, the failure is recorded and an empty request is returned, so
  // the checks on its fields fail in the normal way instead of reading an optional that holds
  // nothing.
  template <typename Request>
  Request lastRequest(const char* method) {
    const auto call = backend.lastCall(std::string("/zenmor.WsStocksService/") + method);
    EXPECT_TRUE(call.has_value()) << method;
    return call ? call->template requestAs<Request>() : Request();
  }

  // The id the backend gave the workspace in SetUp. Seeding takes it, so data seeded under another
  // id would not belong to the workspace the session is connected to.
  std::string workspace;
  // Gathers breaches of Qt's model rules from the moment openScreen hands it the tree's model;
  // TearDown expects the list to be empty.
  ModelRulesWatch models;
};

// Goes through the states of the products' panel in turn: the root row with a hint, an empty stock
// with its own text, and a full stock whose filter, counter and checked row are followed from
// typing to clearing.
TEST_F(WsStockListScreenTest, RootRowThenAStockShowsItsProductsWithFilterAndCounter) {
  const std::string main = store().seedStock(workspace, "1", "Главный");
  store().seedStock(workspace, "2", "Пустой");
  // Products p0 to p2 are called "Bolt M0" to "Bolt M2" and the other 117 "Nut 3" to "Nut 119", so
  // the filter "bolt" has three matches among 120. Each is received into the first stock, and the
  // second stays empty.
  for (int i = 0; i < 120; ++i) {
    const std::string id = "p" + std::to_string(i);
    store().seedProduct(workspace, id, (i < 3 ? "Bolt M" : "Nut ") + std::to_string(i));
    store().seedReceipt(workspace, main, id, "12.000");
  }
  WsStockListScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  StockTreeView* tree = screen->treeView();
  // Two seeded stocks and the root row make three rows.
  ASSERT_EQ(tree->treeModel()->rowCount(), 3);
  EXPECT_EQ(tree->treeModel()->rows()[1].node->stock.name, QStringLiteral("Главный"));

  // The root row is selected: only "create" is enabled, and the panel asks for a stock.
  EXPECT_TRUE(enabled(QStringLiteral("stockCreateButton")));
  for (const char* name : {"stockMoveButton", "stockEditButton", "stockBlockButton", "stockDeleteButton"})
    EXPECT_FALSE(enabled(QString::fromLatin1(name))) << name;
  EXPECT_EQ(screen->productsTable()->props().emptyText, tr_(QStringLiteral("ws_stock_select_hint")));

  // An empty stock says so.
  clickRow(tree, 2);
  ASSERT_TRUE(test::waitUntil([&] { return !screen->controller()->isProductsLoading(); }));
  EXPECT_EQ(screen->productsTable()->props().emptyText, tr_(QStringLiteral("ws_stock_no_products")));
  EXPECT_TRUE(enabled(QStringLiteral("stockDeleteButton")));

  clickRow(tree, 1);
  // The loading flag alone was already false for the empty stock shown before, so the number of
  // products is checked with it to be sure that these are the new stock's balances.
  ASSERT_TRUE(test::waitUntil([&] {
    return !screen->controller()->isProductsLoading() && screen->controller()->products().size() == 120;
  }));
  auto* counter = find<QLabel>(QStringLiteral("stockProductsCounter"));
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->text(), QStringLiteral("120"));
  // The balance was received as "12.000" and is shown in its short form.
  EXPECT_EQ(screen->productsTable()->rowAt(0).value(u"balance").toString(), QStringLiteral("12"));

  // Check one product that the filter will not match; it stays on top.
  const QString gaykaId = QStringLiteral("p50");
  screen->controller()->setCheckedProductIds({gaykaId});
  QLineEdit* filter = screen->productsTable()->searchField();
  filter->setFocus();
  QTest::keyClicks(filter, QStringLiteral("bolt"));
  // The filter's match is made in the background.
  ASSERT_TRUE(test::waitUntil([&] { return counter->text() == QStringLiteral("3/120"); }))
      << counter->text().toStdString();
  // Four rows are shown while the counter says "3/120": the checked "Nut 50" stays on top without
  // matching and is not counted among the matches.
  EXPECT_EQ(tableNames(screen->productsTable()), QStringList({"Nut 50", "Bolt M0", "Bolt M1", "Bolt M2"}));
  EXPECT_TRUE(screen->productsTable()->rowAt(0).checked());
  EXPECT_FALSE(screen->productsTable()->rowAt(1).checked());
  filter->selectAll();
  QTest::keyClick(filter, Qt::Key_Delete);
  // No wait here, unlike after typing: emptying the filter is expected to bring back the total and
  // the 120 rows within the key press itself, as there is nothing left to match in the background.
  EXPECT_EQ(counter->text(), QStringLiteral("120"));
  EXPECT_EQ(screen->productsTable()->loadedRowCount(), 120);
}

// The panel's hint, shown while no stock is selected, sends the user to the tree: it names the side
// where the tree is, in each language and at each width (the tree is above the products at every
// width the screen has).
TEST_F(WsStockListScreenTest, TheHintNamesTheSideWhereTheTreeIs) {
  store().seedStock(workspace, "1", "Главный");
  // Each language has the word the hint must contain and the words it must not. The second list
  // catches a hint that names two sides, which the first check alone would let through.
  const struct {
    int language;  // index among the languages
    const char* above;
    std::vector<const char*> elsewhere;
  } cases[] = {{0, "above", {"left", "right", "below"}}, {1, "выше", {"слева", "справа", "ниже"}}};
  for (const auto& c : cases) {
    test::runTask(ThemeCustomizer::changeLanguage(Language::languages().at(c.language)));
    // A wide and a narrow window are tried in each language. The size is set before the screen is
    // opened, so the layout measured below is the one made for that width.
    for (const int width : {1200, 560}) {
      SCOPED_TRACE(QStringLiteral("%1, %2 px")
                       .arg(Language::languages().at(c.language).code())
                       .arg(width)
                       .toStdString());
      window.resize(width, 900);
      WsStockListScreen* screen = openScreen();
      ASSERT_NE(screen, nullptr);
      // Lets the pending layout run; the positions read below would otherwise be those from before
      // the new size took effect.
      QCoreApplication::processEvents();
      auto* page = screen->productsTable()->findChild<QWidget*>(QStringLiteral("genericTableEmpty"));
      ASSERT_TRUE(page && page->isVisible());
      MyText* hint = page->findChild<MyText*>();
      ASSERT_NE(hint, nullptr);
      const QWidget* tree = screen->treeView();
      // The tree and the hint have different parents, so both boxes are mapped to the screen's
      // coordinates before they are compared. The word "above" is thus checked against where the
      // tree really is, and not only against a fixed text.
      const QRect treeBox(tree->mapTo(screen, QPoint(0, 0)), tree->size());
      const QRect hintBox(hint->mapTo(screen, QPoint(0, 0)), hint->size());
      ASSERT_LE(treeBox.bottom(), hintBox.top()) << "the tree is not above the hint";
      // Lower case on this side matches the words in the table, whether or not the hint begins
      // with the word for the side.
      const QString text = hint->displayText().toLower();
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.above))) << text.toStdString();
      for (const char* side : c.elsewhere)
        EXPECT_FALSE(text.contains(QString::fromUtf8(side))) << text.toStdString();
    }
  }
  // The last case leaves Russian set; this puts the interface back into English.
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

// The products' filter on the screen open while the theme changes: its hint stands out from the field
// in the dark theme as it did in the light one.
TEST_F(WsStockListScreenTest, TheFilterHintIsReadableAfterASwitchToDark) {
  store().seedStock(workspace, "1", "Главный");
  WsStockListScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  QLineEdit* search = screen->productsTable()->searchField();
  ASSERT_NE(search, nullptr);
  ASSERT_FALSE(search->placeholderText().isEmpty());
  // The strongest contrast between a pixel of the field and its background, as drawn on the screen.
  const auto hintContrast = [&] {
    // Takes the pixels from a grab of the window and not from the field's palette, so a style
    // sheet that kept its old colours after the switch is seen too. The field is empty, so what
    // stands out from its background is the hint.
    const QImage shot = window.grab(QRect(search->mapTo(&window, QPoint(0, 0)), search->size())).toImage();
    // The pixel just inside the corner serves as the background, where no letter of the hint is
    // drawn.
    const QColor background = shot.pixelColor(1, 1);
    // A contrast ratio is never below 1, the value for two equal colours, so this is the right
    // start for the search of the highest one.
    double best = 1;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        best = std::max(best, test::contrastRatio(shot.pixelColor(x, y), background));
    return best;
  };
  const double light = hintContrast();
  EXPECT_GE(light, 3.0);
  test::switchTheme(ThemeMode::dark);
  // The switch may repaint the widgets from queued events; these are given 100 ms so that the
  // second grab shows the new theme.
  test::processEventsFor(std::chrono::milliseconds(100));
  EXPECT_GE(hintContrast(), 3.0) << "in the light theme " << light;
  test::switchTheme(ThemeMode::light);
}

// Check-all takes only the rows the filter shows: a transfer, inventory or export acts on every checked
// product, so a hidden product must not ride along.
TEST_F(WsStockListScreenTest, CheckAllTakesOnlyTheProductsTheFilterShows) {
  const std::string main = store().seedStock(workspace, "1", "Главный");
  // Of ten products the first three are bolts, so seven are hidden once the filter is typed.
  for (int i = 0; i < 10; ++i) {
    const std::string id = "p" + std::to_string(i);
    store().seedProduct(workspace, id, (i < 3 ? "Bolt M" : "Nut ") + std::to_string(i));
    store().seedReceipt(workspace, main, id, "1");
  }
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->controller()->products().size(), 10);
  QLineEdit* filter = screen->productsTable()->searchField();
  filter->setFocus();
  QTest::keyClicks(filter, QStringLiteral("bolt"));
  // Nothing is checked yet, so the rows shown are exactly the filter's matches and their number
  // tells when the background match has arrived.
  ASSERT_TRUE(test::waitUntil([&] { return tableNames(screen->productsTable()).size() == 3; }));

  QHeaderView* header = screen->productsTable()->gridView()->horizontalHeader();
  const auto clickCheckAll = [&] {
    // The check-all box is in the header of column 0, so the click goes to the middle of that
    // section, in the coordinates of the header's viewport.
    const int x = header->sectionViewportPosition(0) + header->sectionSize(0) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  };
  clickCheckAll();
  EXPECT_EQ(screen->controller()->checkedProductIds(),
            QSet<QString>({QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2")}));
  // With every shown row checked, the same click takes the checks off again.
  clickCheckAll();
  EXPECT_TRUE(screen->controller()->checkedProductIds().isEmpty());
}

// The filter stays typed while the user goes to another stock: the panel shows what the filter keeps of
// that stock's balances (made in the background, the rows shown before kept meanwhile), never the
// first stock's, and counts them against that stock's total.
TEST_F(WsStockListScreenTest, AFilterTypedStaysForTheNextStocksBalances) {
  const std::string first = store().seedStock(workspace, "1", "Первый");
  const std::string second = store().seedStock(workspace, "2", "Второй");
  // Odd numbers are bolts and even ones nuts; the first four go to the first stock and the last
  // two to the second. The filter "bolt" therefore keeps M1 and M3 of four, "2/4", and after the
  // change of stock M5 of two, "1/2".
  for (int i = 0; i < 6; ++i) {
    const std::string id = "p" + std::to_string(i);
    store().seedProduct(workspace, id, (i % 2 ? "Bolt M" : "Nut ") + std::to_string(i));
    store().seedReceipt(workspace, i < 4 ? first : second, id, "1");
  }
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  GenericTable* table = screen->productsTable();
  QLineEdit* filter = table->searchField();
  filter->setFocus();
  QTest::keyClicks(filter, QStringLiteral("bolt"));
  auto* counter = find<QLabel>(QStringLiteral("stockProductsCounter"));
  ASSERT_NE(counter, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return counter->text() == QStringLiteral("2/4"); }))
      << counter->text().toStdString();
  EXPECT_EQ(tableNames(table), QStringList({"Bolt M1", "Bolt M3"}));

  clickRow(screen->treeView(), 2);
  waitIdle(screen);
  // The balances being loaded does not mean that they are filtered: the match is made afterwards
  // in the background, so the counter is waited for before the names are compared.
  ASSERT_TRUE(test::waitUntil([&] { return counter->text() == QStringLiteral("1/2"); }))
      << counter->text().toStdString();
  EXPECT_EQ(tableNames(table), QStringList({"Bolt M5"}));
  // Loading must be over by the time the filtered rows are shown; a table left in the loading
  // state would cover the right rows.
  EXPECT_FALSE(table->props().isLoading);
  EXPECT_EQ(filter->text(), QStringLiteral("bolt"));
}

// Runs the screen through combinations of selected stock, checked stocks and checked product, and
// compares the six buttons of the products' panel with three expected states. Each case opens the
// route again and looks up the screen and its controller anew, so that it starts without the
// earlier case's checks and uses none of its pointers.
TEST_F(WsStockListScreenTest, ActionsFollowTheChecksAndTheSelection) {
  const std::string a = store().seedStock(workspace, "1", "A");
  const std::string b = store().seedStock(workspace, "2", "B");
  store().seedProduct(workspace, "p1", "Болт");
  store().seedReceipt(workspace, a, "p1", "5");
  store().seedReceipt(workspace, b, "p1", "7");
  WsStockListScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  WsStockListController* controller = screen->controller();
  // Hides the fixture's waitIdle within this test. It returns the result, so that the caller can
  // stop with ASSERT, and it reads the controller variable by reference, which each case sets
  // anew.
  const auto waitIdle = [&] {
    return test::waitUntil([&] { return !controller->isProductsLoading() && !controller->isBusy(); });
  };

  // Receipts need a selected stock and no checks. Transfer and inventory need a checked product
  // and a single stock to act on, either the selected one or the one checked, so two checked
  // stocks turn them off. Saving to a file needs a checked product and works for several stocks as
  // well.
  const struct {
    const char* what;
    bool selectB;
    QStringList checkedStocks;  // tree rows
    bool productChecked;
    bool receipt, transfer, save;
  } cases[] = {
      {"root only", false, {}, false, false, false, false},
      {"stock selected", true, {}, false, true, false, false},
      {"stock selected, product checked", true, {}, true, false, true, true},
      {"one stock checked, product checked", true, {"1"}, true, false, true, true},
      {"two stocks checked, product checked", true, {"1", "2"}, true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open(QStringLiteral("/app/ws/warehouses"));
    screen = qobject_cast<WsStockListScreen*>(navigator().currentPage());
    if (!screen) screen = navigator().currentPage()->findChild<WsStockListScreen*>();
    ASSERT_NE(screen, nullptr);
    controller = screen->controller();
    ASSERT_TRUE(test::waitUntil([&] { return !controller->isTreeLoading(); }));
    if (c.selectB) {
      clickRow(screen->treeView(), 2);
      ASSERT_TRUE(waitIdle());
    }
    // The texts are row numbers of the tree, where 0 is the root row without a check box; "1" and
    // "2" are the stocks A and B. After each click the balances are waited for, since a check
    // changes which stocks the panel shows.
    for (const QString& row : c.checkedStocks) {
      const QRect box = screen->treeView()->checkBoxRect(row.toInt());
      QTest::mouseClick(screen->treeView()->viewport(), Qt::LeftButton, {}, box.center());
      ASSERT_TRUE(waitIdle());
    }
    // The product is checked last, when the balances that the clicks on the stocks asked for have
    // arrived.
    if (c.productChecked) controller->setCheckedProductIds({QStringLiteral("p1")});
    // The buttons go in groups: the receipt and the two imports from CSV share one state, transfer
    // and inventory another, and the export has its own.
    EXPECT_EQ(enabled(QStringLiteral("stockReceiptButton")), c.receipt);
    EXPECT_EQ(enabled(QStringLiteral("stockReceiptCsvButton")), c.receipt);
    EXPECT_EQ(enabled(QStringLiteral("stockInventoryCsvButton")), c.receipt);
    EXPECT_EQ(enabled(QStringLiteral("stockTransferButton")), c.transfer);
    EXPECT_EQ(enabled(QStringLiteral("stockInventoryButton")), c.transfer);
    EXPECT_EQ(enabled(QStringLiteral("stockSaveToFileButton")), c.save);
  }
}

// Blocks the selected stock and unblocks it with the same button, and in between changes the
// language. The button's tool tip is what tells which of the two actions the next click makes, so
// it is waited for before each one.
TEST_F(WsStockListScreenTest, BlockingTheSelectedStockFlipsTheButton) {
  store().seedStock(workspace, "1", "A");
  // Russian is set before the screen is opened, so the first texts come from the normal build of
  // the screen and the later change to English is a real change.
  test::runTask(ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QStringLiteral("ru"))));
  WsStockListScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  clickRow(screen->treeView(), 1);
  ASSERT_TRUE(test::waitUntil([&] { return !screen->controller()->isProductsLoading(); }));
  auto* block = find<QToolButton>(QStringLiteral("stockBlockButton"));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->toolTip(), QStringLiteral("Заблокировать склад"));
  QTest::mouseClick(block, Qt::LeftButton);
  // After the call the tree is read again. Waiting for the call alone would leave the row's look
  // below open to the state from before the reload.
  ASSERT_TRUE(test::waitUntil([&] {
    return backend.callCount("/zenmor.WsStocksService/BlockStock") == 1 && !screen->controller()->isBusy() &&
           !screen->controller()->isTreeLoading();
  }));
  ASSERT_TRUE(test::waitUntil([&] { return block->toolTip() == QStringLiteral("Разблокировать склад"); }));
  // The blocked stock stands out in the tree: its icon and its marked name in red.
  const StockTreeRowLook blocked = screen->treeView()->rowLook(1);
  EXPECT_EQ(blocked.name, QStringLiteral("A (заблокирован)"));
  EXPECT_EQ(blocked.nameColor, palette::kRed600);
  EXPECT_EQ(blocked.iconColor, palette::kRed600);

  // A switch to English, as the top bar makes it: the toolbar and the tree follow at once.
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
  ThemeCustomizer::notify();
  ASSERT_TRUE(test::waitUntil([&] { return block->toolTip() == QStringLiteral("Unblock stock"); }));
  EXPECT_EQ(screen->treeView()->rowLook(1).name, QStringLiteral("A (blocked)"));
  EXPECT_EQ(find<QToolButton>(QStringLiteral("stockMoveButton"))->toolTip(), QStringLiteral("Move stock"));

  // The button is the same object as before; its action now follows the blocked state of the
  // selected stock.
  QTest::mouseClick(block, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return block->toolTip() == QStringLiteral("Block stock"); }));
  const StockTreeRowLook unblocked = screen->treeView()->rowLook(1);
  EXPECT_EQ(unblocked.name, QStringLiteral("A"));
  EXPECT_NE(unblocked.nameColor, palette::kRed600);
  EXPECT_NE(unblocked.iconColor, palette::kRed600);
  // Only the end of the text is compared, as the notice may have other text before it.
  EXPECT_TRUE(snackbarText().endsWith(QStringLiteral("Stock unblocked"))) << snackbarText().toStdString();
}

// A product filter keeps what holds the text, in lower case, in the name, model, article, manufacturer,
// base unit or balance as sent; the panel then shows the checked products first, in the products' order,
// whether the filter keeps them or not, and after them the kept ones that are not checked.
TEST(WsStockScreenRules, TheFilterKeepsAndTheCheckedComeFirst) {
  QList<StockProductEntry> products;
  // The ids run from "p0" to "p4", as each takes the list's size before its product is added. The
  // М in the "Гайка" names is Cyrillic and the M in the "Bolt" names Latin, which is why the
  // filter "m8" below finds "Bolt M8" and not "Гайка М8".
  for (const char* name : {"Bolt M6", "Гайка М6", "Bolt M8", "Washer", "Гайка М8"}) {
    StockProductEntry product;
    product.productId = QStringLiteral("p%1").arg(products.size());
    product.productName = QString::fromUtf8(name);
    product.balance = QStringLiteral("10.500");
    products.append(product);
  }
  // Only the washer gets a model, an article, a manufacturer, a unit and a balance of its own. A
  // filter that finds it by one of these texts therefore proves that this very field is searched,
  // as no name holds the text.
  products[3].productModel = QStringLiteral("DIN 125");
  products[3].productArticle = QStringLiteral("W-8");
  products[3].manufacturerName = QStringLiteral("Крепёж");
  // The units are optional, so they have to be created before a name can be set in them; the other
  // four products stay without units and cover the missing case.
  products[3].productUnits = UnitData{};
  products[3].productUnits->base.name = QStringLiteral("Шт");
  products[3].balance = QStringLiteral("12.000");

  // In the case "bolt" with p4 and p1 checked, neither checked product matches, yet both come
  // first, p1 before p4 as in the products' list, followed by the matches p0 and p2. The last
  // field is the number of checked rows at the top, which is 0 for an id that belongs to no
  // product.
  const struct {
    const char* filter;  // as typed
    QSet<QString> checked;
    QStringList shown;
    size_t checkedCount;
  } cases[] = {
      {"", {}, {"Bolt M6", "Гайка М6", "Bolt M8", "Washer", "Гайка М8"}, 0},
      {"BOLT", {}, {"Bolt M6", "Bolt M8"}, 0},
      {"гайка", {}, {"Гайка М6", "Гайка М8"}, 0},
      {"din", {}, {"Washer"}, 0},
      {"w-8", {}, {"Washer"}, 0},
      {"крепёж", {}, {"Washer"}, 0},
      {"шт", {}, {"Washer"}, 0},
      {".000", {}, {"Washer"}, 0},  // the balance as sent, not as shown ("12")
      {"nothing", {}, {}, 0},
      {"", {"p2"}, {"Bolt M8", "Bolt M6", "Гайка М6", "Washer", "Гайка М8"}, 1},
      {"bolt", {"p4", "p1"}, {"Гайка М6", "Гайка М8", "Bolt M6", "Bolt M8"}, 2},
      {"m8", {"p2"}, {"Bolt M8"}, 1},  // kept and checked: shown once, on top
      {"nothing", {"p3"}, {"Washer"}, 1},
      {"bolt", {"gone"}, {"Bolt M6", "Bolt M8"}, 0},  // the id of no product shown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " " + QStringList(c.checked.values()).join(u',').toStdString());
    // matchingProducts is given a filter already in lower case; the caller does the conversion.
    const QString filter = QString::fromUtf8(c.filter).toLower();
    // Left null this means that there is no filter and everything is shown, whereas an empty list
    // of places means that nothing matched. The cases with an empty filter and with "nothing" keep
    // the two apart.
    ws_stock_screen::ProductPlaces kept;
    if (!filter.isEmpty())
      kept =
          std::make_shared<const std::vector<qsizetype>>(ws_stock_screen::matchingProducts(products, filter));
    const ws_stock_screen::ProductRowSource rows(products, c.checked, kept);
    QStringList shown;
    for (size_t i = 0; i < rows.size(); ++i) {
      shown.append(rows.value(i, QStringLiteral("name")).toString());
      // The checked rows must form one block at the start, so a row is checked exactly when its
      // index is below the number of checked ones.
      EXPECT_EQ(rows.checked(i), i < c.checkedCount) << i;
      // Ties the check to the product's id and not just to the position. It is left out when
      // nothing is checked, where the line above already says all.
      EXPECT_TRUE(c.checked.isEmpty() || rows.checked(i) == c.checked.contains(*rows.valueKey(i))) << i;
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(rows.checkedCount(), c.checkedCount);
  }

  // A row's cells as the panel shows them.
  const ws_stock_screen::ProductRowSource rows(products, {}, nullptr);
  const auto cell = [&](const char* field) { return rows.value(3, QString::fromLatin1(field)).toString(); };
  EXPECT_EQ(*rows.valueKey(3), QStringLiteral("p3"));
  EXPECT_EQ(cell("model"), QStringLiteral("DIN 125"));
  EXPECT_EQ(cell("article"), QStringLiteral("W-8"));
  EXPECT_EQ(cell("manufacturer"), QStringLiteral("Крепёж"));
  EXPECT_EQ(cell("unit"), QStringLiteral("Шт"));
  // Shown as "12", although the filter above finds the same product by ".000": the filter reads
  // the balance as sent, the cell shows it shortened.
  EXPECT_EQ(cell("balance"), QStringLiteral("12"));
  // A product without units gives an empty text in the unit column, while a field name the source
  // does not know gives an invalid value, so the two can be told apart.
  EXPECT_EQ(rows.value(0, QStringLiteral("unit")).toString(), QString());
  EXPECT_FALSE(rows.value(0, QStringLiteral("nothing")).isValid());
}

// Fixes the format of an exported row: nine fields parted by ";", the last of them empty, which
// gives the ";" at the end. A field is quoted when it holds a separator, a quote or a line break,
// with inner quotes doubled, and the balance is written in its short form.
TEST(WsStockScreenCsv, RowsHeaderAndEncoding) {
  StockProductEntry bolt;
  bolt.productName = QStringLiteral("Болт; М6");
  bolt.productFullName = QStringLiteral("Болт \"усиленный\"");
  bolt.productModel = QStringLiteral("M6");
  bolt.productArticle = QStringLiteral("A-1");
  bolt.manufacturerInn = QStringLiteral("7707083893");
  bolt.productUnits = UnitData{};
  bolt.productUnits->base = UnitItem{.name = QStringLiteral("шт"), .fullName = QStringLiteral("штука")};
  bolt.balance = QStringLiteral("12.000");
  // A copy of the bolt that lacks what may be missing: without a full unit name the unit is
  // written as "шт" and not as "шт/штука", and a balance that is no number passes through
  // unchanged.
  StockProductEntry nut = bolt;
  nut.productName = QStringLiteral("Гайка");
  nut.productFullName = QString();
  nut.productUnits->base.fullName = QString();
  nut.balance = QStringLiteral("n/a");
  // Has neither units nor any other detail, so its empty fields show that the columns are kept
  // even when there is nothing to put in them.
  StockProductEntry bare;
  bare.productName = QStringLiteral("Шайба");
  bare.balance = QStringLiteral("1.50");

  const struct {
    const StockProductEntry* product;
    const char* line;
  } cases[] = {
      {&bolt, "\"Болт; М6\";\"Болт \"\"усиленный\"\"\";M6;A-1;;7707083893;шт/штука;12;"},
      {&nut, "Гайка;;M6;A-1;;7707083893;шт;n/a;"},
      {&bare, "Шайба;;;;;;;1.5;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ws_stock_screen::stockProductToCsvRow(*c.product), QString::fromUtf8(c.line));
  }
  // A line break inside a field is kept and the field quoted, so a reader of the file does not
  // take it for the end of the row.
  EXPECT_EQ(ws_stock_screen::escapeCsvField(QStringLiteral("a\nb")), QStringLiteral("\"a\nb\""));
  const QString content = ws_stock_screen::buildStockCsvContent({bolt, nut});
  const QStringList lines = content.split(u'\n');
  // One header, two rows and the empty piece after the last line break make four. The split is
  // sound here because neither product has a line break in its fields.
  ASSERT_EQ(lines.size(), 4);
  // The header is compared without a carriage return, while ExportWritesTheCheckedProducts finds
  // one at the end of each line of the saved file: the content is built with plain line breaks,
  // and the others come in when it is written.
  EXPECT_EQ(lines[0], kStockAndPlanCsvHeaders.localizedHeaders().join(u';'));
  EXPECT_TRUE(lines[3].isEmpty()) << "the file ends with a line break";
}

// Pins the heights at which the parts of the tree's card appear. The toolbar is there from 8
// pixels on, with buttons as high as the card up to a limit of 36 (8 gives 8, 30 gives 30, 47
// gives 36), and the tree joins it from 68, so 67 still shows the toolbar alone.
TEST(WsStockScreenRules, TreeCardShowsWhatFitsItsHeight) {
  const struct {
    int height;
    bool toolbar, tree;
    int buttons;
  } cases[] = {{0, false, false, 36}, {7, false, false, 36}, {8, true, false, 8},   {30, true, false, 30},
               {47, true, false, 36}, {48, true, false, 36}, {67, true, false, 36}, {68, true, true, 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    const ws_stock_screen::TreeCardParts parts = ws_stock_screen::treeCardParts(c.height);
    EXPECT_EQ(parts.toolbar, c.toolbar);
    EXPECT_EQ(parts.tree, c.tree);
    // The button size matters only while there is a toolbar, so it is not compared for the heights
    // 0 and 7.
    if (c.toolbar) {
      EXPECT_EQ(parts.buttonSize, c.buttons);
    }
  }
}

// Checks on the living screen what SplitAndGutter checks on the plain function: the screen has to
// take the new margin when its window is resized, without being opened again. The waits are needed
// because the layout follows the resize through events.
TEST_F(WsStockListScreenTest, TheMarginFollowsTheWindowWidthAndTheRootRowHasNoCheckBox) {
  WsStockListScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  window.resize(1190, 800);
  ASSERT_TRUE(test::waitUntil([&] { return screen->gutter() == 24; }));
  window.resize(1185, 800);
  ASSERT_TRUE(test::waitUntil([&] { return screen->gutter() == 12; }));
  // An empty rectangle means that there is nothing to click on: the root row stands for no stock
  // that could be checked.
  EXPECT_TRUE(screen->treeView()->checkBoxRect(0).isNull());
}

// In the smallest window (400 × 300) the tree card took all the height and the balances none: the page
// scrolls, and below the tree the balances table has room for its rows.
TEST_F(WsStockListScreenTest, TheSmallestWindowLeavesTheBalancesTheirRoom) {
  const std::string a = store().seedStock(workspace, "1", "A");
  store().seedProduct(workspace, "p1", "Болт");
  store().seedReceipt(workspace, a, "p1", "5");
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  // The window is made small after the screen has loaded, so the test also covers the change from
  // a roomy layout and not only a screen opened small.
  window.resize(400, 300);
  test::processEventsFor(std::chrono::milliseconds(200));
  auto* table = screen->findChild<GenericTable*>(QStringLiteral("stockProductsTable"));
  ASSERT_NE(table, nullptr);
  // The table keeps at least 200 pixels although the whole window has 300. That works only because
  // the page scrolls, so the height need not be visible all at once.
  ASSERT_TRUE(test::waitUntil([&] { return table->height() >= 200; })) << table->height();
  QTableView* grid = table->gridView();
  ASSERT_TRUE(test::waitUntil([&] { return table->loadedRowCount() == 1; }));
  // The table's own height includes its header and other parts; the viewport is what is left for
  // the rows, so it is checked by itself.
  EXPECT_GE(grid->viewport()->height(), 48) << "no room for a row of balances";
  // The tree card keeps its own room above it.
  EXPECT_GE(screen->treeView()->height(), 48);
  window.resize(1200, 900);
}

// A click on a product's row opens its journal for the stock the panel shows, and a click on the
// check box of the same row does not. The request is checked as well as the table, so that the
// product, the stock, the paging and the order by date, newest first, are really asked of the
// service.
TEST_F(WsStockListScreenTest, ARowClickOpensTheProductJournalOfThePanelStock) {
  const std::string s = store().seedStock(workspace, "1", "S");
  store().seedProduct(workspace, "p1", "Болт");
  // Two receipts of 6 and 4 give the balance of 10 that is compared below, and they differ so that
  // the journal's rows can be told apart.
  store().seedReceipt(workspace, s, "p1", "6");
  store().seedReceipt(workspace, s, "p1", "4");
  // The inventory made no change of balance here: it only has to be the newest entry.
  store().seedJournalEntry(workspace,
                           {.productId = "p1", .quantity = "3", .stockDtId = s, .isInventory = true});
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->productsTable()->loadedRowCount(), 1);
  EXPECT_EQ(screen->productsTable()->rowAt(0).value(u"balance").toString(), QStringLiteral("10"));

  // The check-box cell opens nothing.
  backend.clearCalls();
  clickCell(screen->productsTable(), 0, 0);
  // The time gives a dialog that should not open the chance to appear; checking at once would pass
  // even if it were on its way.
  QTest::qWait(100);
  EXPECT_FALSE(isOpen("productJournalDialog"));
  EXPECT_EQ(backend.callCount("/zenmor.WsStocksService/ListJournal"), 0);
  // Takes off the check that the click on the check-box cell may have set, so that the next click
  // starts from a clean panel.
  screen->controller()->setCheckedProductIds({});

  clickCell(screen->productsTable(), 0, 1);
  auto* table = in<GenericTable>("productJournalDialog", "productJournalTable");
  ASSERT_NE(table, nullptr);
  // Three entries were seeded: the two receipts and the inventory.
  ASSERT_TRUE(test::waitUntil([&] { return table->gridRows().size() == 3 && !table->props().isLoading; }));
  const auto request = lastRequest<zenmor::ListJournalRequest>("ListJournal");
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.limit(), 100);
  EXPECT_EQ(request.sort_by(), "created_at");
  EXPECT_EQ(request.sort_order(), "desc");
  EXPECT_EQ(request.product_id(), "p1");
  EXPECT_EQ(request.stock_id(), s);
  // The newest entry is the inventory. Its quantity is shown as 10, equal to the balance of 6 + 4,
  // and not as the 3 it was seeded with. The row below is the second receipt with its own
  // quantity.
  EXPECT_EQ(table->gridRows()[0].value(u"quantity").toString(), QStringLiteral("10"));
  EXPECT_EQ(table->gridRows()[1].value(u"quantity").toString(), QStringLiteral("4"));
  dialog("productJournalDialog")->reject();
}

// With B selected and A checked, both operations must go to A. The two stocks hold the same
// product in different amounts, 5 and 7, so the balance shown tells which stock the panel has
// taken.
TEST_F(WsStockListScreenTest, TransferAndInventoryActOnTheCheckedStockNotTheSelectedOne) {
  const std::string a = store().seedStock(workspace, "1", "A");
  const std::string b = store().seedStock(workspace, "2", "B");
  const std::string target = store().seedStock(workspace, "3", "C");
  store().seedProduct(workspace, "p1", "Болт");
  store().seedReceipt(workspace, a, "p1", "5");
  store().seedReceipt(workspace, b, "p1", "7");
  WsStockListScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  clickRow(screen->treeView(), 2);  // B selected
  waitIdle(screen);
  QTest::mouseClick(screen->treeView()->viewport(), Qt::LeftButton, {},
                    screen->treeView()->checkBoxRect(1).center());  // A checked
  // Waits for the balance itself, as B also has one product and the number of rows alone would
  // already be right before the change.
  ASSERT_TRUE(test::waitUntil([&] {
    const auto& products = screen->controller()->products();
    return !screen->controller()->isProductsLoading() && products.size() == 1 &&
           products[0].balance == QStringLiteral("5");
  })) << "the checked stock's balances";
  screen->controller()->setCheckedProductIds({QStringLiteral("p1")});

  test::click(find<QToolButton>(QStringLiteral("stockTransferButton")));
  auto* header = in<QLabel>("stockTransferDialog", "operationHeaderLine");
  ASSERT_NE(header, nullptr);
  // The dialog names the stock it takes from in its header line, and that must be the checked one.
  EXPECT_TRUE(header->text().endsWith(QStringLiteral(" A"))) << header->text().toStdString();
  // The quantity cells are named after the product's id, so each line of the dialog can be reached
  // without knowing its place.
  type(in<QLineEdit>("stockTransferDialog", "qtyCell_p1"), QStringLiteral("2"));
  // Saving the transfer sends nothing yet: it opens the picker for the target stock, and the
  // request goes out when that picker is saved too.
  save("stockTransferDialog");
  clickStock(in<StockTreeView>("stockPickerDialog", "stockPickerTree"), QStringLiteral("C"));
  save("stockPickerDialog");
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/MoveProduct") == 1; }));
  const auto move = lastRequest<zenmor::MoveProductRequest>("MoveProduct");
  EXPECT_EQ(move.from_stock_id(), a);
  EXPECT_EQ(move.to_stock_id(), target);
  ASSERT_EQ(move.items_size(), 1);
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("stockTransferDialog"); }));
  waitIdle(screen);

  // The check is set anew for the second operation. The product is still in A, as 2 of its 5
  // pieces were moved.
  screen->controller()->setCheckedProductIds({QStringLiteral("p1")});
  test::click(find<QToolButton>(QStringLiteral("stockInventoryButton")));
  type(in<QLineEdit>("stockInventoryDialog", "qtyCell_p1"), QStringLiteral("9"));
  save("stockInventoryDialog");
  ASSERT_TRUE(
      test::waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/InventoryStock") == 1; }));
  EXPECT_EQ(lastRequest<zenmor::InventoryStockRequest>("InventoryStock").stock_id(), a);
}

// In the stock picker of a transfer only the OK button picked: a double click on a stock, or Enter after
// clicking it, did nothing. Each picks the stock as OK does, and the transfer goes to it.
TEST_F(WsStockListScreenTest, ADoubleClickOrEnterInTheTransfersPickerPicksTheStock) {
  const std::string a = store().seedStock(workspace, "1", "A");
  const std::string target = store().seedStock(workspace, "2", "C");
  store().seedProduct(workspace, "p1", "Болт");
  // Nine pieces are enough for both ways: each moves one, so the product is still in stock A when
  // the second way starts.
  store().seedReceipt(workspace, a, "p1", "9");
  const struct {
    const char* way;
    std::function<void(StockTreeView*, int)> pick;
  } ways[] = {
      {"a double click",
       [](StockTreeView* tree, int row) {
         const QRect rect = tree->rowRect(row);
         QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                            QPoint(rect.right() - 20, rect.center().y()));
       }},
      {"a click, then Enter",
       [](StockTreeView* tree, int row) {
         clickRow(tree, row);
         QTest::keyClick(tree, Qt::Key_Return);
       }},
  };
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  // The backend's call count runs on across the ways, so the expected number is kept here and
  // raised after each transfer.
  int moves = 0;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    screen->controller()->setCheckedProductIds({QStringLiteral("p1")});
    test::click(find<QToolButton>(QStringLiteral("stockTransferButton")));
    type(in<QLineEdit>("stockTransferDialog", "qtyCell_p1"), QStringLiteral("1"));
    save("stockTransferDialog");
    auto* tree = in<StockTreeView>("stockPickerDialog", "stockPickerTree");
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return treeNames(tree).contains(QStringLiteral("C")); }));
    // Nothing presses the picker's save button in this test; the request that is waited for next
    // can only come from the double click or the Enter key.
    w.pick(tree, int(treeNames(tree).indexOf(QStringLiteral("C"))));
    ASSERT_TRUE(test::waitUntil(
        [&] { return backend.callCount("/zenmor.WsStocksService/MoveProduct") == moves + 1; }));
    ++moves;
    EXPECT_EQ(lastRequest<zenmor::MoveProductRequest>("MoveProduct").to_stock_id(), target);
    // Picking must close both dialogs. One left open would also take the clicks meant for the next
    // round.
    ASSERT_TRUE(
        test::waitUntil([&] { return !isOpen("stockTransferDialog") && !isOpen("stockPickerDialog"); }));
    waitIdle(screen);
  }
}

// Takes one stock through creating, renaming, moving and deleting, and compares each dialog with
// the request it sends. The steps build on each other: the picker has to offer the name given in
// the rename, so every step waits until the screen has read its stocks again.
TEST_F(WsStockListScreenTest, StockMaintenanceDialogsSendWhatWasEntered) {
  const std::string a = store().seedStock(workspace, "1", "A");
  const std::string b = store().seedStock(workspace, "2", "B");
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);

  // A sub-stock of A, in A's organisation.
  test::click(find<QToolButton>(QStringLiteral("stockCreateButton")));
  type(in<QLineEdit>("createSubStockDialog", "stockNameField"), QStringLiteral("Полка"));
  save("createSubStockDialog");
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/CreateStock") == 1; }));
  const auto created = lastRequest<zenmor::CreateStockRequest>("CreateStock");
  EXPECT_EQ(created.name(), "Полка");
  // The new stock is the first child of the stock with path "1", which gives "1.1".
  EXPECT_EQ(created.path(), "1.1");
  EXPECT_EQ(created.inn(), "7707083893");
  waitIdle(screen);

  // Renaming.
  test::click(find<QToolButton>(QStringLiteral("stockEditButton")));
  type(in<QLineEdit>("editStockDialog", "stockNameField"), QStringLiteral("A2"));
  save("editStockDialog");
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/UpdateStock") == 1; }));
  EXPECT_EQ(lastRequest<zenmor::UpdateStockRequest>("UpdateStock").id(), a);
  EXPECT_EQ(lastRequest<zenmor::UpdateStockRequest>("UpdateStock").name(), "A2");
  waitIdle(screen);

  // Moving B under A: the picker offers A.
  clickStock(screen->treeView(), QStringLiteral("B"));
  waitIdle(screen);
  test::click(find<QToolButton>(QStringLiteral("stockMoveButton")));
  // Looks for the new name "A2", so this also shows that the picker works with the stocks as they
  // are after the rename.
  clickStock(in<StockTreeView>("stockPickerDialog", "stockPickerTree"), QStringLiteral("A2"));
  save("stockPickerDialog");
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/MoveStock") == 1; }));
  EXPECT_EQ(lastRequest<zenmor::MoveStockRequest>("MoveStock").id(), b);
  EXPECT_EQ(lastRequest<zenmor::MoveStockRequest>("MoveStock").new_parent_id(), a);
  waitIdle(screen);

  // Deleting asks first; cancelling sends nothing.
  clickStock(screen->treeView(), QStringLiteral("A2"));
  waitIdle(screen);
  test::click(find<QToolButton>(QStringLiteral("stockDeleteButton")));
  test::click(in("deleteConfirmDialog", "confirmCancelButton"));
  // The cancelled dialog has to be gone before the button is clicked again, or the second search
  // could find the old dialog and press its button.
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("deleteConfirmDialog"); }));
  EXPECT_EQ(backend.callCount("/zenmor.WsStocksService/DeleteStock"), 0);
  test::click(find<QToolButton>(QStringLiteral("stockDeleteButton")));
  test::click(in("deleteConfirmDialog", "confirmDeleteButton"));
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/DeleteStock") == 1; }));
  EXPECT_EQ(lastRequest<zenmor::DeleteStockRequest>("DeleteStock").id(), a);
}

// A stock made under a collapsed parent in a long tree: the parent opens and the new stock is scrolled
// into view, while the parent stays the selected stock whose balances the panel shows.
TEST_F(WsStockListScreenTest, ANewSubStockIsShownInTheTree) {
  const std::string a = store().seedStock(workspace, "1", "A");
  // Twelve children and four more top-level stocks make the tree long enough that the new row, the
  // last child, would not be in view without scrolling.
  for (int i = 1; i <= 12; ++i)
    store().seedStock(workspace, "1." + std::to_string(i), "A" + std::to_string(i));
  for (const char* top : {"2", "3", "4", "5"}) store().seedStock(workspace, top, std::string("S") + top);
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  StockTreeView* tree = screen->treeView();
  ASSERT_FALSE(treeNames(tree).contains(QStringLiteral("A1"))) << "A starts collapsed";

  test::click(find<QToolButton>(QStringLiteral("stockCreateButton")));
  type(in<QLineEdit>("createSubStockDialog", "stockNameField"), QStringLiteral("Полка"));
  save("createSubStockDialog");
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/CreateStock") == 1; }));
  // The children "1.1" to "1.12" are taken, so the new one follows as "1.13". The last part is
  // counted as a number: as text, "1.9" would be the highest.
  EXPECT_EQ(lastRequest<zenmor::CreateStockRequest>("CreateStock").path(), "1.13");
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("createSubStockDialog") && idle(screen); }));

  ASSERT_TRUE(test::waitUntil([&] { return treeNames(tree).contains(QStringLiteral("Полка")); }));
  const int row = int(treeNames(tree).indexOf(QStringLiteral("Полка")));
  // Both edges are compared with the viewport, so a row that is cut off at the bottom does not
  // count as shown.
  EXPECT_TRUE(test::waitUntil([&] {
    return tree->rowRect(row).top() >= 0 && tree->rowRect(row).bottom() < tree->viewport()->height();
  })) << "row "
      << row << " at " << tree->rowRect(row).y() << ", the tree shows " << tree->viewport()->height()
      << " px";
  ASSERT_NE(screen->controller()->selectedNode(), nullptr);
  EXPECT_EQ(screen->controller()->selectedNode()->stock.id, QString::fromStdString(a));
}

// The service answers balances with the catalogue's details of each product: the table and the
// transfer show them.
TEST_F(WsStockListScreenTest, BalancesShowTheProductsModelArticleManufacturerAndUnit) {
  // The organisation is seeded because the product carries only the manufacturer's INN. The short
  // name expected in the table comes from the organisation with the same INN, so the two values
  // must stay equal.
  zenmor::WsOrg maker;
  maker.set_inn("7736481521");
  maker.set_short_name("ООО «Метиз-Про»");
  backend.state().area<test::FakeWsOrgs>().seedOrg(workspace, maker);
  zenmor::WsProduct bolt;
  bolt.set_id("p1");
  bolt.set_name("Болт М6");
  bolt.set_model("DIN 933");
  bolt.set_article("BM6-30");
  bolt.mutable_manufacturer()->set_inn("7736481521");
  bolt.mutable_units()->mutable_base()->set_name("шт");
  bolt.set_is_active(true);
  // The product is put into the catalogue alone and not into the stocks' fake, so the name and
  // details in the balances can only have come from the catalogue.
  backend.state().area<test::FakeWsProducts>().seedProduct(workspace, bolt);
  const std::string a = store().seedStock(workspace, "1", "A");
  store().seedReceipt(workspace, a, "p1", "5");
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->productsTable()->loadedRowCount(), 1);
  const GenericTableRow row = screen->productsTable()->rowAt(0);
  const struct {
    const char* field;
    QString shown;
  } cells[] = {{"name", QStringLiteral("Болт М6")},   {"model", QStringLiteral("DIN 933")},
               {"article", QStringLiteral("BM6-30")}, {"manufacturer", QStringLiteral("ООО «Метиз-Про»")},
               {"unit", QStringLiteral("шт")},        {"balance", QStringLiteral("5")}};
  for (const auto& cell : cells)
    EXPECT_EQ(row.value(QString::fromLatin1(cell.field)).toString(), cell.shown) << cell.field;

  screen->controller()->setCheckedProductIds({QStringLiteral("p1")});
  test::click(find<QToolButton>(QStringLiteral("stockTransferButton")));
  AppModalDialog* transfer = dialog("stockTransferDialog");
  ASSERT_NE(transfer, nullptr);
  auto* lines = transfer->findChild<GenericTable*>();
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->gridRows().size(), 1u);
  // The transfer builds its lines from the same balances, so the model and the unit have to reach
  // it too and not stop at the panel.
  EXPECT_EQ(lines->gridRows().front().value(u"model").toString(), QStringLiteral("DIN 933"));
  EXPECT_EQ(lines->gridRows().front().value(u"unit").toString(), QStringLiteral("шт"));
  transfer->reject();
}

// Follows a receipt from the product search to the journal entry: the chosen product, the selected
// stock and the typed quantity must arrive in the request, and the panel must then show the new
// balance.
TEST_F(WsStockListScreenTest, AReceiptBooksTheChosenProductIntoTheSelectedStock) {
  const std::string a = store().seedStock(workspace, "1", "A");
  WsStockListScreen* screen = nullptr;
  ASSERT_NO_FATAL_FAILURE(openReceiptOfABolt(screen));
  auto* quantity = in<QLineEdit>("addProductToStockDialog", "receiptQuantityField");
  ASSERT_NE(quantity, nullptr);
  type(quantity, QStringLiteral("2"));
  save("addProductToStockDialog");
  ASSERT_TRUE(
      test::waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/CreateJournalEntry") == 1; }));
  const auto receipt = lastRequest<zenmor::CreateJournalEntryRequest>("CreateJournalEntry");
  EXPECT_EQ(receipt.product_id(), "p1");
  EXPECT_EQ(receipt.stock_dt_id(), a);
  // The quantity travels as text; it is compared as a number so that "2" and "2.000" are equally
  // right.
  EXPECT_EQ(QString::fromStdString(receipt.quantity()).toDouble(), 2.0);
  ASSERT_TRUE(test::waitUntil([&] { return screen->controller()->products().size() == 1; }));
}

// A quantity with more digits than the service stores is refused by it: the receipt stays open with the
// refusal under the quantity field, nothing booked, until the quantity is edited and booked.
TEST_F(WsStockListScreenTest, AReceiptTheServiceRefusesShowsTheRefusalAtTheQuantity) {
  store().seedStock(workspace, "1", "A");
  WsStockListScreen* screen = nullptr;
  ASSERT_NO_FATAL_FAILURE(openReceiptOfABolt(screen));
  auto* quantity = in<QLineEdit>("addProductToStockDialog", "receiptQuantityField");
  ASSERT_NE(quantity, nullptr);
  auto* error = in<QLabel>("addProductToStockDialog", "receiptQuantityError");
  const char* entries = "/zenmor.WsStocksService/CreateJournalEntry";
  // Counts the bookings sent so far, refused ones included, since the backend counts every call.
  int sent = 0;
  for (const QString& typed : {QStringLiteral("1000000000000"), QStringLiteral("99999999999999999999999")}) {
    SCOPED_TRACE(typed.toStdString());
    type(quantity, typed);
    // In the second round this shows that typing a new quantity takes away the refusal of the
    // first; without it the wait below could be met by the old message.
    EXPECT_FALSE(error->isVisible());
    save("addProductToStockDialog");
    ++sent;
    ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(entries) == sent; }));
    ASSERT_TRUE(test::waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), QStringLiteral("Invalid quantity"));
    // Looks into the fake's own state: the refusal must leave no entry behind, whatever the dialog
    // shows.
    EXPECT_TRUE(store().store(workspace).journal.empty());
  }
  type(quantity, QStringLiteral("2"));
  save("addProductToStockDialog");
  ++sent;
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(entries) == sent; }));
  ASSERT_TRUE(test::waitUntil([&] { return screen->controller()->products().size() == 1; }));
  // After two refusals and one good booking there is exactly one entry, so the refused quantities
  // were not sent again along with the last one.
  EXPECT_EQ(store().store(workspace).journal.size(), 1u);
}

// The service's refusal is its own text, of any shape: the field shows it as written (markup as
// text) and as far as a message is read, within the shown bounds, and the dialog answers at once.
TEST_F(WsStockListScreenTest, ARefusalAtTheQuantityIsShownWithinTheShownBounds) {
  store().seedStock(workspace, "1", "A");
  WsStockListScreen* screen = nullptr;
  ASSERT_NO_FATAL_FAILURE(openReceiptOfABolt(screen));
  auto* quantity = in<QLineEdit>("addProductToStockDialog", "receiptQuantityField");
  auto* error = in<QLabel>("addProductToStockDialog", "receiptQuantityError");
  ASSERT_TRUE(quantity && error);
  // A refusal travels in the answer's metadata, of which gRPC takes 8 KiB for sure (past that it
  // refuses a growing share of answers): its texts and their details, escaped, hold about seven times
  // this.
  constexpr int kBytes = 640;
  // Only the markup case is compared letter by letter. The others are longer than what may be
  // shown, so for them a null stands in the last field and just the bounds are checked.
  const struct {
    const char* name;
    std::string refusal;
    const char* shown;  // the whole text shown, when it is short
  } cases[] = {
      {"markup", "<b>Invalid</b> <img src=\"file:///dev/zero\">",
       "<b>Invalid</b> <img src=\"file:///dev/zero\">"},
      {"many short lines", test::manyShortLines(kBytes), nullptr},
      {"bidirectional controls", test::bidiOverrides(kBytes), nullptr},
      {"combining marks", test::combiningMarks(kBytes), nullptr},
      {"one word", std::string(kBytes, 'w'), nullptr},
  };
  const char* entries = "/zenmor.WsStocksService/CreateJournalEntry";
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the fake's own answer, so that any text can come back as the refusal of a valid
    // quantity. The text is given both as the message and as the detail for the field "quantity",
    // which is how it finds its place under that field.
    backend.setHandler(entries, [refusal = c.refusal](const test::FakeCall&) {
      return test::fakeBadRequest(refusal, refusal, "quantity");
    });
    type(quantity, QStringLiteral("2"));
    // Measures the processor time of this thread and not the time on the clock, so waiting for the
    // backend's answer does not count. The grab before the end of the measurement makes the
    // drawing of the message part of it.
    const qint64 started = test::threadCpuMs();
    save("addProductToStockDialog");
    ++sent;
    ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(entries) == sent; }));
    ASSERT_TRUE(test::waitUntil([&] { return error->isVisible(); }));
    (void)error->window()->grab();
    const qint64 ms = test::threadCpuMs() - started;
    std::cout << "  the refusal at the quantity with " << c.name << ": " << ms << " ms" << std::endl;
    EXPECT_LT(ms, test::kHostileBoundMs / 5);
    // With plain text the label draws the tags as letters; rich text would try to load the image
    // named in the markup.
    EXPECT_EQ(error->textFormat(), Qt::PlainText);
    EXPECT_TRUE(test::withinShownBound(error->text(), kShownMessageBound));
    if (c.shown) {
      EXPECT_EQ(error->text(), QString::fromUtf8(c.shown));
    }
  }
  backend.clearHandler(entries);
  EXPECT_TRUE(store().store(workspace).journal.empty());
}

// Saves two of three checked-off products to a file and reads the file back as bytes, since the
// mark at its start, the line ends and the quoting are what other programs depend on.
TEST_F(WsStockListScreenTest, ExportWritesTheCheckedProducts) {
  const std::string a = store().seedStock(workspace, "1", "A");
  store().seedProduct(workspace, "p1", "Болт; М6");
  store().seedProduct(workspace, "p2", "Гайка");
  store().seedProduct(workspace, "p3", "Шайба");
  for (const char* id : {"p1", "p2", "p3"}) store().seedReceipt(workspace, a, id, "12.000");
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  // The restoring object is made before the double is installed and lives until the test ends, so
  // its destructor runs on every way out, including a failed ASSERT.
  test::FileDialogsRestore restore;
  auto dialogs = test::FileDialogsDouble::install();
  screen->controller()->setCheckedProductIds({QStringLiteral("p1"), QStringLiteral("p3")});

  // Cancelled: nothing is written.
  test::click(find<QToolButton>(QStringLiteral("stockSaveToFileButton")));
  ASSERT_TRUE(test::waitUntil([&] { return dialogs->saveRequests.size() == 1; }));
  EXPECT_EQ(dialogs->saveRequests[0].proposedName, QStringLiteral("stock_products.csv"));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.csv"));
  dialogs->savePath = path;
  test::click(find<QToolButton>(QStringLiteral("stockSaveToFileButton")));
  ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(path); }));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The file starts with the UTF-8 byte order mark. Its three bytes are skipped below, or they
  // would be taken for part of the first header name.
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QList<QByteArray> lines = bytes.mid(3).split('\n');
  // The header, the two checked products and the empty piece after the last line break. The
  // unchecked "Гайка" would make a fifth, and the third line shows that the nut was skipped and
  // not the washer.
  ASSERT_EQ(lines.size(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lines[i].endsWith('\r')) << i;
  EXPECT_TRUE(lines[1].startsWith("\"Болт; М6\";")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("Шайба;")) << lines[2].toStdString();
  EXPECT_TRUE(lines[1].contains(";12;")) << lines[1].toStdString();
}

// Follows both CSV imports through the documents dialog and the file dialog. A file with known
// column names is rewritten to the canonical header and commas before it is sent, and one with its
// columns in the wrong order is stopped in the client with a notice.
TEST_F(WsStockListScreenTest, CsvImportsSendTheCanonicalFileOrRefuseAWrongHeader) {
  const std::string a = store().seedStock(workspace, "1", "A");
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  test::FileDialogsRestore restore;
  auto dialogs = test::FileDialogsDouble::install();
  const QString english = kStockAndPlanCsvHeaders.englishHeaders().join(u';');
  const auto continueDocuments = [&] {
    QWidget* next = in("documentsDialog", "documentsContinue");
    ASSERT_NE(next, nullptr);
    test::click(next);
  };

  // A cancelled documents dialog asks for no file.
  test::click(find<QToolButton>(QStringLiteral("stockReceiptCsvButton")));
  ASSERT_NE(dialog("documentsDialog"), nullptr);
  dialog("documentsDialog")->reject();
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("documentsDialog"); }));
  // Gives a file dialog that should not be asked for the time to be asked for, before the list of
  // requests is read.
  QTest::qWait(50);
  EXPECT_TRUE(dialogs->openRequests.isEmpty());

  // The receipt: English names with ";" reach the service with the canonical header and ",".
  dialogs->picked = {std::make_shared<test::BytesPickedFile>(
      QStringLiteral("in.csv"), (english + QStringLiteral("\nБолт;;M6;A-1;;7707083893;шт;2;\n")).toUtf8())};
  test::click(find<QToolButton>(QStringLiteral("stockReceiptCsvButton")));
  continueDocuments();
  ASSERT_TRUE(
      test::waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/AddProductCSV") == 1; }));
  const auto upload = lastRequest<zenmor::StockCSVRequest>("AddProductCSV");
  EXPECT_EQ(upload.stock_id(), a);
  // The documents dialog was passed without adding any, so the upload carries none.
  EXPECT_EQ(upload.document_ids_size(), 0);
  const QString sent = QString::fromStdString(upload.data());
  // The file had English names and ";" and the upload must begin with the canonical names and ",".
  // The row check below shows that the separators of the data change too, with the empty fields
  // kept in place.
  EXPECT_TRUE(sent.startsWith(kStockAndPlanCsvHeaders.canonicalHeaders().join(u',') + u'\n'))
      << sent.toStdString();
  EXPECT_TRUE(sent.contains(QStringLiteral("Болт,,M6,A-1,,7707083893,шт,2,"))) << sent.toStdString();
  waitIdle(screen);

  // The inventory with the columns in another order: the snack bar, nothing sent.
  QStringList swapped = kStockAndPlanCsvHeaders.englishHeaders();
  swapped.swapItemsAt(0, 1);
  dialogs->picked = {std::make_shared<test::BytesPickedFile>(QStringLiteral("in.csv"),
                                                             (swapped.join(u';') + u'\n').toUtf8())};
  ASSERT_TRUE(enabled(QStringLiteral("stockInventoryCsvButton")));
  test::click(find<QToolButton>(QStringLiteral("stockInventoryCsvButton")));
  continueDocuments();
  const QString expected = QStringLiteral("Invalid CSV header. Expected: ") +
                           kStockAndPlanCsvHeaders.localizedHeaders().join(u';');
  // Reads the labels of every snack bar in the window, because the notice of the receipt before
  // may still be up beside the new one.
  const auto shownBars = [&] {
    QStringList texts;
    for (AppSnackbar* bar : window.findChildren<AppSnackbar*>())
      for (QLabel* label : bar->findChildren<QLabel*>()) texts.append(label->text());
    return texts;
  };
  ASSERT_TRUE(test::waitUntil([&] { return shownBars().contains(expected); }))
      << shownBars().join(u'|').toStdString();
  EXPECT_EQ(backend.callCount("/zenmor.WsStocksService/InventoryCSV"), 0);
}

// The demo's service told a refused row in Russian in the English interface: the reasons of a receipt's
// refused rows come in the language the client shows its notices in (the inbox is asked in it as the
// session starts and after every switch).
TEST_F(WsStockListScreenTest, TheReasonOfARefusedRowIsInTheInterfacesLanguage) {
  store().seedStock(workspace, "1", "A");
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  test::FileDialogsRestore restore;
  auto dialogs = test::FileDialogsDouble::install();
  const struct {
    const char* language;
    QString reason;
  } cases[] = {
      {"en", QStringLiteral("Line 2: product not found")},
      {"ru", QStringLiteral("Строка 2: товар не найден")},
  };
  int uploads = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    test::runTask(
        ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QString::fromLatin1(c.language))));
    // The refresh is waited for here so that the service knows the new language before the upload;
    // the upload itself is what the test is about.
    test::runTask(NotificationsInboxService::instance().refresh());
    // Clears the notices of the case before, so that the first one found below belongs to this
    // upload.
    for (AppSnackbar* shown : AppTooltipNotifier::instance().snackbars()) delete shown;
    dialogs->picked = {std::make_shared<test::BytesPickedFile>(
        QStringLiteral("in.csv"),
        (kStockAndPlanCsvHeaders.englishHeaders().join(u';') + QStringLiteral("\nВинт;;;;;;шт;1;\n"))
            .toUtf8())};
    test::click(find<QToolButton>(QStringLiteral("stockReceiptCsvButton")));
    QWidget* next = in("documentsDialog", "documentsContinue");
    ASSERT_NE(next, nullptr);
    test::click(next);
    ASSERT_TRUE(test::waitUntil(
        [&] { return backend.callCount("/zenmor.WsStocksService/AddProductCSV") == uploads + 1; }));
    ++uploads;
    waitIdle(screen);
    // The reasons come first, in red; the count beside them.
    const QList<AppSnackbar*> shown = AppTooltipNotifier::instance().snackbars();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first()->status(), AppMessageStatus::error);
    EXPECT_EQ(shown.first()->texts().first(), c.reason) << shown.first()->texts().join(" | ").toStdString();
  }
}

// A stock's own export comes back in: saved from one stock, the file books every product into another
// stock as a receipt and counts them again in its own stock as an inventory. A row that names no
// product of the workspace is refused alone, and the service's reason shows with the count.
TEST_F(WsStockListScreenTest, AStocksOwnExportImportsBackAsAReceiptAndAnInventory) {
  const std::string a = store().seedStock(workspace, "1", "A");
  const std::string b = store().seedStock(workspace, "2", "B");
  auto& catalogue = backend.state().area<test::FakeWsProducts>();
  // Seeds a catalogue product with a unit that has both a short and a full name, so the export
  // writes the pair and the import has to read it back. The id is the one the catalogue gives, not
  // one chosen here.
  const auto product = [&](const char* name, const char* model, const char* article) {
    zenmor::WsProduct p;
    p.set_name(name);
    p.set_model(model);
    p.set_article(article);
    p.set_is_active(true);
    p.mutable_units()->mutable_base()->set_name("шт");
    p.mutable_units()->mutable_base()->set_full_name("штука");
    p.mutable_units()->mutable_base()->set_to_base("1");
    return catalogue.seedProduct(workspace, p);
  };
  // The separator in one name and the quotes in the other make the export quote its fields; the
  // import finds the products only if it undoes this exactly.
  const std::string bolt = product("Болт; М6", "DIN 933", "B-06");
  const std::string nut = product("Гайка \"М6\"", "", "N-6");
  const std::string washer = product("Шайба", "", "");
  store().seedReceipt(workspace, a, bolt, "12");
  store().seedReceipt(workspace, a, nut, "7.5");
  store().seedReceipt(workspace, a, washer, "3");
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  test::FileDialogsRestore restore;
  auto dialogs = test::FileDialogsDouble::install();
  // Reads the fake's own balances, not the screen. A product the stock has never had gives "-", so
  // it cannot be mistaken for a balance of zero.
  const auto balance = [&](const std::string& stock, const std::string& id) {
    const auto& balances = store().store(workspace).balances;
    const auto inStock = balances.find(stock);
    if (inStock == balances.end() || !inStock->second.count(id)) return std::string("-");
    return inStock->second.at(id);
  };
  // Runs one import through the documents step and waits for the method's total number of calls,
  // so a second import by the same method has to pass 2.
  const auto upload = [&](const char* button, const QString& path, const char* method, int calls) {
    dialogs->picked = {std::make_shared<QFilePickedFile>(path)};
    test::click(find<QToolButton>(QString::fromLatin1(button)));
    QWidget* next = in("documentsDialog", "documentsContinue");
    ASSERT_NE(next, nullptr);
    test::click(next);
    ASSERT_TRUE(test::waitUntil(
        [&] { return backend.callCount(std::string("/zenmor.WsStocksService/") + method) == calls; }));
    waitIdle(screen);
  };

  // 1. The bolt and the nut of A, saved.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("stock_products.csv"));
  dialogs->savePath = path;
  screen->controller()->setCheckedProductIds({QString::fromStdString(bolt), QString::fromStdString(nut)});
  test::click(find<QToolButton>(QStringLiteral("stockSaveToFileButton")));
  // The size is checked as well, since a file can exist for a moment before its content is
  // written.
  ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(path) && QFile(path).size() > 0; }));

  // 2. Received into B: both products, with A's quantities; the count shows, alone.
  clickRow(screen->treeView(), 2);
  waitIdle(screen);
  for (AppSnackbar* bar : AppTooltipNotifier::instance().snackbars()) delete bar;
  upload("stockReceiptCsvButton", path, "AddProductCSV", 1);
  EXPECT_EQ(balance(b, bolt), "12");
  EXPECT_EQ(balance(b, nut), "7.5");
  // The washer was not checked when the file was saved, so nothing of it may arrive in B.
  EXPECT_EQ(balance(b, washer), "-");
  ASSERT_TRUE(test::waitUntil([&] { return screen->controller()->products().size() == 2; }));
  AppSnackbar* shown = AppTooltipNotifier::instance().currentSnackbar();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->status(), AppMessageStatus::info) << shown->texts().join(" | ").toStdString();
  EXPECT_EQ(shown->texts().size(), 1) << shown->texts().join(" | ").toStdString();
  EXPECT_TRUE(shown->texts().first().contains("(2)")) << shown->texts().first().toStdString();

  // 3. Counted again in A as an inventory: the balances stay what the file says.
  clickRow(screen->treeView(), 1);
  waitIdle(screen);
  for (AppSnackbar* bar : AppTooltipNotifier::instance().snackbars()) delete bar;
  upload("stockInventoryCsvButton", path, "InventoryCSV", 1);
  EXPECT_EQ(balance(a, bolt), "12");
  EXPECT_EQ(balance(a, nut), "7.5");
  // The washer is not in the file, and an inventory from a file leaves such products as they were
  // instead of setting them to zero.
  EXPECT_EQ(balance(a, washer), "3");
  shown = AppTooltipNotifier::instance().currentSnackbar();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->status(), AppMessageStatus::info) << shown->texts().join(" | ").toStdString();

  // 4. The same file with a row of a product the workspace does not have: the other rows are booked,
  // and the service's reason shows in red, the count with its errors beside it as a warning.
  QFile file(path);
  // Adds the row after the exported ones, with the same separator and line end as the export
  // itself uses.
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write(QStringLiteral("Винт;;;;;;шт;1;\r\n").toUtf8());
  file.close();
  clickRow(screen->treeView(), 2);
  waitIdle(screen);
  for (AppSnackbar* bar : AppTooltipNotifier::instance().snackbars()) delete bar;
  upload("stockReceiptCsvButton", path, "AddProductCSV", 2);
  // The receipt adds to what B got in step 2: 12 + 12 is 24 and 7.5 + 7.5 is 15. That the second
  // import counts again also shows that a refused row does not hold back the good ones.
  EXPECT_EQ(balance(b, bolt), "24");
  EXPECT_EQ(balance(b, nut), "15");
  const QList<AppSnackbar*> boxes = AppTooltipNotifier::instance().snackbars();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0]->status(), AppMessageStatus::error);
  EXPECT_EQ(boxes[0]->texts(), QStringList{QStringLiteral("Строка 4: товар не найден")});
  EXPECT_EQ(boxes[1]->status(), AppMessageStatus::warn);
  ASSERT_EQ(boxes[1]->texts().size(), 1);
  EXPECT_TRUE(boxes[1]->texts().first().contains("2")) << boxes[1]->texts().first().toStdString();
}

// With the root row selected the same create button leads to a top-level stock, which begins with
// the choice of an organisation. The INN and the name in the request come from that choice.
TEST_F(WsStockListScreenTest, ATopLevelStockTakesTheChosenOrganisation) {
  zenmor::Org org;
  org.set_inn("7736207543");
  org.set_short_name("Ромашка");
  org.set_full_name("ООО Ромашка");
  backend.state().area<test::FakeOrgs>().seedOrg(org);
  store().seedStock(workspace, "1", "A");
  // Opened without a click on any stock: with a stock selected the button would make a sub-stock
  // of it.
  WsStockListScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);

  test::click(find<QToolButton>(QStringLiteral("stockCreateButton")));
  auto* search = in<QLineEdit>("orgSearchDialog", "pickerSearchEdit");
  ASSERT_NE(search, nullptr);
  search->insert(QStringLiteral("Ромашка"));
  auto* hits = in<PickerListView>("orgSearchDialog", "orgSearchList");
  ASSERT_NE(hits, nullptr);
  // The search answers later than the typing, so the single hit is waited for before it is
  // clicked.
  ASSERT_TRUE(test::waitUntil([&] { return hits->model()->rowCount() == 1; }));
  QTest::mouseClick(hits->viewport(), Qt::LeftButton, {},
                    hits->visualRect(hits->model()->index(0, 0)).center());
  // The stock takes the organisation's name.
  save("createTopLevelStockDialog");
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/CreateStock") == 1; }));
  const auto created = lastRequest<zenmor::CreateStockRequest>("CreateStock");
  EXPECT_EQ(created.inn(), "7736207543");
  // The organisation has a short and a full name; the stock takes the short one. Nothing was typed
  // into the name field before saving.
  EXPECT_EQ(created.name(), "Ромашка");
  // The stock "1" exists already, so the next path at the top level is "2".
  EXPECT_EQ(created.path(), "2");
  EXPECT_FALSE(created.is_provider());
}

// A product missing from the receipt's search can be made on the spot and is then the one
// received, without being searched for again. The test checks both requests: the new product with
// the form's defaults and the journal entry for the selected stock.
TEST_F(WsStockListScreenTest, AProductMadeInTheReceiptSearchIsTheOneReceived) {
  const std::string a = store().seedStock(workspace, "1", "A");
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);

  test::click(find<QToolButton>(QStringLiteral("stockReceiptButton")));
  test::click(in("productSearchDialog", "productSearchAdd"));
  auto* name = in<org_form::FormTextField>("productFormDialog", "productName");
  ASSERT_NE(name, nullptr);
  name->edit()->insert(QStringLiteral("Винт М4"));
  QTest::keyClick(name->edit(), Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount("/zenmor.WsProductsService/Create") == 1; }));
  const auto request =
      backend.lastCall("/zenmor.WsProductsService/Create")->requestAs<zenmor::CreateProductRequest>();
  EXPECT_EQ(request.name(), "Винт М4");
  // Only the name was typed, so these are the form's own defaults: a base unit without a name that
  // counts as 1 of itself, and a precision of 3.
  EXPECT_EQ(request.units().base().name(), "");
  EXPECT_EQ(request.units().base().to_base(), "1");
  EXPECT_EQ(request.units().precision(), 3);

  // The new product is read back and goes straight into the receipt.
  auto* quantity = in<QLineEdit>("addProductToStockDialog", "receiptQuantityField");
  ASSERT_NE(quantity, nullptr);
  // The search has to be closed by now, so that the user is not led back to it after the product
  // was made.
  EXPECT_FALSE(isOpen("productSearchDialog"));
  type(quantity, QStringLiteral("5"));
  save("addProductToStockDialog");
  ASSERT_TRUE(
      test::waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/CreateJournalEntry") == 1; }));
  EXPECT_EQ(lastRequest<zenmor::CreateJournalEntryRequest>("CreateJournalEntry").stock_dt_id(), a);
}

// Two files that give nothing to import end before any call to the service. They differ in what
// the user is told: a file that cannot be read brings a notice, an empty one does not.
TEST_F(WsStockListScreenTest, AnUnreadableOrEmptyFileSendsNothing) {
  store().seedStock(workspace, "1", "A");
  WsStockListScreen* screen = openOnFirstStock();
  ASSERT_NE(screen, nullptr);
  test::FileDialogsRestore restore;
  auto dialogs = test::FileDialogsDouble::install();
  // Reading a file is tried again after a pause; here the pause ends at once, so the unreadable
  // file fails without holding up the test.
  setReadRetryWaitForTesting([](int) -> QCoro::Task<> { co_return; });

  const struct {
    const char* what;
    std::shared_ptr<PickedFile> file;
    bool errorShown;
  } cases[] = {
      {"unreadable", std::make_shared<QFilePickedFile>(QStringLiteral("/nonexistent/stock.csv")), true},
      {"empty", std::make_shared<test::BytesPickedFile>(QStringLiteral("empty.csv"), QByteArray()), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (AppSnackbar* bar : AppTooltipNotifier::instance().snackbars()) delete bar;
    dialogs->picked = {c.file};
    // The requests for files add up over the cases, so the number before the click is kept to see
    // that this case asked once more.
    const qsizetype asked = dialogs->openRequests.size();
    test::click(find<QToolButton>(QStringLiteral("stockInventoryCsvButton")));
    test::click(in("documentsDialog", "documentsContinue"));
    ASSERT_TRUE(test::waitUntil([&] { return dialogs->openRequests.size() == asked + 1; }));
    // Both outcomes are partly about something not happening, so the import gets some time to
    // finish before the notice and the calls are looked at.
    QTest::qWait(100);
    EXPECT_EQ(!snackbarText().isEmpty(), c.errorShown) << snackbarText().toStdString();
    EXPECT_EQ(backend.callCount("/zenmor.WsStocksService/InventoryCSV"), 0);
  }
  // Takes the replaced pause away again, as it was set through a free function and would last
  // beyond this test.
  setReadRetryWaitForTesting({});
}

// A transfer or an inventory lists every checked product with a quantity to type: a stock of twenty
// thousand products, all checked, built a line edit with a style sheet of its own for each, and the
// dialog took many seconds to open and to close. Names of a quarter of a megabyte of short lines are
// the table's to bound. Each dialog opens and closes within the bound of the interface thread's work.
TEST_F(WsStockListScreenTest, TransferAndInventoryOfThousandsOfProductsOpenAndCloseInTime) {
  const struct {
    const char* what;
    int products;
    std::string (*name)(int index);
  } cases[] = {
      {"20,000 products", 20000, [](int i) { return "Болт М" + std::to_string(i); }},
      {"five names of 256 KB of short lines", 5, [](int) { return test::manyShortLines(256 * 1024); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The number of products serves as the stock's path, which keeps the two top-level stocks
    // apart, and the case's text is its name, by which it is clicked below. The first stock stays
    // in the workspace while the second case runs.
    const std::string stock = store().seedStock(workspace, std::to_string(c.products), c.what);
    for (int i = 0; i < c.products; ++i) {
      // The ids contain the number of products of the case, so the products of the second case do
      // not overwrite those of the first.
      const std::string id = "p" + std::to_string(c.products) + "-" + std::to_string(i);
      store().seedProduct(workspace, id, c.name(i));
      store().seedReceipt(workspace, stock, id, "5");
    }
    WsStockListScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    clickStock(screen->treeView(), QString::fromUtf8(c.what));
    // Loading the balances gets up to a minute and is not measured; the bound of this test is on
    // the dialogs.
    ASSERT_TRUE(test::waitUntil(
        [&] { return idle(screen) && screen->controller()->products().size() == qsizetype(c.products); },
        std::chrono::seconds(60)));
    QHeaderView* header = screen->productsTable()->gridView()->horizontalHeader();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
    // Confirms that the one click in the header has checked every product, as a dialog with fewer
    // lines would make the measured times worthless.
    ASSERT_EQ(screen->controller()->checkedProductIds().size(), qsizetype(c.products));
    for (const char* operation : {"stockTransferButton", "stockInventoryButton"}) {
      const QString dialogName = operation == std::string("stockTransferButton")
                                     ? QStringLiteral("stockTransferDialog")
                                     : QStringLiteral("stockInventoryDialog");
      SCOPED_TRACE(dialogName.toStdString());
      qint64 started = test::threadCpuMs();
      test::click(find<QToolButton>(QString::fromLatin1(operation)));
      // The guarded pointer turns null when the dialog is destroyed. That is what the wait after
      // reject() looks for, so the time to close includes taking down all of the dialog's lines
      // and not just hiding them.
      const QPointer<AppModalDialog> shown = dialog(dialogName.toLatin1().constData());
      ASSERT_NE(shown, nullptr);
      (void)window.grab();
      // Read after the grab, so the first drawing of the dialog counts as part of opening it.
      const qint64 opened = test::threadCpuMs() - started;
      started = test::threadCpuMs();
      shown->reject();
      ASSERT_TRUE(test::waitUntil([&] { return !shown; }, std::chrono::seconds(60)));
      const qint64 closed = test::threadCpuMs() - started;
      std::cout << "  " << dialogName.toStdString() << " of " << c.what << ": open " << opened
                << " ms, close " << closed << " ms" << std::endl;
      EXPECT_LT(opened, test::kHostileBoundMs);
      EXPECT_LT(closed, test::kHostileBoundMs);
    }
  }
}

}  // namespace

// A stock whose name and INN are ten megabytes each: every paint of its row elided both whole, and
// selecting it took half a minute; the row is drawn from the start that fits.
TEST_F(WsStockListScreenTest, AStockWithATenMegabyteNameAndInnIsSelectedInBoundedTime) {
  // 10 × 1024 × 1024 is 10,485,760 letters without a space, so there is no place to break the
  // text. The same text is used as the name and as the INN.
  const std::string huge(10 * 1024 * 1024, 'w');
  store().seedStock(workspace, "1", huge, huge);
  store().seedStock(workspace, "2", "Второй склад");
  WsStockListScreen* screen = openScreen();
  ASSERT_TRUE(screen);
  (void)window.grab();
  // The first drawing of the tree is done before the clock starts. What is measured is the click,
  // the loading of the balances and the drawing of the selected row.
  const qint64 started = test::threadCpuMs();
  clickRow(screen->treeView(), 1);
  ASSERT_TRUE(test::waitUntil([&] { return idle(screen) && screen->controller()->selectedNode(); }));
  (void)window.grab();
  const qint64 ms = test::threadCpuMs() - started;
  EXPECT_LT(ms, 1000) << "selecting and painting took " << ms << " ms";
  // The stock keeps its whole name; only the drawing is limited. Cutting the text in the data
  // would make the test fast too, but this check would fail.
  EXPECT_EQ(screen->controller()->selectedNode()->stock.name.size(), qsizetype(huge.size()));
}
