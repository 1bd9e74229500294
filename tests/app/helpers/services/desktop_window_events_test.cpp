/*
 * Checks both directions of the window method channel between the application and its host
 * program. The fixture holds the host end: a test either installs a handler there to answer what
 * the application sends, or invokes a method from there to reach the callbacks bound in the
 * application. The calls are coroutines, run to their end by test::runTask, which also brings
 * their exceptions into the test. Log handler, channel handler, bound callback and tap receiver
 * can outlast a test, so TearDown takes them all down.
 */
#include "helpers/services/desktop_window_events.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include "core/method_channel.h"
#include "support/run_task.h"

namespace {

// Plays the host program's side of the window channel.
class DesktopWindowEventsTest : public ::testing::Test {
 protected:
  // Qt's message handler is process-wide and a plain function pointer, so collect is static and
  // writes to a static list, not to a fixture member.
  void SetUp() override { qInstallMessageHandler(&DesktopWindowEventsTest::collect); }

  // The channel handler from answerWith captures this fixture and the tap receiver of the callback
  // test captures a local list. Dropping both here keeps later calls away from destroyed objects.
  void TearDown() override {
    qInstallMessageHandler(nullptr);
    logLines().clear();
    host.setMethodCallHandler({});
    unbindDesktopWindowEvents();
    setDesktopNotificationTapReceiver({});
  }

  // Answers the application's calls with `answer`, recording them.
  void answerWith(std::function<QVariant(const QString&, const QVariant&)> answer) {
    // Nothing is awaited inside and a QCoro task starts at once, so the body finishes while the
    // lambda and its captures still exist. An await added before the last use of a capture would
    // break that.
    host.setMethodCallHandler([this, answer](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
      calls.append({method, arguments});
      co_return answer(method, arguments);
    });
  }

  // Calls the application from the host and waits until the call was answered or failed.
  QVariant callApplication(const QString& method, const QVariant& arguments = {}) {
    return test::runTask(host.invokeMethod(method, arguments));
  }

  static QStringList& logLines() {
    static QStringList lines;
    return lines;
  }
  static void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    logLines().append(message);
  }

  MethodChannel host{MethodChannel::windowChannelName(), MethodChannel::Side::Host};
  // Method and arguments in order of arrival. Handlers that a test installs directly on the host
  // do not add to it.
  QList<QPair<QString, QVariant>> calls;
};

}  // namespace

TEST_F(DesktopWindowEventsTest, ShowNotificationSendsItsFieldsAndReportsWhatTheHostAnswered) {
  // The host says true for id 1 and false for id 2, so the two calls show that its answer is what
  // comes back, not merely that the call completed.
  answerWith(
      [](const QString&, const QVariant& arguments) { return arguments.toMap().value(u"id"_qs) == 1; });
  EXPECT_TRUE(
      test::runTask(showNativeDesktopOsNotification(1, u"Title"_qs, u"Body"_qs, u"{\"id\":\"1\"}"_qs)));
  EXPECT_FALSE(test::runTask(showNativeDesktopOsNotification(2, u"T"_qs, u"B"_qs, u"P"_qs)));
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].first, QStringLiteral("showNotification"));
  EXPECT_EQ(calls[0].second, (QVariantMap{{u"id"_qs, qint64(1)},
                                          {u"title"_qs, u"Title"_qs},
                                          {u"body"_qs, u"Body"_qs},
                                          {u"payload"_qs, u"{\"id\":\"1\"}"_qs}}));
  // A false answer is an ordinary result and leaves no log line, unlike a failed call.
  EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(DesktopWindowEventsTest, ShowNotificationFailuresGiveFalseAndOneLogLine) {
  struct Case {
    const char* name;
    bool hostBound;
  };
  // The order matters: the handler set in the second round stays until TearDown, so the round
  // without a handler has to come first.
  for (const Case c : {Case{"no host handler", false}, Case{"host error", true}}) {
    SCOPED_TRACE(c.name);
    logLines().clear();
    if (c.hostBound) {
      host.setMethodCallHandler([](QString, QVariant) -> QCoro::Task<QVariant> {
        throw PlatformException(u"bad_args"_qs, u"showNotification expects a map"_qs);
        // Never reached, but it makes the lambda a coroutine, so the exception is kept in the task
        // and rethrown to the awaiting side instead of leaving the call itself.
        co_return QVariant();
      });
    }
    EXPECT_FALSE(test::runTask(showNativeDesktopOsNotification(3, u"T"_qs, u"B"_qs, u"P"_qs)));
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().first().startsWith(u"showNativeDesktopOsNotification failed: "_qs))
        << logLines().first().toStdString();
  }
}

TEST_F(DesktopWindowEventsTest, CancelNotificationsAsksTheHostAndIgnoresFailures) {
  // No handler is set yet, so this call is the failing one. It is not recorded, which is why two
  // cancels leave one entry in calls.
  EXPECT_NO_THROW(test::runTask(cancelLinuxOsNotifications()));
  answerWith([](const QString&, const QVariant&) { return QVariant(); });
  test::runTask(cancelLinuxOsNotifications());
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].first, QStringLiteral("cancelNotifications"));
  EXPECT_FALSE(calls[0].second.isValid());
}

TEST_F(DesktopWindowEventsTest, OpenOAuthAnswersTheCallbackUrlOrNothingAndPassesFailuresOn) {
  // An invalid answer stands for a window closed without a result. Otherwise the query is appended
  // to the received redirectUri, so the expected URL also proves that this field arrived.
  answerWith([](const QString&, const QVariant& arguments) -> QVariant {
    const QVariantMap map = arguments.toMap();
    if (map.value(u"title"_qs) == u"closed"_qs) return {};
    return map.value(u"redirectUri"_qs).toString() + u"?code=1&state=2"_qs;
  });
  EXPECT_EQ(test::runTask(openNativeOAuthBrowser(u"https://id.example/auth"_qs,
                                                 u"https://zenmor.example/cb"_qs, u"Yandex"_qs)),
            std::optional(u"https://zenmor.example/cb?code=1&state=2"_qs));
  EXPECT_EQ(calls[0].second, (QVariantMap{{u"url"_qs, u"https://id.example/auth"_qs},
                                          {u"redirectUri"_qs, u"https://zenmor.example/cb"_qs},
                                          {u"title"_qs, u"Yandex"_qs}}));
  EXPECT_EQ(test::runTask(openNativeOAuthBrowser(u"u"_qs, u"r"_qs, u"closed"_qs)), std::nullopt);

  host.setMethodCallHandler([](QString, QVariant) -> QCoro::Task<QVariant> {
    throw PlatformException(u"oauth_busy"_qs, u"OAuth window is already open"_qs);
    co_return QVariant();
  });
  // Failures are not turned into an empty result here as showNativeDesktopOsNotification turns
  // them into false: the caller gets the exception, whether the host threw it or has no handler.
  EXPECT_THROW(test::runTask(openNativeOAuthBrowser(u"u"_qs, u"r"_qs, u"t"_qs)), PlatformException);
  host.setMethodCallHandler({});
  EXPECT_THROW(test::runTask(openNativeOAuthBrowser(u"u"_qs, u"r"_qs, u"t"_qs)), MissingPluginException);
}

TEST_F(DesktopWindowEventsTest, HostCallsReachTheBoundCallbacks) {
  int first = 0;
  int second = 0;
  QStringList tapped;
  setDesktopNotificationTapReceiver([&tapped](const QString& payload) { tapped.append(payload); });

  // Before binding the host's calls find no handler here.
  EXPECT_THROW(callApplication(u"iconified"_qs), MissingPluginException);

  bindDesktopWindowEvents([&first] { ++first; });
  callApplication(u"iconified"_qs);
  // Binding again replaces the callback. After two host calls both counters stand at 1; had the
  // first callback been kept, it would stand at 2.
  bindDesktopWindowEvents([&second] { ++second; });
  callApplication(u"iconified"_qs);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);

  // Only a non-empty text payload is handed on; every call is answered with nothing.
  EXPECT_FALSE(callApplication(u"notificationTapped"_qs, u""_qs).isValid());
  EXPECT_FALSE(callApplication(u"notificationTapped"_qs, 42).isValid());
  EXPECT_FALSE(callApplication(u"notificationTapped"_qs).isValid());
  EXPECT_FALSE(callApplication(u"notificationTapped"_qs, u"{\"id\":\"7\"}"_qs).isValid());
  EXPECT_FALSE(callApplication(u"somethingElse"_qs, 1).isValid());
  // One entry from four taps: the number 42 was not converted to the text "42" either.
  EXPECT_EQ(tapped, QStringList{u"{\"id\":\"7\"}"_qs});

  unbindDesktopWindowEvents();
  EXPECT_THROW(callApplication(u"iconified"_qs), MissingPluginException);
  EXPECT_EQ(second, 1);
}
