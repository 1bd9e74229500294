// The open sign-in pages driven as a user drives them, against the fake back end: typing into the
// fields, pressing Enter or the buttons, and reading the messages under the fields, the snackbars and
// the route the page leads to.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "api/pb/auth.pb.h"
#include "app_notifier.h"
#include "controller/auth/login_controller.h"
#include "core/legal_bundle_cache.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_form_validator.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/memory_secure_store.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/sign_in_pages_test.h"
#include "support/ui_test_support.h"
#include "widgets/custom_popup_menu.h"
#include "widgets/zenmor_text_field.h"

namespace {

// Signs in, registers, confirms and resets on the open auth pages by driving their real widgets,
// with a fake service answering the requests. A test opens a route, finds widgets by object name,
// types or clicks, and then waits with a time limit for a route, a field error or a snackbar. The
// outcome is read from the page, the navigator, the local and secure stores and the calls the back
// end recorded. Sessions, stored addresses, the legal bundle and the snackbar live in process-wide
// objects, so steps inside a test build on what earlier ones left there. A reply for a failing
// request has to be queued before the form is submitted.
class SignInScreensTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    SignInPagesTest::SetUp();
    // The validator hands its texts to this process-wide presenter, which turns them into
    // snackbars. The refusal tests wait for a snackbar even where no request is sent, so the local
    // checks need this path as well as the field errors.
    MyFormValidator::setErrorPresenter(
        [](const QString& text) { AppTooltipNotifier::instance().showErrorText(text); });
    // The two accounts differ in their role bit, and that decides where a sign-in lands: bit 3 (1
    // << 3 = 8) leads to the workspace list, bit 2 (1 << 2 = 4) to the member list.
    anna = backend.state().addAccount(
        {.email = "anna@example.ru", .password = "secret-pass", .name = "Anna", .acl = 1 << 3});
    admin = backend.state().addAccount(
        {.email = "boss@example.ru", .password = "boss-pass-1", .name = "Boss", .acl = 1 << 2});
  }
  void TearDown() override {
    SignInPagesTest::TearDown();
    // The presenter is static and would outlive the fixture, so it is emptied once the pages are
    // torn down.
    MyFormValidator::setErrorPresenter({});
  }

  // Looks the field up anew at every call, because a change of route replaces the page and its
  // widgets. The result is null when the open page has no field of that name.
  ZenmorTextField* field(const QString& name) const { return find<ZenmorTextField>(name); }

  // Types into a field as a user does, after clearing it.
  void type(const QString& fieldName, const QString& text) {
    ZenmorTextField* target = field(fieldName);
    // A failed ASSERT leaves only this helper, not the test that called it: the failure is
    // recorded and the caller runs on.
    ASSERT_NE(target, nullptr) << fieldName.toStdString();
    target->lineEdit()->setFocus();
    // Selecting everything and pressing Delete also removes an address the page filled in by
    // itself. With an empty text no further key is sent, so the field simply ends up empty, which
    // the "nothing typed" case relies on.
    target->lineEdit()->selectAll();
    QTest::keyClick(target->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(target->lineEdit(), text);
  }
  // Sends Return to the inner line edit, where the focus would be for a user, and so tests
  // submitting without the button. The field must be on the open page.
  void pressEnterIn(const QString& fieldName) {
    QTest::keyClick(field(fieldName)->lineEdit(), Qt::Key_Return);
  }
  void press(const QString& buttonName) {
    auto* button = find<QAbstractButton>(buttonName);
    ASSERT_NE(button, nullptr) << buttonName.toStdString();
    // Qt ignores click() on a disabled button, so a press on a form that is not ready has no
    // effect and raises no failure here.
    button->click();
  }

  // Compares the whole route, query string included: a page opened with an address is matched only
  // by the route carrying that address in its encoded form. Gives false if the route has not come
  // within five seconds.
  bool waitForRoute(const QString& route) {
    return test::waitUntil([&] { return navigator().currentRoute() == route; }, std::chrono::seconds(5));
  }
  // Waits until the field shows an error and gives it.
  QString errorUnder(const QString& fieldName) {
    // The outcome of the wait is dropped on purpose: after a timeout the text returned is empty
    // and the caller's comparison fails. An error already on the field ends the wait at once, so a
    // caller expecting a new text needs the old one gone first.
    test::waitUntil([&] { return field(fieldName) && !field(fieldName)->errorText().isEmpty(); },
                    std::chrono::seconds(5));
    // The field is looked up once more, since the page may have been replaced while the wait ran.
    return field(fieldName) ? field(fieldName)->errorText() : QString();
  }
  bool waitForSnackbar(const QString& text) {
    // A part of the snackbar's text is enough. An empty text is contained in every string and
    // would match at once, so callers must pass a real message.
    return test::waitUntil([&] { return snackbarText().contains(text); }, std::chrono::seconds(5));
  }
  // Chooses a language in the page's language menu, as a user does, and waits until the program has
  // taken it (the kit restyled, the listeners told).
  void chooseLanguage(const QString& code) {
    auto* menu = find<CustomPopupMenu>(QStringLiteral("languageMenu"));
    ASSERT_NE(menu, nullptr);
    menu->openMenu();
    ASSERT_NE(menu->content(), nullptr);
    auto* choice = menu->content()->findChild<QAbstractButton*>(QStringLiteral("language_") + code);
    ASSERT_NE(choice, nullptr);
    bool told = false;
    // The listener is added before the click so that the switch cannot slip past between the two.
    // It waits for the chosen code in the new state, and other theme notifications leave the flag
    // alone.
    const ThemeCustomizer::ListenerId listener =
        ThemeCustomizer::addListener([&told, code](const ThemeCustomizer&, const ThemeCustomizer& now) {
          if (now.currentLanguage.code() == code) told = true;
        });
    choice->click();
    const bool switched = test::waitUntil([&] { return told; }, std::chrono::seconds(10));
    // The listener writes to a local variable of this function, so it has to go before the
    // assertion below can return; left behind, it would write to a dead stack frame at the next
    // change.
    ThemeCustomizer::removeListener(listener);
    ASSERT_TRUE(switched);
    // Lets events queued by the switch be delivered before the caller reads texts from the page.
    QCoreApplication::processEvents();
  }
  // Fills the sign-in form and presses its button.
  void submitSignIn(const QString& email, const QString& password) {
    type(QStringLiteral("emailField"), email);
    type(QStringLiteral("passwordField"), password);
    press(QStringLiteral("loginButton"));
  }
  // Accepts the terms, fills the registration form and presses its button.
  void submitRegistration(const QString& confirmation) {
    // This toggles the box, so the helper belongs on a freshly opened page: a second run on the
    // same page would withdraw the consent, and the disabled button would then ignore the press.
    press(QStringLiteral("legalCheckBox"));
    type(QStringLiteral("nameField"), QStringLiteral("Anna"));
    type(QStringLiteral("emailField"), QStringLiteral("anna@example.ru"));
    type(QStringLiteral("passwordField"), QStringLiteral("12345678"));
    // The password is fixed at 12345678, so the argument alone decides the outcome: the same
    // digits pass the check, and 12345679 is long enough but differs.
    type(QStringLiteral("confirmPasswordField"), confirmation);
    press(QStringLiteral("registerButton"));
  }
  // Reads the catalogue at each call, so the same key gives the text of the language in force at
  // that moment. A missing key gives "?" and not an empty text, which would equal an unmarked
  // field and match any snackbar.
  static QString catalogText(const char* key) {
    return AppMessageCatalog::instance()
        .textByErrorKey(QString::fromLatin1(key))
        .value_or(QStringLiteral("?"));
  }

  std::string anna;
  std::string admin;
};

TEST_F(SignInScreensTest, ASuccessfulSignInLandsOnTheRoutesOfTheRole) {
  struct Case {
    const char* email;
    const char* password;
    bool rememberMe;
    const char* landing;
  } cases[] = {
      {" Anna@Example.RU ", "secret-pass", true, "/app/workspace/list"},
      {"boss@example.ru", "boss-pass-1", false, "/app/contact/member_list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email);
    // The case before left a user signed in, so each one starts by signing out.
    test::runTask(AuthService::instance().logout());
    open(QStringLiteral("/auth/login"));
    // The box can open ticked or unticked depending on what is stored, so it is pressed only when
    // it differs from the case. A blind press in the second case could turn on what should be off.
    if (c.rememberMe != find<QCheckBox>(QStringLiteral("rememberMeCheckBox"))->isChecked()) {
      press(QStringLiteral("rememberMeCheckBox"));
    }
    type(QStringLiteral("emailField"), QString::fromLatin1(c.email));
    type(QStringLiteral("passwordField"), QString::fromLatin1(c.password));
    pressEnterIn(QStringLiteral("passwordField"));

    ASSERT_TRUE(waitForRoute(QString::fromLatin1(c.landing)));
    // The landing is the only entry on the stack, so there is no sign-in page left beneath it to
    // go back to.
    EXPECT_EQ(navigator().stack(), QStringList({QString::fromLatin1(c.landing)}));
    EXPECT_TRUE(AuthService::instance().isSignedIn());
    EXPECT_EQ(LocalStorage::getLastAuthEmail(), QString::fromLatin1(c.email).trimmed().toLower());
    // The password is kept only in the secure store, and only with remember-me.
    EXPECT_EQ(session.secureStore->items.value(QStringLiteral("last_auth_password")),
              c.rememberMe ? QString::fromLatin1(c.password) : QString());
    EXPECT_FALSE(LocalStorage::handle()->allKeys().join(u' ').contains(QStringLiteral("password")));
  }
}

TEST_F(SignInScreensTest, RefusalsShowTheirTextsUnderTheFields) {
  struct Case {
    const char* name;
    QString email;
    QString password;
    QString emailError;
    QString passwordError;
    // How many sign-in requests the case may cause. The first three are refused by the form's own
    // checks and send nothing; only the wrong password reaches the service.
    int calls;
  } cases[] = {
      {"nothing typed", QString(), QString(), QStringLiteral("E-mail address is required"),
       QStringLiteral("Password is required"), 0},
      {"not an address", QStringLiteral("anna@"), QStringLiteral("secret-pass"),
       QStringLiteral("Invalid e-mail address"), QString(), 0},
      {"short password", QStringLiteral("anna@example.ru"), QStringLiteral("short"), QString(),
       QStringLiteral("Longer than 8 characters"), 0},
      {"wrong password", QStringLiteral("Anna@example.ru"), QStringLiteral("wrong-pass"),
       QStringLiteral("Invalid e-mail or password"), QStringLiteral("Invalid e-mail or password"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count below is per case, so the calls of the case before are dropped first.
    backend.clearCalls();
    open(QStringLiteral("/auth/login"));
    type(QStringLiteral("emailField"), c.email);
    type(QStringLiteral("passwordField"), c.password);
    press(QStringLiteral("loginButton"));
    // Waits on a field that is expected to be marked, then compares both fields, so an error on
    // the wrong one fails too. Waiting on a field that should stay clean would use up the whole
    // time limit.
    const QString shown =
        errorUnder(c.emailError.isEmpty() ? QStringLiteral("passwordField") : QStringLiteral("emailField"));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(field(QStringLiteral("emailField"))->errorText(), c.emailError);
    EXPECT_EQ(field(QStringLiteral("passwordField"))->errorText(), c.passwordError);
    // When both fields are refused, as with nothing typed, the snackbar is expected to carry the
    // text of the address.
    EXPECT_TRUE(waitForSnackbar(c.emailError.isEmpty() ? c.passwordError : c.emailError));
    EXPECT_EQ(backend.callCount(rpc::kAuthLogin), c.calls);
    EXPECT_EQ(navigator().currentPath(), QStringLiteral("/auth/login"));
    // A refused sign-in still remembers the address, normalised.
    if (c.calls) {
      EXPECT_EQ(LocalStorage::getLastAuthEmail(), QStringLiteral("anna@example.ru"));
    }
    auto* controller = navigator().find<LoginController>(LoginController::tag);
    ASSERT_NE(controller, nullptr);
    // A request may still be finishing when its error is already visible. Waiting for the
    // controller to be idle keeps it from running into the page the next case opens.
    EXPECT_TRUE(test::waitUntil([&] { return !controller->isBusy(); }));
  }
}

// The messages under the fields were made once, in the language of the moment: after a switch of
// language the page spoke the new one and its errors the old one. The checks' own words and the
// service's refusals, on each page that shows them, read in the language chosen after them, and in the
// first one again when the user switches back.
TEST_F(SignInScreensTest, FieldErrorsReadInTheLanguageChosenAfterThem) {
  AppNotifier notifier;  // the program's own switch of language
  struct Case {
    const char* name;
    const char* route;
    // The action and the expected texts are functions because they must run later: the action once
    // its page is open, the texts after the language has been switched.
    std::function<void()> provoke;
    const char* field;
    std::function<QString()> english;  // read while the page is in English
    std::function<QString()> russian;  // read while it is in Russian
  };
  // Names the language explicitly, so these texts do not depend on the one the program is showing,
  // unlike the catalogue lookups further down.
  const auto translated = [](const char* key, const char* code) {
    return [key, code] {
      return Translator::translateVariant(QString::fromLatin1(key), QString::fromLatin1(code));
    };
  };
  // The Russian literals are UTF-8; reading them as Latin-1, as is done for the ASCII names, would
  // garble them.
  const auto literal = [](const char* text) { return [text] { return QString::fromUtf8(text); }; };
  const auto wrongPassword = [this] {
    submitSignIn(QStringLiteral("anna@example.ru"), QStringLiteral("wrong-pass"));
  };
  const Case cases[] = {
      {"a wrong password, under the address", "/auth/login", wrongPassword, "emailField",
       literal("Invalid e-mail or password"), literal("Неверный e-mail или пароль")},
      {"a wrong password, under the password", "/auth/login", wrongPassword, "passwordField",
       literal("Invalid e-mail or password"), literal("Неверный e-mail или пароль")},
      {"no address at all", "/auth/login",
       [this] { submitSignIn(QStringLiteral("anna@"), QStringLiteral("secret-pass")); }, "emailField",
       translated("invalid_email", "en"), translated("invalid_email", "ru")},
      {"the service refuses a registration", "/auth/register_account",
       [this] {
         // One reply carries the message in both languages, so the field can change its text after
         // the switch without a second request.
         backend.queueReply(
             rpc::kAuthRegister,
             test::FakeReply::serviceError(
                 {.code = 21001, .http = 409, .messageEn = "Address taken", .messageRu = "Адрес занят"}));
         // Registration stops before sending anything when no legal bundle is cached, and the
         // queued refusal would then never be seen.
         LegalBundleCache::instance().setCached(
             {QStringLiteral("b1"),
              QStringLiteral("2024-01"),
              {{QStringLiteral("offer"), QStringLiteral("1"), QStringLiteral("Offer")}}});
         submitRegistration(QStringLiteral("12345678"));
       },
       "emailField", literal("Address taken"), literal("Адрес занят")},
      {"two passwords that differ", "/auth/register_account",
       [this] { submitRegistration(QStringLiteral("12345679")); }, "confirmPasswordField",
       [] { return catalogText("auth.password.mismatch"); },
       [] { return catalogText("auth.password.mismatch"); }},
      {"the service refuses a reset", "/auth/forgot_password",
       [this] {
         backend.queueReply(
             rpc::kAuthRequestPasswordReset,
             test::FakeReply::serviceError(
                 {.code = 20404, .messageEn = "Unknown address", .messageRu = "Адрес не найден"}));
         type(QStringLiteral("emailField"), QStringLiteral("anna@example.ru"));
         press(QStringLiteral("sendButton"));
       },
       "emailField", literal("Unknown address"), literal("Адрес не найден")},
      {"a code without an address to confirm", "/auth/verify_email",
       [this] {
         QTest::keyClicks(field(QStringLiteral("codeField"))->lineEdit(), QStringLiteral("123456"));
         press(QStringLiteral("verifyButton"));
       },
       "codeField", [] { return catalogText("auth.verify.email_not_found"); },
       [] { return catalogText("auth.verify.email_not_found"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(QString::fromLatin1(c.route));
    c.provoke();
    const QString shown = errorUnder(QString::fromLatin1(c.field));
    EXPECT_EQ(shown, c.english());
    // The form is not submitted again after the switch: the error already standing under the field
    // has to change its own text.
    chooseLanguage(QStringLiteral("ru"));
    const QString russian = c.russian();
    // If both languages gave the same words, the next check would pass even for a text that never
    // changed.
    EXPECT_NE(russian, shown) << "the two languages differ";
    EXPECT_EQ(field(QString::fromLatin1(c.field))->errorText(), russian);
    // Switching back checks the return to the first language and also leaves the program in
    // English for the next case, whose first comparison expects it.
    chooseLanguage(QStringLiteral("en"));
    EXPECT_EQ(field(QString::fromLatin1(c.field))->errorText(), c.english());
  }
}

// A request that never reached the service (no connection, no answer in time) stood under the e-mail
// field as if the address were wrong: it is told as a message alone, and no field is marked.
TEST_F(SignInScreensTest, AFailedConnectionIsToldAloneAndMarksNoField) {
  // The registration case needs a cached bundle to get as far as its request; without one it would
  // be stopped by a different message.
  LegalBundleCache::instance().setCached(
      {QStringLiteral("b1"),
       QStringLiteral("2024-01"),
       {{QStringLiteral("offer"), QStringLiteral("1"), QStringLiteral("Offer")}}});
  struct Case {
    const char* name;
    const char* route;
    std::string path;
    test::FakeReply reply;
    const char* key;
    std::function<void()> submit;
    QStringList fields;
  };
  const Case cases[] = {
      {"signing in without a connection",
       "/auth/login",
       rpc::kAuthLogin,
       test::FakeReply::status(grpc::StatusCode::UNAVAILABLE, "connection refused"),
       "common.network_error",
       [this] { submitSignIn(QStringLiteral("anna@example.ru"), QStringLiteral("secret-pass")); },
       {QStringLiteral("emailField"), QStringLiteral("passwordField")}},
      {"signing in without an answer in time",
       "/auth/login",
       rpc::kAuthLogin,
       test::FakeReply::deadlineExceeded(),
       "common.timeout",
       [this] { submitSignIn(QStringLiteral("anna@example.ru"), QStringLiteral("secret-pass")); },
       {QStringLiteral("emailField"), QStringLiteral("passwordField")}},
      {"registering without a connection",
       "/auth/register_account",
       rpc::kAuthRegister,
       test::FakeReply::status(grpc::StatusCode::UNAVAILABLE, "connection refused"),
       "common.network_error",
       [this] { submitRegistration(QStringLiteral("12345678")); },
       {QStringLiteral("emailField")}},
      {"asking for a reset without a connection",
       "/auth/forgot_password",
       rpc::kAuthRequestPasswordReset,
       test::FakeReply::status(grpc::StatusCode::UNAVAILABLE, "connection refused"),
       "common.network_error",
       [this] {
         type(QStringLiteral("emailField"), QStringLiteral("anna@example.ru"));
         press(QStringLiteral("sendButton"));
       },
       {QStringLiteral("emailField")}},
      {"confirming a code without a connection",
       "/auth/verify_email?email=anna%40example.ru",
       rpc::kAuthVerifyEmail,
       test::FakeReply::status(grpc::StatusCode::UNAVAILABLE, "connection refused"),
       "common.network_error",
       [this] {
         QTest::keyClicks(field(QStringLiteral("codeField"))->lineEdit(), QStringLiteral("123456"));
         press(QStringLiteral("verifyButton"));
       },
       {QStringLiteral("codeField")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases expect the same text, such as the one for a missing connection. A snackbar
    // left from the case before would satisfy the wait without the new failure having been told.
    if (AppSnackbar* snackbar = AppTooltipNotifier::instance().currentSnackbar()) delete snackbar;
    open(QString::fromLatin1(c.route));
    backend.queueReply(c.path, c.reply);
    c.submit();
    // Proves that the form passed its own checks and sent the request, so the message that follows
    // belongs to the failed call.
    ASSERT_TRUE(backend.waitForCalls(c.path, 1));
    EXPECT_TRUE(waitForSnackbar(catalogText(c.key)));
    // That something does not appear cannot be waited for, so events run for another 50 ms to give
    // a wrong field error the time to show up.
    test::processEventsFor(std::chrono::milliseconds(50));
    for (const QString& name : c.fields) EXPECT_EQ(field(name)->errorText(), QString()) << name.toStdString();
    // The first two cases use the same path. Without clearing, the second would find the first
    // one's call and not wait for its own.
    backend.clearCalls();
  }
}

TEST_F(SignInScreensTest, AnUnverifiedAddressLeadsToTheVerificationPageWithTheAddress) {
  backend.queueReply(rpc::kAuthLogin, test::FakeReply::serviceError(
                                          {.code = 21005, .http = 403, .messageEn = "Not verified"}));
  open(QStringLiteral("/auth/login"));
  type(QStringLiteral("emailField"), QStringLiteral("Anna+shop@Example.ru"));
  type(QStringLiteral("passwordField"), QStringLiteral("secret-pass"));
  // Enter in the address field submits the form just as it does in the password field.
  pressEnterIn(QStringLiteral("emailField"));

  ASSERT_TRUE(waitForRoute(QStringLiteral("/auth/verify_email?email=anna%2Bshop%40example.ru")));
  EXPECT_EQ(find<MyText>(QStringLiteral("verifyAddress"))->displayText(),
            QStringLiteral("anna+shop@example.ru"));
  EXPECT_FALSE(AuthService::instance().isSignedIn());
}

TEST_F(SignInScreensTest, SignUpChecksItsFieldsAndTheConsentBeforeRegistering) {
  struct Case {
    const char* name;
    QString fullName;
    QString email;
    QString password;
    QString confirmation;
    const char* fieldName;
    QString error;
  } cases[] = {
      {"one letter of a name", QStringLiteral("A"), QStringLiteral("anna@example.ru"),
       QStringLiteral("12345678"), QStringLiteral("12345678"), "nameField",
       QStringLiteral("Name should be at least 2 characters long")},
      {"51 letters of a name", QString(51, u'a'), QStringLiteral("anna@example.ru"),
       QStringLiteral("12345678"), QStringLiteral("12345678"), "nameField",
       QStringLiteral("Name should be at most 50 characters long")},
      {"an address outside Russian domains", QStringLiteral("Anna"), QStringLiteral("anna@example.com"),
       QStringLiteral("12345678"), QStringLiteral("12345678"), "emailField",
       QStringLiteral("Use an address in a Russian domain (.ru, .рф, .su)")},
      {"no address", QStringLiteral("Anna"), QString(), QStringLiteral("12345678"),
       QStringLiteral("12345678"), "emailField", QStringLiteral("Email is required")},
      {"seven characters", QStringLiteral("Anna"), QStringLiteral("anna@example.ru"),
       QStringLiteral("1234567"), QStringLiteral("1234567"), "passwordField",
       QStringLiteral("Longer than 8 characters")},
      {"different passwords", QStringLiteral("Anna"), QStringLiteral("anna@example.ru"),
       QStringLiteral("12345678"), QStringLiteral("12345679"), "confirmPasswordField",
       QStringLiteral("The passwords do not match.")},
  };
  open(QStringLiteral("/auth/register_account"));
  // Without the consent the button does nothing and Enter only asks for it.
  EXPECT_FALSE(find<FormPrimaryButton>(QStringLiteral("registerButton"))->isEnabled());
  pressEnterIn(QStringLiteral("nameField"));
  EXPECT_TRUE(waitForSnackbar(
      QStringLiteral("Accept the terms of service, the privacy policy and the consent to continue.")));
  // The name is still empty here, yet it is not marked: the consent is asked for before the fields
  // are checked.
  EXPECT_TRUE(field(QStringLiteral("nameField"))->errorText().isEmpty());
  press(QStringLiteral("legalCheckBox"));
  EXPECT_TRUE(find<FormPrimaryButton>(QStringLiteral("registerButton"))->isEnabled());

  // All cases share one open page, so each retypes all four fields, and each spoils just one of
  // them. Names of 1 and 51 letters lie just outside the range of 2 to 50, and seven characters
  // are one fewer than the password that registers further down.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    type(QStringLiteral("nameField"), c.fullName);
    type(QStringLiteral("emailField"), c.email);
    type(QStringLiteral("passwordField"), c.password);
    type(QStringLiteral("confirmPasswordField"), c.confirmation);
    press(QStringLiteral("registerButton"));
    EXPECT_EQ(errorUnder(QString::fromLatin1(c.fieldName)), c.error);
    EXPECT_EQ(backend.callCount(rpc::kAuthRegister), 0);
  }

  // One click on a toggle reveals both passwords.
  field(QStringLiteral("passwordField"))->suffixAction()->trigger();
  EXPECT_EQ(field(QStringLiteral("passwordField"))->lineEdit()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(field(QStringLiteral("confirmPasswordField"))->lineEdit()->echoMode(), QLineEdit::Normal);

  // Without a legal bundle nothing is sent.
  type(QStringLiteral("confirmPasswordField"), QStringLiteral("12345678"));
  type(QStringLiteral("emailField"), QStringLiteral(" Anna@Example.RU "));
  // The name and the password still hold the valid values of the last case; only the confirmation
  // and the address were retyped. The missing bundle is thus the one thing left to stop the
  // request.
  press(QStringLiteral("registerButton"));
  EXPECT_TRUE(waitForSnackbar(QStringLiteral("The legal documents could not be loaded.")));
  EXPECT_EQ(backend.callCount(rpc::kAuthRegister), 0);

  // With it, the account is registered and the sign-in page follows with the success event.
  LegalBundleCache::instance().setCached(
      {QStringLiteral("b1"),
       QStringLiteral("2024-01"),
       {{QStringLiteral("offer"), QStringLiteral("1"), QStringLiteral("Offer")},
        {QStringLiteral("cookie"), QStringLiteral("1"), QStringLiteral("Cookies")},
        {QStringLiteral("privacy"), QStringLiteral("2"), QStringLiteral("Privacy")}}});
  // An address other than the one being registered, so that the sign-in page shows at the end
  // which of the two was stored.
  LocalStorage::setLastAuthEmail(QStringLiteral("earlier@example.ru"));
  press(QStringLiteral("registerButton"));
  ASSERT_TRUE(waitForRoute(QStringLiteral("/auth/login")));
  EXPECT_TRUE(waitForSnackbar(QStringLiteral("Your account has been created.")));
  const auto request = backend.lastCall(rpc::kAuthRegister)->requestAs<zenmor::RegisterRequest>();
  EXPECT_EQ(request.email(), "anna@example.ru");
  EXPECT_EQ(request.name(), "Anna");
  EXPECT_EQ(request.password(), "12345678");
  EXPECT_EQ(request.language(), "en");
  // Of the three documents in the bundle two are sent: the cookie one is left out, so "privacy",
  // third in the bundle, is at index 1 in the request. The size is asserted first because the next
  // line reads that index.
  ASSERT_EQ(request.legal().items_size(), 2);
  EXPECT_EQ(request.legal().items(1).kind(), "privacy");
  // Registration signs nobody in and stores nothing: the sign-in page shows the address stored before.
  EXPECT_FALSE(AuthService::instance().isSignedIn());
  EXPECT_EQ(field(QStringLiteral("emailField"))->text(), QStringLiteral("earlier@example.ru"));
}

TEST_F(SignInScreensTest, VerificationTakesDigitsOnlyAndSendsTheAddressNormalised) {
  open(QStringLiteral("/auth/verify_email?email=%20Anna%40Example.ru%20"));
  // A refused code keeps the page; one that went on by mistake would delete the field typed into next.
  const QPointer<ZenmorTextField> code = field(QStringLiteral("codeField"));
  ASSERT_TRUE(code);
  code->lineEdit()->setFocus();
  QTest::keyClicks(code->lineEdit(), QStringLiteral("12ab3-4 5678"));
  // Letters, the dash and the space are dropped, which leaves 12345678, and the field keeps the
  // first six digits.
  EXPECT_EQ(code->text(), QStringLiteral("123456"));

  // A resend empties the code.
  press(QStringLiteral("resendButton"));
  EXPECT_TRUE(waitForSnackbar(QStringLiteral("A new code has been sent.")));
  EXPECT_TRUE(code->text().isEmpty());
  EXPECT_EQ(backend.lastCall(rpc::kAuthResendVerificationEmail)
                ->requestAs<zenmor::ResendVerificationEmailRequest>()
                .email(),
            "anna@example.ru");

  // A wrong length is refused before anything is sent; a refused code shows the service's text.
  QTest::keyClicks(code->lineEdit(), QStringLiteral("123"));
  pressEnterIn(QStringLiteral("codeField"));
  EXPECT_EQ(errorUnder(QStringLiteral("codeField")), QStringLiteral("Need 6 characters"));
  EXPECT_EQ(backend.callCount(rpc::kAuthVerifyEmail), 0);
  // The queued refusal answers one call. The second press below finds nothing queued and gets the
  // back end's ordinary answer, which accepts the code.
  backend.queueReply(rpc::kAuthVerifyEmail,
                     test::FakeReply::serviceError({.code = 21006, .messageEn = "Wrong code"}));
  ASSERT_TRUE(code);
  // Typed straight into the line edit, without clearing: the refused "123" is still there, and
  // "456" completes it to six digits.
  QTest::keyClicks(code->lineEdit(), QStringLiteral("456"));
  press(QStringLiteral("verifyButton"));
  EXPECT_EQ(errorUnder(QStringLiteral("codeField")), QStringLiteral("Wrong code"));

  // The right code: the sign-in page with the address as it came, then the success event.
  press(QStringLiteral("verifyButton"));
  // The address has two forms here: the route and the sign-in field keep it as it came, with its
  // spaces and capitals, while the request carries it trimmed and in lower case.
  ASSERT_TRUE(waitForRoute(QStringLiteral("/auth/login?email=%20Anna%40Example.ru%20")));
  const auto request = backend.lastCall(rpc::kAuthVerifyEmail)->requestAs<zenmor::VerifyEmailRequest>();
  EXPECT_EQ(request.email(), "anna@example.ru");
  EXPECT_EQ(request.code(), "123456");
  EXPECT_EQ(field(QStringLiteral("emailField"))->text(), QStringLiteral(" Anna@Example.ru "));
  EXPECT_TRUE(waitForSnackbar(QStringLiteral("Your e-mail address is confirmed.")));
}

TEST_F(SignInScreensTest, VerificationWithoutAnAddressSendsNothing) {
  open(QStringLiteral("/auth/verify_email"));
  EXPECT_EQ(find<MyText>(QStringLiteral("verifyAddress"))->displayText(), QStringLiteral("-"));
  QTest::keyClicks(field(QStringLiteral("codeField"))->lineEdit(), QStringLiteral("123456"));
  for (const char* button : {"verifyButton", "resendButton"}) {
    SCOPED_TRACE(button);
    press(QString::fromLatin1(button));
    EXPECT_EQ(errorUnder(QStringLiteral("codeField")),
              QStringLiteral("The address to confirm is unknown. Sign in again to get a new code."));
  }
  // Both buttons show the same text, so the error alone could be left from the first press. Counts
  // are never negative, so a sum of zero proves that neither request was sent.
  EXPECT_EQ(backend.callCount(rpc::kAuthVerifyEmail) + backend.callCount(rpc::kAuthResendVerificationEmail),
            0);
}

TEST_F(SignInScreensTest, ResetSendsTheAddressLowerCasedAndReturnsToAFreshSignIn) {
  open(QStringLiteral("/auth/login"));
  type(QStringLiteral("emailField"), QStringLiteral("  Anna@Example.RU "));
  press(QStringLiteral("forgotPasswordButton"));
  ASSERT_TRUE(waitForRoute(QStringLiteral("/auth/forgot_password?email=%20%20Anna%40Example.RU%20")));
  // The reset page lies on top of the sign-in page, which stays beneath it until the reset
  // succeeds.
  EXPECT_EQ(navigator().stack().size(), 2);
  EXPECT_EQ(field(QStringLiteral("emailField"))->text(), QStringLiteral("  Anna@Example.RU "));

  // A refusal shows under the field and the page stays.
  backend.queueReply(rpc::kAuthRequestPasswordReset,
                     test::FakeReply::serviceError({.code = 20404, .messageEn = "Unknown address"}));
  pressEnterIn(QStringLiteral("emailField"));
  EXPECT_EQ(errorUnder(QStringLiteral("emailField")), QStringLiteral("Unknown address"));
  // The address is remembered, normalised, even though the service refused the request.
  EXPECT_EQ(LocalStorage::getLastAuthEmail(), QStringLiteral("anna@example.ru"));

  press(QStringLiteral("sendButton"));
  ASSERT_TRUE(waitForRoute(QStringLiteral("/auth/login")));
  const auto request =
      backend.lastCall(rpc::kAuthRequestPasswordReset)->requestAs<zenmor::RequestPasswordResetRequest>();
  EXPECT_EQ(request.email(), "anna@example.ru");
  EXPECT_EQ(request.language(), "en");
  // Success replaces the whole stack with a new sign-in page. Its field shows the stored,
  // normalised address and not the text typed with spaces and capitals before.
  EXPECT_EQ(navigator().stack(), QStringList({"/auth/login"}));
  EXPECT_EQ(field(QStringLiteral("emailField"))->text(), QStringLiteral("anna@example.ru"));
  EXPECT_TRUE(
      waitForSnackbar(QStringLiteral("We have sent you an e-mail with a link to reset your password.")));
}

// The sign-in page is built anew at every sign-out; its eye icon is the same one every time, so that the
// scaled copy Qt keeps of it is found again rather than left behind once per sign-in.
TEST_F(SignInScreensTest, EverySignInPageShowsTheSameEyeIcon) {
  open(QStringLiteral("/auth/login"));
  const QIcon first = field(QStringLiteral("passwordField"))->suffixAction()->icon();
  // Null icons all share the cache key 0, so without this check the comparisons below could pass
  // with no icon at all.
  ASSERT_FALSE(first.isNull());
  // The different query makes this another route, so the field compared next belongs to a newly
  // built page.
  open(QStringLiteral("/auth/login?email=someone%40example.ru"));
  ZenmorTextField* password = field(QStringLiteral("passwordField"));
  EXPECT_EQ(password->suffixAction()->icon().cacheKey(), first.cacheKey());
  // Shown, the password gets the other eye, and hidden again the first one.
  password->suffixAction()->trigger();
  EXPECT_NE(password->suffixAction()->icon().cacheKey(), first.cacheKey());
  password->suffixAction()->trigger();
  EXPECT_EQ(password->suffixAction()->icon().cacheKey(), first.cacheKey());
}

TEST_F(SignInScreensTest, RememberMeKeepsThePasswordHiddenAndForgetsItWhenTurnedOff) {
  LocalStorage::setRememberMe(true);
  // The password is put straight into the secure store before the page opens, as an earlier
  // sign-in with remember-me would have left it.
  session.secureStore->items.insert(QStringLiteral("last_auth_password"), QStringLiteral("kept-secret"));
  open(QStringLiteral("/auth/login?email=someone%40example.ru"));
  ZenmorTextField* password = field(QStringLiteral("passwordField"));
  EXPECT_EQ(field(QStringLiteral("emailField"))->text(), QStringLiteral("someone@example.ru"));
  // The stored password arrives some time after the page has opened, so the field has to be waited
  // for, unlike the address, which comes from the route.
  ASSERT_TRUE(test::waitUntil([&] { return password->text() == u"kept-secret"; }));
  EXPECT_EQ(password->lineEdit()->echoMode(), QLineEdit::Password);
  // A password filled in from the store cannot be revealed: the eye is hidden and comes back only
  // after the password has been forgotten and the field emptied.
  EXPECT_FALSE(password->suffixAction()->isVisible());

  press(QStringLiteral("rememberMeCheckBox"));
  // The removal from the store is waited for first; the emptied field, the eye and the saved
  // setting are read after it.
  ASSERT_TRUE(test::waitUntil(
      [&] { return !session.secureStore->items.contains(QStringLiteral("last_auth_password")); }));
  EXPECT_TRUE(password->text().isEmpty());
  EXPECT_TRUE(password->suffixAction()->isVisible());
  EXPECT_FALSE(LocalStorage::getRememberMe());

  // Enter on the check box toggles it; the form is not submitted.
  auto* remember = find<QCheckBox>(QStringLiteral("rememberMeCheckBox"));
  remember->setFocus();
  QTest::keyClick(remember, Qt::Key_Return);
  EXPECT_TRUE(test::waitUntil([] { return LocalStorage::getRememberMe(); }));
  EXPECT_TRUE(remember->isChecked());
  EXPECT_TRUE(field(QStringLiteral("emailField"))->errorText().isEmpty());
  EXPECT_EQ(backend.callCount(rpc::kAuthLogin), 0);
}

}  // namespace
