// The floating add button of every list screen that has one, in the program on a real (virtual)
// display against the fake service with the demo data: the button stands clear of the table's rows,
// its scroll bars and their corner, and those take their clicks, at the program's size, in a narrower
// window and in the phone-sized frame upright and on its side, in both languages. Screenshots go to
// $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include "helpers/navigation/navigator.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

enum class Who { admin, member };

struct ListScreen {
  const char* route;
  // The round button the frame floats over the page; `within` names the speed dial it belongs to,
  // when it is one.
  const char* button;
  const char* within = nullptr;
  // The demo's rows and columns overflow the table at every size below: both scroll bars show.
  bool overflows = false;
  // A button as wide as its label stands clear of the table's whole card, not only of its rows.
  bool clearOfCard = false;
};

// The administrator's lists with the button; the member's, the workspace's among them in the demo
// workspace. The converter's button is its upload button.
const ListScreen kAdminScreens[] = {
    {"/app/contact/member_list", "admin_create_user_fab", nullptr, true},
    {"/app/contact/org_list", "admin_create_org_fab"},
    {"/app/admin/unit_list", "fabMainButton", "unitsFab"},
    {"/app/admin/tariffs", "tariffCreateButton"},
    {"/app/admin/broadcasts", "broadcastCreateButton"},
    {"/app/admin/broadcast-templates", "broadcastTemplateCreateButton"},
};
const ListScreen kMemberScreens[] = {
    {"/app/workspace/list", "workspace_main_fab"},
    {"/app/issues/mine", "issueCreateButton"},
    {"/app/tools/talvex-converter", "talvexUploadButton", nullptr, false, true},
    {"/app/ws/products", "admin_create_product_fab", nullptr, true},
    {"/app/ws/orgs", "ws_create_org_fab"},
    {"/app/ws/units", "fabMainButton", "wsUnitsFab"},
};

// The program's size, a narrower window of the large frame, and a phone upright and on its side (the
// mobile frame, where the page on its side scrolls as one).
const QSize kSizes[] = {QSize(1280, 800), QSize(1000, 700), QSize(480, 800), QSize(720, 420)};

struct Case {
  Who who;
  const char* locale;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << (c.who == Who::admin ? "the administrator" : "the member") << " in " << c.locale;
}

class ListScreensAddButtonDisplayTest : public test::ProgramOnFakeTest,
                                        public ::testing::WithParamInterface<Case> {
 protected:
  ListScreensAddButtonDisplayTest()
      : ProgramOnFakeTest({.locale = QString::fromLatin1(GetParam().locale), .demo = true}) {}

  QRect inWindow(const QWidget* widget) const {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
  }

  // Whether a click at `point` of the window reaches `target` or a widget inside it.
  bool reaches(QPoint point, const QWidget* target) const {
    for (const QWidget* at = window->childAt(point); at; at = at->parentWidget())
      if (at == target) return true;
    return false;
  }

  // The page's table once it shows rows.
  GenericTable* shownTable(QWidget* page) {
    GenericTable* shown = nullptr;
    test::waitUntil(
        [&] {
          for (GenericTable* table : page->findChildren<GenericTable*>())
            if (table->isVisible() && table->loadedRowCount() > 0 && table->gridView()->isVisible())
              shown = table;
          return shown != nullptr;
        },
        std::chrono::seconds(15));
    return shown;
  }

  void checkScreen(const ListScreen& screen) {
    SCOPED_TRACE(screen.route);
    QWidget* page = test::openRouteOnScreen(QString::fromLatin1(screen.route));
    ASSERT_NE(page, nullptr);
    GenericTable* table = shownTable(page);
    ASSERT_NE(table, nullptr) << "the demo's list shows no rows";
    QWidget* holder =
        screen.within ? window->findChild<QWidget*>(QString::fromLatin1(screen.within)) : window;
    ASSERT_NE(holder, nullptr);
    auto* button = holder->findChild<QAbstractButton*>(QString::fromLatin1(screen.button));
    ASSERT_NE(button, nullptr);
    QTableView* grid = table->gridView();
    const QString code = QString::fromLatin1(GetParam().locale).left(2);
    for (const QSize size : kSizes) {
      SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
      window->resize(size);
      test::runUntilIdle(std::chrono::milliseconds(1500));
      // A page taller than the phone's frame scrolls as one: its end is where the button meets the
      // table's end.
      for (QScrollArea* body : window->findChildren<QScrollArea*>(QStringLiteral("mobileBody")))
        if (body->isVisible()) body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
      test::runUntilIdle(std::chrono::milliseconds(300));
      ASSERT_TRUE(button->isVisible());
      ASSERT_TRUE(grid->isVisible());
      const QRect shownButton = inWindow(button);
      const QRect shownGrid = inWindow(grid);
      ASSERT_TRUE(window->rect().contains(shownButton)) << "the button is cut at the window's edge";
      EXPECT_FALSE(shownButton.intersects(shownGrid))
          << "the button at (" << shownButton.x() << ", " << shownButton.y() << ", " << shownButton.width()
          << " x " << shownButton.height() << ") over the table's rows or scroll bars, which end at ("
          << shownGrid.right() << ", " << shownGrid.bottom() << ")";
      if (screen.clearOfCard) {
        const QRect card = inWindow(table);
        EXPECT_FALSE(shownButton.intersects(card))
            << "the button at (" << shownButton.x() << ", " << shownButton.y()
            << ") over the table's card, which"
            << " ends at (" << card.right() << ", " << card.bottom() << ")";
      }
      // Where the button stood, the table takes the clicks: the lower end of its rows beside the bars,
      // the bars' ends and their corner.
      const QRect rows = inWindow(grid->viewport());
      EXPECT_TRUE(reaches(rows.bottomRight() + QPoint(-2, -2), grid->viewport()))
          << "the last row's right end is taken by another widget";
      const QScrollBar* vertical = grid->verticalScrollBar();
      const QScrollBar* horizontal = grid->horizontalScrollBar();
      if (screen.overflows) {
        EXPECT_TRUE(vertical->isVisible());
        EXPECT_TRUE(horizontal->isVisible());
      }
      if (vertical->isVisible()) {
        EXPECT_TRUE(reaches(inWindow(vertical).bottomLeft() + QPoint(2, -2), vertical))
            << "the vertical scroll bar's lower end is taken by another widget";
      }
      if (horizontal->isVisible()) {
        EXPECT_TRUE(reaches(inWindow(horizontal).topRight() + QPoint(-2, 2), horizontal))
            << "the horizontal scroll bar's right end is taken by another widget";
      }
      QString name = QString::fromLatin1(screen.route).mid(5);
      name.replace(QLatin1Char('/'), QLatin1Char('_'));
      test::saveWindowShot(window,
                           QStringLiteral("add_button_%1_%2_%3.png").arg(name, code).arg(size.width()));
    }
    window->resize(1280, 800);
    test::runUntilIdle(std::chrono::milliseconds(600));
  }
};

TEST_P(ListScreensAddButtonDisplayTest, TheAddButtonStandsClearOfTheTableAtEveryWidth) {
  if (GetParam().who == Who::admin) {
    startSignedIn(seed.admin);
    for (const ListScreen& screen : kAdminScreens) checkScreen(screen);
    return;
  }
  startSignedIn(seed.member);
  test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(seed.workspaceId),
                                                            QString::fromStdString(seed.workspaceName)));
  for (const ListScreen& screen : kMemberScreens) checkScreen(screen);
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesAndAccounts, ListScreensAddButtonDisplayTest,
                         ::testing::Values(Case{Who::admin, "en-US"}, Case{Who::admin, "ru-RU"},
                                           Case{Who::member, "en-US"}, Case{Who::member, "ru-RU"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.who == Who::admin ? "Administrator" : "Member") +
                                  (info.param.locale[0] == 'r' ? "Russian" : "English");
                         });

}  // namespace
