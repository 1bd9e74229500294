// The bell and the inbox panel of the top bar against the fake back end.
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_backend/fake_issues.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/notification_plain_text.h"
#include "helpers/widgets/inbox/inbox_count_badge.h"
#include "helpers/widgets/inbox/notifications_inbox_panel.h"
#include "support/display_test_support.h"
#include "support/inbox_view_fixture.h"
#include "support/shown_bounds.h"
#include "support/thread_cpu.h"
#include "view/layouts/notifications_entry.h"
#include "view/layouts/shell_actions.h"
#include "widgets/custom_popup_menu.h"

namespace test {
namespace {

class NotificationsInboxPanelTest : public InboxViewTest {
 protected:
  void fill(int count) {
    for (int i = 0; i < count; ++i)
      inbox().notify(userId, {.type = "workspace_invite",
                              .entityType = "workspace",
                              .title = "**Invite** " + std::to_string(i),
                              .body = "Line one\nline two\nline three\nline four"});
    runTask(poller().refresh());
    ASSERT_TRUE(waitUntil([count] { return poller().unreadCount().value() == count; }));
  }
  NotificationsInboxPanel* openPanel() {
    auto* panel = qobject_cast<NotificationsInboxPanel*>(buildNotificationsInboxPanel([this] { ++closes; }));
    panel->setParent(&window);
    panel->show();
    return panel;
  }
  // Opens the panel, lays it out and draws it: the interface thread's CPU time of it.
  qint64 openLaidOut(NotificationsInboxPanel*& panel) {
    const qint64 started = threadCpuMs();
    panel = openPanel();
    panel->adjustSize();
    (void)panel->grab();
    return threadCpuMs() - started;
  }
  // The same panel with one ordinary notice, timed first: it bears what the first panel of a program pays
  // once, and the sanitizers and a loaded machine slow it as much as the one under test. -1 when the
  // notice never came.
  qint64 ordinaryPanelMs(const std::string& title) {
    const std::string ordinary = inbox().notify(userId, {.title = title, .body = "Body"});
    runTask(poller().refresh());
    if (!waitUntil([] { return poller().items().size() == 1; })) return -1;
    NotificationsInboxPanel* plain = nullptr;
    const qint64 ms = openLaidOut(plain);
    delete plain;
    inbox().removeNotification(userId, ordinary);
    return ms;
  }
  int closes = 0;
};

TEST_F(NotificationsInboxPanelTest, TheBellShowsTheUnreadCountAndThePanelListsThePreview) {
  auto* bell = qobject_cast<NotificationsBellButton*>(buildNotificationsBellButton(20, 0));
  ASSERT_TRUE(bell);
  bell->setParent(&window);
  bell->show();
  EXPECT_EQ(bell->badgeHost()->badge()->label(), QString());
  fill(3);
  EXPECT_EQ(bell->badgeHost()->badge()->label(), u"3"_qs);

  NotificationsInboxPanel* panel = openPanel();
  EXPECT_EQ(poller().popupHidingWatcherCount(), 1) << "a watcher while open";
  ASSERT_EQ(panel->tiles().size(), 3);
  // Titles are plain text: the markdown is stripped, nothing is interpreted.
  const auto* title = panel->tiles().front()->findChild<QLabel*>(u"notificationTileTitle"_qs);
  EXPECT_EQ(title->text(), u"Invite 2"_qs);
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_TRUE(panel->readAllButton()->isEnabled());

  // Read all: the service marks everything, the panel and the bell empty.
  backend.clearCalls();
  panel->readAllButton()->click();
  ASSERT_TRUE(backend.waitForCalls(kMarkAllReadPath, 1));
  ASSERT_TRUE(waitUntil([&] { return panel->tiles().isEmpty() && !snackbars.isEmpty(); }));
  settle();
  EXPECT_FALSE(panel->readAllButton()->isEnabled());
  EXPECT_TRUE(panel->findChild<QWidget*>(u"notificationsPanelEmpty"_qs)->isVisible());
  EXPECT_TRUE(panel->showAllButton()->isVisible());
  EXPECT_EQ(bell->badgeHost()->badge()->label(), QString());
  EXPECT_TRUE(snackbars.front().contains(u"notifications.read_all"_qs)) << snackbars.front().toStdString();

  delete panel;
  EXPECT_EQ(poller().popupHidingWatcherCount(), 0);
}

// An item with no view of its own (an invitation, a stock below its minimum) opens the notifications
// list, where its whole text shows, instead of leaving the user where the panel was.
TEST_F(NotificationsInboxPanelTest, ATappedItemClosesThePanelIsMarkedReadAndOpensTheList) {
  fill(7);
  inbox().notify(userId, {.type = "stock_low",
                          .entityType = "stock",
                          .entityId = "s1",
                          .title = "Stock is below the minimum",
                          .body = "3 products are below their minimum."});
  runTask(poller().refresh());
  ASSERT_TRUE(waitUntil([] { return poller().unreadCount().value() == 8; }));
  NavigationService::navigatorKey().offAllNamed(u"/app/workspace/list"_qs);
  NotificationsInboxPanel* panel = openPanel();
  ASSERT_EQ(panel->tiles().size(), 8);
  // Taller than 320 together: the list keeps 320 and scrolls.
  EXPECT_EQ(panel->listArea()->height(), NotificationsInboxPanel::maxListHeight);

  const AppNotification stockLow = panel->tiles().front()->notification();
  ASSERT_EQ(stockLow.entityType, u"stock"_qs);
  backend.clearCalls();
  start(panel->open(stockLow));
  ASSERT_TRUE(waitUntil([this] { return *done; }));
  EXPECT_EQ(closes, 1);
  const auto marked = requests<zenmor::MarkNotificationReadRequest>(kMarkReadPath);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(QString::fromStdString(marked.front().id()), stockLow.id);
  EXPECT_EQ(shownDialog(&window), nullptr) << "no dialog opens";
  EXPECT_EQ(NavigationService::navigatorKey().currentRoute(), u"/app/notifications"_qs);
  delete panel;
}

TEST_F(NotificationsInboxPanelTest, AnUnreadIssueNotificationOpensTheCardAndIsMarkedRead) {
  const std::string issue =
      backend.state().area<FakeIssues>().addIssue({.reporterId = userId, .summary = "Slow"});
  const std::string id =
      inbox().notify(userId, {.type = "user_issue_reply", .entityId = issue, .title = "Reply"});
  runTask(poller().refresh());
  ASSERT_TRUE(waitUntil([] { return poller().items().size() == 1; }));
  NotificationsInboxPanel* panel = openPanel();
  backend.clearCalls();
  start(panel->open(panel->tiles().front()->notification()));
  ASSERT_TRUE(waitUntil([this] { return shownDialog(&window, u"issueCardDialog"_qs) != nullptr; }));
  EXPECT_EQ(closes, 1);
  ASSERT_TRUE(backend.waitForCalls(kMarkReadPath, 1));
  EXPECT_EQ(requests<zenmor::MarkNotificationReadRequest>(kMarkReadPath).front().id(), id);
  shownDialog(&window, u"issueCardDialog"_qs)->reject();
  ASSERT_TRUE(waitUntil([this] { return *done; }));
  delete panel;
}

// A title of one unbroken megabyte, as a service may send: laid out whole, the tile held the window for
// 11.7 s and was as wide as the word. The tile shows the start its one line holds, cut with an ellipsis.
TEST_F(NotificationsInboxPanelTest, AMegabyteTitleWithoutASpaceLaysOutInBoundedTimeInsideThePanel) {
  // The bound is the time allowed on a quiet machine plus a few times an ordinary panel's, far below the
  // old whole layout.
  const qint64 reference = ordinaryPanelMs("Invite");
  ASSERT_GE(reference, 0);

  inbox().notify(userId, {.title = std::string(1024 * 1024, 'w'), .body = "Body"});
  runTask(poller().refresh());
  // What reaches the tile is the start the data layer keeps of a title, still one unbroken run.
  ASSERT_TRUE(waitUntil(
      [] { return poller().items().size() == 1 && poller().items().front().title.startsWith(u"www"); }));
  NotificationsInboxPanel* panel = nullptr;
  const qint64 ms = openLaidOut(panel);
  EXPECT_LT(ms, 1000 + 4 * reference)
      << "the panel took " << ms << " ms, one with an ordinary title " << reference << " ms";
  ASSERT_EQ(panel->tiles().size(), 1);
  const auto* title = panel->tiles().front()->findChild<QLabel*>(u"notificationTileTitle"_qs);
  EXPECT_LE(title->minimumSizeHint().width(), panel->width());
  EXPECT_LE(title->width(), panel->width());
  EXPECT_TRUE(title->text().startsWith(u"www"_qs) && title->text().endsWith(QChar(0x2026)));
  delete panel;
}

// A broadcast with a title of 5,000 characters and a megabyte of text: the panel opened with its list
// empty for seconds, then showed the title whole in some forty lines (the list and the notice's dialog
// cut it with an ellipsis), and opened left of the bell. It shows the row as soon as it opens, the title
// on one line cut as the list cuts it, and opens where it opens with an ordinary notice.
TEST_F(NotificationsInboxPanelTest, ALongNoticeIsShownAtOnceCutOnOneLineUnderTheBell) {
  // The bell at the right end of a top bar, its panel opened as the top bar opens it.
  auto* bar = new QWidget(&window);
  bar->setGeometry(0, 0, window.width(), 60);
  CustomPopupMenu* menu = makePopupMenu(
      buildNotificationsBellButton(20, 0),
      [this] { return buildNotificationsInboxPanel([this] { ++closes; }); }, -160, 21, bar);
  menu->setGeometry(window.width() - 180, 20, 20, 21);
  bar->show();
  settle();
  struct Opened {
    qint64 ms = -1;
    QRect placed;
    NotificationsInboxPanel* panel = nullptr;
  };
  // Opens the panel and lets the interface take one turn, as the first frame after the click is drawn.
  const auto open = [&] {
    Opened opened;
    const qint64 started = threadCpuMs();
    menu->openMenu();
    QCoreApplication::processEvents();
    (void)window.grab();
    opened.ms = threadCpuMs() - started;
    opened.placed = menu->menu() ? menu->menu()->geometry() : QRect();
    opened.panel = qobject_cast<NotificationsInboxPanel*>(menu->content());
    return opened;
  };

  const std::string ordinaryId =
      inbox().notify(userId, {.type = "admin_broadcast", .title = "News", .body = "Body"});
  runTask(poller().refresh());
  ASSERT_TRUE(waitUntil([] { return poller().items().size() == 1; }));
  const Opened ordinary = open();
  ASSERT_TRUE(ordinary.panel);
  menu->closeMenu();
  settle();
  inbox().removeNotification(userId, ordinaryId);

  std::string title;
  while (title.size() < 5000) title += "Поставка на склад " + std::to_string(title.size()) + " ";
  std::string body;
  while (body.size() < 1024 * 1024) body += "The stock of **warehouse 1** was counted by the evening shift. ";
  inbox().notify(userId, {.type = "admin_broadcast", .title = title, .body = body});
  runTask(poller().refresh());
  ASSERT_TRUE(waitUntil(
      [] { return poller().items().size() == 1 && poller().items().front().title.startsWith(u"Поставка"); }));
  const Opened opened = open();
  ASSERT_TRUE(opened.panel);
  EXPECT_LT(opened.ms, 1000 + 4 * ordinary.ms)
      << "the panel took " << opened.ms << " ms, one with an ordinary notice " << ordinary.ms << " ms";
  EXPECT_EQ(opened.placed.topLeft(), ordinary.placed.topLeft()) << "where it opens with an ordinary notice";
  EXPECT_EQ(opened.placed.width(), ordinary.placed.width());

  ASSERT_EQ(opened.panel->tiles().size(), 1);
  NotificationTile* tile = opened.panel->tiles().front();
  QScrollArea* list = opened.panel->listArea();
  EXPECT_GT(list->height(), 0);
  const QRect shownInList =
      QRect(tile->mapTo(list->viewport(), QPoint(0, 0)), tile->size()) & list->viewport()->rect();
  EXPECT_GT(shownInList.height(), 2 * tile->fontMetrics().lineSpacing()) << "the row is in sight at once";
  const auto* shownTitle = tile->findChild<QLabel*>(u"notificationTileTitle"_qs);
  ASSERT_TRUE(shownTitle);
  EXPECT_TRUE(shownTitle->text().startsWith(u"Поставка на склад 0"_qs));
  EXPECT_TRUE(shownTitle->text().endsWith(QChar(0x2026))) << shownTitle->text().size();
  EXPECT_LT(shownTitle->height(), 2 * shownTitle->fontMetrics().lineSpacing()) << "one line";
  menu->closeMenu();
}

// A notice's body in markdown shows its first lines with text: the empty line after a heading took one
// of the tile's three lines ("Что нового…" of the demo).
TEST_F(NotificationsInboxPanelTest, ATileShowsTheBodysLinesWithoutEmptyOnes) {
  inbox().notify(userId, {.type = "admin_broadcast",
                          .title = "What is new",
                          .body = "## Supply plans\n\n- export to **XLSX**\n\n\n- substitutions\n\nDetails"});
  runTask(poller().refresh());
  ASSERT_TRUE(waitUntil([] { return poller().items().size() == 1; }));
  NotificationsInboxPanel* panel = openPanel();
  ASSERT_EQ(panel->tiles().size(), 1);
  const auto* body = panel->tiles().front()->findChild<QLabel*>(u"notificationTileBody"_qs);
  ASSERT_TRUE(body);
  // The tile's three lines are the three first with text; what follows them is cut.
  EXPECT_TRUE(body->text().startsWith(u"Supply plans\nexport to XLSX\nsubstitutions"_qs))
      << body->text().toStdString();
  EXPECT_FALSE(body->text().contains(u"\n\n"_qs)) << body->text().toStdString();
  delete panel;
}

// A tile shows a title on one line, whatever breaks it carries, and the body in three lines at most,
// each within the tile's width; the third ends with "…" where the body goes on (it ended mid-word, the
// rest clipped away without a sign).
TEST_F(NotificationsInboxPanelTest, ATileShowsOneTitleLineAndABodyCutWithAnEllipsis) {
  std::string longBody;
  while (longBody.size() < 3000) longBody += "The stock of warehouse 1 was counted by the evening shift. ";
  const struct {
    const char* name;
    std::string title;
    std::string body;
    const char* shownBody;  // the body's text whole, when it fits
  } cases[] = {
      {"line feeds", "Поставка\nна склад", "Line one\nline two", "Line one\nline two"},
      {"carriage returns", "Поставка\rна склад", "Короткий текст", "Короткий текст"},
      {"line separators", "Поставка\u2028на\u2029склад", longBody, nullptr},
      {"vertical tabs and form feeds", "Поставка\vна\fсклад", longBody, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = inbox().notify(userId, {.title = c.title, .body = c.body});
    runTask(poller().refresh());
    ASSERT_TRUE(waitUntil([] { return poller().items().size() == 1; }));
    NotificationsInboxPanel* panel = nullptr;
    (void)openLaidOut(panel);
    ASSERT_EQ(panel->tiles().size(), 1);
    const auto* title = panel->tiles().front()->findChild<QLabel*>(u"notificationTileTitle"_qs);
    EXPECT_TRUE(withinOneShownLine(title->text())) << title->text().toStdString();
    EXPECT_EQ(title->text(), u"Поставка на склад"_qs);
    const auto* body = panel->tiles().front()->findChild<QLabel*>(u"notificationTileBody"_qs);
    ASSERT_NE(body, nullptr);
    if (c.shownBody) {
      EXPECT_EQ(body->text(), QString::fromUtf8(c.shownBody));
    } else {
      const QStringList lines = body->text().split(u'\n');
      ASSERT_EQ(lines.size(), 3) << body->text().toStdString();
      EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
      for (const QString& line : lines)
        EXPECT_LE(body->fontMetrics().horizontalAdvance(line), body->contentsRect().width())
            << line.toStdString();
    }
    delete panel;
    inbox().removeNotification(userId, id);
    runTask(poller().refresh());
    ASSERT_TRUE(waitUntil([] { return poller().items().empty(); }));
  }
}

// A title of 300 KB of opening styled spans that never close, as a colleague may write: the cleaner of
// its markdown looked for the closing tag to the end from every opening one, and the tile took 7.9 s.
// The tile cleans the start it can show, in one pass (a body still brings 100 KB of them, which the
// old cleaner took about a second for).
TEST_F(NotificationsInboxPanelTest, ATitleOfUnclosedSpansOpensInBoundedTime) {
  const qint64 reference = ordinaryPanelMs("**Invite**");
  ASSERT_GE(reference, 0);

  std::string spans;
  while (spans.size() < 300 * 1024) spans += "<span style=\"\">";
  inbox().notify(userId, {.title = spans, .body = "**Body** " + spans});
  runTask(poller().refresh());
  // What reaches the tile is the start the data layer keeps of each kind of text.
  ASSERT_TRUE(waitUntil(
      [] { return poller().items().size() == 1 && poller().items().front().title.startsWith(u"<span"); }));
  NotificationsInboxPanel* panel = nullptr;
  const qint64 ms = openLaidOut(panel);
  EXPECT_LT(ms, 1000 + 4 * reference)
      << "the panel took " << ms << " ms, one with an ordinary title " << reference << " ms";
  ASSERT_EQ(panel->tiles().size(), 1);
  const auto* title = panel->tiles().front()->findChild<QLabel*>(u"notificationTileTitle"_qs);
  EXPECT_LE(title->text().size(), kMaxNotificationTextLength);
  const auto* body = panel->tiles().front()->findChild<QLabel*>(u"notificationTileBody"_qs);
  EXPECT_TRUE(body->text().startsWith(u"Body"_qs)) << body->text().left(80).toStdString();
  delete panel;
}

// The service writes the notices in the language asked for. After a switch of language the panel shows
// them in the new one, its rows in sight and its own texts in that language: the one open meanwhile and one
// opened afterwards, also while the notices are still being asked for again (the rows that came while the
// panel was open were laid out before they were shown, and the panel stood empty under its header until the
// next change).
TEST_F(NotificationsInboxPanelTest, AfterASwitchOfLanguageThePanelShowsTheNoticesInTheNewLanguage) {
  const auto switchTo = [](int index) {
    // As the program switches: the texts, then every part that shows one is told.
    runTask(ThemeCustomizer::changeLanguage(Language::languages().at(index)));
    AppStyle::restyle();
    ThemeCustomizer::notify();
  };
  struct BackToEnglish {
    std::function<void(int)> switchTo;
    ~BackToEnglish() { switchTo(0); }
  } restore{switchTo};
  inbox().notify(userId, {.type = "workspace_invite",
                          .title = "You were added to a workspace",
                          .titleRu = "Вас добавили в рабочее пространство"});
  runTask(poller().refresh());
  ASSERT_TRUE(waitUntil([] { return poller().unreadCount().value() == 1; }));
  const auto shownTitle = [](NotificationsInboxPanel* panel) {
    const QList<NotificationTile*> tiles = panel->tiles();
    return tiles.size() == 1 ? tiles.front()->findChild<QLabel*>(u"notificationTileTitle"_qs)->text()
                             : QString();
  };
  // The row is drawn inside the list, which is tall enough to show it.
  const auto rowInSight = [](NotificationsInboxPanel* panel) {
    const QList<NotificationTile*> tiles = panel->tiles();
    if (tiles.size() != 1 || !tiles.front()->isVisible()) return 0;
    QScrollArea* list = panel->listArea();
    const QRect shown = QRect(tiles.front()->mapTo(list->viewport(), QPoint(0, 0)), tiles.front()->size()) &
                        list->viewport()->rect();
    return list->isVisible() ? shown.height() : 0;
  };
  NotificationsInboxPanel* open = openPanel();
  EXPECT_EQ(shownTitle(open), u"You were added to a workspace"_qs);
  settle();
  const int rowHeight = rowInSight(open);
  EXPECT_GT(rowHeight, 2 * open->fontMetrics().lineSpacing());

  switchTo(1);
  EXPECT_TRUE(waitUntil([&] { return shownTitle(open) == u"Вас добавили в рабочее пространство"_qs; }))
      << shownTitle(open).toStdString();
  settle();
  EXPECT_GE(rowInSight(open), rowHeight) << "the panel open during the switch";
  // Its own texts follow the switch too.
  EXPECT_EQ(open->readAllButton()->text(), tr_(u"notifications_read_all"_qs));
  EXPECT_EQ(open->showAllButton()->text(), tr_(u"notifications_show_all"_qs));
  saveWindowShot(&window, u"bell_panel_after_switch_ru.png"_qs);
  delete open;
  NotificationsInboxPanel* reopened = openPanel();
  EXPECT_EQ(shownTitle(reopened), u"Вас добавили в рабочее пространство"_qs);
  settle();
  EXPECT_GE(rowInSight(reopened), rowHeight) << "the panel opened after the switch";
  delete reopened;

  // Opened at once after a switch, while the notices are asked for again in the new language.
  switchTo(0);
  NotificationsInboxPanel* early = openPanel();
  EXPECT_TRUE(waitUntil([&] { return shownTitle(early) == u"You were added to a workspace"_qs; }))
      << shownTitle(early).toStdString();
  settle();
  EXPECT_GE(rowInSight(early), rowHeight) << "the panel opened during the new asking";
  saveWindowShot(&window, u"bell_panel_after_switch_en.png"_qs);
  delete early;
  switchTo(1);
  settle();

  // Closed during the switch back: the next opening shows the notice in English again.
  switchTo(0);
  settle();
  NotificationsInboxPanel* last = openPanel();
  EXPECT_EQ(shownTitle(last), u"You were added to a workspace"_qs);
  delete last;
}

}  // namespace
}  // namespace test
