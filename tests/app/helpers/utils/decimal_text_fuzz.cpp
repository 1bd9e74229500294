// Whatever is typed into a quantity or arrives as a balance, the decimal texts must neither crash nor
// lose exactness: a parsed value reads back from its plain text, sums do not depend on the order, a
// value less itself is zero, and rounding gives exactly the digits asked for.
#include "helpers/utils/decimal_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void check(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // Two texts, split at the first line break; the first byte also picks a precision.
  const qsizetype cut = bytes.indexOf('\n');
  const QString a = QString::fromUtf8(cut < 0 ? bytes : bytes.left(cut));
  const QString b = cut < 0 ? QString() : QString::fromUtf8(bytes.mid(cut + 1));
  const int precision = size > 0 ? int(data[0] % 24) - 2 : 3;

  using namespace decimal_text;
  const std::optional<Decimal> x = parse(a);
  if (x) {
    check(parse(toPlainText(*x)) == x);
    Decimal negated = *x;
    negated.negative = !negated.negative && !negated.isZero();
    check(add(*x, negated).isZero());
  }
  const Decimal left = parseOrZero(a);
  const Decimal right = parseOrZero(b);
  check(compare(add(left, right), add(right, left)) == 0);
  check(sumText(a, b) == toPlainText(add(left, right)));
  check(compare(left, right) == -compare(right, left));

  const QString fixed = multiplyToFixed(left, right, precision);
  const int digits = precision < 0 ? 0 : (precision > 20 ? 20 : precision);
  const qsizetype point = fixed.indexOf(QLatin1Char('.'));
  check(digits == 0 ? point < 0 : fixed.size() - point - 1 == digits);
  check(parse(fixed).has_value());
  return 0;
}
