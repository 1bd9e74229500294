#pragma once

// Decimal numbers written as text, as quantities and balances travel between the dialogs, the
// controllers and the service. Everything here is exact decimal arithmetic on the digits; no value
// passes through a binary double, except in numberToText, which writes a double.

#include <QString>
#include <QStringView>

#include <optional>
#include <string>

namespace decimal_text {

// An exact decimal value: (-1)^negative × digits × 10^exponent. The digits carry neither leading nor
// trailing zeros; zero has no digits, exponent 0 and no sign.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;

  bool isZero() const { return digits.empty(); }
  bool operator==(const Decimal&) const = default;
};

// The largest exponent a text may carry ("1e400" parses, "1e5000" does not): far beyond any quantity,
// small enough that the digits of a sum or product stay a few thousand long.
inline constexpr int kMaxExponent = 1000;

// The text, trimmed, as a decimal number: an optional "+" or "-", digits with at most one "." (at
// least one digit in all) and an optional exponent ("e" or "E", an optional sign, digits). A comma, a
// group separator, "NaN", "Infinity" or anything else gives nothing.
std::optional<Decimal> parse(QStringView text);

// The value of the text, or zero when it is not a decimal number.
Decimal parseOrZero(QStringView text);

// -1, 0 or 1 as a is less than, equal to or greater than b.
int compare(const Decimal& a, const Decimal& b);

Decimal add(const Decimal& a, const Decimal& b);
Decimal multiply(const Decimal& a, const Decimal& b);

// The plain notation of a value without trailing zeros; an integral value gets ".0" ("5.5", "3.0",
// "0.3", "-0.001", "0.0").
QString toPlainText(const Decimal& value);

// The short form of a quantity: a decimal number without trailing zeros and without a trailing point
// ("12.500" is "12.5", "3.0" is "3", "1e3" is "1000"); a text that is no decimal number, unchanged.
QString shortText(const QString& text);

// The sum of two texts, a text that is not a decimal number counting as 0, in plain notation:
// "2.5" + "3" gives "5.5", "0.1" + "0.2" gives "0.3".
QString sumText(QStringView a, QStringView b);

// The value in fixed notation with exactly `precision` digits after the point (none, and no point,
// for precision 0), rounded half away from zero; precision is clamped to 0..20. A value that rounds
// to zero is written without a sign.
QString toFixed(const Decimal& value, int precision);

// a × b written by toFixed.
QString multiplyToFixed(const Decimal& a, const Decimal& b, int precision);

// The shortest text that reads back as the same double. Zero and magnitudes from 1e-6 up to (not
// including) 1e21 are positional, an integral value with ".0" appended (13.0, -0.0, 0.000001); other
// values are a mantissa and a signed exponent (1e+21, 1.5e-7); "NaN", "Infinity", "-Infinity".
QString numberToText(double value);

}  // namespace decimal_text
