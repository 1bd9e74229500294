/*
 * Parses decimal text into a sign, digits and a power of ten, calculates on the digits by hand and
 * writes the result back as text. Parsing and arithmetic pass their results through normalized,
 * which compareMagnitude and the writers rely on. Sums and products work on vectors with the
 * lowest digit first, so that carries run upward, and fromLowFirst turns them back. The text
 * helpers chain these steps, while numberToText stands apart and starts from a double.
 */
#include "helpers/utils/decimal_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

namespace decimal_text {
namespace {

// Accepts ASCII digits alone, because parse narrows the character to char and the arithmetic
// subtracts '0' from it.
bool isDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Drops leading and trailing zeros, moving the exponent along; zero loses its sign.
Decimal normalized(Decimal value) {
  // Digits 01200 with exponent -3 lose the leading zero, then two trailing ones, which raises the
  // exponent by 4 - 1 - 1 = 2 and leaves 12 with exponent -1, still 1.2.
  const auto first = value.digits.find_first_not_of('0');
  if (first == std::string::npos) return {};
  value.digits.erase(0, first);
  const auto last = value.digits.find_last_not_of('0');
  value.exponent += int(value.digits.size() - 1 - last);
  value.digits.erase(last + 1);
  return value;
}

// The magnitude as digits aligned to the exponent `at` (at <= value.exponent), least significant first.
std::vector<int> alignedDigits(const Decimal& value, int at) {
  // The gap between the exponents becomes zeros at the low end: 12 with exponent 1, aligned to -1,
  // gives 0, 0, 2, 1. An `at` above the exponent would wrap to a huge size.
  std::vector<int> out(size_t(value.exponent - at), 0);
  for (auto it = value.digits.rbegin(); it != value.digits.rend(); ++it) out.push_back(*it - '0');
  return out;
}

// Ignores the signs. Digits must have no leading zeros, as their count plus the exponent stands
// for the size: 5 gives 1, while 0.99 (digits 99, exponent -2) gives 0 and is smaller.
int compareMagnitude(const Decimal& a, const Decimal& b) {
  if (a.isZero() || b.isZero()) return int(!a.isZero()) - int(!b.isZero());
  // The place of the leading digit decides first.
  const long long topA = (long long)a.digits.size() + a.exponent;
  const long long topB = (long long)b.digits.size() + b.exponent;
  if (topA != topB) return topA < topB ? -1 : 1;
  const size_t n = std::max(a.digits.size(), b.digits.size());
  for (size_t i = 0; i < n; ++i) {
    const char da = i < a.digits.size() ? a.digits[i] : '0';
    const char db = i < b.digits.size() ? b.digits[i] : '0';
    if (da != db) return da < db ? -1 : 1;
  }
  return 0;
}

Decimal fromLowFirst(const std::vector<int>& low, int exponent, bool negative) {
  Decimal out;
  out.negative = negative;
  out.exponent = exponent;
  out.digits.reserve(low.size());
  for (auto it = low.rbegin(); it != low.rend(); ++it) out.digits.push_back(char('0' + *it));
  return normalized(out);
}

}  // namespace

std::optional<Decimal> parse(QStringView text) {
  text = text.trimmed();
  qsizetype i = 0;
  const qsizetype n = text.size();
  Decimal value;
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    value.negative = text[i] == QLatin1Char('-');
    ++i;
  }
  bool anyDigit = false;
  bool point = false;
  int fraction = 0;
  for (; i < n; ++i) {
    const QChar c = text[i];
    if (isDigit(c)) {
      anyDigit = true;
      value.digits.push_back(char(c.unicode()));
      if (point) ++fraction;
    } else if (c == QLatin1Char('.') && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return std::nullopt;
  long long exponent = 0;
  if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
      negativeExponent = text[i] == QLatin1Char('-');
      ++i;
    }
    if (i >= n) return std::nullopt;
    for (; i < n; ++i) {
      if (!isDigit(text[i])) return std::nullopt;
      exponent = exponent * 10 + (text[i].unicode() - '0');
      // Checked after each digit, so a long run of exponent digits is refused before it can
      // overflow.
      if (exponent > kMaxExponent) return std::nullopt;
    }
    if (negativeExponent) exponent = -exponent;
  }
  // Whatever stopped the digit loop, such as a comma or a second point, is still unread here and
  // refuses the text.
  if (i != n) return std::nullopt;
  // Digits after the point were stored like whole ones, so they lower the exponent: 12.50e1 gives
  // digits 1250 and exponent 1 - 2 = -1, which normalizes to 125 with exponent 0.
  value.exponent = int(exponent) - fraction;
  return normalized(value);
}

Decimal parseOrZero(QStringView text) {
  return parse(text).value_or(Decimal{});
}

int compare(const Decimal& a, const Decimal& b) {
  if (a.isZero() && b.isZero()) return 0;
  const bool negA = a.negative && !a.isZero();
  const bool negB = b.negative && !b.isZero();
  if (negA != negB) return negA ? -1 : 1;
  const int magnitude = compareMagnitude(a, b);
  return negA ? -magnitude : magnitude;
}

Decimal add(const Decimal& a, const Decimal& b) {
  if (a.isZero()) return b;
  if (b.isZero()) return a;
  const int at = std::min(a.exponent, b.exponent);
  std::vector<int> x = alignedDigits(a, at);
  std::vector<int> y = alignedDigits(b, at);
  if (a.negative == b.negative) {
    // One place more than the longer operand takes the last carry, as in 9 + 1; if unused it is a
    // leading zero that normalized drops.
    std::vector<int> sum(std::max(x.size(), y.size()) + 1, 0);
    int carry = 0;
    for (size_t i = 0; i < sum.size(); ++i) {
      const int d = (i < x.size() ? x[i] : 0) + (i < y.size() ? y[i] : 0) + carry;
      sum[i] = d % 10;
      carry = d / 10;
    }
    return fromLowFirst(sum, at, a.negative);
  }
  // Opposite signs: the larger magnitude less the smaller, with the larger one's sign.
  const int order = compareMagnitude(a, b);
  if (order == 0) return {};
  const bool negative = order > 0 ? a.negative : b.negative;
  // The subtraction needs the larger magnitude in x, or a borrow would be left over after the top
  // digit.
  if (order < 0) std::swap(x, y);
  std::vector<int> diff(x.size(), 0);
  int borrow = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    // For 5 and -0.3, aligned to exponent -1, the low place gives 0 - 3 = -3, which becomes 7 with
    // a borrow, and the next gives 5 - 1 = 4: the result is 4.7.
    int d = x[i] - (i < y.size() ? y[i] : 0) - borrow;
    borrow = d < 0 ? 1 : 0;
    diff[i] = d + borrow * 10;
  }
  return fromLowFirst(diff, at, negative);
}

Decimal multiply(const Decimal& a, const Decimal& b) {
  if (a.isZero() || b.isZero()) return {};
  std::vector<int> product(a.digits.size() + b.digits.size(), 0);
  const std::vector<int> x = alignedDigits(a, a.exponent);
  const std::vector<int> y = alignedDigits(b, b.exponent);
  for (size_t i = 0; i < x.size(); ++i) {
    int carry = 0;
    for (size_t j = 0; j < y.size(); ++j) {
      // At most 9 + 81 + 9 = 99, so the carry stays a single digit. The place it finally lands in
      // has not been touched by an earlier row.
      const int d = product[i + j] + x[i] * y[j] + carry;
      product[i + j] = d % 10;
      carry = d / 10;
    }
    product[i + y.size()] += carry;
  }
  return fromLowFirst(product, a.exponent + b.exponent, a.negative != b.negative);
}

QString toPlainText(const Decimal& value) {
  if (value.isZero()) return QStringLiteral("0.0");
  QString out;
  if (value.negative) out += QLatin1Char('-');
  const QString digits = QString::fromLatin1(value.digits.data(), qsizetype(value.digits.size()));
  if (value.exponent >= 0) {
    out += digits + QString(value.exponent, QLatin1Char('0')) + QStringLiteral(".0");
    return out;
  }
  const int fraction = -value.exponent;
  // The point falls inside the digits (125 with exponent -1 is 12.5) or before them, where zeros
  // fill the gap: 12 with exponent -4 is 0.0012.
  if (fraction < digits.size()) {
    out += digits.left(digits.size() - fraction) + QLatin1Char('.') + digits.right(fraction);
  } else {
    out += QStringLiteral("0.") + QString(fraction - digits.size(), QLatin1Char('0')) + digits;
  }
  return out;
}

QString shortText(const QString& text) {
  const std::optional<Decimal> value = parse(text);
  if (!value) return text;
  QString plain = toPlainText(*value);
  // A normalized fraction does not end in zero, so this matches just the ending added to whole
  // numbers; 10 keeps its own zero.
  if (plain.endsWith(QStringLiteral(".0"))) plain.chop(2);
  return plain;
}

QString sumText(QStringView a, QStringView b) {
  return toPlainText(add(parseOrZero(a), parseOrZero(b)));
}

QString toFixed(const Decimal& value, int precision) {
  precision = std::clamp(precision, 0, 20);
  // The magnitude in units of 10^-precision, rounded half away from zero.
  std::string units;
  if (!value.isZero()) {
    const long long shift = (long long)value.exponent + precision;
    if (shift >= 0) {
      units = value.digits + std::string(size_t(shift), '0');
    } else {
      const size_t dropped = size_t(-shift);
      const size_t size = value.digits.size();
      // This digit alone decides the rounding. When more places are dropped than there are digits
      // it is an implied zero, so 0.004 to one place gives 0.0.
      const char firstDropped = dropped > size ? '0' : value.digits[size - dropped];
      units = dropped >= size ? std::string() : value.digits.substr(0, size - dropped);
      if (firstDropped >= '5') {
        // The carry runs through nines: 9.99 to one place has units 99, which turn to 00 and get a
        // 1 in front, giving 10.0. For 0.05 no units are left and the inserted 1 becomes 0.1.
        int i = int(units.size()) - 1;
        while (i >= 0 && units[size_t(i)] == '9') units[size_t(i--)] = '0';
        if (i >= 0) {
          ++units[size_t(i)];
        } else {
          units.insert(units.begin(), '1');
        }
      }
    }
  }
  const bool zero = units.find_first_not_of('0') == std::string::npos;
  if (units.size() < size_t(precision) + 1) units.insert(0, size_t(precision) + 1 - units.size(), '0');
  QString out = QString::fromLatin1(units.data(), qsizetype(units.size()));
  if (precision > 0) out.insert(out.size() - precision, QLatin1Char('.'));
  if (value.negative && !zero) out.prepend(QLatin1Char('-'));
  return out;
}

QString multiplyToFixed(const Decimal& a, const Decimal& b, int precision) {
  return toFixed(multiply(a, b), precision);
}

QString numberToText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  if (value == 0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

  // The shortest round-trip digits and the decimal exponent of the leading one.
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  const std::string scientific(buffer.data(), result.ptr);
  const size_t e = scientific.find('e');
  std::string mantissa = scientific.substr(0, e);
  const int exponent = std::stoi(scientific.substr(e + 1));
  const bool negative = mantissa.front() == '-';
  if (negative) mantissa.erase(0, 1);
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  const int n = int(digits.size());

  std::string out = negative ? "-" : "";
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-6 && magnitude < 1e21) {
    // Appended piece by piece: GCC 12 at -O3 sees overlapping copies in temporaries joined with '+'.
    if (exponent >= n - 1) {
      // 1300 has digits 13 and exponent 3, so 3 - 1 = 2 zeros follow the digits. Below, 12.5 is
      // cut after exponent + 1 = 2 digits, and 0.00012 with exponent -4 gets three zeros after the
      // point.
      out.append(digits).append(size_t(exponent - (n - 1)), '0').append(".0");
    } else if (exponent >= 0) {
      out.append(digits, 0, size_t(exponent + 1)).append(1, '.').append(digits, size_t(exponent + 1));
    } else {
      out.append("0.").append(size_t(-exponent - 1), '0').append(digits);
    }
  } else {
    out.append(digits, 0, 1);
    if (n > 1) out.append(1, '.').append(digits, 1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
  }
  return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

}  // namespace decimal_text
