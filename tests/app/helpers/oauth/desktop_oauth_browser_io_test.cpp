/*
 * Checks how opening a sign-in page through the window channel turns the host program's behaviour
 * into a result: a callback address, a plain close, or unavailable. For each row of a table, a
 * fake host on the other side of the channel answers, throws or has no handler, and the call is
 * run to its end. The result, the arguments the host recorded and the captured log are then
 * compared with the row. The log buffer is static, so it is emptied before each row.
 */
#include "helpers/oauth/desktop_oauth_browser_io.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include "core/method_channel.h"
#include "support/run_task.h"

namespace {

// Qt takes the message handler as a plain function pointer, which can hold no state, so the lines
// live in a static.
QStringList& logLines() {
  static QStringList lines;
  return lines;
}
void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
  logLines().append(message);
}

// Plays the host program's end of the window channel.
class DesktopOAuthBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override { qInstallMessageHandler(&collect); }
  // Runs after a fatal failure too. Passing nullptr brings back Qt's default handler, and the
  // host's handler has to go because it refers to a list local to the test's loop.
  void TearDown() override {
    qInstallMessageHandler(nullptr);
    logLines().clear();
    host.setMethodCallHandler({});
  }

  MethodChannel host{MethodChannel::windowChannelName(), MethodChannel::Side::Host};
};

TEST_F(DesktopOAuthBrowserTest, EveryAnswerOfTheHostBecomesOneOfThreeOutcomes) {
  enum class Host { answers, fails, absent };
  struct Case {
    const char* name;
    QString authorizeUrl;
    Host host;
    QVariant answer;        // what the host answers
    const char* errorCode;  // the host's error when it fails
    std::optional<QUrl> callback;
    bool unavailable;
    bool calls;  // whether the host is asked at all
    bool logged;
  } cases[] = {
      {"callback", u" https://id.example/authorize?x=1 "_qs, Host::answers,
       u"https://zenmor.example/app/auth/oauth/vk?code=c&state=s"_qs, nullptr,
       QUrl(u"https://zenmor.example/app/auth/oauth/vk?code=c&state=s"_qs), false, true, false},
      {"closed: nothing", u"https://id.example/a"_qs, Host::answers, QVariant(), nullptr, std::nullopt, false,
       true, false},
      {"closed: empty text", u"https://id.example/a"_qs, Host::answers, u""_qs, nullptr, std::nullopt, false,
       true, false},
      {"closed: not a text", u"https://id.example/a"_qs, Host::answers, QVariant(true), nullptr, std::nullopt,
       false, true, false},
      {"no page to show", u"   "_qs, Host::answers, u"https://x"_qs, nullptr, std::nullopt, true, false,
       false},
      {"no handler on the host", u"https://id.example/a"_qs, Host::absent, QVariant(), nullptr, std::nullopt,
       true, false, false},
      {"window already open", u"https://id.example/a"_qs, Host::fails, QVariant(), "oauth_busy", std::nullopt,
       true, true, true},
      {"arguments refused", u"https://id.example/a"_qs, Host::fails, QVariant(), "bad_args", std::nullopt,
       true, true, true},
      {"any other failure", u"https://id.example/a"_qs, Host::fails, QVariant(), "error", std::nullopt, true,
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logLines().clear();
    QList<QVariantMap> calls;
    if (c.host == Host::absent) {
      host.setMethodCallHandler({});
    } else {
      host.setMethodCallHandler([&calls, c](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
        QVariantMap call = arguments.toMap();
        call.insert(u"method"_qs, method);
        // The call is recorded before the failure is thrown, so a refused call still counts as
        // asked.
        calls.append(call);
        if (c.host == Host::fails) throw PlatformException(QString::fromLatin1(c.errorCode), u"refused"_qs);
        co_return c.answer;
      });
    }
    const DesktopOAuthBrowserResult result = test::runTask(
        openDesktopOAuthBrowser(c.authorizeUrl, u"https://zenmor.example/app/auth/oauth/vk"_qs, u"Title"_qs));
    EXPECT_EQ(result.callbackUri, c.callback);
    EXPECT_EQ(result.unavailable, c.unavailable);
    // Fatal, since calls[0] below would be out of range on an empty list. The blank address never
    // reaches the host, though its handler is ready to answer.
    ASSERT_EQ(calls.size(), c.calls ? 1 : 0);
    if (c.calls) {
      EXPECT_EQ(calls[0], (QVariantMap{{u"method"_qs, u"openOAuth"_qs},
                                       {u"url"_qs, c.authorizeUrl.trimmed()},
                                       {u"redirectUri"_qs, u"https://zenmor.example/app/auth/oauth/vk"_qs},
                                       {u"title"_qs, u"Title"_qs}}));
    }
    // A host without a handler is unavailable but leaves no such log line; a host that throws
    // leaves one with its error code.
    const bool logged = logLines().join(u'\n').contains(u"openNativeOAuthBrowser failed: "_qs);
    EXPECT_EQ(logged, c.logged);
    if (c.logged) {
      EXPECT_TRUE(logLines().join(u'\n').contains(QString::fromLatin1(c.errorCode)));
    }
  }
}

}  // namespace
