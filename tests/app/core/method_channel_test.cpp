/*
 * Drives a two-ended call channel in which each end answers through its own handler and the caller
 * gets the result from a coroutine task. The fixture opens both ends under one name; a typical
 * test sets a handler on one end, calls from the other and lets test::runTask turn the event loop
 * until the task yields a value or throws. Arguments are converted to a small set of value types,
 * and the last two tests check that conversion and what it refuses.
 */
#include "core/method_channel.h"

#include <QDate>
#include <QUrl>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include "support/run_task.h"

namespace {

const QString kChannel = QStringLiteral("test/channel");

class MethodChannelTest : public ::testing::Test {
 protected:
  // Runs after the test body has returned, when locals that handlers captured by reference, such
  // as calls and called, no longer exist. Emptying both ends leaves no handler that could still
  // touch them.
  void TearDown() override {
    app.setMethodCallHandler({});
    host.setMethodCallHandler({});
  }

  MethodChannel app{kChannel, MethodChannel::Side::Application};
  MethodChannel host{kChannel, MethodChannel::Side::Host};
};

// Takes its parameters by value because the coroutine suspends before reading them; references to
// the caller's temporaries could dangle by then. The sleep makes the answer arrive after a real
// suspension rather than at once.
QCoro::Task<QVariant> echo(QString method, QVariant arguments) {
  co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  co_return QVariantMap{{QStringLiteral("method"), method}, {QStringLiteral("arguments"), arguments}};
}

}  // namespace

TEST_F(MethodChannelTest, CallsReachTheOtherSideAndAnswersComeBack) {
  host.setMethodCallHandler(echo);
  const QVariant answer =
      test::runTask(app.invokeMethod(QStringLiteral("ping"), QVariantList{1, u"two"_qs, true}));
  const QVariantMap map = answer.toMap();
  EXPECT_EQ(map.value(QStringLiteral("method")).toString(), QStringLiteral("ping"));
  EXPECT_EQ(map.value(QStringLiteral("arguments")).toList(), (QVariantList{qint64(1), u"two"_qs, true}));

  // The other direction uses the other side's handler.
  app.setMethodCallHandler([](QString method, QVariant) -> QCoro::Task<QVariant> {
    co_return QStringLiteral("app got ") + method;
  });
  EXPECT_EQ(test::runTask(host.invokeMethod(QStringLiteral("hello"))).toString(),
            QStringLiteral("app got hello"));
}

TEST_F(MethodChannelTest, ACallWithoutAHandlerOnTheOtherSideIsNotImplemented) {
  // A handler on the caller's own side does not answer its own calls.
  app.setMethodCallHandler(echo);
  EXPECT_THROW(test::runTask(app.invokeMethod(QStringLiteral("ping"))), MissingPluginException);
  // Setting a handler and then an empty one must leave the end as if none had ever been set, so
  // the same exception is expected again.
  host.setMethodCallHandler(echo);
  host.setMethodCallHandler({});
  EXPECT_THROW(test::runTask(app.invokeMethod(QStringLiteral("ping"))), MissingPluginException);
}

TEST_F(MethodChannelTest, HandlerFailuresReachTheCaller) {
  host.setMethodCallHandler([](QString method, QVariant) -> QCoro::Task<QVariant> {
    if (method == u"platform") throw PlatformException(u"bad_args"_qs, u"openOAuth expects a map"_qs);
    if (method == u"missing") throw MissingPluginException(method, kChannel);
    throw std::runtime_error("boom");
    // Not reached, but the co_return is what makes this lambda a coroutine. Its exceptions are
    // therefore stored in the task and surface when the task is awaited, instead of leaving the
    // handler call directly.
    co_return QVariant();
  });
  try {
    test::runTask(app.invokeMethod(QStringLiteral("platform")));
    ADD_FAILURE() << "no error";
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), QStringLiteral("bad_args"));
    EXPECT_EQ(e.message(), QStringLiteral("openOAuth expects a map"));
  }
  EXPECT_THROW(test::runTask(app.invokeMethod(QStringLiteral("missing"))), MissingPluginException);
  try {
    test::runTask(app.invokeMethod(QStringLiteral("other")));
    ADD_FAILURE() << "no error";
  } catch (const PlatformException& e) {
    // An exception that is neither of the channel's own two types arrives as a PlatformException
    // with the general code "error" and the what() text as its message.
    EXPECT_EQ(e.code(), QStringLiteral("error"));
    EXPECT_EQ(e.message(), QStringLiteral("boom"));
  }
}

TEST_F(MethodChannelTest, CallsAreDeliveredThroughTheEventLoopNeverInsideTheCaller) {
  int calls = 0;
  host.setMethodCallHandler([&calls](QString, QVariant) -> QCoro::Task<QVariant> {
    ++calls;
    co_return QVariant();
  });
  auto task = app.invokeMethod(QStringLiteral("ping"));
  // Goes towards the application end, which has no handler here: it must neither raise an error
  // nor add to the count.
  host.invokeMethodNoReply(QStringLiteral("ignored"));
  app.invokeMethodNoReply(QStringLiteral("ping"));
  // Still zero although three calls were made, since the event loop has not run yet. Once it runs,
  // the two calls from app give 2.
  EXPECT_EQ(calls, 0);
  test::runTask(std::move(task));
  test::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_EQ(calls, 2);
}

TEST_F(MethodChannelTest, AHandlerReplacedDuringACallStillAnswersThatCall) {
  host.setMethodCallHandler([tag = QStringLiteral("first")](QString, QVariant) -> QCoro::Task<QVariant> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return QStringLiteral("answered by the first");
  });
  auto task = app.invokeMethod(QStringLiteral("slow"));
  // Five milliseconds let the call reach the first handler but not finish its 20 ms sleep, so the
  // replacement happens while that handler is suspended.
  test::processEventsFor(std::chrono::milliseconds(5));
  host.setMethodCallHandler(echo);
  EXPECT_EQ(test::runTask(std::move(task)).toString(), QStringLiteral("answered by the first"));
}

TEST(MethodChannelValuesTest, ValuesAreCopiedIntoTheChannelsOwnForms) {
  struct Case {
    const char* name;
    QVariant value;
    QVariant expected;
  };
  const Case cases[] = {
      {"null", QVariant(), QVariant()},
      {"nullptr", QVariant::fromValue(nullptr), QVariant()},
      {"int widens", QVariant(int(-7)), QVariant(qint64(-7))},
      {"unsigned widens", QVariant(uint(7)), QVariant(qint64(7))},
      {"double", QVariant(7.9), QVariant(7.9)},
      {"bool", QVariant(true), QVariant(true)},
      {"text", QVariant(u"Зенмор"_qs), QVariant(u"Зенмор"_qs)},
      {"bytes", QVariant(QByteArray("\x00\x01", 2)), QVariant(QByteArray("\x00\x01", 2))},
      {"string list", QVariant(QStringList{u"a"_qs}), QVariant(QVariantList{u"a"_qs})},
      {"hash becomes map", QVariant(QVariantHash{{u"id"_qs, 5}}),
       QVariant(QVariantMap{{u"id"_qs, qint64(5)}})},
      {"nested", QVariant(QVariantMap{{u"l"_qs, QVariantList{1, QVariantMap{{u"x"_qs, 2.5}}}}}),
       QVariant(QVariantMap{{u"l"_qs, QVariantList{qint64(1), QVariantMap{{u"x"_qs, 2.5}}}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QVariant copied = MethodChannel::copyValue(c.value);
    // QVariant's equality converts between number types, so int 7 would equal qint64 7. Comparing
    // the type ids as well is what proves the widening.
    EXPECT_EQ(copied.typeId(), c.expected.typeId());
    EXPECT_EQ(copied, c.expected);
  }
}

TEST_F(MethodChannelTest, ValuesTheChannelCannotCarryAreRefusedAtTheCaller) {
  bool called = false;
  host.setMethodCallHandler([&called](QString, QVariant) -> QCoro::Task<QVariant> {
    called = true;
    co_return QVariant();
  });
  EXPECT_THROW(MethodChannel::copyValue(QVariant(QUrl(u"https://a"_qs))), std::invalid_argument);
  EXPECT_THROW(MethodChannel::copyValue(QVariantList{QDate(2024, 1, 1)}), std::invalid_argument);
  // The largest unsigned 64-bit number, 18446744073709551615, does not fit in the signed 64-bit
  // form that integers are widened to, so it is refused rather than wrapped.
  EXPECT_THROW(MethodChannel::copyValue(QVariant(std::numeric_limits<qulonglong>::max())),
               std::invalid_argument);
  EXPECT_THROW(test::runTask(app.invokeMethod(u"x"_qs, QVariant(QUrl(u"https://a"_qs)))),
               std::invalid_argument);
  // Gives a wrongly queued call time to be delivered; without this wait the check below would pass
  // even if the message had been sent.
  test::processEventsFor(std::chrono::milliseconds(10));
  EXPECT_FALSE(called);
}
