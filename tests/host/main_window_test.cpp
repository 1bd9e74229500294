/*
 * Drives the host's main window through the window method channel as the application would, and
 * checks the answers, the errors and what reaches a recording notification centre. In the fixture
 * the window uses a delegate, and the delegate owns the centre. Calls run through a channel on the
 * application side, and each blocks until its answer or exception arrives. Desktop events travel
 * the other way, through receivers registered by free functions; these outlive a window, so
 * teardown clears them. The last test needs no window and checks how redirect addresses are
 * compared.
 */
#include "main_window.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

#include "app_delegate.h"
#include "core/method_channel.h"
#include "helpers/services/desktop_window_events.h"
#include "notification_center.h"
#include "oauth_web_view_host.h"
#include "support/run_task.h"

namespace {

// The desktop's notification service as the tests want it: it takes or refuses notifications and
// records what the host asked of it.
class RecordingNotificationCenter : public NotificationCenter {
 public:
  // Records the notification before answering, so a refused one also appears in `added`. A test
  // that expects an empty `added` therefore proves the host never asked at all.
  QCoro::Task<bool> add(HostNotification notification) override {
    added.push_back(notification);
    co_return accepts;
  }
  void remove(const QStringList& identifiers) override { removed.append(identifiers); }
  void removeAll() override { ++removeAllCalls; }

  // The answer for each following `add`; a test sets it to false to play a desktop that refuses.
  bool accepts = true;
  std::vector<HostNotification> added;
  // One entry per `remove` call, holding the whole list passed. This lets a test tell a single
  // call with three identifiers from three calls with one each.
  QList<QStringList> removed;
  int removeAllCalls = 0;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<RecordingNotificationCenter>();
    // The raw pointer is taken before the move, since `owned` is null afterwards. The delegate
    // owns the centre from then on, so `center` is valid only while `delegate` lives.
    center = owned.get();
    delegate = std::make_unique<AppDelegate>(std::move(owned));
    window = std::make_unique<MainWindow>(delegate.get());
    window->resize(800, 600);
    window->awake();
    window->show();
  }

  void TearDown() override {
    // The window was given a plain pointer to the delegate, so it goes first. The receivers are
    // cleared last because they are not owned by either object and would otherwise reach into the
    // next test, where lambdas capturing locals would dangle.
    window.reset();
    delegate.reset();
    unbindDesktopWindowEvents();
    setDesktopNotificationTapReceiver({});
  }

  // Runs the call to its end on the event loop and returns the answer. An error from the host
  // comes out as an exception, which `errorOf` turns into text for comparison.
  QVariant call(const QString& method, const QVariant& arguments = {}) {
    return test::runTask(app.invokeMethod(method, arguments));
  }

  // The host's error for a call, as "code / message"; empty when the call succeeded.
  QString errorOf(const QString& method, const QVariant& arguments) {
    // Only `PlatformException` is turned into text. Any other exception, such as the one for an
    // unimplemented method, passes through and fails the test.
    try {
      call(method, arguments);
    } catch (const PlatformException& e) {
      return e.code() + u" / "_qs + e.message();
    }
    return {};
  }

  MethodChannel app{MethodChannel::windowChannelName(), MethodChannel::Side::Application};
  RecordingNotificationCenter* center = nullptr;
  std::unique_ptr<AppDelegate> delegate;
  std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowTest, MinimumSizeFollowsTheOrientation) {
  // A square window counts as landscape: 500x500 gives the 400x300 minimum.
  window->resize(500, 500);
  EXPECT_EQ(window->minimumSize(), QSize(400, 300));
  // Narrower than the landscape minimum: the window stops at 400 wide and is then portrait.
  window->resize(300, 600);
  // The 400x300 minimum is still in force when 300x600 is asked for, so the width is held at 400.
  // The result, 400x600, is taller than wide, and the minimum turns to 300x400.
  EXPECT_EQ(window->minimumSize(), QSize(300, 400));
  window->resize(900, 600);
  EXPECT_EQ(window->minimumSize(), QSize(400, 300));
}

TEST_F(MainWindowTest, MinimisingTellsTheApplication) {
  // The platform echoes window states back later; each change is let settle before the next.
  const auto settle = [] { test::processEventsFor(std::chrono::milliseconds(30)); };
  // Nobody listens yet: the call goes nowhere.
  window->setWindowState(Qt::WindowMinimized);
  settle();
  window->setWindowState(Qt::WindowNoState);
  settle();

  int iconified = 0;
  // Counting starts here, so the expected 1 also shows that the earlier minimise was not stored
  // and delivered on binding.
  bindDesktopWindowEvents([&iconified] { ++iconified; });
  window->setWindowState(Qt::WindowMinimized);
  settle();
  EXPECT_EQ(iconified, 1);
  // Restoring is not reported.
  window->setWindowState(Qt::WindowNoState);
  settle();
  EXPECT_EQ(iconified, 1);
}

TEST_F(MainWindowTest, BadOAuthArgumentsAreRefusedAndOpenNoWindow) {
  const QString notAMap = u"bad_args / openOAuth expects a map"_qs;
  const QString required = u"bad_args / url and redirectUri are required"_qs;
  const QString redirect = u"https://zenmor.ru/app/auth/oauth/yandex"_qs;
  struct Case {
    const char* name;
    QVariant arguments;
    QString error;
  };
  // Two errors are told apart: arguments that are not a map at all, and a map whose `url` or
  // `redirectUri` is missing, empty or not a text. The number 5 is refused, not converted to "5".
  const Case cases[] = {
      {"no arguments", QVariant(), notAMap},
      {"a list", QVariantList{u"https://a"_qs, redirect}, notAMap},
      {"a text", u"https://a"_qs, notAMap},
      {"url missing", QVariantMap{{u"redirectUri"_qs, redirect}}, required},
      {"url a number", QVariantMap{{u"url"_qs, 5}, {u"redirectUri"_qs, redirect}}, required},
      {"url empty", QVariantMap{{u"url"_qs, u""_qs}, {u"redirectUri"_qs, redirect}}, required},
      {"redirect empty", QVariantMap{{u"url"_qs, u"https://a"_qs}, {u"redirectUri"_qs, u""_qs}}, required},
      {"redirect missing", QVariantMap{{u"url"_qs, u"https://a"_qs}}, required},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf(u"openOAuth"_qs, c.arguments), c.error);
    // A refused call must leave the host free; if it stayed busy, the next valid sign-in would be
    // turned away.
    EXPECT_FALSE(window->oauth()->isBusy());
    EXPECT_EQ(window->oauth()->window(), nullptr);
  }
  EXPECT_EQ(errorOf(u"showNotification"_qs, QVariantList{1}),
            u"bad_args / showNotification expects a map"_qs);
  EXPECT_EQ(errorOf(u"showNotification"_qs, QVariant()), u"bad_args / showNotification expects a map"_qs);
  // The centre records even what it refuses, so an empty list shows the arguments were rejected
  // before posting.
  EXPECT_TRUE(center->added.empty());
}

TEST_F(MainWindowTest, OtherMethodsAreNotImplemented) {
  EXPECT_THROW(call(u"maximize"_qs), MissingPluginException);
  // Method names are case-sensitive: `openOAuth` exists, `OpenOAuth` does not. The empty map would
  // give a `bad_args` error if the name had matched.
  EXPECT_THROW(call(u"OpenOAuth"_qs, QVariantMap{}), MissingPluginException);
}

TEST_F(MainWindowTest, AnOAuthStartAddressThatCannotBeLoadedAnswersNothingAtOnce) {
  // A text with spaces, an address without a scheme and a `file:` address. All three pass the
  // argument check, being non-empty texts, so they are answered with an invalid variant and not
  // with an error.
  for (const QString& url : {u"not a url at all"_qs, u"relative/path"_qs, u"file:///etc/hostname"_qs}) {
    SCOPED_TRACE(url.toStdString());
    const QVariant answer =
        call(u"openOAuth"_qs, QVariantMap{{u"url"_qs, url}, {u"redirectUri"_qs, u"https://zenmor.ru/cb"_qs}});
    EXPECT_FALSE(answer.isValid());
    EXPECT_FALSE(window->oauth()->isBusy());
    EXPECT_EQ(window->oauth()->window(), nullptr);
  }
}

TEST_F(MainWindowTest, NotificationsArePostedWithTheArgumentsReadAsGiven) {
  struct Case {
    const char* name;
    QVariantMap arguments;
    QString identifier;
    QString title;
    QString body;
    QString payload;
  };
  // The number in `id` becomes `inbox-<integer>`, cut towards zero, so 7.9 gives `inbox-7`. A text
  // or a number too large for an integer gives 0. 9007199254740993 is 2^53 + 1, which a double
  // cannot hold, so that row fails if the id passes through floating point. A title that is empty,
  // missing or not a text falls back to the display name.
  const Case cases[] = {
      {"empty title gives the display name",
       {{u"id"_qs, 42}, {u"title"_qs, u""_qs}, {u"body"_qs, u"Body"_qs}, {u"payload"_qs, u"{}"_qs}},
       u"inbox-42"_qs,
       u"Зенмор"_qs,
       u"Body"_qs,
       u"{}"_qs},
      {"missing fields", {{u"id"_qs, 1}}, u"inbox-1"_qs, u"Зенмор"_qs, u""_qs, u""_qs},
      {"fraction cut off", {{u"id"_qs, 7.9}, {u"title"_qs, u"T"_qs}}, u"inbox-7"_qs, u"T"_qs, u""_qs, u""_qs},
      {"negative keeps its sign",
       {{u"id"_qs, -5}, {u"title"_qs, u"T"_qs}},
       u"inbox--5"_qs,
       u"T"_qs,
       u""_qs,
       u""_qs},
      {"digits in a text are no id",
       {{u"id"_qs, u"12"_qs}, {u"title"_qs, u"T"_qs}},
       u"inbox-0"_qs,
       u"T"_qs,
       u""_qs,
       u""_qs},
      {"a number beyond the integers",
       {{u"id"_qs, 1e300}, {u"title"_qs, u"T"_qs}},
       u"inbox-0"_qs,
       u"T"_qs,
       u""_qs,
       u""_qs},
      {"a 64-bit id, a title that is no text",
       {{u"id"_qs, qint64(9007199254740993)}, {u"title"_qs, 5}},
       u"inbox-9007199254740993"_qs,
       u"Зенмор"_qs,
       u""_qs,
       u""_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The centre is shared by all rows, so its record is emptied to make the size check below
    // count this row alone.
    center->added.clear();
    EXPECT_EQ(call(u"showNotification"_qs, c.arguments), QVariant(true));
    ASSERT_EQ(center->added.size(), 1u);
    EXPECT_EQ(center->added[0].identifier, c.identifier);
    EXPECT_EQ(center->added[0].title, c.title);
    EXPECT_EQ(center->added[0].body, c.body);
    EXPECT_EQ(center->added[0].payload, c.payload);
    // The delegate's list is not cleared between rows and keeps growing, hence the look at its
    // last entry.
    EXPECT_EQ(delegate->notificationIds().last(), c.identifier);
  }
}

TEST_F(MainWindowTest, ARefusedNotificationAnswersFalseAndIsNotRemembered) {
  center->accepts = false;
  EXPECT_EQ(call(u"showNotification"_qs, QVariantMap{{u"id"_qs, 3}}), QVariant(false));
  // Only accepted notifications are remembered; the centre itself did receive this one.
  EXPECT_TRUE(delegate->notificationIds().isEmpty());
}

TEST_F(MainWindowTest, WithoutADelegateNotificationsAnswerFalseAndClearingNothing) {
  // With no shared delegate, `bare` has none to find. The fixture's window still has its own and
  // would answer true, so the false below also shows that `bare`, woken last, answers the channel.
  AppDelegate::setShared(nullptr);
  MainWindow bare;
  bare.awake();
  EXPECT_EQ(call(u"showNotification"_qs, QVariantMap{{u"id"_qs, 3}}), QVariant(false));
  EXPECT_FALSE(call(u"cancelNotifications"_qs).isValid());
  EXPECT_TRUE(center->added.empty());
  EXPECT_EQ(center->removeAllCalls, 0);
}

TEST_F(MainWindowTest, ClearingRemovesTheRememberedNotificationsThenAllOfThem) {
  // Nothing remembered: everything of the program goes all the same.
  EXPECT_FALSE(call(u"cancelNotifications"_qs).isValid());
  EXPECT_TRUE(center->removed.isEmpty());
  EXPECT_EQ(center->removeAllCalls, 1);

  call(u"showNotification"_qs, QVariantMap{{u"id"_qs, 9}});
  call(u"showNotification"_qs, QVariantMap{{u"id"_qs, 9}});
  call(u"showNotification"_qs, QVariantMap{{u"id"_qs, 10}});
  // Identifiers are kept in posting order and a repeated one is kept twice, so the list is a log
  // and not a set.
  EXPECT_EQ(delegate->notificationIds(), (QStringList{u"inbox-9"_qs, u"inbox-9"_qs, u"inbox-10"_qs}));
  // Any arguments are ignored.
  EXPECT_FALSE(call(u"cancelNotifications"_qs, QVariantList{1, 2}).isValid());
  // Two clearings but one `remove`: with nothing remembered the host skips that call and goes
  // straight to `removeAll`.
  ASSERT_EQ(center->removed.size(), 1);
  EXPECT_EQ(center->removed[0], (QStringList{u"inbox-9"_qs, u"inbox-9"_qs, u"inbox-10"_qs}));
  EXPECT_EQ(center->removeAllCalls, 2);
  EXPECT_TRUE(delegate->notificationIds().isEmpty());
}

TEST_F(MainWindowTest, AClickedNotificationReachesTheApplicationAndRaisesTheWindow) {
  QStringList tapped;
  setDesktopNotificationTapReceiver([&tapped](const QString& payload) { tapped.append(payload); });
  bindDesktopWindowEvents({});

  window->setWindowState(Qt::WindowMinimized);
  // Emitting the signal stands in for a click on the desktop. The payload is handed on unchanged,
  // as the raw text.
  emit center->activated(u"{\"id\":\"5\"}"_qs);
  ASSERT_TRUE(test::waitUntil([&] { return !tapped.isEmpty(); }));
  EXPECT_EQ(tapped, QStringList{u"{\"id\":\"5\"}"_qs});
  EXPECT_FALSE(window->isMinimized());

  // No payload: nothing for the application, but the window still comes to the front.
  window->setWindowState(Qt::WindowMinimized);
  emit center->activated(QString());
  // A fixed wait, because the check is that nothing arrives; there is no condition to wait for.
  test::processEventsFor(std::chrono::milliseconds(30));
  EXPECT_EQ(tapped.size(), 1);
  EXPECT_FALSE(window->isMinimized());
}

TEST(OAuthAddressMatchTest, RedirectAddressesMatchWithoutQueryFragmentTrailingSlashesOrCase) {
  const QString redirect = u"https://zenmor.ru/app/auth/oauth/yandex"_qs;
  struct Case {
    QString address;
    QString redirect;
    bool matches;
  };
  // Both sides are cut down before comparing, so a query on the redirect is ignored too. Scheme
  // and path must still agree in full: `yandexx` and `http` fail. A side that shrinks to nothing
  // does not match, even against another empty one, as with `#x` and `#y`. A path of slashes only
  // keeps one, so `/` equals `///`.
  const Case cases[] = {
      {u"https://zenmor.ru/app/auth/oauth/yandex?code=1&state=2"_qs, redirect, true},
      {u"HTTPS://ZENMOR.RU/App/Auth/OAuth/Yandex"_qs, redirect, true},
      {u"https://zenmor.ru/app/auth/oauth/yandex///"_qs, redirect, true},
      {u"https://zenmor.ru/app/auth/oauth/yandex/#frag?x"_qs, redirect, true},
      {u"https://zenmor.ru/app/auth/oauth/yandex"_qs, redirect + u"/?from=app"_qs, true},
      {u"https://zenmor.ru/app/auth/oauth/yandexx"_qs, redirect, false},
      {u"http://zenmor.ru/app/auth/oauth/yandex"_qs, redirect, false},
      {u"https://zenmor.ru/app/auth/oauth"_qs, redirect, false},
      {u"?code=1"_qs, u""_qs, false},
      {u"#x"_qs, u"#y"_qs, false},
      {u"/"_qs, u"///"_qs, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.address + u" vs "_qs + c.redirect).toStdString());
    EXPECT_EQ(OAuthWebViewHost::urlMatches(c.address, c.redirect), c.matches);
  }
  EXPECT_EQ(OAuthWebViewHost::stripQuery(u"/"_qs), u"/"_qs);
  // The cut is at the first `?` or `#`, whichever comes first, and then trailing slashes go:
  // `a//?b#c` becomes `a//`, then `a`.
  EXPECT_EQ(OAuthWebViewHost::stripQuery(u"a//?b#c"_qs), u"a"_qs);
  EXPECT_EQ(OAuthWebViewHost::stripQuery(u"a#b?c"_qs), u"a"_qs);
}
