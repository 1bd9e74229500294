// Texts from outside on the pages and dialogs that show them, against the fake back end: a refusal the
// service writes, an address that came with a link. Each shows as it came, in either language, also where
// it reads like one of the program's own text keys; the messages the program words itself from its
// catalog for a failure still read as the catalog has them.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "fake_backend/fake_area.h"
#include "fake_backend/fake_reply.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/sign_in_pages_test.h"
#include "support/ui_test_support.h"
#include "widgets/zenmor_text_field.h"

using namespace std::chrono_literals;

namespace {

class OutsideTextsTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    backend.state().addAccount(
        {.email = "anna@example.ru", .password = "secret-pass", .name = "Anna", .acl = 1 << 3});
    backend.state().addAccount(
        {.email = "olga@example.com", .password = "Secret-1", .name = "Olga", .acl = int64_t{1} << 2});
  }
  void TearDown() override {
    closeDialogs();
    test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
    test::SignInPagesTest::TearDown();
  }

  static void closeDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    test::processEventsFor(50ms);
  }
  static QDialog* shownDialog(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == name && widget->isVisible()) return qobject_cast<QDialog*>(widget);
      for (auto* dialog : widget->findChildren<QDialog*>(name))
        if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  static void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

  // The error line under a sign-in field once it shows, else null.
  MyText* errorUnder(const QString& fieldName) {
    MyText* line = nullptr;
    test::waitUntil(
        [&] {
          auto* field = find<ZenmorTextField>(fieldName);
          line = field ? field->findChild<MyText*>(QStringLiteral("zenmorFieldError")) : nullptr;
          return line && line->isVisible();
        },
        5s);
    return line && line->isVisible() ? line : nullptr;
  }

  // A sign-in as Anna with a wrong password, refused as `reply` says.
  void submitRefusedSignIn(const test::FakeReply& reply) {
    test::runTask(AuthService::instance().logout());
    open(QStringLiteral("/auth/login"));
    backend.queueReply(rpc::kAuthLogin, reply);
    typeInto(find<ZenmorTextField>(QStringLiteral("emailField"))->lineEdit(),
             QStringLiteral("anna@example.ru"));
    typeInto(find<ZenmorTextField>(QStringLiteral("passwordField"))->lineEdit(),
             QStringLiteral("wrong-pass"));
    find<QAbstractButton>(QStringLiteral("loginButton"))->click();
  }
  // The same: the line under the address.
  MyText* refusedSignIn(const test::FakeReply& reply) {
    submitRefusedSignIn(reply);
    return errorUnder(QStringLiteral("emailField"));
  }

  // A new plan priced "5" that the service refuses at its price as `reply` says: the line under the price.
  MyText* refusedPrice(const test::FakeReply& reply) {
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("olga@example.com")},
                                           {QStringLiteral("password"), QStringLiteral("Secret-1")}}));
    open(QStringLiteral("/app/admin/tariffs"));
    auto* create = find<QToolButton>(QStringLiteral("tariffCreateButton"));
    if (!create) return nullptr;
    QTest::mouseClick(create, Qt::LeftButton);
    QDialog* dialog = nullptr;
    if (!test::waitUntil([&] { return (dialog = shownDialog(QStringLiteral("tariffEditDialog"))); }))
      return nullptr;
    auto* name = dialog->findChild<org_form::FormTextField*>(QStringLiteral("tariffName"));
    auto* price = dialog->findChild<org_form::FormTextField*>(QStringLiteral("tariffPrice"));
    typeInto(name->edit(), QStringLiteral("Pro"));
    typeInto(price->edit(), QStringLiteral("5"));
    backend.queueReply(rpc::kBillingCreatePlan, reply);
    test::click(dialog->findChild<FormPrimaryButton*>(QStringLiteral("saveButton")));
    MyText* line = price->errorLabel();
    test::waitUntil([&] { return line->isVisible(); }, 5s);
    return line->isVisible() ? line : nullptr;
  }
};

QString catalogText(const char* key) {
  return AppMessageCatalog::instance().textByErrorKey(QString::fromLatin1(key)).value_or(QStringLiteral("?"));
}

// Each case shows a text from outside that is also a key of the program's texts, "save" in English and
// "close" in Russian; the last ones are failures the program words itself.
TEST_F(OutsideTextsTest, ShowAsTheyCameAndTheProgramsOwnMessagesAsWorded) {
  const test::FakeReply refusal = test::FakeReply::serviceError({.code = 20001,
                                                                 .http = 401,
                                                                 .grpc = grpc::StatusCode::UNAUTHENTICATED,
                                                                 .messageEn = "save",
                                                                 .messageRu = "close"});
  const test::FakeReply priceRefusal = test::fakeBadRequest("save", "close", "price");
  const test::FakeReply untold =
      test::FakeReply::serviceError({.code = 20001, .http = 401, .grpc = grpc::StatusCode::UNAUTHENTICATED});
  const struct Case {
    const char* name;
    // Opens the page or dialog with `outside` (or the replies above) and gives the text it shows.
    std::function<MyText*(const QString& outside)> shown;
    // Empty: `outside` itself.
    std::function<QString()> expected = {};
  } cases[] = {
      {"the service's refusal of a sign-in, under the address",
       [&](const QString&) { return refusedSignIn(refusal); }},
      {"the service's refusal of a price, under the price",
       [&](const QString&) { return refusedPrice(priceRefusal); }},
      {"the address to confirm, as the link gave it",
       [&](const QString& outside) {
         test::runTask(AuthService::instance().logout());
         open(QStringLiteral("/auth/verify_email?email=") + outside);
         return find<MyText>(QStringLiteral("verifyAddress"));
       }},
      {"a refusal without a text: the sign-in's own message",
       [&](const QString&) { return refusedSignIn(untold); },
       [] { return catalogText("auth.login.failed"); }},
  };
  for (const auto& [code, outside] : {std::pair{"en", "save"}, std::pair{"ru", "close"}}) {
    test::runTask(ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QString::fromLatin1(code))));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(code) + ": " + c.name);
      MyText* line = c.shown(QString::fromLatin1(outside));
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->displayText().toStdString(), c.expected ? c.expected().toStdString() : outside);
      closeDialogs();
    }
    // No answer in time is no fault of the address: the timeout's message, as the catalog words it, is
    // told alone, and nothing stands under the field.
    SCOPED_TRACE(std::string(code) + ": no answer in time");
    for (AppSnackbar* shown : AppTooltipNotifier::instance().snackbars()) delete shown;
    submitRefusedSignIn(test::FakeReply::deadlineExceeded());
    EXPECT_TRUE(test::waitUntil([] { return snackbarText().contains(catalogText("common.timeout")); }, 5s))
        << snackbarText().toStdString();
    EXPECT_EQ(find<ZenmorTextField>(QStringLiteral("emailField"))->errorText(), QString());
  }
}

}  // namespace
