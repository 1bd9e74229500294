// The supply-plan screen on its route against the fake service, driven as a user drives it: the tree,
// the positions table with its search and actions, editing and deleting positions, and the
// substitutions dialog of a position.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>

#include "api/pb/ws_products.pb.h"
#include "api/pb/ws_stocks.pb.h"
#include "api/pb/ws_supply_plans.pb.h"
#include "controller/apps/workspace/ws_supply_plan_list_controller.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/products_use_cases.h"
#include "fake_backend/fake_documents.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_products.h"
#include "fake_backend/fake_ws_stocks.h"
#include "fake_backend/fake_ws_supply_plans.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/picked_file.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/documents/documents_dialog_hook.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/linked_items_dialog.h"
#include "helpers/widgets/kit/my_button.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/hostile_answers.h"
#include "support/hostile_texts.h"
#include "support/outside_field_text.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "support/workspace_pages_test.h"
#include "view/apps/workspace/ws_supply_plan_list_screen.h"

namespace {

// Stem of the full call path: a test appends the method name, as in kPlans + "Update", and uses
// the result to count, await or read calls on the fake backend. The trailing slash is part of it.
const std::string kPlans = "/zenmor.WsSupplyPlansService/";

// Types text as key presses carrying it, whatever its script.
void typeInto(QWidget* widget, const QString& text) {
  // The loop goes by UTF-16 unit, one key press per QChar. Cyrillic letters are one unit each,
  // while a character outside the basic plane would arrive as two separate presses.
  for (const QChar c : text) {
    // The key code is 0, so the receiving field has just the event's text to go by. That is what
    // lets Cyrillic through, for which there is no plain Qt key to press on every layout.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    // Delivery is synchronous: the field has handled one character before the next is sent, so the
    // typing order holds.
    QApplication::sendEvent(widget, &press);
  }
}

// The open dialog answering with a file of the given bytes.
class BytesDialogs : public FileDialogs {
 public:
  explicit BytesDialogs(QByteArray bytes) : _bytes(std::move(bytes)) {}
  // Saving answers with no path, the same value a caller gets when nothing was chosen.
  QCoro::Task<std::optional<QString>> saveFile(QWidget*, SaveFileRequest) override { co_return std::nullopt; }
  QCoro::Task<std::shared_ptr<PickedFile>> openFile(QWidget*, OpenFileRequest request) override {
    // Recorded before anything else, so a non-empty lastFilter tells a test that the import has
    // got as far as asking for a file.
    lastFilter = request.nameFilter;
    // The file lies in dir, which is removed together with this object. The object therefore has
    // to stay alive until the picked file has been read.
    const QString path = dir.filePath(QStringLiteral("plan.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(_bytes);
    // Closing flushes the bytes to disk, so whoever opens the path through the returned picked
    // file finds the whole content.
    file.close();
    co_return std::make_shared<QFilePickedFile>(path);
  }
  // Empty until openFile runs. Tests read it both ways: importCsv waits for it to fill, and the
  // documents test requires it to stay empty when the import ends early.
  QString lastFilter;
  QTemporaryDir dir;

 private:
  QByteArray _bytes;
};

// The stock tree of the screen on the route, drawn: its rows are found by their stock and clicked where
// the pointer clicks them.
enum class TreePart { row, checkBox, expander };

WsSupplyPlanListScreen* shownScreen() {
  // The cast gives null when there is no current page or the page is of another type, so callers
  // can poll this while the route is still opening.
  return qobject_cast<WsSupplyPlanListScreen*>(NavigationService::navigatorKey().currentPage());
}
// The tree's row of the stock, or -1.
int treeRowOf(const std::string& stockId) {
  // A missing screen, a missing tree and a hidden tree all end in -1, which makes this usable as a
  // wait condition before the screen is ready.
  StockTreeView* tree = shownScreen() ? shownScreen()->tree() : nullptr;
  if (!tree || !tree->isVisible()) return -1;
  const QList<StockTreeRow>& rows = tree->treeModel()->rows();
  // Row 0 is the root row, which stands for no stock, so the search starts at 1. A found row is
  // therefore above 0, which is why waits test "> 0". Only rows now in the model count: a child of
  // a collapsed stock gives -1.
  for (int i = 1; i < int(rows.size()); ++i)
    if (rows[i].node->stock.id == QString::fromStdString(stockId)) return i;
  return -1;
}
// The assertions here return from this helper alone; the calling test goes on after a failure and
// fails on what it checks next.
void clickTree(int row, TreePart part) {
  ASSERT_NE(shownScreen(), nullptr);
  StockTreeView* tree = shownScreen()->tree();
  ASSERT_GE(row, 0);
  // The rectangles below are in viewport coordinates and the click goes to the viewport, so the
  // row has to be scrolled into view first. With thousands of rows it could otherwise lie outside
  // the visible area.
  tree->scrollTo(tree->treeModel()->index(row));
  const QRect rect = part == TreePart::expander   ? tree->expanderRect(row)
                     : part == TreePart::checkBox ? tree->checkBoxRect(row)
                                                  : tree->rowRect(row);
  // An empty rectangle means that the row has no such part, as the root row has no check box.
  // Clicking the centre of one would hit an arbitrary point.
  ASSERT_FALSE(rect.isEmpty());
  // A check box or an expander is clicked at its centre, a row 20 pixels in from its right edge at
  // mid height. For a row 300 pixels wide starting at 0, right() is 299 and the click lands at x =
  // 279.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    part == TreePart::row ? QPoint(rect.right() - 20, rect.center().y()) : rect.center());
}
void clickStock(const std::string& stockId, TreePart part) {
  // The row is looked up at the moment of the click, because expanding a stock or reloading the
  // tree shifts the indices.
  const int row = treeRowOf(stockId);
  ASSERT_GE(row, 0) << stockId;
  clickTree(row, part);
}

// Gives each test a workspace with two stock trees and three planned positions, opened on the
// screen. Helpers that read the page find it anew on each call, so they follow the navigator when
// a test opens the route again, and the waiting ones let the controller finish before widgets are
// read.
class WsSupplyPlanListScreenTest : public test::WorkspacePagesTest {
 protected:
  void SetUp() override {
    test::WorkspacePagesTest::SetUp();
    auto& stocks = backend.state().area<test::FakeWsStocks>();
    // The dotted path places a stock in a tree: "1" and "2" are top-level and "1.1" lies under
    // "1". With main or shop as the target, the only top-level stock outside the target's own tree
    // is "2".
    main = stocks.seedStock(workspaceId, "1", "Главный склад");
    shop = stocks.seedStock(workspaceId, "1.1", "Торговый зал");
    supplier = stocks.seedStock(workspaceId, "2", "Поставщик", "7736207543", true);
    auto& plans = backend.state().area<test::FakeWsSupplyPlans>();
    // The quantities "12.500" here and "3.0" below carry trailing zeros, so that tests can tell
    // the stored text from the short form the table shows.
    bolt = plans.seedPosition(workspaceId, {.providerId = supplier,
                                            .targetId = main,
                                            .productId = "p-bolt",
                                            .productName = "Болт М6",
                                            .productModel = "DIN 933",
                                            .unitName = "шт",
                                            .plannedQty = "12.500"});
    // The only seeded position with a note, and the one whose stored quantity "3.0" the edit test
    // sees as "3" in the form.
    nut = plans.seedPosition(workspaceId, {.providerId = supplier,
                                           .targetId = main,
                                           .productId = "p-nut",
                                           .productName = "Гайка М6",
                                           .unitName = "шт",
                                           .plannedQty = "3.0",
                                           .note = "к пятнице"});
    washer = plans.seedPosition(workspaceId, {.providerId = supplier,
                                              .targetId = main,
                                              .productId = "p-washer",
                                              .productName = "Шайба",
                                              .unitName = "шт",
                                              .plannedQty = "7"});
    // Opened after the seeding, so the first load of the tree already finds the stocks.
    open(QStringLiteral("/app/ws/supply-plans"));
    // A fatal failure here keeps the test body from running, so the tests may use screen() and
    // controller() without checking for null. The message names the route and page reached
    // instead.
    ASSERT_TRUE(test::waitUntil([&] { return screen() && treeRowOf(main) > 0; }))
        << navigator().currentRoute().toStdString() << " "
        << (navigator().currentPage() ? navigator().currentPage()->metaObject()->className() : "none");
  }

  static WsSupplyPlanListScreen* screen() {
    return qobject_cast<WsSupplyPlanListScreen*>(navigator().currentPage());
  }
  // Dereferences the screen without a check: call it only while the supply-plan page is the
  // current one.
  static WsSupplyPlanListController* controller() { return screen()->controller(); }
  template <typename T>
  static T* part(const QString& name) {
    // Null both when the page is another one and when no child has that name and type. The helpers
    // built on this, such as counter(), dereference the result, so they need the screen to be
    // open.
    WsSupplyPlanListScreen* s = screen();
    return s ? s->findChild<T*>(name) : nullptr;
  }
  static QToolButton* button(const char* name) { return part<QToolButton>(QString::fromLatin1(name)); }
  static GenericTable* table() { return part<GenericTable>(QStringLiteral("supplyPlanTable")); }
  static QString counter() { return part<QLabel>(QStringLiteral("supplyPlanCounter"))->text(); }
  static QStringList productColumn() {
    QStringList names;
    // Reads the rows the table holds at this moment, in their shown order. After a search or a
    // check the result therefore reflects both the filtering and the checked positions moved to
    // the top.
    for (const GenericTableRow& r : table()->gridRows()) names << r.value(u"product").toString();
    return names;
  }
  void selectStock(const std::string& stockId) {
    // The row may not exist yet after a reload or an expansion, so its arrival is awaited before
    // the click. A stock under a collapsed parent never gets one; expand the parent first.
    ASSERT_TRUE(test::waitUntil([&] { return treeRowOf(stockId) > 0; }));
    clickStock(stockId, TreePart::row);
    // Both conditions are needed: the selection names the stock, and the end of loading means that
    // the positions in the controller are no longer on their way.
    ASSERT_TRUE(test::waitUntil([&] {
      return controller()->selectedNode() &&
             controller()->selectedNode()->stock.id == QString::fromStdString(stockId) &&
             !controller()->isPlansLoading();
    }));
    // Lets pending events run, so that the table and the buttons have caught up with the
    // controller before the caller reads them.
    QApplication::processEvents();
  }
  void checkPlans(const QStringList& productNames) {
    // Checks through the controller rather than by clicks. It sets the state to true instead of
    // toggling it, so a position that is already checked stays so, and a name without a position
    // is passed over.
    for (const SupplyPlan& plan : controller()->plans())
      if (productNames.contains(plan.productName)) controller()->setPlanSelected(plan.id, true);
  }
  template <typename T = QWidget>
  T* inDialog(const QString& name) {
    // Looks only inside the dialog shown at the moment. With a form open above a list, the list's
    // widgets are not found until the form closes, so a null result can also be awaited as the
    // sign that a form has gone.
    AppModalDialog* dialog = test::shownDialog(&window);
    return dialog ? dialog->findChild<T*>(name) : nullptr;
  }
  void TearDown() override {
    // The shared file dialogs outlive a single test, so the fake is taken out before the base
    // class tears down and the next test starts without it.
    FileDialogs::setSharedForTesting(nullptr);
    test::WorkspacePagesTest::TearDown();
  }
  // The paths the open stock picker shows, once it shows `count` rows.
  QStringList pickerPaths(int count) {
    // Filled by the polls below and kept if the wait runs out, so the caller's comparison fails
    // showing the rows that were last seen. If no picker appeared, the list is empty.
    QStringList paths;
    test::waitUntil([&] {
      auto* view = inDialog<StockTreeView>(QStringLiteral("stockPickerTree"));
      if (!view) return false;
      // Cleared on each poll, since a picker that is still loading is read several times and its
      // rows would otherwise pile up.
      paths.clear();
      for (const StockTreeRow& r : view->treeModel()->rows()) paths << r.node->stock.path;
      return int(paths.size()) == count;
    });
    return paths;
  }
  // Needs the picker to be open with its rows loaded, which callers make sure of through
  // pickerPaths.
  void pickInPicker(const QString& path) {
    auto* view = inDialog<StockTreeView>(QStringLiteral("stockPickerTree"));
    ASSERT_NE(view, nullptr);
    // Stays -1 when no row has the path, and the assertion after the loop then names the path that
    // was missing.
    int index = -1;
    for (int i = 0; i < int(view->treeModel()->rows().size()); ++i)
      if (view->treeModel()->rows()[i].node->stock.path == path) index = i;
    ASSERT_GE(index, 0) << path.toStdString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->rowRect(index).center());
    // The click on a row only marks it; the save button confirms the choice. If the stock may not
    // be chosen, the picker stays open and a test can pick again.
    test::click(inDialog<QWidget>(QStringLiteral("dialogSaveButton")));
  }
  // Drives the import of a file from the button up to the file dialog. A target whose tree is not
  // that of "2" must be selected beforehand, since the button is off without one and the picker is
  // expected to offer just "2".
  void importCsv(const QByteArray& bytes) {
    auto dialogs = std::make_shared<BytesDialogs>(bytes);
    // The fake goes in before the button is clicked. It is a new one for each import, so its
    // lastFilter starts empty even after an earlier file.
    FileDialogs::setSharedForTesting(dialogs);
    // Enabled again once the last operation has ended.
    ASSERT_TRUE(test::waitUntil([&] { return button("supplyPlanImportCsv")->isEnabled(); }));
    test::click(button("supplyPlanImportCsv"));
    // The provider: top-level stocks outside the target's own tree.
    ASSERT_EQ(pickerPaths(1), QStringList({"2"}));
    pickInPicker(QStringLiteral("2"));
    // Returns once the file has been asked for, not when the import is over. The caller then waits
    // for the upload, or for the message refusing the file.
    ASSERT_TRUE(test::waitUntil([&] { return !dialogs->lastFilter.isEmpty(); }));
  }

  // Ids given out by the fakes, kept as std::string because the request messages carry that type;
  // they are turned into QString where the controller or the tree needs one.
  std::string main, shop, supplier, bolt, nut, washer;
};

TEST_F(WsSupplyPlanListScreenTest, SelectingAStockShowsItsPositionsAndEnablesTheActionsThatFit) {
  // Nothing selected: the root row, the hint, no adding.
  ASSERT_GE(screen()->tree()->treeModel()->rows().size(), 1);
  // Row 0 exists before any stock is selected and carries a translated title instead of a stock
  // name.
  EXPECT_EQ(screen()->tree()->rowLook(0).name, tr_(QStringLiteral("ws_nav_warehouses")));
  EXPECT_TRUE(screen()->tree()->rowLook(0).bold) << "the root row is selected at first";
  EXPECT_TRUE(screen()->tree()->checkBoxRect(0).isEmpty()) << "the root row has no check box";
  EXPECT_FALSE(button("supplyPlanAdd")->isEnabled());
  EXPECT_FALSE(button("supplyPlanImportCsv")->isEnabled());
  EXPECT_FALSE(button("supplyPlanMoveStock")->isEnabled());
  EXPECT_EQ(table()->props().emptyText, QStringLiteral("Select a stock in the tree to see its supply plan"));

  selectStock(main);
  EXPECT_EQ(productColumn(), QStringList({"Болт М6", "Гайка М6", "Шайба"}));
  // Quantities in their short form.
  EXPECT_EQ(table()->gridRows()[0].value(u"quantity").toString(), QStringLiteral("12.5"));
  // The seeded "3.0" loses its point along with the zero, while "12.500" above keeps the digit
  // that counts.
  EXPECT_EQ(table()->gridRows()[1].value(u"quantity").toString(), QStringLiteral("3"));
  // Without a search the counter is the bare total; with one it becomes matches over total, such
  // as "1/3".
  EXPECT_EQ(counter(), QStringLiteral("3"));
  EXPECT_TRUE(button("supplyPlanAdd")->isEnabled());
  EXPECT_TRUE(button("supplyPlanEditStock")->isEnabled());
  // Editing acts on a checked position, and selecting a stock checks none.
  EXPECT_FALSE(button("supplyPlanEdit")->isEnabled());

  // With a stock checked, adding is off even though a stock is selected.
  clickStock(supplier, TreePart::checkBox);
  // Selecting main made the first list call and the check makes the second. Waiting for the end of
  // loading alone could succeed before the second load had begun.
  ASSERT_TRUE(test::waitUntil([&] {
    return !controller()->checkedStockIds().isEmpty() && backend.callCount(kPlans + "ListPaginated") >= 2 &&
           !controller()->isPlansLoading();
  }));
  EXPECT_FALSE(button("supplyPlanAdd")->isEnabled());
  EXPECT_FALSE(button("supplyPlanImportCsv")->isEnabled());
  // With a stock checked there is something to list for, so the text no longer asks the user to
  // select one.
  EXPECT_EQ(table()->props().emptyText, QStringLiteral("No positions in the plan"));
}

TEST_F(WsSupplyPlanListScreenTest, ACheckedPositionStaysOnTopWhileTheSearchHidesIt) {
  selectStock(main);
  checkPlans({"Шайба"});
  QApplication::processEvents();
  // One checked position turns editing on and adding off, although main is still the selected
  // stock.
  EXPECT_TRUE(button("supplyPlanEdit")->isEnabled());
  EXPECT_FALSE(button("supplyPlanAdd")->isEnabled());

  // Lower case and the reverse word order of "Гайка М6": the words are matched one by one and
  // without regard to case. "Болт М6" has only one of the two and drops out.
  typeInto(table()->searchField(), QStringLiteral("м6 гайка"));
  ASSERT_TRUE(test::waitUntil([&] { return productColumn().size() == 2; }));
  // "Шайба" matches neither word and is there only because it is checked; it comes before the real
  // match.
  EXPECT_EQ(productColumn(), QStringList({"Шайба", "Гайка М6"}));
  // The checked position that was kept on top does not count as a match: one of three, although
  // two rows are shown.
  EXPECT_EQ(counter(), QStringLiteral("1/3"));
  // The note and the stored quantity are searched too.
  table()->searchField()->clear();
  // This is the stored text of the bolt's quantity; its cell shows "12.5", so a search over the
  // displayed values alone would miss it. The input is plain ASCII, so QTest can type it.
  QTest::keyClicks(table()->searchField(), QStringLiteral("12.500"));
  ASSERT_TRUE(test::waitUntil([&] { return counter() == QStringLiteral("1/3"); }));
  EXPECT_EQ(productColumn(), QStringList({"Шайба", "Болт М6"}));
}

TEST_F(WsSupplyPlanListScreenTest, EditingAndDeletingPositionsGoThroughTheirDialogs) {
  selectStock(main);
  checkPlans({"Гайка М6"});
  QApplication::processEvents();
  test::click(button("supplyPlanEdit"));
  ASSERT_TRUE(test::waitUntil([&] { return test::shownDialog(&window) != nullptr; }));
  auto* quantity =
      test::shownDialog(&window)->findChild<QLineEdit*>(QStringLiteral("supplyPlanQuantityField"));
  ASSERT_NE(quantity, nullptr);
  // The form starts from the short form of the stored "3.0".
  EXPECT_EQ(quantity->text(), QStringLiteral("3"));
  // With the old text selected, the first typed character replaces it; otherwise the digits would
  // be added to the "3".
  quantity->selectAll();
  // A decimal comma is accepted in the field, and the request checked below carries a point.
  QTest::keyClicks(quantity, QStringLiteral("1,5"));
  QTest::keyClick(quantity, Qt::Key_Return);
  ASSERT_TRUE(backend.waitForCalls(kPlans + "Update", 1));
  EXPECT_EQ(backend.lastCall(kPlans + "Update")->requestAs<zenmor::UpdateSupplyPlanRequest>().planned_qty(),
            "1.5");
  // The call arriving at the backend is not the end of the operation. The next step needs the form
  // closed and the controller free again.
  ASSERT_TRUE(
      test::waitUntil([&] { return test::shownDialog(&window) == nullptr && !controller()->isBusy(); }));

  // Deleting three positions asks with their count.
  checkPlans({"Болт М6", "Гайка М6", "Шайба"});
  QApplication::processEvents();
  test::click(button("supplyPlanDelete"));
  ASSERT_TRUE(
      test::waitUntil([&] { return inDialog<QWidget>(QStringLiteral("confirmDeleteButton")) != nullptr; }));
  // Nothing is deleted until this confirmation. All three ids then travel in a single DeleteBatch
  // request.
  test::click(inDialog<QWidget>(QStringLiteral("confirmDeleteButton")));
  ASSERT_TRUE(backend.waitForCalls(kPlans + "DeleteBatch", 1));
  EXPECT_EQ(backend.lastCall(kPlans + "DeleteBatch")->requestAs<zenmor::UUIDArrayRequest>().ids_size(), 3);
  ASSERT_TRUE(test::waitUntil([&] { return controller()->plans().isEmpty() && !controller()->isBusy(); }));
  // Only the end of the text is compared, so whatever the snackbar puts before the message does
  // not matter.
  EXPECT_TRUE(snackbarText().endsWith(QStringLiteral("Positions deleted: 3")))
      << snackbarText().toStdString();
}

TEST_F(WsSupplyPlanListScreenTest, ACsvFileGoesUpWithTheCanonicalHeaderOrNotAtAll) {
  // Expands main, since shop lies under it and gets a row of its own only then. The task runs to
  // its end here, before selectStock looks for the row.
  test::runTask(controller()->toggleNode(QString::fromStdString(main)));
  QApplication::processEvents();
  selectStock(shop);
  // A Russian header, ";" and CRLF.
  importCsv(QStringLiteral("Наименование;Полное наименование;Модель;Артикул;Описание;ИНН производителя;"
                           "Единица измерения;Плановое количество;Примечание\r\n"
                           "Болт М6;;DIN 933;;;;шт;12;\"срочно; к пятнице\"\r\n")
                .toUtf8());
  ASSERT_TRUE(backend.waitForCalls(kPlans + "CreateCSV", 1));
  const auto upload = backend.lastCall(kPlans + "CreateCSV")->requestAs<zenmor::CreateSupplyPlanCSVRequest>();
  EXPECT_EQ(upload.provider_id(), supplier);
  EXPECT_EQ(upload.target_id(), shop);
  // The nine fields keep their places, empty ones included, while the header is translated, ";"
  // becomes "," and CRLF becomes LF. The note was quoted for its ";", which separates nothing in
  // the new form, so it goes without quotes.
  EXPECT_EQ(QString::fromStdString(upload.data()),
            QStringLiteral("name,full_name,model,article,description,inn_manufacturer,unit,planned_qty,note\n"
                           "Болт М6,,DIN 933,,,,шт,12,срочно; к пятнице\n"));
  // Nothing was seeded for shop, so the single position is the imported one, and the list has been
  // read again.
  ASSERT_TRUE(test::waitUntil([&] { return !controller()->isBusy() && controller()->plans().size() == 1; }));
  EXPECT_TRUE(snackbarText().endsWith(QStringLiteral("CSV import done (1)"))) << snackbarText().toStdString();

  // The right columns in another order: refused with the expected names, nothing sent.
  backend.clearCalls();
  // "Модель" has moved from third place to first; all nine names are present, so the order is the
  // only thing wrong. The calls were cleared just before, so the count at the end covers this file
  // alone.
  importCsv(QStringLiteral("Модель;Наименование;Полное наименование;Артикул;Описание;ИНН производителя;"
                           "Единица измерения;Плановое количество;Примечание\r\nDIN 933;Болт;;;;;шт;1;\r\n")
                .toUtf8());
  AppSnackbar* refused = nullptr;
  // A snackbar from the first import may still be among the window's children, so all of them are
  // searched for the one with the refusal.
  ASSERT_TRUE(test::waitUntil([&] {
    for (AppSnackbar* bar : window.findChildren<AppSnackbar*>())
      for (QLabel* label : bar->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("Invalid CSV header. Expected: "))) refused = bar;
    return refused != nullptr;
  }));
  QString text;
  // The message may be spread over several labels, so their texts are joined before the column
  // names are looked for.
  for (QLabel* label : refused->findChildren<QLabel*>()) text += label->text();
  EXPECT_TRUE(text.contains(QStringLiteral("Name;Full name;Model"))) << text.toStdString();
  // Something that must not happen cannot be awaited, so an upload gets 200 ms to show up before
  // the count is taken.
  test::processEventsFor(std::chrono::milliseconds(200));
  EXPECT_EQ(backend.callCount(kPlans + "CreateCSV"), 0);
}

TEST_F(WsSupplyPlanListScreenTest, TheCsvImportAsksForDocumentsFirstAndSendsTheChosenOnes) {
  struct Restore {
    // The opener is global and the one set below refers to this test's locals. Resetting it in a
    // destructor also covers an assertion that leaves the test early.
    ~Restore() { setBulkDocumentsDialogOpener({}); }
  } restore;
  // Without a value the documents step counts as left, and the import ends. A list, even an empty
  // one, means that the user went on.
  std::optional<QStringList> answer;
  QStringList titles;
  setBulkDocumentsDialogOpener([&](QWidget*, QString title) -> QCoro::Task<std::optional<QStringList>> {
    titles << title;
    // Taken when the step is reached, so a test changes the outcome of the next import by
    // assigning answer beforehand.
    const std::optional<QStringList> copy = answer;
    co_return copy;
  });
  selectStock(main);
  // Already in canonical form: English names, commas and LF.
  const QByteArray csv = QStringLiteral(
                             "name,full_name,model,article,description,inn_manufacturer,unit,"
                             "planned_qty,note\nБолт М6,,,,,,шт,2,\n")
                             .toUtf8();
  // Set up by hand instead of through importCsv, which waits for the file to be asked for; in this
  // first round that must not happen.
  auto dialogs = std::make_shared<BytesDialogs>(csv);
  FileDialogs::setSharedForTesting(dialogs);

  // Leaving the documents step ends the import before the file is asked for.
  test::click(button("supplyPlanImportCsv"));
  ASSERT_EQ(pickerPaths(1), QStringList({"2"}));
  pickInPicker(QStringLiteral("2"));
  ASSERT_TRUE(test::waitUntil([&] { return titles.size() == 1; }));
  EXPECT_EQ(titles.at(0), tr_(QStringLiteral("ws_supply_plan_add_product_csv")));
  // Gives a file dialog or an upload time to appear, so that the two checks for nothing below mean
  // something.
  test::processEventsFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(dialogs->lastFilter.isEmpty());
  EXPECT_EQ(backend.callCount(kPlans + "CreateCSV"), 0);

  // Continued with two documents: they go up with the file; with none, no ids are sent.
  const struct { QStringList ids; } cases[] = {{{QStringLiteral("doc-1"), QStringLiteral("doc-2")}}, {{}}};
  // The backend's calls are not cleared between the cases, so the expected count runs on: 1 for
  // the first upload, 2 for the second.
  int uploads = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ids.join(u',').toStdString());
    answer = c.ids;
    importCsv(csv);
    ASSERT_TRUE(backend.waitForCalls(kPlans + "CreateCSV", ++uploads));
    const auto upload =
        backend.lastCall(kPlans + "CreateCSV")->requestAs<zenmor::CreateSupplyPlanCSVRequest>();
    QStringList sent;
    // Keeps the order of the ids as sent, so the comparison covers order as well as content; for
    // the second case the list stays empty.
    for (const std::string& id : upload.document_ids()) sent << QString::fromStdString(id);
    EXPECT_EQ(sent, c.ids);
  }
}

TEST_F(WsSupplyPlanListScreenTest, TheAddDialogOffersDocumentsAndSendsThemWithThePosition) {
  struct Restore {
    // The attach factory is global as well and is reset however the test ends.
    ~Restore() { setOperationDocumentsAttach({}); }
  } restore;
  // The attach control as the documents library plugs it in: here a button that attaches one document.
  setOperationDocumentsAttach([](const OperationDocumentsArgs& args) -> QWidget* {
    auto* attach = new QPushButton(QStringLiteral("documents"));
    // The slot runs long after this factory has returned, so it holds its own copy of args instead
    // of the reference. Naming the button as context drops the connection with it.
    QObject::connect(attach, &QPushButton::clicked, attach,
                     [args] { args.onChanged({QStringLiteral("doc-7")}); });
    return attach;
  });
  // No id is set here; the fake gives one out, and screwId is what the position is later checked
  // against.
  zenmor::WsProduct screw;
  screw.set_name("Шуруп 4x40");
  screw.set_is_active(true);
  screw.mutable_units()->mutable_base()->set_name("шт");
  screw.mutable_units()->mutable_base()->set_to_base("1");
  const std::string screwId = backend.state().area<test::FakeWsProducts>().seedProduct(workspaceId, screw);
  selectStock(main);

  test::click(button("supplyPlanAdd"));
  ASSERT_EQ(pickerPaths(1), QStringList({"2"}));
  pickInPicker(QStringLiteral("2"));
  PagedPickerList* list = nullptr;
  // The list widget exists before its rows do, so the wait asks for the loaded state and for the
  // one seeded product.
  ASSERT_TRUE(test::waitUntil([&] {
    list = inDialog<PagedPickerList>(QStringLiteral("productSearchList"));
    return list && list->isLoaded() && list->rows().size() == 1;
  }));
  test::processEventsFor(std::chrono::milliseconds(50));
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->view()->rowRect(0).center());
  QLineEdit* quantity = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    quantity = inDialog<QLineEdit>(QStringLiteral("receiptQuantityField"));
    return quantity != nullptr;
  }));
  // The quantity is typed into a field that appears only after a product has been picked, hence
  // the wait before it.
  QTest::keyClicks(quantity, QStringLiteral("3"));
  test::click(inDialog<QWidget>(QStringLiteral("operationDocumentsAttach")));
  // The documents have to be attached before saving: their ids go up in the same Create request as
  // the position.
  test::click(inDialog<QWidget>(QStringLiteral("dialogSaveButton")));
  ASSERT_TRUE(backend.waitForCalls(kPlans + "Create", 1));
  const auto created = backend.lastCall(kPlans + "Create")->requestAs<zenmor::CreateSupplyPlanRequest>();
  EXPECT_EQ(created.product_id(), screwId);
  EXPECT_EQ(created.provider_id(), supplier);
  EXPECT_EQ(created.target_id(), main);
  EXPECT_EQ(created.planned_qty(), "3");
  // Fatal, because the next line reads element 0 and must not do so on an empty list.
  ASSERT_EQ(created.document_ids_size(), 1);
  EXPECT_EQ(created.document_ids(0), "doc-7");
}

TEST_F(WsSupplyPlanListScreenTest, AProductMadeInTheSearchIsTheOnePlanned) {
  selectStock(main);
  test::click(button("supplyPlanAdd"));
  ASSERT_EQ(pickerPaths(1), QStringList({"2"}));
  pickInPicker(QStringLiteral("2"));
  QWidget* add = nullptr;
  // The assignment inside the condition is intended: it keeps the found widget for the click after
  // the wait, and a null pointer counts as not there yet.
  ASSERT_TRUE(test::waitUntil([&] { return (add = inDialog<QWidget>(QStringLiteral("productSearchAdd"))); }));
  test::click(add);
  org_form::FormTextField* name = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (name = inDialog<org_form::FormTextField>(QStringLiteral("productName"))); }));
  // Inserts the whole text at once, since QTest's key clicks are not made for Cyrillic.
  name->edit()->insert(QStringLiteral("Винт М4"));
  QTest::keyClick(name->edit(), Qt::Key_Return);
  ASSERT_TRUE(backend.waitForCalls("/zenmor.WsProductsService/Create", 1));
  EXPECT_EQ(
      backend.lastCall("/zenmor.WsProductsService/Create")->requestAs<zenmor::CreateProductRequest>().name(),
      "Винт М4");

  // The new product is read back and goes straight into the position.
  QLineEdit* quantity = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (quantity = inDialog<QLineEdit>(QStringLiteral("receiptQuantityField"))); }));
  QTest::keyClicks(quantity, QStringLiteral("2"));
  test::click(inDialog<QWidget>(QStringLiteral("dialogSaveButton")));
  ASSERT_TRUE(backend.waitForCalls(kPlans + "Create", 1));
  const auto created = backend.lastCall(kPlans + "Create")->requestAs<zenmor::CreateSupplyPlanRequest>();
  // The id the fake gave the new product is not known here. Looking up the planned id in the
  // catalogue and comparing the name shows that the two are the same product.
  const auto product =
      backend.state().area<test::FakeWsProducts>().product(workspaceId, created.product_id());
  ASSERT_TRUE(product.has_value()) << created.product_id();
  EXPECT_EQ(product->name(), "Винт М4");
  EXPECT_EQ(created.provider_id(), supplier);
  EXPECT_EQ(created.target_id(), main);
}

// A position shows its product as the catalogue has it at the time: a product edited there shows its new
// name, model and article in the plans, where the description copied when the position was planned used
// to stay.
TEST_F(WsSupplyPlanListScreenTest, APositionShowsItsProductAsTheCatalogueHasItNow) {
  zenmor::WsProduct screw;
  // A fixed id, so that the position seeded below and the update can both refer to the product.
  screw.set_id("p-screw");
  screw.set_name("Винт М6");
  screw.set_model("DIN 965");
  screw.set_article("VM6-20");
  screw.mutable_units()->mutable_base()->set_name("шт");
  backend.state().area<test::FakeWsProducts>().seedProduct(workspaceId, screw);
  // The position's own copy of name, model and article equals the catalogue at first. After the
  // edit the two differ, so what the row shows tells which of them it was read from.
  backend.state().area<test::FakeWsSupplyPlans>().seedPosition(workspaceId, {.providerId = supplier,
                                                                             .targetId = main,
                                                                             .productId = "p-screw",
                                                                             .productName = "Винт М6",
                                                                             .productModel = "DIN 965",
                                                                             .productArticle = "VM6-20",
                                                                             .unitName = "шт",
                                                                             .plannedQty = "40"});
  // The product is edited as its form saves it.
  auto products = getIt().get<ProductsUseCases>();
  auto editing = products->updateProduct(QStringLiteral("VM6-20P"), QString(),
                                         QStringLiteral("Винт потайной М6"), QStringLiteral("p-screw"),
                                         QStringLiteral("ISO 10642"), QStringLiteral("Винт М6 потайной"));
  // Runs the update to its end before main is selected, so the positions are loaded with the
  // catalogue already changed.
  test::runTask(std::move(editing));

  selectStock(main);
  const QStringList shown = productColumn();
  // Three positions from SetUp and the screw.
  ASSERT_EQ(shown.size(), 4) << shown.join(u", ").toStdString();
  // Finding the new name already shows that the old copy is not used; the index then serves to
  // check model and article on the same row.
  const int at = int(shown.indexOf(QStringLiteral("Винт М6 потайной")));
  ASSERT_GE(at, 0) << shown.join(u", ").toStdString();
  const GenericTableRow& row = table()->gridRows()[size_t(at)];
  EXPECT_EQ(row.value(u"model").toString(), QStringLiteral("ISO 10642"));
  EXPECT_EQ(row.value(u"article").toString(), QStringLiteral("VM6-20P"));
}

TEST_F(WsSupplyPlanListScreenTest, TheMovePickerOffersOnlyTheStocksOwnTreeOutsideItself) {
  auto& stocks = backend.state().area<test::FakeWsStocks>();
  // Gives the moved stock a subtree of its own, which must not be offered as a destination.
  const std::string nested = stocks.seedStock(workspaceId, "1.1.1", "Витрина");
  stocks.seedStock(workspaceId, "1.2", "Склад возвратов");
  // These stocks were added after the screen had opened, so the tree is loaded again before main
  // is expanded.
  test::runTask(controller()->loadTree());
  test::runTask(controller()->toggleNode(QString::fromStdString(main)));
  QApplication::processEvents();
  selectStock(shop);
  test::click(button("supplyPlanMoveStock"));
  // Only the top-level stocks show at first: "1.2" and the stocks under "1" stay folded.
  const QStringList shown = pickerPaths(2);
  ASSERT_EQ(shown, QStringList({"1", "2"}));
  // The other tree and the moved stock's own subtree cannot be chosen; its top-level stock can.
  pickInPicker(QStringLiteral("2"));
  // Saving with a stock that cannot be chosen must send nothing. The picker stays open, and the
  // next pick is made in the same one.
  test::processEventsFor(std::chrono::milliseconds(100));
  EXPECT_EQ(backend.callCount("/zenmor.WsStocksService/MoveStock"), 0);
  pickInPicker(QStringLiteral("1"));
  ASSERT_TRUE(backend.waitForCalls("/zenmor.WsStocksService/MoveStock", 1));
  const auto move =
      backend.lastCall("/zenmor.WsStocksService/MoveStock")->requestAs<zenmor::MoveStockRequest>();
  EXPECT_EQ(move.id(), shop);
  EXPECT_EQ(move.new_parent_id(), main);
  Q_UNUSED(nested);
}

TEST_F(WsSupplyPlanListScreenTest, TheMoveAndProviderRulesKeepToTheRightTrees) {
  // The rules are static and look at a stock's place, so stocks with just an id and a path are
  // enough and no tree is needed.
  const auto stock = [](const char* id, const char* path) {
    Stock s;
    s.id = QString::fromLatin1(id);
    s.path = QString::fromLatin1(path);
    return s;
  };
  const Stock moved = stock("m", "5.2");
  const struct {
    Stock target;
    bool canMove;
  } moves[] = {
      {stock("m", "5.2"), false},      // itself
      {stock("c", "5.2.1"), false},    // below itself
      {stock("d", "5.2.1.4"), false},  // further below
      {stock("s", "5.21"), true},      // a sibling whose path only starts alike
      {stock("p", "5"), true},         // its own top-level stock
      {stock("o", "6.1"), false},      // another tree
  };
  for (const auto& c : moves) {
    SCOPED_TRACE(c.target.path.toStdString());
    // Paths have to be compared by whole segments. "5.21" starts with the characters of "5.2" but
    // is a sibling and may take the stock, while "5.2.1" lies below it and may not.
    EXPECT_EQ(WsSupplyPlanListScreen::canMoveUnder(moved, c.target), c.canMove);
  }
  // A provider has to come from another tree: for the target "5.2" that rules out its own
  // top-level "5" and allows "6".
  EXPECT_FALSE(WsSupplyPlanListScreen::canProvide(stock("t", "5.2"), stock("p", "5")));
  EXPECT_TRUE(WsSupplyPlanListScreen::canProvide(stock("t", "5.2"), stock("p", "6")));
}

// The stock tree of a workspace whose stocks came from outside: their names are whatever a colleague
// typed or a broken service sent, and their number whatever the service lists.
struct OutsideStocks {
  // Printed with the timings and as the parameter's description when a case fails.
  const char* what;
  // How many stocks are really seeded. With manyRows set this stays small, because the answer is
  // multiplied on its way out.
  int stocks;
  // A plain function pointer, so the lambdas in the table below must not capture anything; the
  // index lets names differ from stock to stock.
  std::string (*name)(int index);
  // The service lists its top-level stocks this many times over (copies with ids of their own).
  bool manyRows = false;
};
// GoogleTest finds this by its name and the argument's type, so it has to stay in the type's
// namespace. Without it a parameter would be printed as raw bytes.
void PrintTo(const OutsideStocks& stocks, std::ostream* out) {
  *out << stocks.what;
}

class SupplyPlanTreeOutsideTest : public test::WorkspacePagesTest,
                                  public ::testing::WithParamInterface<OutsideStocks> {
 protected:
  // The interface thread's work since `started`, with the window painted.
  qint64 paintedSince(qint64 started) {
    (void)window.grab();
    // Grabbing renders the whole window before the clock is read, so layout and painting count
    // towards the step instead of being put off to the next one.
    return test::threadCpuMs() - started;
  }
};

// Five stocks named with a quarter of a megabyte of short lines each took seconds to lay out at every
// rebuild of the tree (a select, a check, an expand), one widget per stock; twenty thousand stocks built
// a row of widgets each. Opening the screen, each step and leaving it stay within a second of the
// interface thread, every name is shown as far as its row's one line holds it, and the stocks stay
// selectable, checkable and expandable.
TEST_P(SupplyPlanTreeOutsideTest, EveryRebuildOfTheTreeStaysWithinASecond) {
  const OutsideStocks& c = GetParam();
  auto& stocks = backend.state().area<test::FakeWsStocks>();
  std::vector<std::string> ids;
  // Paths "1", "2" and so on make them all top-level. The loop index is also the place in ids, and
  // the steps below use the first two.
  for (int i = 0; i < c.stocks; ++i)
    ids.push_back(stocks.seedStock(workspaceId, std::to_string(i + 1), c.name(i)));
  // A child under the first stock, which gives that row something to expand. It has no row until
  // then.
  const std::string child = stocks.seedStock(workspaceId, "1.1", c.name(0));
  if (c.manyRows) {
    backend.setResponseMutator("/zenmor.WsStocksService/ListTopLevelStocks",
                               [](google::protobuf::Message& answer, const test::FakeCall&) {
                                 // Changes the answer rather than the store, so the many rows cost
                                 // no seeding and are paid for where the screen receives and shows
                                 // them.
                                 test::makeHostile(answer, test::HostileShape::manyRows);
                               });
  }
  const auto controller = [] { return shownScreen() ? shownScreen()->controller() : nullptr; };
  constexpr qint64 kBoundMs = 1000;

  // Read before the route opens, so building the page is part of the first measurement.
  qint64 started = test::threadCpuMs();
  open(QStringLiteral("/app/ws/supply-plans"));
  // The order of the conditions matters: a row is found only when the screen exists, and only then
  // may the controller be dereferenced.
  ASSERT_TRUE(test::waitUntil([&] { return treeRowOf(ids[0]) > 0 && !controller()->isTreeLoading(); }));
  const qint64 opened = paintedSince(started);
  StockTreeView* tree = shownScreen()->tree();
  // The root row adds one: 6 rows for five stocks, 20,001 for the large case. The child is not
  // among them, as its parent is still collapsed.
  EXPECT_EQ(tree->treeModel()->rowCount(), 1 + (c.manyRows ? 20000 : c.stocks));

  started = test::threadCpuMs();
  clickStock(ids[0], TreePart::row);
  ASSERT_TRUE(test::waitUntil([&] {
    return controller()->selectedNode() &&
           controller()->selectedNode()->stock.id == QString::fromStdString(ids[0]) &&
           !controller()->isPlansLoading();
  }));
  const qint64 selected = paintedSince(started);

  started = test::threadCpuMs();
  // Another stock than the selected one, so the check is a step of its own and ids[0] remains
  // selected for the look at its row later.
  clickStock(ids[1], TreePart::checkBox);
  ASSERT_TRUE(test::waitUntil([&] {
    return controller()->isChecked(QString::fromStdString(ids[1])) && !controller()->isPlansLoading();
  }));
  const qint64 checked = paintedSince(started);

  started = test::threadCpuMs();
  clickStock(ids[0], TreePart::expander);
  // The child gets its row only once the expansion has gone through, so this is the end of the
  // step.
  ASSERT_TRUE(test::waitUntil([&] { return treeRowOf(child) > 0; }));
  const qint64 expanded = paintedSince(started);
  // What a row shows of a name is its start, as far as one line holds it.
  const int row = treeRowOf(ids[0]);
  const QString shown = tree->rowLook(row).name;
  // The name may be 256 KB long, but what the row keeps for display must not exceed the shared
  // bound, nor contain a line break.
  EXPECT_LE(shown.size(), kShownValueBound.length);
  EXPECT_FALSE(shown.contains(u'\n'));
  EXPECT_TRUE(tree->rowLook(row).bold) << "the selected stock";

  started = test::threadCpuMs();
  navigator().closeAll();
  // Widgets released through deleteLater are destroyed only when this event is delivered.
  // Delivering it here counts their destruction in the closing time. The tree pointer must not be
  // used afterwards.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const qint64 closed = test::threadCpuMs() - started;

  // Printed ahead of the checks, so the figures are there on a passing run too.
  std::cout << "  " << c.what << ": open " << opened << " ms, select " << selected << " ms, check " << checked
            << " ms, expand " << expanded << " ms, close " << closed << " ms" << std::endl;
  // These do not stop the test, so one slow step does not hide the results of the others.
  EXPECT_LT(opened, kBoundMs);
  EXPECT_LT(selected, kBoundMs);
  EXPECT_LT(checked, kBoundMs);
  EXPECT_LT(expanded, kBoundMs);
  EXPECT_LT(closed, kBoundMs);
}

// The order here is tied to the names in outsideStocksName. In the second case stocks 0, 2 and 4
// get combining marks and 1 and 3 bidirectional controls; the third seeds two stocks and lets the
// answer grow.
const OutsideStocks kOutsideStocks[] = {
    {"five names of 256 KB of short lines", 5, [](int) { return test::manyShortLines(256 * 1024); }},
    {"five names of bidirectional controls and combining marks", 5,
     [](int i) { return i % 2 ? test::bidiOverrides(256 * 1024) : test::combiningMarks(256 * 1024); }},
    {"20,000 stocks", 2, [](int i) { return "Склад " + std::to_string(i + 1); }, true},
};
std::string outsideStocksName(const ::testing::TestParamInfo<OutsideStocks>& info) {
  // Test names allow no spaces or punctuation, so the descriptions in what cannot serve. The array
  // is read by position: a case added to the table needs its name at the same place here.
  const char* const names[] = {"ShortLines", "BidiAndMarks", "TwentyThousand"};
  return names[info.index];
}
INSTANTIATE_TEST_SUITE_P(Stocks, SupplyPlanTreeOutsideTest, ::testing::ValuesIn(kOutsideStocks),
                         outsideStocksName);

// Adds analogs of the bolt and one recorded substitution to the opened screen, then selects main.
// Each test opens the dialog itself through openBolt, so it can first change the answers or seed
// more.
class SubstitutionsDialogTest : public WsSupplyPlanListScreenTest {
 protected:
  void SetUp() override {
    WsSupplyPlanListScreenTest::SetUp();
    // Two links of one analog (stored both ways) and another analog.
    zenmor::ListProductAnalogsResponse analogs;
    // The bolt is the product of this link and the screw its analog, so the analog's name is in
    // analog_product_name.
    auto* forward = analogs.add_analogs();
    forward->set_product_id("p-bolt");
    forward->set_analog_product_id("p-screw");
    forward->set_analog_product_name("Винт М6");
    forward->set_ratio("1");
    // The same pair seen from the other end: here the screw is the product, its name is in
    // product_name, and the inverted flag marks the direction. The dialog has to take the other
    // side's id to see that both links mean one analog.
    auto* inverted = analogs.add_analogs();
    inverted->set_product_id("p-screw");
    inverted->set_analog_product_id("p-bolt");
    inverted->set_product_name("Винт М6");
    inverted->set_inverted(true);
    inverted->set_ratio("1");
    auto* other = analogs.add_analogs();
    other->set_product_id("p-bolt");
    other->set_analog_product_id("p-stud");
    other->set_analog_product_name("Шпилька М6");
    other->set_ratio("0.5");
    // The handler answers long after SetUp has returned, so it holds its own copy of the message.
    backend.setHandler(rpc::kWsProductsListAnalogs,
                       [analogs](const test::FakeCall&) { return test::FakeReply::message(analogs); });
    auto& plans = backend.state().area<test::FakeWsSupplyPlans>();
    // Recorded for the screw alone; the stud stays an analog without a substitution. The "2.000"
    // lets tests tell stored from displayed text.
    plans.seedSubstitution(workspaceId, {.planId = bolt,
                                         .substituteProductId = "p-screw",
                                         .qtyPlanned = "2",
                                         .qtySubstitute = "2.000",
                                         .userId = userId});
    // The positions have to be loaded before a test can open one of them.
    selectStock(main);
  }

  void openBolt() {
    const QString id = QString::fromStdString(bolt);
    // Started as a task of the controller, after which the wait sees the dialog's row for the
    // screw. Any analogs a test serves must include p-screw, or this wait runs out.
    controller()->launch(screenOpen(id));
    ASSERT_TRUE(test::waitUntil(
        [&] { return inDialog<QWidget>(QStringLiteral("substitutionRow:p-screw")) != nullptr; }));
  }
  // The id is taken by value, so the coroutine's frame holds a copy and does not depend on the
  // caller's variable.
  QCoro::Task<> screenOpen(QString planId) {
    // As the table's click on a cell other than the check box opens it.
    GenericTableCellEvent event;
    event.field = QStringLiteral("product");
    // The row is made by hand with the position's id and an empty product cell; the id is what
    // names the position to open.
    event.row = GenericTableRow({{QStringLiteral("product"), QString()}}, planId);
    table()->props().onActiveCellChanged(event);
    // Nothing is awaited here, but this makes the function a coroutine that can be launched as a
    // task.
    co_return;
  }
  QStringList rowIds() {
    QStringList ids;
    // Row names are "substitutionRow:" plus the product's id. The prefix is 16 characters long, so
    // mid(16) turns "substitutionRow:p-screw" into "p-screw".
    for (QWidget* w : inDialog<LinkedItemsListBody>(QStringLiteral("substitutionsList"))->items())
      ids << w->objectName().mid(16);
    return ids;
  }
};

TEST_F(SubstitutionsDialogTest, AnAnalogLinkedBothWaysIsOneRowWithItsSubstitution) {
  openBolt();
  // Three links were served, and the two between bolt and screw fall into one row.
  EXPECT_EQ(rowIds(), QStringList({"p-screw", "p-stud"}));
  auto* quantities = inDialog<QLabel>(QStringLiteral("substitutionRowQuantities"));
  ASSERT_NE(quantities, nullptr);
  // Both figures are in short form; the substitute quantity is stored as "2.000".
  EXPECT_EQ(quantities->text(), QStringLiteral("Planned: 2 → Substitute: 2"));
  EXPECT_EQ(backend.lastCall(kPlans + "ListSubstitutions")
                ->requestAs<zenmor::ListSubstitutionsPaginatedRequest>()
                .limit(),
            100);
}

// A substitution counts the documents linked to it: one attached through its documents dialog (an upload
// linked to the substitution) was not counted, the fake counting only the ids the substitution was made
// with.
TEST_F(SubstitutionsDialogTest, ADocumentLinkedToASubstitutionCountsOnItsRow) {
  // SetUp seeded exactly one substitution, so the first is the one for the screw.
  const std::string substitution =
      backend.state().area<test::FakeWsSupplyPlans>().store(workspaceId).substitutions.front().id;
  // Linked by kind and id after the substitution was made, and before the dialog opens, so the
  // first reading of the list must already count it.
  backend.state().area<test::FakeDocuments>().addDocument(
      "замена.pdf", "%PDF-1.4 замена", "supply_plan_substitution", substitution, workspaceId, userId);
  openBolt();
  auto* documents = inDialog<QToolButton>(QStringLiteral("substitutionDocuments"));
  ASSERT_NE(documents, nullptr);
  EXPECT_EQ(documents->text(), QStringLiteral("1"));
}

TEST_F(SubstitutionsDialogTest, AnEditCancelsTheOldSubstitutionAndRecordsTheNewOne) {
  openBolt();
  // Refused quantities send nothing.
  for (const QString& typed : {QStringLiteral("0"), QStringLiteral("-1"), QString()}) {
    SCOPED_TRACE(typed.toStdString());
    test::click(inDialog<QWidget>(QStringLiteral("substitutionEdit")));
    ASSERT_TRUE(test::waitUntil(
        [&] { return inDialog<QLineEdit>(QStringLiteral("substitutionPlannedField")) != nullptr; }));
    auto* planned = inDialog<QLineEdit>(QStringLiteral("substitutionPlannedField"));
    planned->clear();
    QTest::keyClicks(planned, typed);
    QTest::keyClick(planned, Qt::Key_Return);
    QApplication::processEvents();
    // An accepted edit begins by cancelling the old record, so no cancel call means that the old
    // substitution is untouched.
    EXPECT_EQ(backend.callCount(kPlans + "CancelSubstitution"), 0);
    EXPECT_TRUE(snackbarText().endsWith(QStringLiteral("Enter both quantities greater than 0")));
    // Escape closes the form only. Its field has to be gone before the next round, or the next
    // wait would find the old one.
    QTest::keyClick(test::shownDialog(&window), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil(
        [&] { return inDialog<QLineEdit>(QStringLiteral("substitutionPlannedField")) == nullptr; }));
  }

  test::click(inDialog<QWidget>(QStringLiteral("substitutionEdit")));
  ASSERT_TRUE(test::waitUntil(
      [&] { return inDialog<QLineEdit>(QStringLiteral("substitutionPlannedField")) != nullptr; }));
  auto* planned = inDialog<QLineEdit>(QStringLiteral("substitutionPlannedField"));
  planned->clear();
  // Surrounding spaces are dropped and the comma becomes a point, giving "2.75" in the request.
  QTest::keyClicks(planned, QStringLiteral(" 2,75 "));
  QTest::keyClick(planned, Qt::Key_Return);
  ASSERT_TRUE(backend.waitForCalls(kPlans + "CreateSubstitution", 1));
  const auto calls = backend.calls();
  int cancelAt = -1, createAt = -1;
  for (const test::FakeCall& call : calls) {
    if (call.path == kPlans + "CancelSubstitution") cancelAt = call.order;
    if (call.path == kPlans + "CreateSubstitution") createAt = call.order;
  }
  EXPECT_LT(cancelAt, createAt);
  const auto create =
      backend.lastCall(kPlans + "CreateSubstitution")->requestAs<zenmor::CreateSubstitutionRequest>();
  EXPECT_EQ(create.qty_planned(), "2.75");
  // The quantity that was not edited goes back exactly as stored, not as the "2" the row displays.
  EXPECT_EQ(create.qty_substitute(), "2.000");
  EXPECT_EQ(create.substitute_product_id(), "p-screw");
  EXPECT_TRUE(create.reason().empty());
  // The form closes and the list is read again.
  ASSERT_TRUE(test::waitUntil(
      [&] { return inDialog<QLineEdit>(QStringLiteral("substitutionPlannedField")) == nullptr; }));
  ASSERT_TRUE(test::waitUntil([&] {
    // The rows are rebuilt when the list is read again, so the label is looked up on every poll
    // and may be missing for a while.
    auto* q = inDialog<QLabel>(QStringLiteral("substitutionRowQuantities"));
    return q && q->text().startsWith(QStringLiteral("Planned: 2.75"));
  }));
}

// A reason of a megabyte without a break, from another member: the edit form opens on it within the
// bound, read-only, saying that it is too long to edit here, and a save records the reason as it came.
TEST_F(SubstitutionsDialogTest, AMegabyteReasonOpensTheEditFormInTimeAndGoesBackAsItCame) {
  const QString reason = test::outsideFieldText();
  // Made for the stud, which had none, so the long reason sits on a row of its own beside the
  // screw's.
  backend.state().area<test::FakeWsSupplyPlans>().seedSubstitution(workspaceId,
                                                                   {.planId = bolt,
                                                                    .substituteProductId = "p-stud",
                                                                    .qtyPlanned = "1",
                                                                    .qtySubstitute = "2",
                                                                    .userId = userId,
                                                                    .reason = reason.toStdString()});
  openBolt();
  auto* row = inDialog<QWidget>(QStringLiteral("substitutionRow:p-stud"));
  ASSERT_NE(row, nullptr);
  // Both rows now have an edit button of this name, so it is looked up inside the stud's row and
  // not in the whole dialog.
  auto* editButton = row->findChild<QWidget*>(QStringLiteral("substitutionEdit"));
  ASSERT_NE(editButton, nullptr);
  // Started after the list dialog is open, so only the form's own opening and painting are
  // measured.
  const qint64 started = test::threadCpuMs();
  test::click(editButton);
  QPlainTextEdit* field = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    return (field = inDialog<QPlainTextEdit>(QStringLiteral("substitutionReasonField"))) != nullptr;
  }));
  (void)test::shownDialog(&window)->grab();
  const qint64 ms = test::threadCpuMs() - started;
  std::cout << "  the substitution form with a megabyte reason: " << ms << " ms" << std::endl;
  EXPECT_LT(ms, test::kOutsideFieldBoundMs);
  EXPECT_TRUE(test::showsTooLongToEdit(field, reason));

  // Submits from another field without touching the reason, which therefore has to come from the
  // record itself and not from what the field shows.
  QTest::keyClick(inDialog<QLineEdit>(QStringLiteral("substitutionPlannedField")), Qt::Key_Return);
  ASSERT_TRUE(backend.waitForCalls(kPlans + "CreateSubstitution", 1));
  const auto create =
      backend.lastCall(kPlans + "CreateSubstitution")->requestAs<zenmor::CreateSubstitutionRequest>();
  EXPECT_EQ(create.substitute_product_id(), "p-stud");
  // Compared as a boolean, since an equality check would print both megabytes on failure; the
  // sizes are enough.
  EXPECT_TRUE(create.reason() == reason.toStdString())
      << create.reason().size() << " bytes sent of " << reason.toStdString().size();
}

// An answer of thousands of analogs (a broken or hostile service): the dialog builds rows for the first
// hundred and says how many there are, within the bound of the interface thread's work.
TEST_F(SubstitutionsDialogTest, ThousandsOfAnalogsListTheFirstHundredAndSayHowManyThereAre) {
  zenmor::ListProductAnalogsResponse analogs;
  for (int i = 0; i < 2000; ++i) {
    auto* analog = analogs.add_analogs();
    analog->set_product_id("p-bolt");
    // The first analog is p-screw, the row that openBolt waits for; the others are numbered by
    // their index.
    analog->set_analog_product_id(i == 0 ? std::string("p-screw") : "p-analog-" + std::to_string(i));
    analog->set_analog_product_name("Аналог " + std::to_string(i));
    analog->set_ratio("1");
  }
  // Replaces the handler from SetUp. The dialog is not open yet, so its first request already gets
  // the long answer.
  backend.setHandler(rpc::kWsProductsListAnalogs,
                     [analogs](const test::FakeCall&) { return test::FakeReply::message(analogs); });
  const qint64 started = test::threadCpuMs();
  openBolt();
  (void)test::shownDialog(&window)->grab();
  const qint64 ms = test::threadCpuMs() - started;
  std::cout << "  2,000 analogs: " << ms << " ms" << std::endl;
  // A fifth of the general bound for oversized answers.
  EXPECT_LT(ms, test::kHostileBoundMs / 5);
  const QStringList ids = rowIds();
  ASSERT_EQ(ids.size(), kListedLinkedItems);
  EXPECT_EQ(ids.first(), QStringLiteral("p-screw"));
  // Indices 0 to 99 make the hundred rows, so the last one is p-analog-99 and the answer's order
  // is kept.
  EXPECT_EQ(ids.last(), QStringLiteral("p-analog-99"));
  auto* note = inDialog<MyText>(QStringLiteral("linkedItemsListedNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), QStringLiteral("The first 100 of 2000 are listed"));
}

TEST_F(SubstitutionsDialogTest, TheJournalAndAnalogsButtonsOpenTheirDialogsForThePlannedProduct) {
  openBolt();
  // The journal of the position: its product and its own entries.
  test::click(inDialog<QWidget>(QStringLiteral("substitutionProductJournal")));
  // Some dialog is open already, so the wait goes by the name of the one on top.
  ASSERT_TRUE(test::waitUntil([&] {
    AppModalDialog* shown = test::shownDialog(&window);
    return shown && shown->objectName() == QStringLiteral("productJournalDialog");
  }));
  ASSERT_TRUE(backend.waitForCalls("/zenmor.WsStocksService/ListJournal", 1));
  const auto journal =
      backend.lastCall("/zenmor.WsStocksService/ListJournal")->requestAs<zenmor::ListJournalRequest>();
  EXPECT_EQ(journal.supply_plan_id(), bolt);
  // Closing the journal brings the substitutions dialog back to the top, and the next step needs
  // it there.
  test::shownDialog(&window)->reject();
  ASSERT_TRUE(test::waitUntil([&] {
    AppModalDialog* shown = test::shownDialog(&window);
    return shown && shown->objectName() == QStringLiteral("supplyPlanSubstitutionsDialog");
  }));

  // The owner adds analogs of the planned product.
  backend.clearCalls();
  // The substitutions dialog has already asked for analogs itself. The calls were cleared just
  // before, so the single call awaited below is the one made by the dialog opened here.
  test::click(inDialog<QWidget>(QStringLiteral("linkedItemsAddButton")));
  ASSERT_TRUE(test::waitUntil([&] {
    AppModalDialog* shown = test::shownDialog(&window);
    return shown && shown->objectName() == QStringLiteral("productAnalogsDialog");
  }));
  ASSERT_TRUE(backend.waitForCalls(rpc::kWsProductsListAnalogs, 1));
  EXPECT_EQ(backend.lastCall(rpc::kWsProductsListAnalogs)
                ->requestAs<zenmor::ListProductAnalogsRequest>()
                .product_id(),
            "p-bolt");
  test::shownDialog(&window)->reject();
}

TEST_F(SubstitutionsDialogTest, AMemberWithoutWriteRightsOnlyLooks) {
  serveMemberAcl(1 << 0);
  // SetUp opened the screen under the former rights, so after reconnecting the route is opened and
  // main selected once more.
  reconnect();
  open(QStringLiteral("/app/ws/supply-plans"));
  ASSERT_TRUE(test::waitUntil([&] { return screen() && treeRowOf(main) > 0; }));
  selectStock(main);
  openBolt();
  // Without write rights the controls are not built at all, rather than being shown disabled.
  EXPECT_EQ(inDialog<QWidget>(QStringLiteral("substitutionEdit")), nullptr);
  EXPECT_EQ(inDialog<QWidget>(QStringLiteral("substitutionClear")), nullptr);
  EXPECT_EQ(inDialog<QWidget>(QStringLiteral("substitutionRowHint")), nullptr);
  auto* list = inDialog<LinkedItemsListBody>(QStringLiteral("substitutionsList"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->addButton(), nullptr);
  // The stud has no substitution to look at and none may be recorded, so its row is there but does
  // not react.
  EXPECT_FALSE(inDialog<QWidget>(QStringLiteral("substitutionRow:p-stud"))->isEnabled());
  // Enter closes the dialog.
  QTest::keyClick(test::shownDialog(&window)->findChild<FormSubmitScope*>(), Qt::Key_Return);
  // Null means that no dialog is left at all: Enter closed the list itself, with nothing beneath
  // it.
  EXPECT_TRUE(test::waitUntil([&] { return test::shownDialog(&window) == nullptr; }));
}

}  // namespace
