/*
 * Tests the text of form fields and returns nothing when it passes, else an error text. The
 * fixed-length number checks share checkDigits, which gets trimmed text; e-mail and telephone go
 * to MyStringUtils and PhoneUtils. Each error key passes through orgFieldText, which asks the
 * function stored by setTextSource at that moment, so validators built earlier also use a function
 * set later.
 */
#include "utils/russian_org_validators.h"

#include "helpers/utils/my_string_utils.h"

#include <QRegularExpression>

#include "utils/phone_utils.h"

namespace {

std::function<QString(const QString&)>& orgFieldTextSource() {
  static std::function<QString(const QString&)> translate;
  return translate;
}

// The error text of a key in the current language.
QString orgFieldText(const QString& key) {
  return orgFieldTextSource() ? orgFieldTextSource()(key) : key;
}

bool isAbsentOrEmpty(const std::optional<QString>& value) {
  return !value || value->isEmpty();
}

bool isDigitsOnly(const QString& text) {
  // The \z anchor, unlike $, does not let a trailing line break through, and an empty text fails
  // because + wants at least one digit.
  static const QRegularExpression digits(QStringLiteral("\\A[0-9]+\\z"));
  return digits.match(text).hasMatch();
}

// Digits only, then exactly `length` of them.
std::optional<QString> checkDigits(const QString& text, qsizetype length, const QString& notDigits,
                                   const QString& wrongLength) {
  // Wrong characters are reported before wrong length: with length 9, 12a gives notDigits and 123
  // gives wrongLength.
  if (!isDigitsOnly(text)) return notDigits;
  if (text.size() != length) return wrongLength;
  return std::nullopt;
}

}  // namespace

std::optional<QString> RussianOrgValidators::validateRequired(const std::optional<QString>& value,
                                                              const QString& fieldLabel) {
  if (!value || value->trimmed().isEmpty())
    return orgFieldText(QStringLiteral("org_field_required")).replace(QStringLiteral("{field}"), fieldLabel);
  return std::nullopt;
}

std::optional<QString> RussianOrgValidators::validatePositiveInteger(const std::optional<QString>& value) {
  if (isAbsentOrEmpty(value)) return std::nullopt;
  static const QRegularExpression wholeNumber(QStringLiteral("\\A[+-]?[0-9]+\\z"));
  const QString text = value->trimmed();
  bool ok = false;
  // The conversion also fails on overflow: 9223372036854775808 is one above the largest value and
  // gets the whole-number error, although the pattern accepts it.
  const qlonglong number = text.toLongLong(&ok, 10);
  if (!wholeNumber.match(text).hasMatch() || !ok)
    return orgFieldText(QStringLiteral("org_field_whole_number"));
  // -0 converts to 0 and passes.
  if (number < 0) return orgFieldText(QStringLiteral("org_field_not_negative"));
  return std::nullopt;
}

std::optional<QString> RussianOrgValidators::validateKpp(const std::optional<QString>& value) {
  if (!value || value->trimmed().isEmpty()) return std::nullopt;
  // Both error texts are arguments, so they are looked up before the check, even for a valid
  // value.
  return checkDigits(value->trimmed(), 9, orgFieldText(QStringLiteral("org_field_kpp_digits")),
                     orgFieldText(QStringLiteral("org_field_kpp_length")));
}

std::optional<QString> RussianOrgValidators::validateBik(const std::optional<QString>& value) {
  // Blanks only do not count as empty here: they trim to an empty text and get the digits error.
  if (isAbsentOrEmpty(value)) return std::nullopt;
  return checkDigits(value->trimmed(), 9, orgFieldText(QStringLiteral("org_field_bik_digits")),
                     orgFieldText(QStringLiteral("org_field_bik_length")));
}

std::optional<QString> RussianOrgValidators::validateCorrespondentAccount(
    const std::optional<QString>& value) {
  if (isAbsentOrEmpty(value)) return std::nullopt;
  return checkDigits(value->trimmed(), 20, orgFieldText(QStringLiteral("org_field_correspondent_digits")),
                     orgFieldText(QStringLiteral("org_field_correspondent_length")));
}

std::optional<QString> RussianOrgValidators::validateSettlementAccount(const std::optional<QString>& value) {
  if (!value || value->trimmed().isEmpty())
    return orgFieldText(QStringLiteral("org_field_settlement_required"));
  return checkDigits(value->trimmed(), 20, orgFieldText(QStringLiteral("org_field_settlement_digits")),
                     orgFieldText(QStringLiteral("org_field_settlement_length")));
}

std::optional<QString> RussianOrgValidators::validateEmail(const std::optional<QString>& value) {
  if (isAbsentOrEmpty(value)) return std::nullopt;
  if (!MyStringUtils::isEmail(value->trimmed()))
    return orgFieldText(QStringLiteral("org_field_email_invalid"));
  return std::nullopt;
}

std::optional<QString> RussianOrgValidators::validatePhone(const std::optional<QString>& value) {
  if (isAbsentOrEmpty(value)) return std::nullopt;
  // isValid looks at the digits alone, so a number in the display mask passes too.
  if (!PhoneUtils::isValid(value->trimmed())) return orgFieldText(QStringLiteral("org_field_phone_invalid"));
  return std::nullopt;
}

OrgFieldValidator RussianOrgValidators::combine(const QList<OrgFieldValidator>& validators) {
  // The list is captured by value, so the combined check does not depend on the caller's list. An
  // empty list accepts every value.
  return [validators](const std::optional<QString>& value) -> std::optional<QString> {
    for (const OrgFieldValidator& validate : validators) {
      if (auto error = validate(value)) return error;
    }
    return std::nullopt;
  };
}

void RussianOrgValidators::setTextSource(std::function<QString(const QString& key)> translate) {
  orgFieldTextSource() = std::move(translate);
}
