// OS notifications end to end: the application asks over the window channel, the host posts to a
// fake desktop notification server on a private session bus, and a click comes back.
#include "freedesktop_notification_center.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

#include "app_delegate.h"
#include "helpers/services/desktop_window_events.h"
#include "main_window.h"
#include "support/fake_notification_server.h"
#include "support/run_task.h"

namespace {

using test::FakeNotificationServer;
// The fake server uses this one string as both its bus name and its interface name, which is why
// the forged signal below can pass it as the interface.
const QString kService = FakeNotificationServer::service;
const QString kPath = FakeNotificationServer::path;

// Runs the host and the application side in one process. The window keeps a plain pointer to the
// delegate, so the delegate is created first and destroyed last.
class NotificationsOnTheBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs. It copes with that
    // because resetting an empty pointer does nothing.
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run on a private session bus";
    delegate = std::make_unique<AppDelegate>(std::make_unique<FreedesktopNotificationCenter>());
    window = std::make_unique<MainWindow>(delegate.get());
    window->awake();
    window->show();
    bindDesktopWindowEvents({});
    // The receiver captures the fixture, so TearDown has to clear it before the fixture goes away.
    setDesktopNotificationTapReceiver([this](const QString& payload) { tapped.append(payload); });
  }

  void TearDown() override {
    unbindDesktopWindowEvents();
    setDesktopNotificationTapReceiver({});
    window.reset();
    delegate.reset();
  }

  // The server is started after the host exists, so the host has to find it when it posts. It
  // lives as long as the caller keeps the pointer. The check is not fatal because a fatal
  // assertion can't be used in a function that returns a value.
  std::unique_ptr<FakeNotificationServer> startServer(QStringList capabilities) {
    auto server = std::make_unique<FakeNotificationServer>(std::move(capabilities));
    EXPECT_TRUE(server->start());
    return server;
  }

  // Waits for the request to finish. The result is false when no server took the notification.
  bool post(qint64 id, const QString& title, const QString& body, const QString& payload) {
    return test::runTask(showNativeDesktopOsNotification(id, title, body, payload));
  }

  std::unique_ptr<AppDelegate> delegate;
  std::unique_ptr<MainWindow> window;
  QStringList tapped;
};

}  // namespace

// The body is escaped only for a server that announces markup: there <b> arrives as &lt;b&gt;,
// while the plain server gets the text unchanged. An empty title is replaced by the program's
// name.
TEST_F(NotificationsOnTheBusTest, TheServerGetsTheTitleAndThePlainTextBody) {
  const QString body = QStringLiteral("Задача <b>№5</b> & \"ответ\"");
  struct Case {
    const char* name;
    qint64 id;
    QStringList capabilities;
    QString title;
    QString expectedTitle;
    QString expectedBody;
  };
  const Case cases[] = {
      {"markup server, no title",
       42,
       {u"body"_qs, u"body-markup"_qs},
       u""_qs,
       u"Зенмор"_qs,
       u"Задача &lt;b&gt;№5&lt;/b&gt; &amp; &quot;ответ&quot;"_qs},
      {"plain server, a title with markup characters",
       43,
       {u"body"_qs},
       u"<i>Новое</i>"_qs,
       u"<i>Новое</i>"_qs,
       body},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = startServer(c.capabilities);
    EXPECT_TRUE(post(c.id, c.title, body, u"{}"_qs));
    ASSERT_EQ(server->notified.size(), 1);
    const auto& posted = server->notified.first();
    EXPECT_EQ(posted.appName, QStringLiteral("Зенмор"));
    EXPECT_EQ(posted.summary, c.expectedTitle);
    EXPECT_EQ(posted.body, c.expectedBody);
    EXPECT_EQ(posted.replacesId, 0u);
    EXPECT_TRUE(posted.actions.contains(u"default"_qs));
    EXPECT_FALSE(posted.hints.value(u"sound-name"_qs).toString().isEmpty());
    // The delegate is shared by both cases, so its list grows from inbox-42 to inbox-42 and
    // inbox-43, and the last entry belongs to the current case.
    EXPECT_EQ(delegate->notificationIds().last(), u"inbox-"_qs + QString::number(c.id));
  }
}

TEST_F(NotificationsOnTheBusTest, AClickOnTheProgramsNotificationReachesTheApplication) {
  auto server = startServer({u"body"_qs});
  ASSERT_TRUE(post(7, u"T"_qs, u"B"_qs, u"{\"id\":\"7\"}"_qs));
  ASSERT_TRUE(post(8, u"T"_qs, u"B"_qs, u""_qs));
  // Clicks are addressed by the number the server handed out, not by the 7 and 8 of the
  // application.
  const uint seven = server->notified[0].id;
  const uint eight = server->notified[1].id;

  // Clicks that are not the program's, or not on the notification itself, do nothing. Nor does a
  // click announced by someone else than the server.
  server->click(seven + 1000);
  // The notification is the right one, but the action key is not "default".
  server->click(seven, u"reply"_qs);
  // Path, interface, signal name and arguments all match a real click, so only the sender can give
  // it away.
  QDBusMessage forged = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
  forged << seven << QStringLiteral("default");
  QDBusConnection::sessionBus().send(forged);
  // Nothing is expected to happen, so there is no condition to wait for: a fixed time lets the
  // signals arrive before the list is checked.
  test::processEventsFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(tapped.isEmpty());

  window->setWindowState(Qt::WindowMinimized);
  server->click(seven);
  ASSERT_TRUE(test::waitUntil([&] { return !tapped.isEmpty(); }));
  EXPECT_EQ(tapped, QStringList{u"{\"id\":\"7\"}"_qs});
  EXPECT_FALSE(window->isMinimized());

  // Without a payload the program only comes to the front.
  window->setWindowState(Qt::WindowMinimized);
  server->click(eight);
  // An empty payload produces no tap to wait for, so the restored window is the signal. The extra
  // time then shows that no second tap follows.
  ASSERT_TRUE(test::waitUntil([&] { return !window->isMinimized(); }));
  test::processEventsFor(std::chrono::milliseconds(100));
  EXPECT_EQ(tapped.size(), 1);
}

TEST_F(NotificationsOnTheBusTest, RepostingReplacesAndClearingWithdrawsWhatIsStillShown) {
  auto server = startServer({u"body"_qs});
  ASSERT_TRUE(post(9, u"T"_qs, u"first"_qs, u"p"_qs));
  ASSERT_TRUE(post(9, u"T"_qs, u"second"_qs, u"p"_qs));
  ASSERT_TRUE(post(10, u"T"_qs, u"B"_qs, u"p"_qs));
  ASSERT_TRUE(post(11, u"T"_qs, u"B"_qs, u"p"_qs));
  ASSERT_EQ(server->notified.size(), 4);
  const uint nine = server->notified[0].id;
  EXPECT_EQ(server->notified[1].replacesId, nine);
  // The list has one entry per post, so the replaced notification appears twice.
  EXPECT_EQ(delegate->notificationIds(),
            (QStringList{u"inbox-9"_qs, u"inbox-9"_qs, u"inbox-10"_qs, u"inbox-11"_qs}));

  // The user dismissed 11 already: it is not closed again.
  const uint eleven = server->notified[3].id;
  server->dismiss(eleven);
  // The host must hear of the dismissal before the withdrawal starts, or it would still count 11
  // as shown.
  test::processEventsFor(std::chrono::milliseconds(100));

  test::runTask(cancelLinuxOsNotifications());
  const uint ten = server->notified[2].id;
  ASSERT_TRUE(test::waitUntil([&] { return server->closed.size() >= 2; }));
  test::processEventsFor(std::chrono::milliseconds(100));
  // The order of closing is left open, hence the sets. A set would hide a repeated close of 9,
  // which was posted twice, so the count is checked as well, after time for a surplus call.
  EXPECT_EQ(QSet<uint>(server->closed.cbegin(), server->closed.cend()), (QSet<uint>{nine, ten}));
  EXPECT_EQ(server->closed.size(), 2);
  EXPECT_TRUE(delegate->notificationIds().isEmpty());

  // A click on a withdrawn notification is no longer the program's.
  server->click(nine);
  test::processEventsFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(tapped.isEmpty());
}

TEST_F(NotificationsOnTheBusTest, WithoutANotificationServerNothingIsPosted) {
  // The bus is connected but no server was started in this test. The post reports failure and
  // leaves no identifier behind.
  EXPECT_FALSE(post(5, u"T"_qs, u"B"_qs, u"p"_qs));
  EXPECT_TRUE(delegate->notificationIds().isEmpty());
}
