// The products table against the fake service: its cells, and the row click and analogs button that
// exist only while a workspace is connected.

#include <gtest/gtest.h>

#include "api/pb/ws_products.pb.h"
#include "support/catalogue_table_test.h"
#include "view/apps/workspace/admin_products_table_box.h"

namespace {

class AdminProductsTableBoxTest : public test::CatalogueTableTest {
 protected:
  void SetUp() override {
    test::CatalogueTableTest::SetUp();
    connectWorkspace();
  }
};

TEST_F(AdminProductsTableBoxTest, ARowClickOpensTheJournalOnlyWhileAWorkspaceIsConnected) {
  zenmor::WsProduct bolt;
  bolt.set_name("Болт");
  bolt.set_model("М8");
  bolt.set_is_active(true);
  bolt.mutable_manufacturer()->set_inn("7707083893");
  bolt.mutable_manufacturer()->set_full_name("ПАО Крепёж");
  bolt.mutable_created_at()->set_seconds(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)).toSecsSinceEpoch());
  const std::string boltId = productStore().seedProduct(workspaceId, bolt);
  zenmor::WsProduct nut;
  nut.set_name("Гайка");
  const std::string nutId = productStore().seedProduct(workspaceId, nut);

  ProductListController controller;
  QStringList events;
  const auto record = [&events](const char* what) {
    return [&events, what](const Product& p) { events.append(QString::fromUtf8(what) + u' ' + p.name); };
  };
  auto* table = new AdminProductsTableBox(&controller, {.onEdit = record("edit"),
                                                        .onToggleActive = record("toggle"),
                                                        .onSaveToFile = record("save"),
                                                        .onAnalogs = record("analogs"),
                                                        .onDelete = record("delete"),
                                                        .onOpenJournal = record("journal")});
  show(table);
  ASSERT_EQ(box->table()->loadedRowCount(), 2);
  EXPECT_EQ(box->table()->props().tableId, QStringLiteral("admin_products_table_v1"));

  struct Case {
    const char* field;
    QString bolt;
    QString nut;
  } cases[] = {
      {"model", "М8", ""},
      {"article", "", ""},
      {"manufacturer", "ПАО Крепёж", ""},  // no short name: the full name
      {"is_active", "true", "false"},
      {"created_at", "2024-03-05 07:08:09", "-"},
      {"action", QString::fromStdString(boltId), QString::fromStdString(nutId)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(cellText(0, QString::fromUtf8(c.field)), c.bolt);
    EXPECT_EQ(cellText(1, QString::fromUtf8(c.field)), c.nut);
  }

  // Connected: the click opens the journal; the fourth button is the analogs.
  clickCell(0, QStringLiteral("name"));
  clickButton(0, 1);
  clickButton(0, 3);
  clickButton(1, 4);
  EXPECT_EQ(events, (QStringList{"journal Болт", "toggle Болт", "analogs Болт", "delete Гайка"}));

  // Without a workspace the click does nothing and the analogs button is gone.
  events.clear();
  WorkspaceSessionService::instance().setDisconnected();
  grid()->viewport()->repaint();
  clickCell(0, QStringLiteral("name"));
  clickButton(0, 3);
  EXPECT_EQ(events, QStringList{"delete Болт"});

  // The check box selects by the row's key.
  clickCell(1, QStringLiteral("check"));
  EXPECT_TRUE(controller.isSelected(QString::fromStdString(nutId)));
}

}  // namespace
