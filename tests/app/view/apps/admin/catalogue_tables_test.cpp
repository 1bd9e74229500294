// The organisations and units tables against the fake service: what their cells read, and what a click
// on a row, a check box or a button does.

#include <gtest/gtest.h>

#include "api/pb/orgs.pb.h"
#include "api/pb/units.pb.h"
#include "support/catalogue_table_test.h"
#include "utils/phone_utils.h"
#include "view/apps/admin/admin_orgs_table_box.h"
#include "view/apps/admin/admin_units_table_box.h"

namespace {

using namespace std::chrono_literals;

// The fixture adds nothing of its own. Both tests seed the fake service first, build a controller
// and its table box, hand the box to show(), and then read cells and click by row number and
// column name. Callbacks append to local lists, so what a click did is judged by the whole list:
// an extra, missing or doubled entry fails.
class CatalogueTablesTest : public test::CatalogueTableTest {};

// The two organisations have opposite gaps: the first has a phone and a registration date but no
// short name or KPP, the second the reverse. Those columns are thus seen both filled and as a
// dash.
TEST_F(CatalogueTablesTest, AnOrganisationRowReadsDashesForWhatItLacks) {
  zenmor::Org bare;
  bare.set_inn("7707083893");
  bare.set_ogrn("1027700132195");
  bare.set_full_name("ПАО Пример");
  bare.add_phones("+79991234567");
  // 23:00 UTC is already 16 January in a zone one hour or more east, so the expected "2020-01-15"
  // holds there only if the date is read in UTC.
  bare.mutable_ogrn_date()->set_seconds(1579046400 + 3600 * 23);  // 2020-01-15 23:00 UTC
  registry().seedOrg(bare);
  zenmor::Org full = org("7736050003", "Полная");
  full.set_kpp("773601001");
  full.set_branch_count(4);
  full.set_management_post("Директор");
  full.add_emails("a@x.ru");
  full.add_emails("b@x.ru");
  registry().seedOrg(full);

  OrgListController controller;
  QList<QString> edited;
  QList<QString> refreshed;
  auto* table =
      new AdminOrgsTableBox(&controller, {.onEdit = [&](const Org& o) { edited.append(o.inn); },
                                          .onRefresh = [&](const Org& o) { refreshed.append(o.inn); }});
  show(table);
  // A fatal check, because the cells below are read by row number and need both rows.
  ASSERT_EQ(box->table()->loadedRowCount(), 2);
  EXPECT_EQ(box->counterText(), QStringLiteral("2 / 2"));
  EXPECT_EQ(box->table()->props().tableId, QStringLiteral("admin_orgs_table_v4"));
  EXPECT_EQ(box->table()->props().columns.size(), 16u);

  // Row 0 is expected to be the bare organisation and row 1 the full one. A branch count left
  // unset is zero in the message, so that cell reads "0" and not a dash.
  struct Case {
    const char* field;
    QString bare;
    QString full;
  } cases[] = {
      {"short_name", "-", "Полная"},
      {"kpp", "-", "773601001"},
      {"branches", "0", "4"},
      {"management_post", "-", "Директор"},
      {"management_full_name", "-", "-"},
      {"address_full", "-", "-"},
      {"actual_address", "-", "-"},
      {"phones", PhoneUtils::toDisplayFormat(QStringLiteral("+79991234567")), "-"},
      {"emails", "-", "a@x.ru, b@x.ru"},
      {"ogrn_date", "2020-01-15", "-"},
      {"action", "7707083893", "7736050003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(cellText(0, QString::fromUtf8(c.field)), c.bare);
    EXPECT_EQ(cellText(1, QString::fromUtf8(c.field)), c.full);
  }
  // The expected phone in the table above comes from the same formatter, so the loop would pass
  // even if the formatter returned its input. This check shows that the number really is
  // rewritten.
  EXPECT_NE(cellText(0, QStringLiteral("phones")), QStringLiteral("+79991234567"));

  // A click on a data cell edits; on the check box it selects; on the refresh button it refreshes.
  clickCell(1, QStringLiteral("full_name"));
  // The check box is clicked on the other row, so a selecting click that also edited would put
  // 7707083893 into the edited list.
  clickCell(0, QStringLiteral("check"));
  // Row and button both count from zero: this is the second button of the second row.
  clickButton(1, 1);
  EXPECT_EQ(edited, QList<QString>{QStringLiteral("7736050003")});
  EXPECT_EQ(refreshed, QList<QString>{QStringLiteral("7736050003")});
  EXPECT_TRUE(controller.isSelected(QStringLiteral("7707083893")));

  // A reload request of the controller restarts paging from the first page on the next rebuild.
  backend.clearCalls();
  controller.reloadRequested = true;
  box->rebuild();
  // The recorded calls were cleared just before, so the table's first load does not satisfy this
  // wait.
  ASSERT_TRUE(backend.waitForCalls("/zenmor.OrgsService/List", 1));
  EXPECT_FALSE(controller.reloadRequested);
  EXPECT_EQ(backend.lastCall("/zenmor.OrgsService/List")->requestAs<zenmor::ListOrgsRequest>().page(), 1);
}

TEST_F(CatalogueTablesTest, AUnitRowWritesItsTimesLocallyAndOpensOnAClick) {
  zenmor::Unit unit;
  unit.set_name("килограммы");
  unit.mutable_units()->mutable_base()->set_name("кг");
  unit.mutable_units()->set_precision(3);
  auto* gram = unit.mutable_units()->add_additional();
  gram->set_key("g");
  gram->mutable_value()->set_name("г");
  gram->mutable_value()->set_to_base("0.001");
  // Without a zone QDateTime means local time. It goes to the service as seconds since the epoch,
  // and the cell must turn it back into the same digits in the machine's own zone.
  const QDateTime created(QDate(2024, 3, 5), QTime(7, 8, 9));
  unit.mutable_created_at()->set_seconds(created.toSecsSinceEpoch());
  const int id = unitStore().seedUnit(unit);

  UnitListController controller;
  QList<qint64> edited;
  QList<qint64> saved;
  auto* table =
      new AdminUnitsTableBox(&controller, {.onEdit = [&](const Unit& u) { edited.append(u.id); },
                                           .onSaveToFile = [&](const Unit& u) { saved.append(u.id); }});
  show(table);
  ASSERT_EQ(box->table()->loadedRowCount(), 1);
  EXPECT_EQ(cellText(0, QStringLiteral("created_at")), QStringLiteral("2024-03-05 07:08:09"));
  // The seeded unit has no time of change, hence the dash. The update further down fills it.
  EXPECT_EQ(cellText(0, QStringLiteral("updated_at")), QStringLiteral("-"));
  EXPECT_EQ(cellText(0, QStringLiteral("base_name")), QStringLiteral("кг"));
  EXPECT_EQ(cellText(0, QStringLiteral("precision")), QStringLiteral("3"));
  EXPECT_EQ(cellText(0, QStringLiteral("additional_count")), QStringLiteral("1"));
  EXPECT_EQ(cellText(0, QStringLiteral("action")), QString::number(id));

  clickCell(0, QStringLiteral("name"));
  clickButton(0, 1);
  // Clicked last, so the list of edited ids, still one long, also shows that the check box does
  // not edit.
  clickCell(0, QStringLiteral("check"));
  EXPECT_EQ(edited, QList<qint64>{id});
  EXPECT_EQ(saved, QList<qint64>{id});
  EXPECT_TRUE(controller.isSelected(id));

  // A busy unit shows its spinner: its buttons do nothing.
  controller.beginUnitBusy(id);
  clickButton(0, 0);
  // One id is already there from the click on the name, so a size of 1 means the press on the busy
  // row added nothing.
  EXPECT_EQ(edited.size(), 1);
  controller.endUnitBusy(id);

  // After an update the row re-syncs with the local time of the change.
  UnitData data;
  data.base = {QStringLiteral("кг"), QStringLiteral("килограмм"), QStringLiteral("1")};
  ASSERT_TRUE(test::runTask(controller.updateUnit(id, QStringLiteral("кило"), data)));
  box->rebuild();
  EXPECT_EQ(cellText(0, QStringLiteral("name")), QStringLiteral("кило"));
  // The time of the change depends on the clock, so it is checked only for being there.
  EXPECT_NE(cellText(0, QStringLiteral("updated_at")), QStringLiteral("-"));
  // The check made before the update survives the re-sync of the row.
  EXPECT_TRUE(box->table()->gridRows().at(0).checked());
}

}  // namespace
