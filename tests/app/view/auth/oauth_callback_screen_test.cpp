// The OAuth callback page driven as the host window leaves it: opened on the provider's route with the
// callback's query, against the fake back end. What the page sends, what it shows, where it leads,
// and what it leaves in the secure store.

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include "api/pb/auth.pb.h"
#include "controller/auth/oauth_callback_controller.h"
#include "core/config.h"
#include "core/legal_bundle_cache.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/oauth/oauth_urls.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/sign_in_pages_test.h"
#include "support/ui_test_support.h"

namespace {

// Looks the expected text up in the catalog the program itself uses, so the tests don't repeat the
// wording. A key the catalog lacks makes value() throw, which fails the test instead of comparing
// against an empty text.
QString errorKeyText(const char* key) {
  return AppMessageCatalog::instance().textByErrorKey(QString::fromLatin1(key)).value();
}
QString eventText(const char* key) {
  return AppMessageCatalog::instance().eventByKey(QString::fromLatin1(key)).value().text;
}

class OAuthCallbackScreenTest : public test::SignInPagesTest {
 protected:
  // The base fixture is set up first, then the two accounts are added. They differ in the acl bit,
  // 1 << 3 for anna and 1 << 2 for boss, and the landing route expected after sign-in depends on
  // which one the tokens belong to.
  void SetUp() override {
    SignInPagesTest::SetUp();
    anna = backend.state().addAccount(
        {.email = "anna@example.ru", .password = "secret-pass", .name = "Anna", .acl = 1 << 3});
    boss = backend.state().addAccount(
        {.email = "boss@example.ru", .password = "boss-pass-1", .name = "Boss", .acl = 1 << 2});
  }

  // The controller registered for the open callback page.
  static OAuthCallbackController* controller() {
    // The controller is registered under a tag per provider, so both tags are tried. The result is
    // null when neither callback page is open, which is why inLegalStep() tests it before use.
    for (const QString& provider : {u"yandex"_qs, u"vk"_qs}) {
      if (auto* found = navigator().find<OAuthCallbackController>(OAuthCallbackController::tagFor(provider)))
        return found;
    }
    return nullptr;
  }

  // The service's answer with a fresh token pair of the account.
  test::FakeTokenPair answerWithTokensOf(const std::string& userId) {
    // The pair comes from the fake's own sign-in, so the tokens belong to a real account there
    // when the page goes on to fetch the user with them. Call this before opening the page, since
    // the reply has to be queued when the request arrives.
    const test::FakeTokenPair pair = backend.state().signIn(userId);
    zenmor::OAuthCompleteResponse reply;
    reply.set_access_token(pair.accessToken);
    reply.set_refresh_token(pair.refreshToken);
    backend.queueReply(rpc::kAuthOAuthComplete, reply);
    return pair;
  }
  // This reply carries no tokens, only the id under which the sign-in waits for the legal
  // acceptance.
  void answerNeedsLegal(const std::string& pendingId) {
    zenmor::OAuthCompleteResponse reply;
    reply.set_needs_legal(true);
    reply.set_pending_id(pendingId);
    backend.queueReply(rpc::kAuthOAuthComplete, reply);
  }
  zenmor::OAuthCompleteRequest lastRequest() const {
    // The result of lastCall() is used without a test, so a completion request must already have
    // reached the back end.
    return backend.lastCall(rpc::kAuthOAuthComplete)->requestAs<zenmor::OAuthCompleteRequest>();
  }

  // The error view's text once the page shows it; empty when it does not come.
  QString shownError() {
    // The outcome of the wait is ignored because the label is looked up again below: the page may
    // have changed meanwhile, and a timeout then gives an empty text that fails the caller's
    // comparison. Visibility is asked relative to the current page, so it doesn't depend on the
    // window being on screen.
    test::waitUntil([] {
      auto* text = find<QLabel>("oauthErrorText");
      return text && text->isVisibleTo(navigator().currentPage()) && !text->text().isEmpty();
    });
    auto* text = find<QLabel>("oauthErrorText");
    return text && text->isVisibleTo(navigator().currentPage()) ? text->text() : QString();
  }
  bool inLegalStep() {
    // A visible check box is not enough, as it can stay visible while a request is under way.
    // Waiting for the controller to be idle as well means the answer has been handled before the
    // caller looks at the step.
    return test::waitUntil([] {
      auto* box = find<QCheckBox>("legalCheckBox");
      return box && box->isVisibleTo(navigator().currentPage()) && controller() && !controller()->isBusy();
    });
  }
  // Joins the texts of all labels in the current snackbar, so callers look for their message with
  // contains() and needn't know which label holds it. No snackbar gives an empty text.
  static QString snackbarText() {
    AppSnackbar* snackbar = AppTooltipNotifier::instance().currentSnackbar();
    if (!snackbar) return {};
    QStringList texts;
    for (QLabel* label : snackbar->findChildren<QLabel*>()) texts.append(label->text());
    return texts.join(u'\n');
  }
  bool waitForSnackbar(const QString& text) {
    return test::waitUntil([&] { return snackbarText().contains(text); }, std::chrono::seconds(5));
  }
  bool waitForRoute(const QString& route) {
    return test::waitUntil([&] { return navigator().currentRoute() == route; }, std::chrono::seconds(5));
  }

  // Account ids given by the fake back end, passed to signIn() to choose whose tokens an answer
  // carries.
  std::string anna;
  std::string boss;
};

TEST_F(OAuthCallbackScreenTest, TheCallbackReachesTheServiceAndTheSignInLandsOnTheRouteOfTheRole) {
  // Percent-encoded so that the JSON survives as one query value. In the third case the query has
  // code=c3 and an empty state: the code stays c3 rather than "not-this", the state becomes s3,
  // and the numeric device_id 7 is sent as the text "7".
  const QString payload = QString::fromLatin1(QUrl::toPercentEncoding(
      QStringLiteral(R"({"state":"s3","code":"not-this","device_id":7,"extra":null})")));
  struct Case {
    const char* name;
    QString route;
    bool admin;
    const char* code;
    const char* state;
    const char* deviceId;
    const char* provider;
    const char* landing;
  } cases[] = {
      {"all three", u"/auth/oauth/vk?code=c1&state=s1&device_id=d1"_qs, false, "c1", "s1", "d1", "vk",
       "/app/workspace/list"},
      {"blank device id, padded code", u"/auth/oauth/yandex?code=%20c2%20&state=s2&device_id=%20"_qs, true,
       "c2", "s2", "", "yandex", "/app/contact/member_list"},
      {"payload fills what the query lacks", u"/auth/oauth/vk?code=c3&state=&payload="_qs + payload, false,
       "c3", "s3", "7", "vk", "/app/workspace/list"},
      {"payload that is not JSON", u"/auth/oauth/vk?code=c4&state=s4&payload=%7Bnot"_qs, false, "c4", "s4",
       "", "vk", "/app/workspace/list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts signed out; otherwise the session left by the case before could satisfy the
    // checks below.
    test::runTask(AuthService::instance().logout());
    const test::FakeTokenPair pair = answerWithTokensOf(c.admin ? boss : anna);
    open(c.route);

    ASSERT_TRUE(waitForRoute(QString::fromLatin1(c.landing)));
    // The landing screen loads its first rows; they end before the next case signs out.
    test::processEventsFor(std::chrono::milliseconds(400));
    // The administrators' landing screen loads its accounts; that load goes out before the next case
    // signs out, so that it does not meet the revoked tokens.
    if (c.admin) {
      // Calls are counted over the whole test, so waiting for one is enough only while a single
      // case signs in as the administrator.
      ASSERT_TRUE(backend.waitForCalls("/zenmor.RootService/ListUsers", 1));
    }
    // The landing route is the only entry left, so going back can't reopen the callback page with
    // a code already used.
    EXPECT_EQ(navigator().stack(), QStringList({QString::fromLatin1(c.landing)}));
    EXPECT_TRUE(AuthService::instance().isSignedIn());
    EXPECT_EQ(session.storedTokens(), (std::pair{QString::fromStdString(pair.accessToken),
                                                 QString::fromStdString(pair.refreshToken)}));
    const zenmor::OAuthCompleteRequest request = lastRequest();
    EXPECT_EQ(request.provider(), c.provider);
    EXPECT_EQ(request.code(), c.code);
    EXPECT_EQ(request.state(), c.state);
    // A blank parameter counts as missing: "%20" for the device id arrives as an empty string,
    // just as "%20c2%20" arrives as "c2".
    EXPECT_EQ(request.device_id(), c.deviceId);
    EXPECT_EQ(QString::fromStdString(request.redirect_uri()),
              oauthRedirectUri(QString::fromLatin1(c.provider)));
    EXPECT_TRUE(request.pending_id().empty());
    EXPECT_FALSE(request.has_legal());
  }
}

TEST_F(OAuthCallbackScreenTest, ACallbackWithoutCodeAndStateShowsTheErrorViewAndSendsNothing) {
  const QString failed = errorKeyText("auth.oauth.failed");
  // A provider error wins even when code and state are both present, whether it stands in the
  // query (first route) or inside the payload (last route, which decodes to {"error":"denied"}). A
  // code of only a space counts as absent.
  const QString routes[] = {
      u"/auth/oauth/vk?error=access_denied&code=c&state=s"_qs,
      u"/auth/oauth/vk?code=c"_qs,
      u"/auth/oauth/yandex?code=%20&state=s"_qs,
      u"/auth/oauth/yandex"_qs,
      u"/auth/oauth/vk?code=c&state=s&payload=%7B%22error%22%3A%22denied%22%7D"_qs,
  };
  for (const QString& route : routes) {
    SCOPED_TRACE(route.toStdString());
    open(route);
    EXPECT_EQ(shownError(), failed);
    EXPECT_FALSE(find<BusySpinner>("oauthSpinner")->isVisibleTo(navigator().currentPage()));
    EXPECT_FALSE(find<QCheckBox>("legalCheckBox")->isVisibleTo(navigator().currentPage()));
    // The count is not reset between routes, so zero here covers the earlier ones too.
    EXPECT_EQ(backend.callCount(rpc::kAuthOAuthComplete), 0);
  }
  find<FormPrimaryButton>("backToLoginButton")->click();
  ASSERT_TRUE(waitForRoute(u"/auth/login"_qs));
  EXPECT_EQ(navigator().stack(), QStringList({u"/auth/login"_qs}));
}

TEST_F(OAuthCallbackScreenTest, AFailedCompletionShowsWhyAndLeavesNoTokensBehind) {
  struct Case {
    const char* name;
    // The replies are queued by a function run just before the page opens, so each case meets its
    // own answers and not those of a later one.
    std::function<void()> script;
    QString text;
  } cases[] = {
      {"no e-mail address at the provider",
       [&] { backend.queueReply(rpc::kAuthOAuthComplete, test::FakeReply::serviceError({.code = 20013})); },
       errorKeyText("auth.oauth.email_required")},
      {"the service's own message",
       [&] {
         backend.queueReply(
             rpc::kAuthOAuthComplete,
             test::FakeReply::serviceError({.code = 20020, .messageEn = "The account is blocked"}));
       },
       u"The account is blocked"_qs},
      {"an answer without a refresh token",
       [&] {
         zenmor::OAuthCompleteResponse reply;
         // The access token is a genuine one, which leaves the missing refresh token as the only
         // reason for the failure.
         reply.set_access_token(backend.state().signIn(anna).accessToken);
         backend.queueReply(rpc::kAuthOAuthComplete, reply);
       },
       errorKeyText("auth.oauth.failed")},
      // The pair is stored before the user is fetched with it; a refused fetch must not leave it there.
      {"the user cannot be fetched with the tokens",
       [&] {
         // Two methods are scripted: the completion succeeds, then fetching the user is refused.
         // The expected text is the general failure, not "No such user", unlike the case above
         // where the completion's own message is shown.
         answerWithTokensOf(anna);
         backend.queueReply(rpc::kUserGetCurrentUser,
                            test::FakeReply::serviceError({.code = 20404, .messageEn = "No such user"}));
       },
       errorKeyText("auth.oauth.failed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.script();
    open(u"/auth/oauth/vk?code=c&state=s"_qs);
    EXPECT_EQ(shownError(), c.text);
    EXPECT_EQ(navigator().currentPath(), u"/auth/oauth/vk"_qs);
    EXPECT_FALSE(AuthService::instance().isSignedIn());
    EXPECT_FALSE(session.storedTokens().has_value());
    EXPECT_TRUE(find<FormPrimaryButton>("backToLoginButton")->isEnabled());
  }
}

TEST_F(OAuthCallbackScreenTest, TheLegalStepSendsThePendingSignInWithTheAcceptanceOnly) {
  // Without this precondition, finding a bundle after the page opens would not prove that the page
  // fetched it.
  ASSERT_FALSE(LegalBundleCache::instance().bundle());
  answerNeedsLegal("pending-1");
  open(u"/auth/oauth/yandex?code=c&state=s&device_id=d"_qs);
  ASSERT_TRUE(inLegalStep());
  // The bundle that start-up could not fetch is fetched now.
  ASSERT_TRUE(LegalBundleCache::instance().bundle());
  EXPECT_EQ(controller()->pendingId(), u"pending-1"_qs);
  // The step must stay through the refusals; a page left by mistake deletes the button, so after each
  // wait it is read only through this guard.
  const QPointer<FormPrimaryButton> proceed = find<FormPrimaryButton>("oauthContinueButton");
  ASSERT_TRUE(proceed);
  EXPECT_FALSE(proceed->isEnabled());

  // Without the tick: asked for it, nothing sent.
  test::runTask(controller()->submitLegal());
  // submitLegal() is called directly because the button is disabled without the tick, and a click
  // would never reach the controller's own check.
  EXPECT_TRUE(waitForSnackbar(eventText("auth.legal.required")));
  EXPECT_EQ(backend.callCount(rpc::kAuthOAuthComplete), 1);

  // A failure within the step keeps the step, says why, and lets the user try again.
  find<QCheckBox>("legalCheckBox")->click();
  ASSERT_TRUE(proceed);
  ASSERT_TRUE(proceed->isEnabled());
  backend.queueReply(rpc::kAuthOAuthComplete,
                     test::FakeReply::serviceError({.code = 20030, .messageEn = "The sign-in has expired"}));
  proceed->click();
  // The second call is awaited first: the step is already visible before the click takes effect,
  // so inLegalStep() alone could pass before the request has gone out.
  ASSERT_TRUE(backend.waitForCalls(rpc::kAuthOAuthComplete, 2));
  ASSERT_TRUE(inLegalStep());
  auto* legalError = find<QLabel>("oauthLegalError");
  EXPECT_TRUE(test::waitUntil([&] { return legalError->text() == u"The sign-in has expired"; }));
  ASSERT_TRUE(proceed);
  EXPECT_TRUE(proceed->isEnabled());
  // The refusal appears in the step's own label; the error view, which would end the sign-in, must
  // stay hidden.
  EXPECT_FALSE(find<QLabel>("oauthErrorText")->isVisibleTo(navigator().currentPage()));

  answerWithTokensOf(anna);
  proceed->click();
  ASSERT_TRUE(waitForRoute(u"/app/workspace/list"_qs));
  EXPECT_TRUE(AuthService::instance().isSignedIn());
  // Three requests are expected here: the first carries the code and no acceptance, while the
  // refused one and the accepted one both carry the acceptance and must look the same.
  for (const test::FakeCall& call : backend.calls(rpc::kAuthOAuthComplete)) {
    SCOPED_TRACE(call.order);
    const auto& request = call.requestAs<zenmor::OAuthCompleteRequest>();
    if (!request.has_legal()) {
      EXPECT_EQ(request.code(), "c");
      continue;
    }
    EXPECT_EQ(request.provider(), "yandex");
    EXPECT_EQ(request.pending_id(), "pending-1");
    EXPECT_EQ(request.code(), "");
    EXPECT_EQ(request.state(), "");
    EXPECT_EQ(request.device_id(), "");
    EXPECT_EQ(request.redirect_uri(), "");
    // The address still travels as the page on which the documents were accepted, although
    // redirect_uri itself is left empty.
    EXPECT_EQ(QString::fromStdString(request.legal().page_url()), oauthRedirectUri(u"yandex"_qs));
    EXPECT_EQ(request.legal().bundle_id(), "fake-legal-bundle");
    EXPECT_EQ(request.legal().items_size(), 3);
    EXPECT_EQ(QString::fromStdString(request.legal().user_agent()), config::clientId());
  }
}

TEST_F(OAuthCallbackScreenTest, WithoutTheLegalDocumentsTheStepShowsButSendsNothing) {
  // Queued before the page opens, so that the page's own fetch of the bundle is the one that
  // fails.
  backend.queueReply(rpc::kLegalGetCurrentBundle,
                     test::FakeReply::status(grpc::StatusCode::INTERNAL, "down"));
  answerNeedsLegal("pending-2");
  open(u"/auth/oauth/vk?code=c&state=s"_qs);
  ASSERT_TRUE(inLegalStep());
  EXPECT_FALSE(LegalBundleCache::instance().bundle());
  EXPECT_TRUE(
      waitForSnackbar(AppMessageCatalog::instance().textByErrorKey(u"common.unknown_error"_qs).value()));

  find<QCheckBox>("legalCheckBox")->click();
  find<FormPrimaryButton>("oauthContinueButton")->click();
  // With the box ticked, the message is about the missing documents and no longer about the tick.
  EXPECT_TRUE(waitForSnackbar(eventText("auth.legal.bundle_unavailable")));
  // The one call is the completion that returned the pending id; the press of the button added
  // none.
  EXPECT_EQ(backend.callCount(rpc::kAuthOAuthComplete), 1);
  EXPECT_TRUE(inLegalStep());
}

}  // namespace
