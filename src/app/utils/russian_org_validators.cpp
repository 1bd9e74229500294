#include "utils/russian_org_validators.h"

#include "helpers/utils/my_string_utils.h"

#include <QRegularExpression>

#include "utils/phone_utils.h"

namespace {

bool isAbsentOrEmpty(const std::optional<QString>& value) {
  return !value || value->isEmpty();
}

bool isDigitsOnly(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("\\A[0-9]+\\z"));
  return digits.match(text).hasMatch();
}

// Digits only, then exactly `length` of them.
std::optional<QString> checkDigits(const QString& text, qsizetype length, const QString& notDigits,
                                   const QString& wrongLength) {
  if (!isDigitsOnly(text)) return notDigits;
  if (text.size() != length) return wrongLength;
  return std::nullopt;
}

}  // namespace

std::optional<QString> RussianOrgValidators::validateRequired(const std::optional<QString>& value,
                                                              const QString& fieldLabel) {
  if (!value || value->trimmed().isEmpty()) return fieldLabel + QStringLiteral(" не может быть пустым");
  return std::nullopt;
}

std::optional<QString> RussianOrgValidators::validatePositiveInteger(const std::optional<QString>& value) {
  if (isAbsentOrEmpty(value)) return std::nullopt;
  static const QRegularExpression wholeNumber(QStringLiteral("\\A[+-]?[0-9]+\\z"));
  const QString text = value->trimmed();
  bool ok = false;
  const qlonglong number = text.toLongLong(&ok, 10);
  if (!wholeNumber.match(text).hasMatch() || !ok) return QStringLiteral("Должно быть целым числом");
  if (number < 0) return QStringLiteral("Значение не может быть отрицательным");
  return std::nullopt;
}

std::optional<QString> RussianOrgValidators::validateKpp(const std::optional<QString>& value) {
  if (!value || value->trimmed().isEmpty()) return std::nullopt;
  return checkDigits(value->trimmed(), 9, QStringLiteral("КПП должен содержать только цифры"),
                     QStringLiteral("КПП должен содержать 9 цифр"));
}

std::optional<QString> RussianOrgValidators::validateBik(const std::optional<QString>& value) {
  if (isAbsentOrEmpty(value)) return std::nullopt;
  return checkDigits(value->trimmed(), 9, QStringLiteral("БИК должен содержать только цифры"),
                     QStringLiteral("БИК должен содержать 9 цифр"));
}

std::optional<QString> RussianOrgValidators::validateCorrespondentAccount(
    const std::optional<QString>& value) {
  if (isAbsentOrEmpty(value)) return std::nullopt;
  return checkDigits(value->trimmed(), 20,
                     QStringLiteral("Корреспондентский счет должен содержать только цифры"),
                     QStringLiteral("Корреспондентский счет должен содержать 20 цифр"));
}

std::optional<QString> RussianOrgValidators::validateSettlementAccount(const std::optional<QString>& value) {
  if (!value || value->trimmed().isEmpty()) return QStringLiteral("Расчетный счет не может быть пустым");
  return checkDigits(value->trimmed(), 20, QStringLiteral("Расчетный счет должен содержать только цифры"),
                     QStringLiteral("Расчетный счет должен содержать 20 цифр"));
}

std::optional<QString> RussianOrgValidators::validateEmail(const std::optional<QString>& value) {
  if (isAbsentOrEmpty(value)) return std::nullopt;
  if (!MyStringUtils::isEmail(value->trimmed())) return QStringLiteral("Неверный формат email");
  return std::nullopt;
}

std::optional<QString> RussianOrgValidators::validatePhone(const std::optional<QString>& value) {
  if (isAbsentOrEmpty(value)) return std::nullopt;
  if (!PhoneUtils::isValid(value->trimmed())) return QStringLiteral("Неверный формат телефона");
  return std::nullopt;
}

OrgFieldValidator RussianOrgValidators::combine(const QList<OrgFieldValidator>& validators) {
  return [validators](const std::optional<QString>& value) -> std::optional<QString> {
    for (const OrgFieldValidator& validate : validators) {
      if (auto error = validate(value)) return error;
    }
    return std::nullopt;
  };
}
