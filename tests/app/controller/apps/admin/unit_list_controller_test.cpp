// The global units list against the fake service: what differs from the organisation list (integer
// ids, the create mark shared with the import, the locally built row after an update).

#include <gtest/gtest.h>

#include "api/pb/units.pb.h"
#include "controller/apps/admin/unit_list_controller.h"
#include "core/clock.h"
#include "support/catalogue_controller_test.h"

namespace {

using test::runTask;

// Units are put straight into the fake's store, which numbers them from 1 in the order of seeding.
// The tests count on that: loop index i becomes id i + 1.
class UnitListControllerTest : public test::CatalogueControllerTest {
 protected:
  // The clock override belongs to the process, not to the fixture, so it is taken back here; left
  // in place, a fixed time would reach the tests that run afterwards.
  void TearDown() override {
    Clock::setForTesting({});
    test::CatalogueControllerTest::TearDown();
  }
  int seedUnit(const std::string& name, int64_t createdAt = 1709622489) {
    zenmor::Unit unit;
    unit.set_name(name);
    unit.mutable_units()->mutable_base()->set_name("шт");
    unit.mutable_units()->mutable_base()->set_to_base("1");
    unit.mutable_units()->set_precision(0);
    unit.mutable_created_at()->set_seconds(createdAt);
    return unitStore().seedUnit(unit);
  }
  // Precision 3 differs from the 0 of seeded units, so a row that took over this data can be told
  // from the old one.
  static UnitData data(const QString& base) {
    UnitData d;
    d.base = {base, base, QStringLiteral("1")};
    d.precision = 3;
    return d;
  }

  UnitListController controller;
};

TEST_F(UnitListControllerTest, PagesSelectionAndSelectAllWorkOnIntegerIds) {
  // Indexes 0, 5, 10, 15 and 20 get the name "кг", which makes their ids 1, 6, 11, 16 and 21. With
  // 20 rows a page, 5 of the 25 units stay unloaded.
  for (int i = 0; i < 25; ++i) seedUnit((i % 5 == 0 ? "кг " : "шт ") + std::to_string(i));
  const auto [rows, last] = runTask(controller.fetchPageForScroll(true));
  EXPECT_EQ(rows.size(), 20);
  EXPECT_FALSE(last);
  const auto& sent = backend.lastCall("/zenmor.UnitsService/List")->requestAs<zenmor::ListUnitsRequest>();
  EXPECT_EQ(sent.limit(), 20);
  EXPECT_EQ(sent.page(), 1);
  EXPECT_EQ(controller.getUnitById(3)->name, QStringLiteral("шт 2"));
  EXPECT_FALSE(controller.getUnitById(24));  // not loaded yet

  controller.setUnitSelected(7, true);
  controller.setUnitSelected(2, true);
  // Selected ids come back in the order of selection, 7 before 2, not sorted.
  EXPECT_EQ(controller.selectedUnitIds(), (QList<qint64>{7, 2}));

  backend.clearCalls();
  // Without a search one ListID call brings the ids of the whole list, so the 5 units that were
  // never loaded are selected too.
  runTask(controller.selectAllFiltered());
  EXPECT_EQ(controller.selectedIds.size(), 25);
  EXPECT_EQ(methods(), QStringList{QStringLiteral("UnitsService/ListID")});

  // With a search, the search's pages: 5 units named "кг".
  controller.deselectAllFiltered();
  controller.resetSearchState(QStringLiteral("кг"));
  backend.clearCalls();
  // ListID isn't used under a search: the ids are gathered from List pages instead. The 5 matches
  // fit into one page of 20, hence a single call.
  runTask(controller.selectAllFiltered());
  EXPECT_EQ(controller.selectedUnitIds(), (QList<qint64>{1, 6, 11, 16, 21}));
  EXPECT_EQ(methods(), QStringList{QStringLiteral("UnitsService/List")});
}

TEST_F(UnitListControllerTest, CreateUpdateDeleteAndImport) {
  seedUnit("штуки", 1700000000);
  runTask(controller.fetchPageForScroll(true));
  backend.clearCalls();

  // Blank names are refused on create and on update.
  EXPECT_FALSE(runTask(controller.createUnit(QStringLiteral("  "), data("м"))));
  EXPECT_FALSE(runTask(controller.updateUnit(1, QStringLiteral(" "), data("м"))));
  EXPECT_EQ(lastShown().text, QStringLiteral("Enter the name and the base unit"));
  EXPECT_EQ(backend.callCount(), 0);

  // The name is trimmed before it is sent. The fake gives the new unit the id 2, and the loaded
  // rows stay as they are until the requested reload runs.
  EXPECT_TRUE(runTask(controller.createUnit(QStringLiteral(" метры "), data("м"))));
  EXPECT_EQ(backend.lastCall("/zenmor.UnitsService/Create")->requestAs<zenmor::CreateUnitRequest>().name(),
            "метры");
  EXPECT_TRUE(controller.reloadRequested);
  EXPECT_FALSE(controller.isCreateUnitSubmitting());
  EXPECT_EQ(lastShown().text, QStringLiteral("Unit created"));

  // The updated row is built here: the service's created time, the client's local time as updated.
  const QDateTime now(QDate(2026, 2, 3), QTime(4, 5, 6));
  Clock::setForTesting([now] { return now; });
  EXPECT_TRUE(runTask(controller.updateUnit(1, QStringLiteral(" штуки+ "), data("шт"))));
  const Unit updated = controller.units().at(0);
  EXPECT_EQ(updated.name, QStringLiteral("штуки+"));
  EXPECT_EQ(updated.units.precision, 3);
  EXPECT_EQ(updated.createdAt->toQDateTime().toSecsSinceEpoch(), 1700000000);
  EXPECT_EQ(updated.updatedAt->toQDateTime(), now);
  EXPECT_TRUE(controller.rowSyncRequested);

  // A unit that is not loaded is updated on the service; no row changes.
  EXPECT_TRUE(runTask(controller.updateUnit(2, QStringLiteral("метры"), data("м"))));
  EXPECT_EQ(controller.units().size(), 1);
  EXPECT_EQ(lastShown().text, QStringLiteral("Unit updated"));

  EXPECT_TRUE(runTask(controller.importUnitsFromFile(QByteArray("[]"))));
  EXPECT_EQ(
      backend.lastCall("/zenmor.UnitsService/CreateJSON")->requestAs<zenmor::CreateUnitJSONRequest>().data(),
      "[]");
  EXPECT_EQ(lastShown().text, QStringLiteral("Units imported"));

  const qint64 total = controller.total;
  EXPECT_TRUE(runTask(controller.deleteUnit(controller.units().at(0))));
  EXPECT_TRUE(controller.units().isEmpty());
  EXPECT_EQ(controller.total, total - 1);

  // A failing delete keeps everything.
  runTask(controller.loadUnits());
  // After the reload the one remaining row is unit 2, since unit 1 was deleted and the empty
  // import added nothing. The queued refusal answers the next delete in place of the fake's own
  // reply.
  backend.queueReply("/zenmor.UnitsService/Delete", refusal());
  EXPECT_FALSE(runTask(controller.deleteUnit(controller.units().at(0))));
  EXPECT_TRUE(shownFailure(QStringLiteral("root.delete_unit.failed")));
  EXPECT_EQ(controller.units().size(), 1);
}

TEST_F(UnitListControllerTest, ACreateAndAnImportShareTheCreateMarkUntilBothEnd) {
  auto createGate = backend.gate("/zenmor.UnitsService/Create");
  auto importGate = backend.gate("/zenmor.UnitsService/CreateJSON");
  std::optional<bool> created, imported;
  // The lambda needs a name of its own: its coroutine reaches the captures through the closure
  // object after it has suspended, so a temporary closure would be gone by then.
  const auto create = [&]() -> QCoro::Task<> {
    auto run = controller.createUnit(QStringLiteral("литры"), data("л"));
    created = co_await std::move(run);
  };
  const auto import = [&]() -> QCoro::Task<> {
    auto run = controller.importUnitsFromFile(QByteArray("[]"));
    imported = co_await std::move(run);
  };
  auto a = create();
  auto b = import();
  ASSERT_TRUE(createGate.waitForHeld(1));
  ASSERT_TRUE(importGate.waitForHeld(1));
  EXPECT_TRUE(controller.isCreateUnitSubmitting());
  createGate.release();
  test::waitUntil([&] { return created.has_value(); });
  // The mark has to outlast the first operation to finish; one flag cleared by whichever ends
  // first would already be false here.
  EXPECT_TRUE(controller.isCreateUnitSubmitting()) << "the import still runs";
  importGate.release();
  test::waitUntil([&] { return imported.has_value(); });
  EXPECT_FALSE(controller.isCreateUnitSubmitting());
}

TEST_F(UnitListControllerTest, BatchDeleteReportsTheUnitsThatWereNotDeleted) {
  for (int i = 0; i < 3; ++i) seedUnit("u" + std::to_string(i));
  runTask(controller.fetchPageForScroll(true));
  controller.setUnitSelected(1, true);
  controller.setUnitSelected(99, true);  // unknown to the service
  // Ids 1 and 99 go out; one is deleted and one comes back as an error. The selection is emptied,
  // the failed id included, and 3 - 1 = 2 rows remain.
  runTask(controller.deleteSelectedUnits());
  EXPECT_EQ(lastShown().status, QStringLiteral("warn"));
  EXPECT_EQ(lastShown().text, QStringLiteral("Deleted (1), errors: 1"));
  EXPECT_TRUE(controller.selectedIds.isEmpty());
  EXPECT_EQ(controller.units().size(), 2);
}

}  // namespace
