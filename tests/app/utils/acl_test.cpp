/*
 * Checks an access mask held in 64 bits, where bit n stands for the value 2^n and bit 63 is the
 * sign of the qint64. Table rows go from number to mask and back through the bit list and the
 * binary text, so each form must agree with the others. Further tests cover bit numbers outside 0
 * to 63 and equality with hashing.
 */
#include "utils/acl.h"

#include <QSet>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Both ends are included, so range(0, 63) gives 64 numbers.
QList<int> range(int from, int to) {
  QList<int> out;
  for (int i = from; i <= to; ++i) out << i;
  return out;
}

TEST(AclTest, ServiceValuesAcrossTheSignedRange) {
  constexpr qint64 min = std::numeric_limits<qint64>::min();
  constexpr qint64 max = std::numeric_limits<qint64>::max();
  struct Case {
    const char* name;
    qint64 value;
    // Ascending order matters, because the list is compared with bits() element by element.
    QList<int> bits;
    QString binary;
  } cases[] = {
      {"all bits", -1, range(0, 63), QString(64, u'1')},
      {"only the sign bit", min, {63}, u'1' + QString(63, u'0')},
      {"all but the sign bit", max, range(0, 62), QString(63, u'1')},
      {"sign bit and bit 0", min + 1, {0, 63}, u'1' + QString(62, u'0') + u'1'},
      {"minus two", -2, range(1, 63), QString(63, u'1') + u'0'},
      {"ten", 10, {1, 3}, QStringLiteral("1010")},
      {"empty", 0, {}, QStringLiteral("0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Acl acl = Acl::fromInt64(c.value);
    EXPECT_EQ(acl.bits(), c.bits);
    EXPECT_EQ(acl.toInt64(), c.value);
    EXPECT_EQ(acl.toBinaryString(), c.binary);
    EXPECT_EQ(acl.toString(), c.binary);
    EXPECT_EQ(Acl::fromBits(c.bits), acl);
    EXPECT_EQ(Acl::fromBits(c.bits).toInt64(), c.value);
  }
}

TEST(AclTest, BitsOutsideTheRangeAreNeverSetOrHeld) {
  Acl acl = Acl::fromBits({1});
  // grant hands back the same object, so calls can be chained; the mask stays at 2, bit 1 alone.
  EXPECT_EQ(&acl.grant({64, -1, 200}), &acl);
  EXPECT_EQ(acl.toInt64(), 2);
  EXPECT_EQ(Acl::fromBits({64, -1, 200}), Acl::empty());

  const Acl all = Acl::fromInt64(-1);
  struct Case {
    const char* name;
    QList<int> bits;
    bool any;
    // An empty list asks for nothing, so hasAll holds while hasAny does not; bit 64 fails hasAll
    // even beside a held bit.
    bool all;
  } cases[] = {
      {"empty list", {}, false, true},
      {"held bit", {1}, true, true},
      {"held and out of range", {1, 64}, true, false},
      {"out of range first", {64, 1}, true, false},
      {"negative only", {-1}, false, false},
      {"not held", {2}, false, false},
      {"held and not held", {2, 1}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(acl.hasAny(c.bits), c.any);
    EXPECT_EQ(acl.hasAll(c.bits), c.all);
  }
  EXPECT_FALSE(all.has(64));
  EXPECT_FALSE(all.has(-1));
  EXPECT_TRUE(all.has(63));
  EXPECT_TRUE(all.hasAll(range(0, 63)));
}

TEST(AclTest, EqualsByMask) {
  EXPECT_EQ(Acl::fromInt64(6), Acl::fromBits({1, 2}));
  EXPECT_NE(Acl::fromInt64(6), Acl::fromBits({1}));
  // 6 is binary 110, bits 1 and 2, so the first two entries collapse into one.
  const QSet<Acl> set{Acl::fromInt64(6), Acl::fromBits({2, 1}), Acl::fromInt64(-1)};
  EXPECT_EQ(set.size(), 2);
  EXPECT_EQ(std::hash<Acl>()(Acl::fromInt64(6)), std::hash<Acl>()(Acl::fromBits({1, 2})));
}

}  // namespace
