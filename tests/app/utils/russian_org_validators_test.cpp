/*
 * Calls the validators of Russian organisation fields directly and compares what they return: an
 * empty optional means the value is accepted, a string is the error text for the user. The cases
 * sit in tables of a name, a validator, an input and the expected result, and one loop runs each
 * table. The error texts depend on the interface language, so a preferences fixture has to set it
 * before the first validator is called. The Russian tests get that from their fixture class, while
 * the English one builds its own and later switches the language while it runs.
 */
#include "utils/russian_org_validators.h"

#include <gtest/gtest.h>

#include "helpers/services/localizations/language.h"
#include "helpers/theme/theme_customizer.h"
#include "support/preferences_fixture.h"
#include "support/run_task.h"

namespace {

using Value = std::optional<QString>;
using Result = std::optional<QString>;

// The accepted outcome. It has the type of a validator's result, so it can stand in the expected
// column and be compared directly.
const Result ok = std::nullopt;

// The texts of the Russian interface.
class RussianOrgValidatorsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the language is Russian before the
  // test body starts, whatever an earlier test left selected.
  test::PreferencesFixture prefs{{.language = Language::getLanguageFromCode(QStringLiteral("ru"))}};
};

// The rows pin where the validators differ. Blanks alone pass the KPP rule but fail the BIK, whole
// number and required ones, and a missing value is an error only for the required rule and the
// settlement account. The digit check comes before the length check: "4070-2810" is also too short
// for an account, yet the digits error is expected.
TEST_F(RussianOrgValidatorsTest, FieldRules) {
  // validateRequired also takes the field's name, so the lambda fixes it and leaves a validator of
  // one argument that fits the table. The name opens the error text.
  const auto required = [](const Value& v) {
    return RussianOrgValidators::validateRequired(v, QStringLiteral("ИНН"));
  };
  struct Case {
    const char* name;
    OrgFieldValidator validate;
    // A missing value (nullopt) and a present but empty string (QString()) are separate inputs,
    // and the table tries both.
    Value value;
    Result expected;
  } cases[] = {
      {"required: none", required, std::nullopt, QStringLiteral("ИНН не может быть пустым")},
      {"required: blanks", required, QStringLiteral("  "), QStringLiteral("ИНН не может быть пустым")},
      {"required: text", required, QStringLiteral("x"), ok},

      {"integer: none", RussianOrgValidators::validatePositiveInteger, std::nullopt, ok},
      {"integer: empty", RussianOrgValidators::validatePositiveInteger, QString(), ok},
      {"integer: zero", RussianOrgValidators::validatePositiveInteger, QStringLiteral("0"), ok},
      {"integer: minus zero", RussianOrgValidators::validatePositiveInteger, QStringLiteral("-0"), ok},
      {"integer: plus five", RussianOrgValidators::validatePositiveInteger, QStringLiteral(" +5 "), ok},
      {"integer: negative", RussianOrgValidators::validatePositiveInteger, QStringLiteral("-3"),
       QStringLiteral("Значение не может быть отрицательным")},
      {"integer: hexadecimal", RussianOrgValidators::validatePositiveInteger, QStringLiteral("0x1F"),
       QStringLiteral("Должно быть целым числом")},
      {"integer: fraction", RussianOrgValidators::validatePositiveInteger, QStringLiteral("1.5"),
       QStringLiteral("Должно быть целым числом")},
      {"integer: blanks", RussianOrgValidators::validatePositiveInteger, QStringLiteral(" "),
       QStringLiteral("Должно быть целым числом")},
      {"integer: too large", RussianOrgValidators::validatePositiveInteger,
       QStringLiteral("99999999999999999999"), QStringLiteral("Должно быть целым числом")},

      {"kpp: eight digits", RussianOrgValidators::validateKpp, QStringLiteral("77010100"),
       QStringLiteral("КПП должен содержать 9 цифр")},
      {"kpp: inner blank", RussianOrgValidators::validateKpp, QStringLiteral("7701 0100"),
       QStringLiteral("КПП должен содержать только цифры")},
      {"kpp: blanks only", RussianOrgValidators::validateKpp, QStringLiteral("   "), ok},
      {"kpp: nine digits with blanks around", RussianOrgValidators::validateKpp,
       QStringLiteral(" 770101001 "), ok},

      {"bik: blanks only", RussianOrgValidators::validateBik, QStringLiteral("   "),
       QStringLiteral("БИК должен содержать только цифры")},
      {"bik: ten digits", RussianOrgValidators::validateBik, QStringLiteral("0445252251"),
       QStringLiteral("БИК должен содержать 9 цифр")},
      {"bik: none", RussianOrgValidators::validateBik, std::nullopt, ok},
      {"bik: nine digits", RussianOrgValidators::validateBik, QStringLiteral("044525225"), ok},

      {"correspondent: none", RussianOrgValidators::validateCorrespondentAccount, std::nullopt, ok},
      {"correspondent: letters", RussianOrgValidators::validateCorrespondentAccount,
       QStringLiteral("3010181040000000022x"),
       QStringLiteral("Корреспондентский счет должен содержать только цифры")},
      {"correspondent: nineteen digits", RussianOrgValidators::validateCorrespondentAccount,
       QStringLiteral("3010181040000000022"),
       QStringLiteral("Корреспондентский счет должен содержать 20 цифр")},
      {"correspondent: twenty digits", RussianOrgValidators::validateCorrespondentAccount,
       QStringLiteral("30101810400000000225"), ok},

      {"settlement: none", RussianOrgValidators::validateSettlementAccount, std::nullopt,
       QStringLiteral("Расчетный счет не может быть пустым")},
      {"settlement: empty", RussianOrgValidators::validateSettlementAccount, QString(),
       QStringLiteral("Расчетный счет не может быть пустым")},
      {"settlement: not digits", RussianOrgValidators::validateSettlementAccount, QStringLiteral("4070-2810"),
       QStringLiteral("Расчетный счет должен содержать только цифры")},
      {"settlement: short", RussianOrgValidators::validateSettlementAccount, QStringLiteral("40702810"),
       QStringLiteral("Расчетный счет должен содержать 20 цифр")},
      {"settlement: twenty digits", RussianOrgValidators::validateSettlementAccount,
       QStringLiteral("40702810938000000001"), ok},

      {"email: none", RussianOrgValidators::validateEmail, std::nullopt, ok},
      {"email: blanks around", RussianOrgValidators::validateEmail, QStringLiteral(" info@example.ru "), ok},
      {"email: no domain", RussianOrgValidators::validateEmail, QStringLiteral("info@"),
       QStringLiteral("Неверный формат email")},

      {"phone: none", RussianOrgValidators::validatePhone, std::nullopt, ok},
      {"phone: display form", RussianOrgValidators::validatePhone, QStringLiteral(" 8 (900) 000-00-01 "), ok},
      {"phone: foreign", RussianOrgValidators::validatePhone, QStringLiteral("59000000001"),
       QStringLiteral("Неверный формат телефона")},
  };
  for (const Case& c : cases) {
    // All rows fail on the same source line, so the trace adds the row's name to the failure
    // message. It lasts for one pass of the loop.
    SCOPED_TRACE(c.name);
    // Compares presence as well as text: an unexpected error, a missing error and a differently
    // worded one each fail the row, and the loop still goes on to the rest.
    EXPECT_EQ(c.validate(c.value), c.expected);
  }
}

TEST_F(RussianOrgValidatorsTest, CombineGivesTheFirstError) {
  // validateKpp alone lets a blank value through, so the required rule in front is what makes the
  // field mandatory. The rules are tried in the order listed.
  const OrgFieldValidator kpp = RussianOrgValidators::combine({
      [](const Value& v) { return RussianOrgValidators::validateRequired(v, QStringLiteral("КПП")); },
      RussianOrgValidators::validateKpp,
  });
  EXPECT_EQ(kpp(QString()), Result(QStringLiteral("КПП не может быть пустым")));
  // "12" passes the required rule, so the answer comes from the second one, which wants nine
  // digits.
  EXPECT_EQ(kpp(QStringLiteral("12")), Result(QStringLiteral("КПП должен содержать 9 цифр")));
  EXPECT_EQ(kpp(QStringLiteral("770101001")), ok);
  // With no rules there is nothing to fail, so any value is accepted.
  EXPECT_EQ(RussianOrgValidators::combine({})(QStringLiteral("anything")), ok);
}

// The English interface shows every error in English, and a language switch changes the next check's
// text.
TEST(RussianOrgValidatorsLanguageTest, TheErrorsFollowTheLanguage) {
  // This test has no fixture class, so the preferences live in a local that must be built before
  // the first check and stay until the end.
  test::PreferencesFixture prefs({.language = Language::english()});
  const auto required = [](const Value& v) {
    // The name goes into the message as given and is not translated, so the English case passes it
    // in Latin letters.
    return RussianOrgValidators::validateRequired(v, QStringLiteral("INN"));
  };
  const struct {
    const char* name;
    OrgFieldValidator validate;
    Value value;
    // A plain string is enough here, since every row expects an error and none expects acceptance.
    const char* expected;
  } cases[] = {
      {"required", required, QString(), "INN must not be empty"},
      {"whole number", RussianOrgValidators::validatePositiveInteger, QStringLiteral("1.5"),
       "Must be a whole number"},
      {"negative", RussianOrgValidators::validatePositiveInteger, QStringLiteral("-3"),
       "The value must not be negative"},
      {"kpp digits", RussianOrgValidators::validateKpp, QStringLiteral("7701 0100"),
       "The KPP must contain digits only"},
      {"kpp length", RussianOrgValidators::validateKpp, QStringLiteral("77010100"),
       "The KPP must contain 9 digits"},
      {"bik digits", RussianOrgValidators::validateBik, QStringLiteral("04452522x"),
       "The BIK must contain digits only"},
      {"bik length", RussianOrgValidators::validateBik, QStringLiteral("0445"),
       "The BIK must contain 9 digits"},
      {"correspondent digits", RussianOrgValidators::validateCorrespondentAccount, QStringLiteral("x"),
       "The correspondent account must contain digits only"},
      {"correspondent length", RussianOrgValidators::validateCorrespondentAccount, QStringLiteral("301"),
       "The correspondent account must contain 20 digits"},
      {"settlement required", RussianOrgValidators::validateSettlementAccount, std::nullopt,
       "The settlement account must not be empty"},
      {"settlement digits", RussianOrgValidators::validateSettlementAccount, QStringLiteral("4070-2810"),
       "The settlement account must contain digits only"},
      {"settlement length", RussianOrgValidators::validateSettlementAccount, QStringLiteral("40702810"),
       "The settlement account must contain 20 digits"},
      {"email", RussianOrgValidators::validateEmail, QStringLiteral("info@"), "Invalid e-mail format"},
      {"phone", RussianOrgValidators::validatePhone, QStringLiteral("59000000001"), "Invalid phone format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected text is turned into a Result so that both sides are optionals; a validator that
    // accepts the value then fails the row.
    EXPECT_EQ(c.validate(c.value), Result(QString::fromUtf8(c.expected)));
  }

  // Switches the language while the same preferences are still in place; the check below counts on
  // the change being finished.
  test::runTask(ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QStringLiteral("ru"))));
  // The same eight digits gave the English length error in the table above. Getting the Russian
  // text now shows that the wording is chosen at each call and not kept from the first one.
  EXPECT_EQ(RussianOrgValidators::validateKpp(QStringLiteral("77010100")),
            Result(QStringLiteral("КПП должен содержать 9 цифр")));
}

}  // namespace
