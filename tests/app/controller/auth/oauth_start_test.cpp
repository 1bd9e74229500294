// The provider buttons of the sign-in page against the fake back end, with the test playing the host
// program's OAuth window on the window channel.

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "api/pb/auth.pb.h"
#include "controller/auth/login_controller.h"
#include "core/method_channel.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/oauth/oauth_urls.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/sign_in_pages_test.h"
#include "support/ui_test_support.h"

namespace {

// Plays both outer parties of a sign-in: the back end that hands out the provider's page and the
// host program that shows it. Tests click real buttons on the open sign-in page and then look at
// the navigation stack, the snackbars and the recorded calls.
class OAuthStartTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    SignInPagesTest::SetUp();
    open(u"/auth/login"_qs);
  }
  // The handler captures this fixture, so it is removed before the base takes the pages down.
  void TearDown() override {
    host.setMethodCallHandler({});
    SignInPagesTest::TearDown();
  }

  // Looked up afresh each time, since the controller comes and goes with its page; the result may
  // be null.
  static LoginController* controller() { return navigator().find<LoginController>(LoginController::tag); }

  // Queues one answer for one start request, so a test that clicks twice calls this twice. An
  // empty address stands for a service that names no page.
  void startWith(const char* authorizeUrl = "https://id.example/authorize") {
    zenmor::OAuthStartResponse started;
    started.set_authorize_url(authorizeUrl);
    started.set_state("state-from-service");
    backend.queueReply(rpc::kAuthOAuthStart, started);
  }
  // The host's window: records the call and answers with `answer` (or fails with `error`).
  void hostAnswers(QVariant answer, QString error = {}) {
    // Each call is stored as its arguments plus the method name under "method", so one map
    // comparison covers both. Recording comes before the failure, which is why a refused call
    // still counts. An empty answer plays a window the user closed.
    host.setMethodCallHandler(
        [this, answer, error](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
          QVariantMap call = arguments.toMap();
          call.insert(u"method"_qs, method);
          hostCalls.append(call);
          if (!error.isEmpty()) throw PlatformException(error, u"refused"_qs);
          co_return answer;
        });
  }
  // The ASSERT leaves this helper but not the test that called it, so a missing button is reported
  // and the test goes on to its next check.
  void click(const char* objectName) {
    auto* button = navigator().currentPage()->findChild<QAbstractButton*>(QString::fromLatin1(objectName));
    ASSERT_NE(button, nullptr) << objectName;
    button->click();
  }
  static QString eventText(const QString& key) {
    return AppMessageCatalog::instance().eventByKey(key).value().text;
  }
  // A missing controller counts as not idle, so this can't pass merely because the sign-in page is
  // gone.
  bool idle() {
    return test::waitUntil([] { return controller() && !controller()->isBusy(); }, std::chrono::seconds(5));
  }

  // The host's end of the channel on which the application asks for a window; both ends meet
  // through the channel name.
  MethodChannel host{MethodChannel::windowChannelName(), MethodChannel::Side::Host};
  QList<QVariantMap> hostCalls;
};

TEST_F(OAuthStartTest, TheCallbackOpensTheProvidersPageAndKeepsTheSignInBusyUntilItCloses) {
  startWith();
  // The address is a full web one with a trailing fragment. The route expected below keeps the
  // path after "/app" and the query, and drops the "#_=_".
  hostAnswers(u"https://zenmor.example/app/auth/oauth/vk?code=c-1&state=s-1#_=_"_qs);
  click("oauthVkButton");

  ASSERT_TRUE(test::waitUntil([] { return navigator().currentPath() == u"/auth/oauth/vk"; }));
  EXPECT_EQ(navigator().stack(), QStringList({u"/auth/login"_qs, u"/auth/oauth/vk?code=c-1&state=s-1"_qs}));
  const auto start = backend.lastCall(rpc::kAuthOAuthStart)->requestAs<zenmor::OAuthStartRequest>();
  EXPECT_EQ(start.provider(), "vk");
  EXPECT_EQ(QString::fromStdString(start.redirect_uri()), oauthRedirectUri(u"vk"_qs));
  // Asserted, since the next check reads the first element.
  ASSERT_EQ(hostCalls.size(), 1);
  EXPECT_EQ(hostCalls[0], (QVariantMap{{u"method"_qs, u"openOAuth"_qs},
                                       {u"url"_qs, u"https://id.example/authorize"_qs},
                                       {u"redirectUri"_qs, oauthRedirectUri(u"vk"_qs)},
                                       {u"title"_qs, u"Signing in to Zenmor"_qs}}));

  // While the callback page is open, neither provider nor the password sign-in starts again.
  ASSERT_TRUE(controller()->isBusy());
  // Called on the controller directly, because the callback page now covers the buttons. The start
  // count stays at 1, the VK click from above.
  test::runTask(controller()->startOAuth(u"yandex"_qs));
  test::runTask(controller()->onLogin());
  EXPECT_EQ(backend.callCount(rpc::kAuthOAuthStart), 1);
  EXPECT_EQ(backend.callCount("/zenmor.AuthService/Login"), 0);

  // The page has gone: the sign-in page is free again.
  ASSERT_TRUE(backend.waitForCalls(rpc::kAuthOAuthComplete, 1));
  // Going back is held until the callback page has sent its completion, so the page closes with
  // its work under way or done, not before it began.
  navigator().back();
  // A closed route's page is deleted on the next turn of the application's event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(idle());
}

TEST_F(OAuthStartTest, AWindowThatDidNotLeadToACallbackEndsTheAttemptAtOnce) {
  const QString unavailable = eventText(u"auth.oauth.desktop_webview_unavailable"_qs);
  // The calls are counted per attempt. Two cases expect none: without a handler there is nothing
  // to record, and without an address the window isn't asked for.
  struct Case {
    const char* name;
    const char* authorizeUrl;
    bool hostHandles;
    QVariant answer;
    QString error;
    QString snackbar;  // empty: none at all
    int hostCalls;
  } cases[] = {
      {"closed by the user", "https://id.example/a", true, QVariant(), QString(), QString(), 1},
      {"a window already open", "https://id.example/a", true, QVariant(), u"oauth_busy"_qs, unavailable, 1},
      {"arguments refused", "https://id.example/a", true, QVariant(), u"bad_args"_qs, unavailable, 1},
      {"no window on the host", "https://id.example/a", false, QVariant(), QString(), unavailable, 0},
      {"no page from the service", "", true, QVariant(), QString(), unavailable, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Snackbars left by the previous case would satisfy the text check of this one, or break the
    // case that expects none.
    for (AppSnackbar* snackbar : AppTooltipNotifier::instance().snackbars()) delete snackbar;
    hostCalls.clear();
    backend.clearCalls();
    if (c.hostHandles) {
      hostAnswers(c.answer, c.error);
    } else {
      // No handler at all is how the channel looks when the host offers no window.
      host.setMethodCallHandler({});
    }
    // Twice: a closed or refused window leaves nothing in the way of the next attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // Each attempt uses up one queued answer, so it is queued inside the loop.
      startWith(c.authorizeUrl);
      click("yandex-id-button");
      // Waiting for the request first matters: straight after the click the controller might not
      // be busy yet, and idle() would pass before the attempt had begun. The calls were cleared
      // for this case, so the counts are 1 and then 2.
      ASSERT_TRUE(backend.waitForCalls(rpc::kAuthOAuthStart, attempt + 1));
      ASSERT_TRUE(idle());
    }
    EXPECT_EQ(hostCalls.size(), 2 * c.hostCalls);
    EXPECT_EQ(navigator().stack(), QStringList({u"/auth/login"_qs}));
    if (c.snackbar.isEmpty()) {
      // That nothing appears can't be waited for, so the event loop runs for a while to give an
      // unwanted snackbar time to show.
      test::processEventsFor(std::chrono::milliseconds(50));
      EXPECT_EQ(snackbarText(), QString());
    } else {
      EXPECT_TRUE(test::waitUntil([&] { return snackbarText().contains(c.snackbar); }));
    }
  }
}

TEST_F(OAuthStartTest, AStartTheServiceRefusesIsShownAndOpensNoWindow) {
  // The host is ready with a valid callback, so an empty call list proves the window was never
  // requested, and the unchanged stack that no callback opened.
  hostAnswers(u"https://zenmor.example/app/auth/oauth/vk?code=c&state=s"_qs);
  // This refusal carries a message of its own, which must reach the user as it stands.
  backend.queueReply(
      rpc::kAuthOAuthStart,
      test::FakeReply::serviceError({.code = 20010, .messageEn = "This provider is switched off"}));
  click("oauthVkButton");
  EXPECT_TRUE(test::waitUntil([] { return snackbarText().contains(u"This provider is switched off"_qs); }));
  EXPECT_TRUE(idle());
  EXPECT_TRUE(hostCalls.isEmpty());
  EXPECT_EQ(navigator().stack(), QStringList({u"/auth/login"_qs}));

  // A failure without the service's own message: the transport's text; the page is free again.
  backend.queueReply(rpc::kAuthOAuthStart, test::FakeReply::status(grpc::StatusCode::INTERNAL, "boom"));
  click("yandex-id-button");
  // The status text "boom" is not what the user should read; the catalogue's general error text is
  // expected instead.
  const QString unknown = AppMessageCatalog::instance().textByErrorKey(u"common.unknown_error"_qs).value();
  EXPECT_TRUE(test::waitUntil([&] { return snackbarText().contains(unknown); }));
  EXPECT_TRUE(idle());
  EXPECT_TRUE(hostCalls.isEmpty());
}

}  // namespace
