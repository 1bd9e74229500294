/*
 * Checks the field rules and the form validator that runs them. A rule turns a text into an error
 * message or into nothing; the validator joins rules, field names and errors reported by a
 * service, shows the messages under the fields and passes the first one to an error presenter. The
 * fixture builds a form with three fields, registers them by name and hands each field its
 * validation. Language and presenter are set through static functions and so are shared between
 * tests, which is why tests choose the language themselves and TearDown removes the presenter.
 */
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/kit/my_form_validator.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "widgets/zenmor_text_field.h"

namespace {

// Runs the language change to its end, so that texts looked up afterwards are in the new language.
void useLanguage(const char* code) {
  const std::optional<Language> language = Language::findFromCode(QString::fromLatin1(code));
  // A failed ASSERT leaves just this helper: the failure is recorded, but the calling test goes on
  // in the language set before.
  ASSERT_TRUE(language.has_value()) << code;
  ASSERT_TRUE(test::runTask(Translator::changeLanguage(*language))) << code;
}

// An empty limit is not checked. The order is min, max, exact; shortTexts picks the brief wording.
std::shared_ptr<MyFieldValidatorRule> length(std::optional<int> min, std::optional<int> max,
                                             std::optional<int> exact = {}, bool shortTexts = false) {
  return std::make_shared<MyLengthValidator>(min, max, exact, shortTexts);
}

TEST(MyFieldRulesTest, EachRuleAnswersWithItsText) {
  // Must come before the table: its tr_ calls are evaluated while the table is built, and the
  // expected texts have to be in the language in which the rules answer.
  useLanguage("en");
  struct Case {
    const char* name;
    std::shared_ptr<MyFieldValidatorRule> rule;
    std::optional<QString> value;
    std::optional<QString> answer;
  };
  const auto name = std::make_shared<MyNameValidator>();
  const auto email = std::make_shared<MyEmailValidator>();
  const auto ruEmail = std::make_shared<MyRussianEmailValidator>();
  const QString at = QStringLiteral("@");
  // The limits are inclusive, so 8 characters pass a minimum of 8 and 7 do not. With both an exact
  // length and a minimum, 5 characters break both and the exact rule answers. The e-mail rules
  // accept an empty text and the length rule a missing one; that a field must be filled in is
  // reported by the form validator, not by them.
  const Case cases[] = {
      {"min 8 max 128, 7 chars", length(8, 128), QString(7, u'x'), "Longer than 8 characters"},
      {"min 8 max 128, 8 chars", length(8, 128), QString(8, u'x'), std::nullopt},
      {"min 8 max 128, 129 chars", length(8, 128), QString(129, u'x'), "Lesser than 128 characters"},
      {"exact 6 short, 5 chars", length({}, {}, 6, true), QString(5, u'x'), "Need 6 characters"},
      {"exact 6 long, 5 chars", length({}, {}, 6), QString(5, u'x'), "Need exact 6 characters"},
      {"exact first", length(8, {}, 6), QString(5, u'x'), "Need exact 6 characters"},
      {"min short", length(3, {}, {}, true), "ab", "Need 3 characters"},
      {"max short", length({}, 3, {}, true), "abcd", "Only 3 characters"},
      {"length of nothing", length(3, {}), std::nullopt, std::nullopt},
      {"name too short", name, "A", "Name should be at least 2 characters long"},
      {"name too long", name, QString(51, u'n'), "Name should be at most 50 characters long"},
      {"name fine", name, "Anna", std::nullopt},
      {"email empty", email, "", std::nullopt},
      {"email bad", email, "ivan", tr_("invalid_email")},
      {"email foreign", email, "ivan" + at + "mail.com", std::nullopt},
      {"ru email empty", ruEmail, "", std::nullopt},
      {"ru email bad", ruEmail, "ivan", tr_("invalid_email")},
      {"ru email foreign", ruEmail, "ivan" + at + "mail.com", tr_("invalid_ru_email")},
      {"ru email rf", ruEmail, "ivan" + at + "пример.рф", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rule->validate(c.value), c.answer);
  }
}

class MyFormValidatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetAppearance();
    useLanguage("en");
    // The presenter is static and captures this fixture, so TearDown has to clear it; otherwise a
    // later error would call into a destroyed object.
    MyFormValidator::setErrorPresenter([this](const QString& text) { snackbars.append(text); });
    auto* layout = new QVBoxLayout(&form);
    email = new ZenmorTextField(QStringLiteral("E-mail"));
    password = new ZenmorTextField(QStringLiteral("Password"));
    confirm = new ZenmorTextField(QStringLiteral("Confirm"));
    layout->addWidget(email);
    layout->addWidget(password);
    layout->addWidget(confirm);
    validator.setForm(&form);
    validator.addField("email", email->lineEdit(), {std::make_shared<MyEmailValidator>()});
    validator.addField("password", password->lineEdit(), {length(8, 128)}, QStringLiteral("Password"));
    // No rules and no label: the field is still required, and its message is built from the
    // registered name, giving "Confirm_password is required".
    validator.addField("confirm_password", confirm->lineEdit());
    email->setValidator(validator.getValidation("email"));
    password->setValidator(validator.getValidation("password"));
    confirm->setValidator(validator.getValidation("confirm_password"));
  }
  void TearDown() override { MyFormValidator::setErrorPresenter({}); }

  QWidget form;
  // The three fields are children of the form through its layout, which deletes them; these
  // pointers do not own them.
  ZenmorTextField* email;
  ZenmorTextField* password;
  ZenmorTextField* confirm;
  MyFormValidator validator;
  QStringList snackbars;
};

TEST_F(MyFormValidatorTest, EmptyFieldsAreRequiredAndTheFirstErrorIsAlsoASnackbar) {
  // Each empty field shows its own message, but just one reaches the presenter: that of email, the
  // field registered first.
  EXPECT_FALSE(validator.validateForm());
  EXPECT_EQ(email->errorText(), "Email is required");
  EXPECT_EQ(password->errorText(), "Password is required");
  EXPECT_EQ(confirm->errorText(), "Confirm_password is required");
  EXPECT_EQ(snackbars, QStringList{"Email is required"});

  email->setText("ivan@mail.ru");
  password->setText("short");
  confirm->setText("short");
  EXPECT_FALSE(validator.validateForm());
  EXPECT_EQ(email->errorText(), "");
  EXPECT_EQ(password->errorText(), "Longer than 8 characters");
  // The e-mail is now valid, so the first error is the password's: "short" has 5 characters, below
  // the minimum of 8.
  EXPECT_EQ(snackbars.last(), "Longer than 8 characters");

  password->setText("long enough");
  // The 11 characters fit the range of 8 to 128. confirm_password has no rules of its own, so its
  // filled-in text is enough here.
  EXPECT_TRUE(validator.validateForm());
  EXPECT_EQ(password->errorText(), "");
  // One message from each of the two failed runs; a successful run presents nothing.
  EXPECT_EQ(snackbars.size(), 2);
  EXPECT_EQ(validator.getData().at("password"), "long enough");
}

// The texts come from the language in use when a check runs: the field names too, so a language chosen
// after the form was built shows whole, without English left in it.
TEST_F(MyFormValidatorTest, MessagesAreInTheLanguageInUseWhenTheCheckRuns) {
  auto* name = new ZenmorTextField(QStringLiteral("Name"));
  form.layout()->addWidget(name);
  validator.addField("name", name->lineEdit(), {std::make_shared<MyNameValidator>()}, QStringLiteral("name"));
  // Registering a known name again gives the field a new label, here a key that is translated for
  // the message: email_address appears as "E-mail address" in English. The validations are fetched
  // again below so that the fields use the new registration.
  validator.addField("email", email->lineEdit(), {std::make_shared<MyEmailValidator>()},
                     QStringLiteral("email_address"));
  validator.addField("password", password->lineEdit(), {length(8, 128)}, QStringLiteral("password"));
  name->setValidator(validator.getValidation("name"));
  email->setValidator(validator.getValidation("email"));
  password->setValidator(validator.getValidation("password"));
  // The e-mail field stays empty in all rows, so the form fails each time, even in the last row,
  // where the name itself is fine and its expected error is empty.
  struct Case {
    const char* language;
    QString name;
    QString password;
    QString nameError;
    QString emailError;
    QString passwordError;
  } cases[] = {
      {"ru", "", "", "Заполните поле «Имя»", "Заполните поле «Адрес электронной почты»",
       "Заполните поле «Пароль»"},
      {"ru", "А", "short", "Имя должно быть не короче 2 символов", "Заполните поле «Адрес электронной почты»",
       "Не менее 8 символов"},
      {"en", "", "short", "Name is required", "E-mail address is required", "Longer than 8 characters"},
      {"ru", "Анна", QString(129, u'x'), QString(), "Заполните поле «Адрес электронной почты»",
       "Не более 128 символов"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((QString::fromLatin1(c.language) + u' ' + c.name + u' ' + c.password).toStdString());
    // The language changes after the validations were handed out, so a text fixed at registration
    // would show in the wrong language from the second switch on.
    useLanguage(c.language);
    name->setText(c.name);
    password->setText(c.password);
    EXPECT_FALSE(validator.validateForm());
    EXPECT_EQ(name->errorText(), c.nameError);
    EXPECT_EQ(email->errorText(), c.emailError);
    EXPECT_EQ(password->errorText(), c.passwordError);
  }
  // The short texts of a code and the rules' own, in Russian.
  useLanguage("ru");
  EXPECT_EQ(length({}, {}, 6, true)->validate(QStringLiteral("12345")), QStringLiteral("Нужно символов: 6"));
  EXPECT_EQ(std::make_shared<MyNameValidator>()->validate(QString(51, u'я')),
            QStringLiteral("Имя должно быть не длиннее 50 символов"));
  // The language outlives the test, so it is put back to English.
  useLanguage("en");
}

TEST_F(MyFormValidatorTest, ServiceErrorsShowUnderTheirFieldsUntilCleared) {
  email->setText("ivan@mail.ru");
  password->setText("long enough");
  confirm->setText("x");
  // The field texts set above pass their own rules, so a failure can come just from the service's
  // errors. Of the two given for the e-mail, the first is shown.
  validator.addErrors({{"email", QStringList{"Address already taken", "second"}}});
  EXPECT_FALSE(validator.validateForm(/*consumeError=*/false));
  EXPECT_EQ(email->errorText(), "Address already taken");
  EXPECT_EQ(snackbars, QStringList{"Address already taken"});
  EXPECT_FALSE(validator.validateForm(false)) << "kept until cleared";

  // A new error for a field takes the place of those kept before; it is not added behind them.
  validator.addErrors({{"email", QString("Replaced")}});
  // Without an argument the run consumes the service errors: this one still fails on them, the
  // next one passes with the same texts.
  EXPECT_FALSE(validator.validateForm());
  EXPECT_EQ(email->errorText(), "Replaced");
  EXPECT_TRUE(validator.validateForm()) << "the run before used the errors up";

  validator.addErrors({{"email", MyFormValidator::ServerError{}}, {"password", QStringList{}}});
  EXPECT_TRUE(validator.validateForm()) << "an empty error is no error";
}

TEST_F(MyFormValidatorTest, ClearingEmptiesEveryFieldAndError) {
  email->setText("ivan@mail.ru");
  validator.addErrors({{"email", QString("Taken")}});
  // Passing false keeps the service error stored, so the clearing below has both a stored error
  // and a shown one to remove.
  validator.validateForm(false);
  validator.clearFormData();
  EXPECT_EQ(email->text(), "");
  EXPECT_EQ(email->lineEdit()->cursorPosition(), 0);
  EXPECT_EQ(email->errorText(), "");
  email->setText("ivan@mail.ru");
  password->setText("long enough");
  confirm->setText("x");
  // With valid texts again, success proves that the stored "Taken" went away with the clearing;
  // had it been kept, this run would fail.
  EXPECT_TRUE(validator.validateForm());

  // Without setForm there is nothing to validate, and the answer is false rather than a success.
  MyFormValidator unattached;
  EXPECT_FALSE(unattached.validateForm()) << "no form shown";
  EXPECT_EQ(validator.getController("email"), email->lineEdit());
  // An unregistered name gives null, so callers have to check before using the result.
  EXPECT_EQ(validator.getController("nothing"), nullptr);
}

}  // namespace
