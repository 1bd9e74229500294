// The organisations and units screens on a real (virtual) display: the demo's administrator signs in to
// the program started in this process against the fake service with the demo data and opens both
// routes; the seeded rows and counters are read off the screens. Screenshots go to
// $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QTest>

#include <gtest/gtest.h>

#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/kit/fab_menu.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_list_screen_frame.h"
#include "view/apps/admin/admin_orgs_table_box.h"
#include "view/apps/admin/admin_units_table_box.h"
#include "view/apps/admin/org_list_screen.h"
#include "view/apps/admin/unit_list_screen.h"

namespace {

template <typename Screen>
Screen* openScreen(const QString& route) {
  NavigationService::navigatorKey().offAllNamed(route);
  Screen* screen = nullptr;
  const bool opened = test::waitUntil(
      [&] {
        QWidget* page = NavigationService::navigatorKey().currentPage();
        screen = page ? qobject_cast<Screen*>(page) : nullptr;
        if (!screen && page) screen = page->template findChild<Screen*>();
        return screen && screen->table()->isGridLoaded();
      },
      std::chrono::seconds(15));
  EXPECT_TRUE(opened) << route.toStdString();
  return opened ? screen : nullptr;
}

QStringList column(const std::vector<GenericTableRow>& rows, const char16_t* field) {
  QStringList values;
  for (const GenericTableRow& row : rows) values.append(row.value(field).toString());
  return values;
}

// The program in Russian, as a user of the demo sees it.
class CatalogueDisplayTest : public test::ProgramOnFakeTest {
 protected:
  CatalogueDisplayTest() : ProgramOnFakeTest({.locale = QStringLiteral("ru-RU"), .demo = true}) {}
};

TEST_F(CatalogueDisplayTest, AnAdministratorOpensTheOrganisationsAndTheUnits) {
  startProgram();
  const auto signInError = test::runTask(AuthService::instance().loginUser(
      {{QStringLiteral("email"), QString::fromStdString(seed.admin.email)},
       {QStringLiteral("password"), QString::fromStdString(seed.admin.password)}}));
  ASSERT_EQ(signInError, std::nullopt);

  // The organisation registry: the first page of the seeded organisations.
  auto* orgs = openScreen<OrgListScreen>(QStringLiteral("/app/contact/org_list"));
  ASSERT_NE(orgs, nullptr);
  const auto orgTotal = [orgs] {
    return orgs->table()->counterText().section(QStringLiteral(" / "), 1).toInt();
  };
  ASSERT_TRUE(test::waitUntil([&] {
    return orgs->table()->table()->gridRows().size() >= 20u && orgTotal() > 0;
  })) << orgs->table()->counterText().toStdString();
  const std::vector<GenericTableRow>& orgRows = orgs->table()->table()->gridRows();
  ASSERT_EQ(orgRows.size(), 20u);
  EXPECT_TRUE(column(orgRows, u"inn").contains(QStringLiteral("7736207543")));
  // The demo's 24 and those other areas of the demo store.
  EXPECT_GE(orgTotal(), 24) << orgs->table()->counterText().toStdString();
  EXPECT_EQ(orgs->frame()->selectedText()->displayText(), tr_(QStringLiteral("admin_selected")) + " - 0");
  EXPECT_EQ(orgs->frame()->pageGap(), 24);
  test::saveWindowShot(window, QStringLiteral("admin_org_list.png"));

  // The global units, on one page.
  auto* units = openScreen<UnitListScreen>(QStringLiteral("/app/admin/unit_list"));
  ASSERT_NE(units, nullptr);
  // The twelve of the demo's catalogue, beside any other area's.
  ASSERT_TRUE(test::waitUntil([units] {
    const int rows = int(units->table()->table()->gridRows().size());
    return rows >= 12 &&
           units->table()->counterText().endsWith(QStringLiteral(" / ") + QString::number(rows));
  })) << units->table()->counterText().toStdString();
  const std::vector<GenericTableRow>& unitRows = units->table()->table()->gridRows();
  const QStringList names = column(unitRows, u"name");
  for (const char* name : {"Штуки", "Килограммы", "Метры", "Листы"})
    EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
  EXPECT_TRUE(
      units->table()->counterText().endsWith(QStringLiteral(" / ") + QString::number(unitRows.size())));
  test::saveWindowShot(window, QStringLiteral("admin_unit_list.png"));

  // The add button's menu, open.
  test::click(units->fab()->mainButton());
  ASSERT_TRUE(test::waitUntil([&] { return units->fab()->value() >= 1.0; }));
  test::runUntilIdle(std::chrono::milliseconds(100));
  test::saveWindowShot(window, QStringLiteral("admin_unit_list_menu.png"));

  test::runTask(AuthService::instance().logout());
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/"));
}

}  // namespace
