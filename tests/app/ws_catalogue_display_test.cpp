// The workspace products, organisations and members screens in the program on a real (virtual) display,
// against the fake service with the demo data: the member enters the demo workspace and opens
// "/app/ws/products", "/app/ws/orgs" and "/app/ws/users"; the fake's rows are on screen, the members with
// their pictures, and a member's card. Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/table/generic_table.h"
#include "helpers/widgets/workspaces/ws_member_card_dialog.h"
#include "helpers/widgets/workspaces/ws_members_table_box.h"
#include "main.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_orgs_table_box.h"
#include "view/apps/workspace/admin_products_table_box.h"
#include "view/apps/workspace/ws_members_screen.h"
#include "view/apps/workspace/ws_org_list_screen.h"
#include "view/apps/workspace/ws_product_list_screen.h"

namespace {

void saveShot(QWidget* window, const QString& name) {
  test::saveWindowShot(window, name);
}

// What `wanted` reads in the first loaded row whose `field` reads `value`; nothing when no row does.
std::optional<QString> cellWhere(GenericTable* table, const char* field, const QString& value,
                                 const char* wanted) {
  for (const GenericTableRow& row : table->gridRows())
    if (row.value(QString::fromUtf8(field)).toString() == value)
      return row.value(QString::fromUtf8(wanted)).toString();
  return std::nullopt;
}

template <typename Screen>
Screen* openRoute(const QString& route) {
  NavigationService::navigatorKey().offAllNamed(route);
  Screen* screen = nullptr;
  test::waitUntil(
      [&] {
        return (screen = qobject_cast<Screen*>(NavigationService::navigatorKey().currentPage())) != nullptr;
      },
      std::chrono::seconds(15));
  return screen;
}

// The program in Russian, as a user of the demo sees it.
class WsCatalogueDisplayTest : public test::ProgramOnFakeTest {
 protected:
  WsCatalogueDisplayTest() : ProgramOnFakeTest({.locale = QStringLiteral("ru-RU"), .demo = true}) {}
};

TEST_F(WsCatalogueDisplayTest, TheProductsOrganisationsAndMembersScreensShowTheFakesRows) {
  // Products: the demo's sixteen (other areas of the demo add theirs), with their manufacturers filled in.
  auto* products =
      qobject_cast<ProductListScreen*>(openDemoWorkspaceRoute(QStringLiteral("/app/ws/products")));
  ASSERT_NE(products, nullptr);
  GenericTable* productRows = products->table()->table();
  ASSERT_TRUE(test::waitUntil([&] { return productRows->loadedRowCount() >= 16; }, std::chrono::seconds(15)));
  test::runUntilIdle(std::chrono::milliseconds(600));
  EXPECT_EQ(cellWhere(productRows, "name", QStringLiteral("Болт М6"), "manufacturer"),
            QStringLiteral("ООО «Метиз-Про»"));
  saveShot(window, QStringLiteral("ws_products.png"));
  test::click(products->fab()->mainButton());
  test::runUntilIdle(std::chrono::milliseconds(600));
  EXPECT_TRUE(products->fab()->fileEntry()->isVisible());
  saveShot(window, QStringLiteral("ws_products_fab.png"));

  // Organisations: the workspace's seven copies.
  auto* orgs = openRoute<WsOrgListScreen>(QStringLiteral("/app/ws/orgs"));
  ASSERT_NE(orgs, nullptr);
  GenericTable* orgRows = orgs->table()->table();
  ASSERT_TRUE(test::waitUntil([&] { return orgRows->loadedRowCount() >= 7; }, std::chrono::seconds(15)));
  test::runUntilIdle(std::chrono::milliseconds(600));
  EXPECT_TRUE(cellWhere(orgRows, "short_name", QStringLiteral("ООО «Метиз-Про»"), "short_name").has_value());
  saveShot(window, QStringLiteral("ws_orgs.png"));

  // Members: the member and eight colleagues, the pictures downloaded.
  auto* members = openRoute<WsMembersScreen>(QStringLiteral("/app/ws/users"));
  ASSERT_NE(members, nullptr);
  WsMembersTableBox* box = members->table();
  ASSERT_TRUE(test::waitUntil([&] { return box->table()->loadedRowCount() >= 9; }, std::chrono::seconds(15)));
  ASSERT_TRUE(test::waitUntil([&] {
    for (const WorkspaceMember& member : members->controller()->loadedMembers())
      if (member.hasAvatar() && !box->hasAvatarEntry(*member.avatarId)) return false;
    return true;
  }));
  test::runUntilIdle(std::chrono::milliseconds(600));
  EXPECT_TRUE(cellWhere(box->table(), "name", QStringLiteral("Анна Демо"), "name").has_value());
  EXPECT_TRUE(
      box->counterText().endsWith(QStringLiteral(" / ") + QString::number(box->table()->loadedRowCount())))
      << box->counterText().toStdString();
  saveShot(window, QStringLiteral("ws_members.png"));

  QTableView* grid = box->table()->gridView();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                    grid->visualRect(grid->model()->index(1, 1)).center());
  WsMemberCardBody* card = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (!card) card = top->findChild<WsMemberCardBody*>();
    return card && card->isVisible() && card->hasPicture();
  }));
  test::runUntilIdle(std::chrono::milliseconds(400));
  // The card is a window of its own over the program's: the screen is photographed.
  const QString dir = qEnvironmentVariable("ZENMOR_SCREENSHOT_DIR");
  if (!dir.isEmpty())
    QGuiApplication::primaryScreen()
        ->grabWindow(0)
        .copy(0, 0, 1280, 800)
        .save(QDir(dir).filePath("ws_member_card.png"));

  test::runTask(AuthService::instance().logout());
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/"));
}

// At the program's size the products' last row button sat under the table's vertical scroll bar: every
// button of a row is in sight without scrolling sideways, the columns before them never narrower than
// their titles. In both languages.
class WsProductsActionsDisplayTest : public test::ProgramOnFakeTest,
                                     public ::testing::WithParamInterface<const char*> {
 protected:
  WsProductsActionsDisplayTest()
      : ProgramOnFakeTest({.locale = QString::fromLatin1(GetParam()), .demo = true}) {}
};

TEST_P(WsProductsActionsDisplayTest, EveryButtonOfARowIsInSightAtTheProgramsSize) {
  auto* products =
      qobject_cast<ProductListScreen*>(openDemoWorkspaceRoute(QStringLiteral("/app/ws/products")));
  ASSERT_NE(products, nullptr);
  GenericTable* table = products->table()->table();
  ASSERT_TRUE(test::waitUntil([&] { return table->loadedRowCount() >= 8; }, std::chrono::seconds(15)));
  test::runUntilIdle(std::chrono::milliseconds(600));
  QTableView* grid = table->gridView();
  int actions = -1;
  for (int i = 0; i < int(table->props().columns.size()); ++i)
    if (table->props().columns[size_t(i)].field == u"action") actions = i;
  ASSERT_GE(actions, 0);
  QHeaderView* header = grid->horizontalHeader();
  EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
  EXPECT_LE(header->sectionViewportPosition(actions) + header->sectionSize(actions),
            grid->viewport()->width())
      << "the buttons end past the table's visible width";
  const QFontMetrics titles(header->font());
  for (int i = 0; i < actions; ++i) {
    const GenericTableColumn& column = table->props().columns[size_t(i)];
    if (column.isCheckColumn) continue;
    SCOPED_TRACE(column.field.toStdString());
    EXPECT_GE(header->sectionSize(i), std::max(int(column.minWidth), titles.horizontalAdvance(column.title)));
  }
  saveShot(window, QStringLiteral("ws_products_actions_%1.png").arg(QString::fromLatin1(GetParam()).left(2)));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, WsProductsActionsDisplayTest, ::testing::Values("en-US", "ru-RU"));

}  // namespace
