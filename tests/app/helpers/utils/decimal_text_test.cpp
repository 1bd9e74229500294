/*
 * Tables of input texts and expected results for the decimal_text helpers: parsing, exact sums,
 * comparison, rounded products, doubles written as text and short display forms. Each test walks
 * its own table and puts the row into a SCOPED_TRACE, so a failure names the row it came from. The
 * operands of compare and multiplyToFixed pass through parseOrZero first, while sumText and
 * shortText take the raw texts and must cope with ones that are no number.
 */
#include <gtest/gtest.h>

#include <limits>

#include "helpers/utils/decimal_text.h"

namespace {

using decimal_text::Decimal;

struct ParseCase {
  const char* text;
  bool parses;
  const char* plain;  // the value in plain notation when it parses
};

// The exponent limit lies between two rows: "1e1000" still parses and "1e1001" does not. A comma,
// inner blanks, hex digits and the words NaN and Infinity make the whole text no number, whereas
// blanks around it are ignored.
TEST(DecimalTextTest, ParsesDecimalNumbersOnly) {
  const ParseCase cases[] = {
      {"2.5", true, "2.5"},       {"  7 ", true, "7.0"},        {"-2", true, "-2.0"},
      {"+0.50", true, "0.5"},     {"007.100", true, "7.1"},     {".5", true, "0.5"},
      {"5.", true, "5.0"},        {"1e3", true, "1000.0"},      {"1.5E-2", true, "0.015"},
      {"-0.000", true, "0.0"},    {"0", true, "0.0"},           {"1e1000", true, nullptr},
      {"1,5", false, nullptr},    {"abc", false, nullptr},      {"", false, nullptr},
      {"   ", false, nullptr},    {".", false, nullptr},        {"-", false, nullptr},
      {"1.2.3", false, nullptr},  {"1e", false, nullptr},       {"1e+", false, nullptr},
      {"NaN", false, nullptr},    {"Infinity", false, nullptr}, {"1 000", false, nullptr},
      {"1e1001", false, nullptr}, {"12a", false, nullptr},      {"0x10", false, nullptr},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = decimal_text::parse(QString::fromUtf8(c.text));
    // ASSERT rather than EXPECT, because the next step dereferences the optional; a row that
    // wrongly gave no value would otherwise read an empty one.
    ASSERT_EQ(value.has_value(), c.parses);
    // A null plain limits the row to the question whether it parses; for "1e1000" the plain text
    // would be a 1 followed by a thousand zeros.
    if (c.parses && c.plain) {
      EXPECT_EQ(decimal_text::toPlainText(*value), QString::fromUtf8(c.plain));
    }
  }
}

// A whole result keeps one zero after the point: 2.500 + 2.500 gives "5.0", and 10 + -10.000 gives
// "0.0" without a sign. "1,5" is no number and counts as 0, so adding 1 gives "1.0".
TEST(DecimalTextTest, SumsExactlyAndWritesPlainNotation) {
  const struct {
    const char* a;
    const char* b;
    const char* sum;
  } cases[] = {
      {"2.5", "3", "5.5"},
      {"0.1", "0.2", "0.3"},
      {"2.500", "2.500", "5.0"},
      {"10", "-10.000", "0.0"},
      {"-1.25", "0.5", "-0.75"},
      {"0.5", "-1.25", "-0.75"},
      {"abc", "4.2", "4.2"},  // a text that is not a number counts as 0
      {"", "", "0.0"},
      {"1,5", "1", "1.0"},
      {"99.99", "0.01", "100.0"},
      {"1e-7", "0", "0.0000001"},
      {"123456789012345678901234567890", "1", "123456789012345678901234567891.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " + " + c.b);
    EXPECT_EQ(decimal_text::sumText(QString::fromUtf8(c.a), QString::fromUtf8(c.b)),
              QString::fromUtf8(c.sum));
  }
}

// Comparing texts would put "10" before "2.5" and tell "5" from "5.000". The last row needs exact
// digits: as doubles, 0.1 and 0.10000000000000001 are the same number.
TEST(DecimalTextTest, ComparesValuesNotTexts) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"5", "5.000", 0},
      {"-0", "0.0", 0},
      {"6", "5.000", 1},
      {"2.5", "10", -1},
      {"10", "10.5", -1},
      {"-3", "-2.5", -1},
      {"-2", "1", -1},
      {"0.001", "0", 1},
      {"100", "99.999", 1},
      {"1e2", "100", 0},
      {"0.1", "0.10000000000000001", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const Decimal a = decimal_text::parseOrZero(QString::fromUtf8(c.a));
    const Decimal b = decimal_text::parseOrZero(QString::fromUtf8(c.b));
    EXPECT_EQ(decimal_text::compare(a, b), c.order);
    // Swapping the operands must flip the sign and nothing else, and equal values stay 0 both
    // ways.
    EXPECT_EQ(decimal_text::compare(b, a), -c.order);
  }
}

TEST(DecimalTextTest, MultipliesAndRoundsHalfAwayFromZero) {
  const struct {
    const char* a;
    const char* b;
    int precision;
    const char* fixed;
  } cases[] = {
      {"2.5", "12", 3, "30.000"},  {"2.5", "1", 3, "2.500"},
      {"1.0625", "1", 3, "1.063"}, {"1.5", "1", 0, "2"},
      {"2.4", "1", 0, "2"},        {"2.5", "1", 0, "3"},
      {"-2.5", "1", 0, "-3"},      {"-2", "1", 3, "-2.000"},
      {"7", "1", 3, "7.000"},      {"0.1", "3", 20, "0.30000000000000000000"},  // no binary error creeps in
      {"1.005", "1", 2, "1.01"},                                  // 1.005 as a double would give 1.00
      {"0.0004", "1", 3, "0.000"}, {"-0.0004", "1", 3, "0.000"},  // rounds to zero: no sign
      {"0.0005", "1", 3, "0.001"}, {"9.9995", "1", 3, "10.000"},
      {"0.4", "1", 0, "0"},        {"0.5", "1", 0, "1"},
      {"3", "0.333", 2, "1.00"},   {"1", "1", 25, "1.00000000000000000000"},  // precision clamped to 20
      {"1.5", "1", -4, "2"},                                                  // and to 0
      {"0", "12", 3, "0.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " x " + c.b + " @" + std::to_string(c.precision));
    EXPECT_EQ(decimal_text::multiplyToFixed(decimal_text::parseOrZero(QString::fromUtf8(c.a)),
                                            decimal_text::parseOrZero(QString::fromUtf8(c.b)), c.precision),
              QString::fromUtf8(c.fixed));
  }
}

// Plain notation covers 0.000001 up to below 1e21; outside it the exponent form is used, with a
// plus sign on positive exponents. Negative zero keeps its sign here, unlike the parsed "-0.000",
// which toPlainText writes as "0.0".
TEST(DecimalTextTest, WritesDoublesAsTheShortestRoundTrip) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {13, "13.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {0.000001, "0.000001"},
      {1.5e-7, "1.5e-7"},
      {1e-7, "1e-7"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {123456789012345680000.0, "123456789012345680000.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {2.5, "2.5"},
      {-1234.5678, "-1234.5678"},
      {0.00012, "0.00012"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decimal_text::numberToText(c.value), QString::fromUtf8(c.text));
  }
}

// A text that does not parse comes back unchanged, so "1,5" stays "1,5" here although sumText
// counts it as 0.
TEST(DecimalTextTest, ShortFormsDropTrailingZerosAndLeaveOtherTextAlone) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"12.500", "12.5"},
      {"3.0", "3"},
      {"3", "3"},
      {"0.000", "0"},
      {" 2.50 ", "2.5"},
      {"-1.10", "-1.1"},
      {"1e3", "1000"},
      {"abc", "abc"},
      {"1,5", "1,5"},
      {"", ""},
      // Exact beyond what a double holds.
      {"12345678901234567890.1000", "12345678901234567890.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decimal_text::shortText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
  }
}

}  // namespace
