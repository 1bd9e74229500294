// The workspace units screen on its route against the fake service, driven as a user drives it: the
// rows and the toolbar of checked units, exporting one unit and the checked ones, importing a file,
// copying a global unit and deleting from a row.

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "api/pb/units.pb.h"
#include "api/pb/ws_units.pb.h"
#include "controller/apps/workspace/ws_unit_list_controller.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_units.h"
#include "fake_backend/fake_ws_units.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/utils/platform_file_bytes.h"
#include "helpers/utils/unit_json_file.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/fab_menu.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/file_dialogs_double.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"
#include "support/workspace_pages_test.h"
#include "view/apps/workspace/ws_unit_list_screen.h"
#include "view/apps/workspace/ws_units_table_box.h"

namespace {

using namespace std::chrono_literals;

// Runs the units screen end to end: each test puts units straight into the fake backend, opens the
// route, acts through widgets and then checks the recorded requests, the file dialog requests, the
// written file or what the grid, dialogs and snackbar show. Seeding has to come before openScreen,
// which waits for an exact row count. Work is asynchronous, so expected results are polled with
// waitUntil, while absence is checked after events have run for a fixed time. Tests that count or
// read requests mostly call clearCalls first, which drops those made by opening the screen. This
// prefix plus a method name gives the path under which the backend records a call.
const std::string kWs = "/zenmor.WsUnitsService/";

// Builds the units message of one unit. The base always gets the factor "1", and each additional
// entry is {name, full name, factor to base}. Factors are strings, so "0.01" can later be compared
// as exact text.
zenmor::UnitData unitData(const std::string& base, const std::string& baseFull, int precision,
                          std::vector<std::array<std::string, 3>> additional = {}) {
  zenmor::UnitData data;
  data.mutable_base()->set_name(base);
  data.mutable_base()->set_full_name(baseFull);
  data.mutable_base()->set_to_base("1");
  data.set_precision(precision);
  // Entries are appended in the order given, and each is keyed by its own name. The single export
  // test relies on that order.
  for (const auto& [name, full, toBase] : additional) {
    auto* entry = data.add_additional();
    entry->set_key(name);
    entry->mutable_value()->set_name(name);
    entry->mutable_value()->set_full_name(full);
    entry->mutable_value()->set_to_base(toBase);
  }
  return data;
}

class WsUnitListScreenTest : public test::WorkspacePagesTest {
 protected:
  // The double is installed before any test opens the screen, so no export or import reaches a
  // real file dialog.
  void SetUp() override {
    test::WorkspacePagesTest::SetUp();
    dialogs = test::FileDialogsDouble::install();
  }
  // Undoes SetUp in reverse: the fixture's reference goes first, then the shared FileDialogs is
  // reset so the next test does not inherit the double, and the base fixture is torn down last.
  void TearDown() override {
    dialogs.reset();
    FileDialogs::setSharedForTesting(nullptr);
    test::WorkspacePagesTest::TearDown();
  }

  // Writes to the fake's state without a request and returns the id given to the unit. Ids follow
  // the seeding order from 1, which the bulk export test uses when it names units 7 and 3.
  int seed(const std::string& name, zenmor::UnitData data) {
    zenmor::WsUnit unit;
    unit.set_name(name);
    *unit.mutable_units() = std::move(data);
    return backend.state().area<test::FakeWsUnits>().seedUnit(workspaceId, unit);
  }
  // Must follow the seeding, with rows equal to the number of seeded units. An ASSERT in a helper
  // returns only from the helper, so after a failure here the test body still goes on.
  void openScreen(int rows) {
    open(QStringLiteral("/app/ws/units"));
    // The null check on screen() comes first because the route may not have switched yet, and
    // table() dereferences the screen.
    ASSERT_TRUE(test::waitUntil([&] { return screen() && table()->table()->loadedRowCount() == rows; }))
        << navigator().currentRoute().toStdString();
    test::processEventsFor(50ms);
  }

  // Null while another page is current. controller() and table() use the result directly, so they
  // may be called only once the screen is open.
  static WsUnitListScreen* screen() { return qobject_cast<WsUnitListScreen*>(navigator().currentPage()); }
  static WsUnitListController* controller() { return screen()->controller(); }
  static WsUnitsTableBox* table() { return screen()->table(); }
  static QToolButton* toolButton(const char* name) { return find<QToolButton>(QString::fromLatin1(name)); }
  void clickCell(int row, const QString& field) { test::clickTableCell(table()->table(), row, field); }
  // The shown row of a unit (checked rows move to the top).
  int rowOf(qint64 id) const { return test::tableRowOf(table()->table(), QString::number(id)); }
  // The n-th button (from 0) of a row's action cell: edit, save, delete.
  void clickRowButton(int row, int n) {
    // The helper takes the row's list of actions. Three default ones stand for edit, save and
    // delete, so n = 1 presses save.
    test::clickTableAction(table()->table(), row, n, std::vector<PagedTableAction>(3));
  }
  // Opens the floating menu and presses entry `index` (0 from file, 1 copy, 2 by hand) as a user does.
  void pressFab(int index) {
    FabMenu* fab = screen()->fab();
    test::click(fab->mainButton());
    // The entry is clicked at its position, so the menu has to be fully open first; value()
    // reaches 1.0 at that point.
    ASSERT_TRUE(test::waitUntil([&] { return fab->value() >= 1.0; }));
    // The click goes to the menu widget itself, at the centre of the entry's rectangle, since
    // entries are addressed by geometry here.
    QTest::mouseClick(fab, Qt::LeftButton, Qt::NoModifier, fab->entryRect(index).center());
  }
  AppModalDialog* dialogNamed(const QString& name) {
    // Gives null both when no dialog is shown and when the shown one has another name, so it can
    // be polled while one dialog replaces another.
    AppModalDialog* dialog = test::shownDialog(&window);
    return dialog && dialog->objectName() == name ? dialog : nullptr;
  }
  QString savedFile() const {
    QFile file(dir.filePath(QStringLiteral("out.json")));
    // A file that does not exist yet reads as an empty string, which lets tests wait for an export
    // by polling until the text is not empty.
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
  }

  std::shared_ptr<test::FileDialogsDouble> dialogs;
  // A fresh directory for each test, removed with the fixture, so out.json from one test is never
  // seen by another.
  QTemporaryDir dir;
};

TEST_F(WsUnitListScreenTest, ShowsTheUnitsAndTheToolbarFollowsTheChecks) {
  seed("Длина", unitData("м", "метр", 2, {{"см", "сантиметр", "0.01"}, {"км", "километр", "1000"}}));
  seed("Штуки", unitData("шт", "", 0));
  openScreen(2);
  EXPECT_EQ(table()->table()->props().tableId, QStringLiteral("ws_units_table_v1"));
  const GenericTableRow& row = table()->table()->gridRows().at(0);
  EXPECT_EQ(genericTableValueText(row.value(u"name")), QStringLiteral("Длина"));
  EXPECT_EQ(genericTableValueText(row.value(u"base_name")), QStringLiteral("м"));
  // Only additional units are counted, not the base: "см" and "км" give 2, and the second unit,
  // which has just a base, gives 0.
  EXPECT_EQ(genericTableValueText(row.value(u"additional_count")), QStringLiteral("2"));
  EXPECT_EQ(genericTableValueText(table()->table()->gridRows().at(1).value(u"additional_count")),
            QStringLiteral("0"));
  // seed() sets no creation time, and the cell then shows a dash.
  EXPECT_EQ(genericTableValueText(row.value(u"created_at")), QStringLiteral("-"));
  EXPECT_EQ(table()->counterText(), QStringLiteral("2 / 2"));
  EXPECT_TRUE(screen()->fab()->mainButton()->isEnabled());

  QToolButton* exportButton = toolButton("wsUnitsExportSelectedButton");
  QToolButton* deleteButton = toolButton("wsUnitsDeleteSelectedButton");
  EXPECT_FALSE(exportButton->isEnabled());
  EXPECT_FALSE(deleteButton->isEnabled());
  clickCell(1, QStringLiteral("check"));
  // The click reaches the controller's selection asynchronously, so the buttons are checked only
  // after the selection is known to hold a unit.
  ASSERT_TRUE(test::waitUntil([&] { return controller()->hasSelectedUnits(); }));
  EXPECT_TRUE(exportButton->isEnabled());
  EXPECT_TRUE(deleteButton->isEnabled());
  // A click on the check or action cell does not open the editor.
  EXPECT_EQ(test::shownDialog(&window), nullptr);

  // While a unit is busy both stay disabled.
  controller()->beginUnitBusy(1);
  // Nothing waits between beginUnitBusy and these checks, so the buttons have to follow the busy
  // state within that call.
  EXPECT_FALSE(exportButton->isEnabled());
  EXPECT_FALSE(deleteButton->isEnabled());
  // Balances beginUnitBusy(1), so the unit is no longer busy when its row is clicked below.
  controller()->endUnitBusy(1);

  // A click on a data cell opens the editor with the unit.
  clickCell(0, QStringLiteral("name"));
  ASSERT_TRUE(test::waitUntil([&] { return dialogNamed(QStringLiteral("unitEditDialog")) != nullptr; }));
  EXPECT_EQ(
      test::shownDialog(&window)->findChild<org_form::FormTextField*>(QStringLiteral("unitName"))->text(),
      QStringLiteral("Длина"));
  test::shownDialog(&window)->reject();
}

TEST_F(WsUnitListScreenTest, ExportsOneUnitInTheFileLayoutUnderAPlainName) {
  seed("Длина", unitData("м", "метр", 2, {{"см", "сантиметр", "0.01"}, {"км", "километр", "1000"}}));
  // A name with parent directory and path separator characters, used at the end to check the
  // proposed file name.
  seed("../x/y", unitData("шт", "штука", 0));
  openScreen(2);
  // The path the double answers with when a save dialog is requested; it has to be set before the
  // button is pressed.
  dialogs->savePath = dir.filePath(QStringLiteral("out.json"));

  clickRowButton(0, 1);
  ASSERT_TRUE(test::waitUntil([&] { return !savedFile().isEmpty(); }));
  ASSERT_EQ(dialogs->saveRequests.size(), 1);
  EXPECT_EQ(dialogs->saveRequests.at(0).proposedName, QStringLiteral("Длина.json"));
  EXPECT_EQ(dialogs->saveRequests.at(0).title, tr_(QStringLiteral("admin_unit_save_to_file")));
  EXPECT_TRUE(
      savedFile().startsWith(QStringLiteral("{\n  \"name\": \"Длина\",\n  \"units\": {\n    \"base\": {\n")));
  // "см" must come before "км" although "к" sorts before "с", so this holds only if the export
  // keeps the unit's own order instead of sorting the keys.
  EXPECT_TRUE(
      savedFile().contains(QStringLiteral("\"см\": {\n        \"name\": \"см\",\n        \"full_name\": "
                                          "\"сантиметр\",\n        \"to_base\": \"0.01\"\n      },\n"
                                          "      \"км\"")));

  clickRowButton(1, 1);
  // out.json already has content from the first export, so the second one is recognised by the
  // number of save requests and not by the file.
  ASSERT_TRUE(test::waitUntil([&] { return dialogs->saveRequests.size() == 2; }));
  // Each slash becomes an underscore and the two leading dots together become one, so "../x/y"
  // turns into "__x_y".
  EXPECT_EQ(dialogs->saveRequests.at(1).proposedName, QStringLiteral("__x_y.json"));
}

TEST_F(WsUnitListScreenTest, ExportsTheCheckedUnitsInTheAnswersOrderAndClearsTheChecksEvenWhenCancelled) {
  for (int i = 1; i <= 7; ++i) seed("Единица " + std::to_string(i), unitData("шт", "штука", 0));
  openScreen(7);
  // Unit 7 is checked before unit 3, so the order of checking differs from the order of ids and
  // the two can be told apart below.
  clickCell(rowOf(7), QStringLiteral("check"));
  ASSERT_TRUE(test::waitUntil([&] { return controller()->selectedUnitsCount() == 1; }));
  // The row of unit 3 is looked up only after the first check has taken effect, because checking
  // can move rows.
  clickCell(rowOf(3), QStringLiteral("check"));
  ASSERT_TRUE(test::waitUntil([&] { return controller()->selectedUnitsCount() == 2; }));
  EXPECT_EQ(controller()->selectedUnitIds(), (QList<qint64>{7, 3}));
  dialogs->savePath = dir.filePath(QStringLiteral("out.json"));
  backend.clearCalls();

  test::click(toolButton("wsUnitsExportSelectedButton"));
  ASSERT_TRUE(test::waitUntil([&] { return !savedFile().isEmpty(); }));
  const auto& sent = backend.lastCall(kWs + "GetBatch")->requestAs<zenmor::GetWsUnitBatchRequest>();
  // The request carries the ids in the order they were checked, not sorted.
  EXPECT_EQ(std::vector<int>(sent.ids().begin(), sent.ids().end()), (std::vector<int>{7, 3}));
  EXPECT_EQ(dialogs->saveRequests.at(0).proposedName, QStringLiteral("units.json"));
  // Several units are written as a JSON array, while the export of a single unit starts directly
  // with its object.
  EXPECT_TRUE(savedFile().startsWith(QStringLiteral("[\n  {\n    \"name\": \"Единица 7\"")));
  EXPECT_LT(savedFile().indexOf(QStringLiteral("Единица 7")),
            savedFile().indexOf(QStringLiteral("Единица 3")));
  ASSERT_TRUE(test::waitUntil([&] { return !controller()->hasSelectedUnits(); }));
  // Checks the grid's own row as well, since clearing the controller's selection alone would leave
  // the box ticked on screen.
  EXPECT_FALSE(table()->table()->gridRows().at(std::size_t(rowOf(7))).checked());

  // Cancelled: the checks go all the same.
  clickCell(0, QStringLiteral("check"));
  ASSERT_TRUE(test::waitUntil([&] { return controller()->hasSelectedUnits(); }));
  // With no path set, the double answers the save request as a user who cancels.
  dialogs->savePath.reset();
  test::click(toolButton("wsUnitsExportSelectedButton"));
  ASSERT_TRUE(test::waitUntil([&] { return !controller()->hasSelectedUnits(); }));
  // The second request shows that the dialog was really asked for, so the checks were cleared
  // after a cancelled save and not before one.
  EXPECT_EQ(dialogs->saveRequests.size(), 2);
}

TEST_F(WsUnitListScreenTest, ImportSendsTheFileUnchangedAndRefusesWhatIsNotUtf8Json) {
  seed("Длина", unitData("м", "метр", 2));
  openScreen(1);
  // An empty file is read again a few times; here without waiting.
  setReadRetryWaitForTesting([](int) -> QCoro::Task<> { co_return; });
  // The retry wait is a global hook. The destructor puts the default back on every way out of the
  // test, including the early return of a failed ASSERT.
  struct Restore {
    ~Restore() { setReadRetryWaitForTesting({}); }
  } restore;
  const QByteArray file = QStringLiteral("{\n  \"name\": \"Масса\",\n  \"units\": {}\n}").toUtf8();
  // The double hands this in-memory file to the next open request, so nothing is read from disk.
  dialogs->picked = {std::make_shared<test::BytesPickedFile>(QStringLiteral("units.json"), file)};
  backend.clearCalls();

  pressFab(0);
  ASSERT_TRUE(backend.waitForCalls(kWs + "CreateJSON", 1));
  // The whole text is compared, spaces and line breaks included, so parsing the file and writing
  // it again before sending would fail here.
  EXPECT_EQ(backend.lastCall(kWs + "CreateJSON")->requestAs<zenmor::CreateWsUnitJSONRequest>().data(),
            file.toStdString());
  // The grid fetches again from the first page.
  ASSERT_TRUE(test::waitUntil([&] { return table()->table()->loadedRowCount() == 2; }));
  EXPECT_EQ(backend.lastCall(kWs + "List")->requestAs<zenmor::ListWsUnitsRequest>().page(), 1);
  EXPECT_EQ(dialogs->openRequests.at(0).nameFilter, QStringLiteral("JSON (*.json)"));

  // In all three cases nothing may be sent; refused tells whether the invalid JSON message must
  // appear. An empty file is the exception: it sends nothing and does not show that message.
  const struct {
    const char* what;
    QByteArray bytes;
    bool refused;
  } cases[] = {{"not UTF-8", QByteArray("\xff\xfe{}"), true},
               {"not JSON", QByteArray("{\"a\":"), true},
               {"empty", QByteArray(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    backend.clearCalls();
    // Snackbars left from the previous case are deleted at once, otherwise the message for "not
    // UTF-8" could satisfy or break the check of a later case.
    qDeleteAll(window.findChildren<AppSnackbar*>());
    dialogs->picked = {std::make_shared<test::BytesPickedFile>(QStringLiteral("u.json"), c.bytes)};
    // Triggers the entry directly, without opening the menu as pressFab does.
    screen()->fab()->pressEntry(0);
    // A request that must not happen cannot be polled for, so events run for a fixed time before
    // the count is read.
    test::processEventsFor(200ms);
    EXPECT_EQ(backend.callCount(kWs + "CreateJSON"), 0);
    // Comparing with c.refused checks both directions: the message is present when expected and
    // absent otherwise.
    EXPECT_EQ(snackbarText().contains(tr_(QStringLiteral("admin_unit_invalid_json"))), c.refused)
        << snackbarText().toStdString();
  }
}

TEST_F(WsUnitListScreenTest, CopiesAGlobalUnitThroughTheCreateDialog) {
  seed("Длина", unitData("м", "метр", 2));
  auto& global = backend.state().area<test::FakeUnits>();
  // Each name ends in a Latin word that the typed searches can match: "en" finds "energy" and "ti"
  // finds "time".
  for (const char* name : {"Время time", "Энергия energy", "Масса mass"}) {
    zenmor::Unit unit;
    unit.set_name(name);
    *unit.mutable_units() = std::string(name) == "Время time"
                                ? unitData("с", "секунда", 1, {{"мин", "минута", "60"}, {"ч", "час", "3600"}})
                                : unitData("x", "", 2);
    global.seedUnit(unit);
  }
  openScreen(1);
  backend.clearCalls();

  pressFab(1);
  ASSERT_TRUE(test::waitUntil([&] { return dialogNamed(QStringLiteral("wsCopyUnitDialog")) != nullptr; }));
  auto* list = test::shownDialog(&window)->findChild<PagedPickerList*>(QStringLiteral("wsCopyUnitList"));
  ASSERT_TRUE(test::waitUntil([&] { return list->rows().size() == 3; }));
  // The calls were cleared before the menu was opened, so entry 0 is the picker's first load.
  const auto first = backend.calls(rpc::kUnitsList).at(0).requestAs<zenmor::ListUnitsRequest>();
  EXPECT_EQ(first.page(), 1);
  EXPECT_EQ(first.limit(), 20);
  EXPECT_EQ(first.search(), "");
  // The subtitle joins the base name and the precision. Both units other than "Время time" have
  // base "x", an empty full base name and precision 2.
  EXPECT_EQ(list->rows().at(2).subtitle,
            QStringLiteral("x · ") + tr_(QStringLiteral("admin_unit_precision")) + QStringLiteral(": 2"));

  // Typing while a page loads ends with the list of the last text.
  auto gate = backend.gate(rpc::kUnitsList);
  QLineEdit* search = test::shownDialog(&window)->findChild<PickerSearchField*>()->edit();
  QTest::keyClicks(search, QStringLiteral("en"));
  // Proves that the load for "en" has started before the text is replaced; without it the two
  // searches might merge into one.
  ASSERT_TRUE(gate.waitForHeld(1, 3s));
  search->clear();
  QTest::keyClicks(search, QStringLiteral("ti"));
  // Leaves time for the new text to be handled while the earlier answer is still held, so that
  // releasing the gate delivers the old answer late.
  test::processEventsFor(600ms);
  gate.release();
  // Row count alone is not enough, as a late answer for "en" would also give one row, "Энергия
  // energy". The title and the end of loading settle which search won.
  ASSERT_TRUE(test::waitUntil([&] {
    return !list->isLoading() && list->rows().size() == 1 &&
           list->rows().at(0).title == QStringLiteral("Время time");
  }));
  EXPECT_EQ(backend.lastCall(rpc::kUnitsList)->requestAs<zenmor::ListUnitsRequest>().search(), "ti");

  // Picking opens the create dialog prefilled from the global unit.
  emit list->rowActivated(0);
  ASSERT_TRUE(test::waitUntil([&] { return dialogNamed(QStringLiteral("unitCreateDialog")) != nullptr; }));
  AppModalDialog* create = test::shownDialog(&window);
  EXPECT_EQ(create->findChild<org_form::FormTextField*>(QStringLiteral("unitName"))->text(),
            tr_(QStringLiteral("admin_unit_copy_prefix")) + QStringLiteral(" Время time"));
  EXPECT_EQ(create->findChild<org_form::FormTextField*>(QStringLiteral("unitBaseName"))->text(),
            QStringLiteral("с"));
  EXPECT_EQ(create->findChild<org_form::FormTextField*>(QStringLiteral("unitBaseFullName"))->text(),
            QStringLiteral("секунда"));
  EXPECT_EQ(create->findChild<org_form::FormTextField*>(QStringLiteral("unitPrecision"))->text(),
            QStringLiteral("1"));
  // One row for each additional unit, here "мин" and "ч"; the base has its own fields.
  EXPECT_EQ(create->findChildren<QWidget*>(QStringLiteral("unitRow")).size(), 2);

  // Cancelling creates nothing.
  create->reject();
  test::processEventsFor(200ms);
  EXPECT_EQ(backend.callCount(kWs + "Create"), 0);
}

// An edit typed into the row's form goes out whole, every text as the form read it (heap data, released
// by the call road), through the real refreshing client to the fake, and the reloaded list names it.
TEST_F(WsUnitListScreenTest, AnEditTypedIntoTheRowsFormIsSavedWholeAndTheListShowsIt) {
  // The additional unit is not edited below; it is there to show that saving sends it along
  // unchanged.
  const int id = seed("Длина", unitData("м", "метр", 2, {{"км", "километр", "1000"}}));
  openScreen(1);
  backend.clearCalls();
  clickRowButton(rowOf(id), 0);
  ASSERT_TRUE(test::waitUntil([&] { return dialogNamed(QStringLiteral("unitEditDialog")) != nullptr; }));
  AppModalDialog* edit = test::shownDialog(&window);
  // Typed at the end of what the field holds.
  const auto type = [edit](const char* name, const QString& text) {
    // Keys are sent to the field's inner input widget. The End key first moves the cursor behind
    // the stored text, so typing appends: "Длина" becomes "Длина (distance)".
    QWidget* input = edit->findChild<org_form::FormTextField*>(QString::fromLatin1(name))->input();
    QTest::keyClick(input, Qt::Key_End);
    QTest::keyClicks(input, text);
  };
  type("unitName", QStringLiteral(" (distance)"));
  type("unitBaseFullName", QStringLiteral(" (metre)"));
  test::click(edit->findChild<QWidget*>(QStringLiteral("saveButton")));

  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(kWs + "Update") == 1; }));
  const auto sent = backend.lastCall(kWs + "Update")->requestAs<zenmor::UpdateWsUnitRequest>();
  EXPECT_EQ(sent.id(), id);
  EXPECT_EQ(sent.name(), "Длина (distance)");
  EXPECT_EQ(sent.units().base().name(), "м");
  EXPECT_EQ(sent.units().base().full_name(), "метр (metre)");
  EXPECT_EQ(sent.units().base().to_base(), "1");
  // The size is asserted before additional(0) is read, since indexing an empty repeated field is
  // not valid.
  ASSERT_EQ(sent.units().additional_size(), 1);
  EXPECT_EQ(sent.units().additional(0).value().name(), "км");
  EXPECT_EQ(sent.units().additional(0).value().full_name(), "километр");
  EXPECT_EQ(sent.units().additional(0).value().to_base(), "1000");
  // The request alone does not prove that the list was refreshed, so this waits until the
  // controller's loaded items carry the new name.
  ASSERT_TRUE(test::waitUntil([&] {
    const auto& units = controller()->loadedItems();
    return units.size() == 1 && units.first().name == QStringLiteral("Длина (distance)");
  }));
}

// A conversion factor that is no number is the service's bad input: the user reads its refusal, the
// dialog keeps what was typed, and the unit keeps the factor it had.
TEST_F(WsUnitListScreenTest, AFactorThatIsNoNumberIsRefusedAsTheServiceRefusesIt) {
  const int id = seed("Длина", unitData("м", "метр", 2, {{"км", "километр", "1000"}}));
  openScreen(1);
  clickRowButton(rowOf(id), 0);
  ASSERT_TRUE(test::waitUntil([&] { return dialogNamed(QStringLiteral("unitEditDialog")) != nullptr; }));
  // QPointer turns null if the dialog is deleted, so the later check can detect a closed dialog
  // without touching a dangling pointer.
  const QPointer<AppModalDialog> edit = test::shownDialog(&window);
  QLineEdit* factor = edit->findChild<org_form::FormTextField*>(QStringLiteral("unitRowToBase"))->edit();
  factor->selectAll();
  // insert() replaces the text selected just before. It also takes Cyrillic, which
  // QTest::keyClicks cannot type because it sends Latin-1 characters.
  factor->insert(QStringLiteral("тысяча"));
  test::click(edit->findChild<QWidget*>(QStringLiteral("saveButton")));

  ASSERT_TRUE(backend.waitForCalls(kWs + "Update", 1));
  ASSERT_TRUE(test::waitUntil([&] {
    return snackbarText().contains(QStringLiteral("Invalid conversion factor"));
  })) << snackbarText().toStdString();
  // Gives a dialog that closes on the answer time to do so before it is checked for being still
  // there.
  test::processEventsFor(50ms);
  ASSERT_TRUE(edit) << "the refused dialog stays";
  EXPECT_TRUE(edit->isVisible());
  // factor belongs to the dialog, so it may be read only after the dialog is known to exist.
  EXPECT_EQ(factor->text(), QStringLiteral("тысяча"));
  // Reads the fake's stored unit directly, so the result does not depend on what the screen has
  // loaded.
  const auto stored = backend.state().area<test::FakeWsUnits>().unit(workspaceId, id);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->units().additional(0).value().to_base(), "1000");
}

TEST_F(WsUnitListScreenTest, ARowsDeleteAsksThenDeletesAndTheBulkDeleteReportsTheAnswer) {
  seed("Длина", unitData("м", "метр", 2));
  seed("Масса", unitData("кг", "килограмм", 3));
  seed("Объём", unitData("л", "литр", 2));
  openScreen(3);

  clickRowButton(0, 2);
  ASSERT_TRUE(
      test::waitUntil([&] { return dialogNamed(QStringLiteral("reactiveDeleteConfirmDialog")) != nullptr; }));
  test::click(test::shownDialog(&window)->findChild<QWidget*>(QStringLiteral("confirmDeleteButton")));
  ASSERT_TRUE(test::waitUntil([&] { return table()->table()->loadedRowCount() == 2; }));
  // The rows may be reloaded before the dialog has gone, so its closing is awaited separately; the
  // checks that follow click into the table.
  EXPECT_TRUE(test::waitUntil([&] { return test::shownDialog(&window) == nullptr; }));
  EXPECT_EQ(controller()->total, 2);

  // Checking row 0 first leaves the other unit at row 1 even if checked rows move to the top, so
  // the two clicks reach different units.
  clickCell(0, QStringLiteral("check"));
  clickCell(1, QStringLiteral("check"));
  ASSERT_TRUE(test::waitUntil([&] { return controller()->selectedUnitsCount() == 2; }));
  backend.clearCalls();
  test::click(toolButton("wsUnitsDeleteSelectedButton"));
  ASSERT_TRUE(
      test::waitUntil([&] { return dialogNamed(QStringLiteral("reactiveDeleteConfirmDialog")) != nullptr; }));
  test::click(test::shownDialog(&window)->findChild<QWidget*>(QStringLiteral("confirmDeleteButton")));
  // The row count may reach 0 while a reload is still running, so the end of loading is awaited
  // too.
  ASSERT_TRUE(
      test::waitUntil([&] { return table()->table()->loadedRowCount() == 0 && !controller()->isLoading; }));
  // Both units go in a single batch request, not one request for each.
  EXPECT_EQ(backend.callCount(kWs + "DeleteBatch"), 1);
  EXPECT_TRUE(test::waitUntil([&] { return test::shownDialog(&window) == nullptr; }));
  // The message carries the number of deleted units, 2 for the two checked rows.
  EXPECT_TRUE(snackbarText().contains(QStringLiteral("(2)"))) << snackbarText().toStdString();
}

}  // namespace
