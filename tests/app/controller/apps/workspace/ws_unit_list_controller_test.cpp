// The workspace units list against the fake service: paging and resets, select-all over the whole
// workspace, the row kept after an update, deletes one by one and in a batch, the import, and page
// answers that arrive after a newer search.

#include <gtest/gtest.h>

#include "api/pb/ws_units.pb.h"
#include "controller/apps/workspace/ws_unit_list_controller.h"
#include "controller/page_overtaken.h"
#include "core/clock.h"
#include "fake_backend/fake_ws_units.h"
#include "support/catalogue_controller_test.h"
#include "support/rpc_paths.h"

namespace {

using test::runTask;

// Fixture for a controller whose requests are answered by the fake workspace units service. Tests
// seed the store directly, drive the controller, then compare its public state with the requests
// the back end recorded.
class WsUnitListControllerTest : public test::CatalogueControllerTest {
 protected:
  // The workspace is connected before the controller is built, so the controller starts with a
  // workspace to list. The base set-up has to come first, because the connection uses what it
  // prepares.
  void SetUp() override {
    test::CatalogueControllerTest::SetUp();
    connectWorkspace();
    controller = std::make_unique<WsUnitListController>();
  }
  // Reverse order of SetUp: the controller goes while the base fixture still stands. The empty
  // function lifts the fixed time that one test sets, so it can't leak into the next.
  void TearDown() override {
    controller.reset();
    Clock::setForTesting({});
    test::CatalogueControllerTest::TearDown();
  }
  test::FakeWsUnits& store() { return backend.state().area<test::FakeWsUnits>(); }
  // Writes straight into the fake's store, so seeding adds nothing to the recorded calls. Ids
  // count from 1 in seeding order, and the tests address units by those numbers. The source id
  // stays unset unless one is given, which is different from a source id of 0.
  int seedUnit(const std::string& name, int64_t createdAt = 1709622489, std::optional<int> sourceId = {}) {
    zenmor::WsUnit unit;
    unit.set_name(name);
    unit.mutable_units()->mutable_base()->set_name("шт");
    unit.mutable_units()->mutable_base()->set_to_base("1");
    unit.mutable_created_at()->set_seconds(createdAt);
    if (sourceId) unit.set_source_id(*sourceId);
    return store().seedUnit(workspaceId, unit);
  }
  // The same text fills the first two fields of the base unit, and the factor to the base is 1,
  // matching what seedUnit stores.
  static UnitData data(const QString& base) {
    UnitData d;
    d.base = {base, base, QStringLiteral("1")};
    d.precision = 3;
    return d;
  }
  // Returns the request of the latest list call. It dereferences that call directly, so a test
  // must have caused at least one list request since the last clearCalls.
  zenmor::ListWsUnitsRequest lastList() const {
    return backend.lastCall(rpc::kWsUnitsList)->requestAs<zenmor::ListWsUnitsRequest>();
  }

  // Held by pointer so that SetUp can build it after the workspace is connected and TearDown can
  // destroy it before the base fixture.
  std::unique_ptr<WsUnitListController> controller;
};

TEST_F(WsUnitListControllerTest, PagesOfTwentyAResetStartsAgainAndSelectAllTakesTheWholeWorkspace) {
  // Multiples of 9 below 45 are 0, 9, 18, 27 and 36, so five units are named "кг" and the other
  // forty "шт". The last part of the test counts on that five.
  for (int i = 0; i < 45; ++i) seedUnit((i % 9 == 0 ? "кг " : "шт ") + std::to_string(i));
  // One fetch and what must follow from it. The steps share one controller, so their order
  // matters: 45 units come as 20, 20 and 5, the loaded rows grow to 20, 40 and 45, and the final
  // reset drops them back to 20.
  struct Step {
    bool reset;
    int page;
    int rows;
    bool last;
    int loaded;
  } steps[] = {
      {true, 1, 20, false, 20}, {false, 2, 20, false, 40}, {false, 3, 5, true, 45}, {true, 1, 20, false, 20}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.page);
    const auto [rows, last] = runTask(controller->fetchPageForScroll(step.reset));
    EXPECT_EQ(rows.size(), step.rows);
    EXPECT_EQ(last, step.last);
    EXPECT_EQ(lastList().page(), step.page);
    EXPECT_EQ(lastList().limit(), 20);
    EXPECT_EQ(lastList().search(), "");
    // The loaded rows add up over the pages, while the total is 45 from the first page on: it
    // tells how many units match, not how many are loaded.
    EXPECT_EQ(controller->loadedUnits().size(), step.loaded);
    EXPECT_EQ(controller->total, 45);
  }

  // Checks keep their order; select-all with a search still takes every unit of the workspace.
  controller->setUnitSelected(7, true);
  // 7 is checked before 3 on purpose: a selection kept in id order would give 3, 7 and fail the
  // next check.
  controller->setUnitSelected(3, true);
  EXPECT_EQ(controller->selectedUnitIds(), (QList<qint64>{7, 3}));
  // Only five units match this search, so a select-all that respected it would stop at 5 instead
  // of 45. The calls are cleared afterwards so that the next check sees just what select-all
  // sends.
  controller->resetSearchState(QStringLiteral("кг"));
  backend.clearCalls();
  runTask(controller->selectAllFiltered());
  EXPECT_EQ(methods(), QStringList{QStringLiteral("WsUnitsService/ListID")});
  EXPECT_EQ(controller->selectedUnitsCount(), 45);
  // The two earlier checks stay in front and the remaining ids follow from 1. They aren't added a
  // second time, which is why the count is 45 and not 47.
  EXPECT_EQ(controller->selectedUnitIds().mid(0, 3), (QList<qint64>{7, 3, 1}));
  EXPECT_TRUE(controller->allFilteredSelected);
  // Unchecking a single unit is enough to drop the "all selected" mark, although 44 units remain
  // checked.
  controller->setUnitSelected(7, false);
  EXPECT_FALSE(controller->allFilteredSelected);

  // When the id list fails, the loaded rows are checked and the failure shown.
  controller->deselectAllFiltered();
  // The "кг" search still stands, so this reset loads five rows. That makes the fallback visible:
  // 5 checked units mean the loaded rows were taken, 45 would mean the whole workspace.
  runTask(controller->fetchPageForScroll(true));
  backend.queueReply("/zenmor.WsUnitsService/ListID", refusal());
  runTask(controller->selectAllFiltered());
  EXPECT_EQ(controller->selectedUnitsCount(), 5);  // the five units named "кг"
  EXPECT_TRUE(shownFailure(QStringLiteral("root.units_list.failed")));
}

TEST_F(WsUnitListControllerTest, AnUpdateKeepsTheRowAndADeleteLowersTheTotalWithoutAList) {
  // This becomes unit 1. Its creation time differs from seedUnit's default and it has a source id,
  // so the checks after the update can tell kept values from defaults.
  seedUnit("штуки", 1700000000, 42);
  seedUnit("метры");
  runTask(controller->fetchPageForScroll(true));
  backend.clearCalls();

  // Blank names are refused without a request.
  EXPECT_FALSE(runTask(controller->createUnit(QStringLiteral("  "), data("м"))));
  EXPECT_FALSE(runTask(controller->updateUnit(1, QStringLiteral(" "), data("м"))));
  EXPECT_EQ(backend.callCount(), 0);
  EXPECT_EQ(lastShown().status, QStringLiteral("error"));

  const QDateTime now(QDate(2026, 2, 3), QTime(4, 5, 6));
  // With the clock fixed, the update time can be compared exactly.
  Clock::setForTesting([now] { return now; });
  // The name has a space on both sides; the request and the row must both carry it trimmed, as
  // "штуки+".
  EXPECT_TRUE(runTask(controller->updateUnit(1, QStringLiteral(" штуки+ "), data("шт"))));
  const auto& update =
      backend.lastCall("/zenmor.WsUnitsService/Update")->requestAs<zenmor::UpdateWsUnitRequest>();
  EXPECT_EQ(update.name(), "штуки+");
  // The name and the update time are new, while the id, workspace, source and creation time must
  // still be those of the seeded unit. Losing one of them here would leave a wrong row on screen,
  // since no list request follows to correct it.
  const WsUnit updated = controller->loadedUnits().at(0);
  EXPECT_EQ(updated.id, 1);
  EXPECT_EQ(updated.name, QStringLiteral("штуки+"));
  EXPECT_EQ(updated.workspaceId, QString::fromStdString(workspaceId));
  EXPECT_EQ(updated.sourceId, 42);
  EXPECT_EQ(updated.createdAt->toQDateTime().toSecsSinceEpoch(), 1700000000);
  EXPECT_EQ(updated.updatedAt->toQDateTime(), now);
  EXPECT_EQ(controller->loadedUnits().at(1).name, QStringLiteral("метры"));
  EXPECT_TRUE(controller->rowSyncRequested);
  EXPECT_FALSE(controller->isUnitBusy(1));

  // The total goes from 2 to 1 by the controller's own count. The zero list calls below cover the
  // update as well, because the calls were last cleared before both.
  EXPECT_TRUE(runTask(controller->deleteUnit(controller->loadedUnits().at(1))));
  EXPECT_EQ(controller->total, 1);
  EXPECT_EQ(controller->loadedUnits().size(), 1);
  EXPECT_EQ(backend.callCount(rpc::kWsUnitsList), 0);

  // A failed create shows its fallback and leaves the create mark off.
  backend.queueReply("/zenmor.WsUnitsService/Create", refusal());
  // This name isn't blank, so the request does go out and meets the queued refusal. The mark must
  // be off again after a failure, or the form would stay busy.
  EXPECT_FALSE(runTask(controller->createUnit(QStringLiteral("литры"), data("л"))));
  EXPECT_TRUE(shownFailure(QStringLiteral("root.create_unit.failed")));
  EXPECT_FALSE(controller->isCreateUnitSubmitting());
}

TEST_F(WsUnitListControllerTest, ABatchDeleteReportsTheServicesCountAndItsErrorsThenLoadsPageOne) {
  for (int i = 0; i < 3; ++i) seedUnit("u" + std::to_string(i));
  runTask(controller->fetchPageForScroll(true));

  // Nothing checked: nothing sent, nothing shown.
  const size_t before = shown.size();
  // The count of shown messages is compared with the one taken before, since the set-up or the
  // first load may already have shown some.
  runTask(controller->deleteSelectedUnits());
  EXPECT_EQ(backend.callCount("/zenmor.WsUnitsService/DeleteBatch"), 0);
  EXPECT_EQ(shown.size(), before);

  controller->setUnitSelected(3, true);
  // Any number can be checked, loaded or not. This one gives the service an id it has to report as
  // an error.
  controller->setUnitSelected(99, true);  // unknown to the service
  controller->setUnitSelected(1, true);
  backend.clearCalls();
  runTask(controller->deleteSelectedUnits());
  const auto& sent =
      backend.lastCall("/zenmor.WsUnitsService/DeleteBatch")->requestAs<zenmor::DeleteWsUnitBatchRequest>();
  // The ids travel in the order they were checked, 3, 99, 1, including the unknown one.
  EXPECT_EQ(std::vector<int>(sent.ids().begin(), sent.ids().end()), (std::vector<int>{3, 99, 1}));
  EXPECT_EQ(lastShown().status, QStringLiteral("warn"));
  // Three ids were sent, two existed and one didn't. The 2 is what the service deleted, not the
  // number of checks, and a partial success is shown as a warning.
  EXPECT_EQ(lastShown().text, QStringLiteral("Deleted (2), errors: 1"));
  EXPECT_EQ(methods(), (QStringList{QStringLiteral("WsUnitsService/DeleteBatch"),
                                    QStringLiteral("WsUnitsService/List")}));
  EXPECT_EQ(lastList().page(), 1);
  // The unknown id is unchecked too, although nothing was deleted for it. Of the three seeded
  // units just unit 2 is left.
  EXPECT_FALSE(controller->hasSelectedUnits());
  EXPECT_FALSE(controller->hasBusyUnits());
  EXPECT_EQ(controller->loadedUnits().size(), 1);

  // A refused batch keeps the checks.
  controller->setUnitSelected(2, true);
  backend.queueReply("/zenmor.WsUnitsService/DeleteBatch", refusal());
  runTask(controller->deleteSelectedUnits());
  EXPECT_TRUE(shownFailure(QStringLiteral("root.delete_unit.failed")));
  // The check survives the refusal, so the same batch can be sent again without selecting anew.
  EXPECT_EQ(controller->selectedUnitIds(), QList<qint64>{2});
}

TEST_F(WsUnitListControllerTest, TheImportSendsTheBytesUnchangedAndAsksTheTableToReload) {
  // Line breaks, indentation and Cyrillic letters are there to expose a round trip: parsing the
  // JSON and writing it again could change the bytes while keeping the meaning.
  const QByteArray bytes = QStringLiteral("{\n  \"name\": \"Длина\"\n}").toUtf8();
  EXPECT_TRUE(runTask(controller->importUnitsFromFile(bytes)));
  EXPECT_EQ(store().lastJson(), bytes.toStdString());
  EXPECT_TRUE(controller->reloadRequested);
  EXPECT_EQ(lastShown().status, QStringLiteral("info"));

  // Cleared by hand so that the check at the end proves neither failed import asks for a reload.
  controller->reloadRequested = false;
  // A file the service cannot read: its own text is shown.
  EXPECT_FALSE(runTask(controller->importUnitsFromFile(QByteArray("[]"))));
  EXPECT_EQ(lastShown().text, QStringLiteral("invalid units file"));
  // A refusal without a text of its own: the import's fallback.
  backend.queueReply("/zenmor.WsUnitsService/CreateJSON", refusal());
  EXPECT_FALSE(runTask(controller->importUnitsFromFile(bytes)));
  EXPECT_TRUE(shownFailure(QStringLiteral("root.import_units.failed")));
  EXPECT_FALSE(controller->reloadRequested);
  // The import is held to the same busy mark as the create form; it must be off after a failure as
  // well.
  EXPECT_FALSE(controller->isCreateUnitSubmitting());
}

TEST_F(WsUnitListControllerTest, APageOfAnOlderSearchChangesNoList) {
  for (int i = 0; i < 3; ++i) seedUnit("шт " + std::to_string(i));
  seedUnit("кг");
  // Holds list answers back so that two requests can be open at once and the test decides when
  // each is answered.
  auto gate = backend.gate(rpc::kWsUnitsList);
  std::optional<WsUnitListController::PageResult> newer;
  bool olderOvertaken = false;
  // QCoro tasks start running when called, so calling this sends the request at once and returns
  // at the first wait. The lambda is a named local because its coroutine reads the captures
  // through it after that wait.
  auto first = [&]() -> QCoro::Task<> {
    auto fetch = controller->fetchPageForScroll(true);
    try {
      co_await std::move(fetch);
    } catch (const PageOvertaken&) {
      olderOvertaken = true;  // the table drops it too
    }
  };
  // Fills `newer` only when its page is accepted; a PageOvertaken here would leave it empty and
  // the wait below would fail.
  auto second = [&]() -> QCoro::Task<> {
    auto fetch = controller->fetchPageForScroll(true);
    newer = co_await std::move(fetch);
  };
  auto a = first();
  // The older request must have reached the service before the search changes, otherwise it might
  // not count as older.
  ASSERT_TRUE(gate.waitForHeld(1));
  controller->resetSearchState(QStringLiteral("кг"));
  auto b = second();
  ASSERT_TRUE(gate.waitForHeld(2));

  // The held answers leave in order of arrival, so the older one comes first.
  gate.releaseOne();  // the answer without a search
  ASSERT_TRUE(test::waitUntil([&] { return olderOvertaken; }));
  // Had the older page been accepted, four rows and a total of 4 would show here. The newer answer
  // is still held, so the list has to be empty.
  EXPECT_TRUE(controller->loadedUnits().isEmpty());
  EXPECT_EQ(controller->total, 0);

  gate.release();
  ASSERT_TRUE(test::waitUntil([&] { return newer.has_value(); }));
  ASSERT_EQ(controller->loadedUnits().size(), 1);
  EXPECT_EQ(controller->loadedUnits().at(0).name, QStringLiteral("кг"));
  EXPECT_EQ(controller->total, 1);
}

}  // namespace
