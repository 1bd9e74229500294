// OS notifications of a signed-in session end to end: the inbox poller against the fake back end,
// the host program posting to a fake desktop notification server on a private session bus, and a click
// on the bus coming back as a read mark. Also the application's own notification facility, which the
// host registers over its notification centre.

#include <QDBusConnection>

#include <algorithm>
#include <memory>

#include "app_delegate.h"
#include "freedesktop_notification_center.h"
#include "helpers/utils/bounded_text.h"
#include "main_window.h"
#include "support/fake_notification_server.h"
#include "support/hostile_texts.h"
#include "support/session_background_fixture.h"

namespace {

using test::FakeNotificationServer;

class OsNotificationsOnTheBusTest : public test::SessionBackgroundBase {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run on a private session bus";
    SessionBackgroundBase::SetUp();
    delegate = std::make_unique<AppDelegate>(std::make_unique<FreedesktopNotificationCenter>());
    window = std::make_unique<MainWindow>(delegate.get());
    window->awake();
  }

  void TearDown() override {
    SessionBackgroundBase::TearDown();
    window.reset();
    delegate.reset();
  }

  std::unique_ptr<FakeNotificationServer> startServer() {
    auto server = std::make_unique<FakeNotificationServer>(QStringList{u"body"_qs});
    EXPECT_TRUE(server->start());
    return server;
  }

  std::unique_ptr<AppDelegate> delegate;
  std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(OsNotificationsOnTheBusTest, TheNewestUnreadIsPostedOnceAndAClickMarksItRead) {
  auto server = startServer();
  const std::string anna = addUser("anna@example.ru");
  for (const char* title : {"A", "B", "C"}) notify(anna, title);
  const std::string d =
      inbox().notify(anna, {.entityId = "issue-9", .title = "## Ответ", .body = "**Готово**"});
  signIn("anna@example.ru");

  ASSERT_TRUE(test::waitUntil([&] { return storedSeen(anna).size() == 4; }));
  settle();
  ASSERT_EQ(server->notified.size(), 1);
  EXPECT_EQ(server->notified[0].summary, u"Ответ"_qs);
  EXPECT_EQ(server->notified[0].body, u"Готово"_qs);
  EXPECT_EQ(badge.last(), 4);
  EXPECT_EQ(delegate->notificationIds(),
            QStringList{u"inbox-"_qs + QString::number(osNotificationIntegerId(QString::fromStdString(d)))});

  server->click(server->notified[0].id);
  ASSERT_TRUE(backend.waitForCalls(test::kMarkReadPath, 1));
  EXPECT_EQ(backend.lastCall(test::kMarkReadPath)->requestAs<zenmor::MarkNotificationReadRequest>().id(), d);
  ASSERT_TRUE(test::waitUntil([] { return poller().unreadCount().value() == 3; }));
  settle();
}

// A notice of many short lines or of bidirectional controls never closed reaches the desktop as the
// program shows a text of its own: its start, within the bounds of lines and controls, ending with an
// ellipsis (5,000 lines of one letter were posted whole).
TEST_F(OsNotificationsOnTheBusTest, ANoticeOfManyLinesOrBidirectionalControlsIsPostedWithinTheBounds) {
  auto server = startServer();
  const std::string anna = addUser("anna@example.ru");
  inbox().notify(anna, {.entityId = "issue-9",
                        .title = test::bidiOverrides(256 * 1024),
                        .body = test::manyShortLines(256 * 1024)});
  signIn("anna@example.ru");
  ASSERT_TRUE(test::waitUntil([&] { return storedSeen(anna).size() == 1; }));
  settle();
  ASSERT_EQ(server->notified.size(), 1);
  const QChar ellipsis(0x2026);
  EXPECT_EQ(server->notified[0].body,
            QStringLiteral("x\n").repeated(kShownTextBound.lines - 1) + QStringLiteral("x") + ellipsis);
  const QString& summary = server->notified[0].summary;
  const auto controls = std::count_if(summary.cbegin(), summary.cend(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200F || u == 0x061C;
  });
  EXPECT_EQ(controls, kMaxShownBidiControls);
  EXPECT_TRUE(summary.endsWith(ellipsis));
}

TEST_F(OsNotificationsOnTheBusTest, ANotificationTheDesktopRefusedIsPostedByALaterPoll) {
  const std::string anna = addUser("anna@example.ru");
  const std::string a = notify(anna, "A");
  notify(anna, "B");
  // No notification server yet: the host and the facility both report the post as not shown.
  signIn("anna@example.ru");
  ASSERT_TRUE(test::waitUntil([&] { return storedSeen(anna) == QStringList{QString::fromStdString(a)}; }));
  settle();

  // The next change of the inbox posts what is new since, and what was refused before.
  auto server = startServer();
  notify(anna, "C");
  fire(poller().pollTimer());
  ASSERT_TRUE(test::waitUntil([&] { return storedSeen(anna).size() == 3; }));
  settle();
  ASSERT_EQ(server->notified.size(), 2);
  EXPECT_EQ(server->notified[0].summary, u"C"_qs);
  EXPECT_EQ(server->notified[1].summary, u"B"_qs);
}

TEST_F(OsNotificationsOnTheBusTest, TheHostRegistersItsCentreAsTheApplicationsFacility) {
  LocalNotifications& facility = LocalNotifications::shared();
  EXPECT_FALSE(test::runTask(facility.show(3, u"T"_qs, u"B"_qs, {}, u"p"_qs)));

  auto server = startServer();
  EXPECT_EQ(test::runTask(facility.launchPayload()), std::nullopt);
  ASSERT_TRUE(test::runTask(facility.show(3, u"Title"_qs, u"Body"_qs, {}, u"{\"id\":\"3\"}"_qs)));
  ASSERT_EQ(server->notified.size(), 1);
  EXPECT_EQ(server->notified[0].summary, u"Title"_qs);
  test::runTask(facility.cancelAll());
  ASSERT_TRUE(test::waitUntil([&] { return server->closed.size() == 1; }));
  EXPECT_EQ(server->closed[0], server->notified[0].id);

  // Without a host the application has no facility of its own: nothing is posted.
  AppDelegate::setShared(nullptr);
  EXPECT_FALSE(test::runTask(LocalNotifications::shared().show(4, u"T"_qs, u"B"_qs, {}, u"p"_qs)));
  EXPECT_EQ(server->notified.size(), 1);
}
