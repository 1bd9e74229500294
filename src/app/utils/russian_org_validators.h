#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A field check: the field's text (or none) in, nothing when acceptable, else the error text to
// show under the field.
using OrgFieldValidator = std::function<std::optional<QString>(const std::optional<QString>&)>;

// Checks of the organisation, branch and bank-account forms. They check form and length only; no
// control digit is computed. The optional checks accept no value and the empty text.
class RussianOrgValidators {
 public:
  static std::optional<QString> validateRequired(const std::optional<QString>& value,
                                                 const QString& fieldLabel);
  // Decimal digits with an optional sign, not below zero.
  static std::optional<QString> validatePositiveInteger(const std::optional<QString>& value);
  // A value of blanks only is accepted as no value.
  static std::optional<QString> validateKpp(const std::optional<QString>& value);
  static std::optional<QString> validateBik(const std::optional<QString>& value);
  static std::optional<QString> validateCorrespondentAccount(const std::optional<QString>& value);
  // Required.
  static std::optional<QString> validateSettlementAccount(const std::optional<QString>& value);
  static std::optional<QString> validateEmail(const std::optional<QString>& value);
  static std::optional<QString> validatePhone(const std::optional<QString>& value);

  // Runs the checks in order and gives the first error.
  static OrgFieldValidator combine(const QList<OrgFieldValidator>& validators);

  // The error texts are translation keys, and the translations live above this layer: the layer that
  // holds them passes its look-up in (the theme layer does, with the language). Without one, the
  // error is the key itself.
  static void setTextSource(std::function<QString(const QString& key)> translate);
};
