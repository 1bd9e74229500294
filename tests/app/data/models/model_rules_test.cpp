/*
 * Checks how protobuf timestamps, date texts and the app's date values turn into each other, and
 * how empty, zero and over-long fields are treated. The time tests run tables of inputs under two
 * device zones, UTC and Pacific/Kiritimati, and pick() takes its first or second argument to match
 * the zone in force. A timestamp gives one instant with two local texts, whereas a date text
 * without a zone gives two instants. The field rules don't depend on a zone and use plain TESTs.
 */
#include "data/models/model_rules.h"

#include <google/protobuf/timestamp.pb.h>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "api/pb/common.pb.h"
#include "domain/entities/micro_date_time.h"
#include "support/zoned_test.h"

namespace {

// Stores the parts as given, without normalising them, so a test can pass nanos outside the 0 to
// 999999999 that a well-formed Timestamp holds.
google::protobuf::Timestamp timestamp(qint64 seconds, qint32 nanos) {
  google::protobuf::Timestamp ts;
  ts.set_seconds(seconds);
  ts.set_nanos(nanos);
  return ts;
}

using TimeRulesTest = test::ZonedTest;
INSTANTIATE_ZONED_TEST_SUITE(TimeRulesTest);

TEST_P(TimeRulesTest, TimestampBecomesALocalDateTimeWithMicroseconds) {
  // Nanoseconds are cut to whole microseconds, not rounded: 1 s and 999999999 ns give 1999999.
  // Negative parts are simply added, so 5 s and -1000 ns give 4999999. Kiritimati was 10:40 behind
  // UTC in 1970 and is 14 hours ahead in 2024, so the offset must be the one valid on the date
  // itself. From year 10000 the text takes a sign and six year digits.
  struct Case {
    qint64 seconds;
    qint32 nanos;
    qint64 micros;
    const char* isoUtc;
    const char* isoKiritimati;
  } cases[] = {
      {0, 500000, 500, "1970-01-01T00:00:00.000500", "1969-12-31T13:20:00.000500"},
      {1, 999999999, 1999999, "1970-01-01T00:00:01.999999", "1969-12-31T13:20:01.999999"},
      {-1, 0, -1000000, "1969-12-31T23:59:59.000", "1969-12-31T13:19:59.000"},
      {-1, 500000000, -500000, "1969-12-31T23:59:59.500", "1969-12-31T13:19:59.500"},
      {5, -1000, 4999999, "1970-01-01T00:00:04.999999", "1969-12-31T13:20:04.999999"},
      {1709622489, 123456789, 1709622489123456, "2024-03-05T07:08:09.123456", "2024-03-05T21:08:09.123456"},
      {253402300800, 0, 253402300800000000, "+010000-01-01T00:00:00.000", "+010000-01-01T14:00:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << "s " << c.nanos << "ns");
    const auto date = tsToDate(timestamp(c.seconds, c.nanos));
    ASSERT_TRUE(date.has_value());
    EXPECT_FALSE(date->isUtc());
    EXPECT_EQ(date->microsecondsSinceEpoch(), c.micros);
    EXPECT_EQ(dateToJson(date)->toStdString(), pick<std::string>(c.isoUtc, c.isoKiritimati));
  }
}

// Seconds and nanos both at zero mean no date, so the epoch itself can't be told from an unset
// field. Reading an unset message field yields protobuf's default instance, which is why no
// has_created_at() check is needed first.
TEST_P(TimeRulesTest, ZeroOrMissingTimestampIsAbsent) {
  EXPECT_FALSE(tsToDate(timestamp(0, 0)).has_value());
  EXPECT_FALSE(tsToUtcDate(timestamp(0, 0)).has_value());
  const zenmor::User withoutDates;
  EXPECT_FALSE(withoutDates.has_created_at());
  EXPECT_FALSE(tsToDate(withoutDates.created_at()).has_value());
}

TEST_P(TimeRulesTest, UtcTimestampIgnoresTheDeviceZone) {
  const auto date = tsToUtcDate(timestamp(1, 0));
  ASSERT_TRUE(date.has_value());
  EXPECT_TRUE(date->isUtc());
  EXPECT_EQ(date->toIsoString(), QStringLiteral("1970-01-01T00:00:01.000Z"));
}

// Turning these seconds into microseconds passes the 64-bit range. The result stops at the nearest
// end of the range instead of wrapping round to an unrelated date.
TEST_P(TimeRulesTest, TimestampsBeyondSixtyFourBitMicrosecondsSaturate) {
  const qint64 max = std::numeric_limits<qint64>::max();
  EXPECT_EQ(tsToDate(timestamp(max, 0))->microsecondsSinceEpoch(), max);
  EXPECT_EQ(tsToDate(timestamp(-max, 0))->microsecondsSinceEpoch(), std::numeric_limits<qint64>::min());
}

TEST_P(TimeRulesTest, ParseIsoDate) {
  enum Expect { Absent, Local, Utc };
  // A number is taken as seconds and rounded to whole milliseconds, halves away from zero: 1.0005
  // s is 1000.5 ms and becomes 1001. A date text keeps six fraction digits and drops the seventh.
  // Without Z or an offset it is local, so midnight on 2024-03-05 comes 50400 s, or 14 hours,
  // earlier in Kiritimati. Spaces are accepted around a number but not before a date, and an
  // impossible day is refused, not rolled over.
  struct Case {
    std::optional<QString> text;
    Expect expect;
    qint64 microsUtc = 0;         // the instant when the device is in UTC
    qint64 microsKiritimati = 0;  // the instant when it is in Pacific/Kiritimati
    const char* iso = "";         // the JSON text of the value (a local wall time is the same in both)
  } cases[] = {
      {std::nullopt, Absent},
      {QString(), Absent},
      {QStringLiteral("86400"), Local, 86400000000, 86400000000},
      {QStringLiteral(" 86400\t"), Local, 86400000000, 86400000000},
      {QStringLiteral("1.0005"), Local, 1001000, 1001000},
      {QStringLiteral("-0.0005"), Local, -1000, -1000},
      {QStringLiteral("+.5e1"), Local, 5000000, 5000000},
      {QStringLiteral("0x10"), Local, 16000000, 16000000},
      {QStringLiteral("-0X10"), Local, -16000000, -16000000},
      {QStringLiteral("8640000000000"), Local, 8640000000000000000, 8640000000000000000},
      {QStringLiteral("2024-03-05"), Local, 1709596800000000, 1709546400000000, "2024-03-05T00:00:00.000"},
      {QStringLiteral("2024-03-05T07"), Local, 1709622000000000, 1709571600000000, "2024-03-05T07:00:00.000"},
      {QStringLiteral("2024-03-05T07:08:09.1234567Z"), Utc, 1709622489123456, 1709622489123456,
       "2024-03-05T07:08:09.123456Z"},
      {QStringLiteral("2024-03-05 07:08:09,5 +03:30"), Utc, 1709609889500000, 1709609889500000,
       "2024-03-05T03:38:09.500Z"},
      {QStringLiteral("20240305T070809z"), Utc, 1709622489000000, 1709622489000000,
       "2024-03-05T07:08:09.000Z"},
      {QStringLiteral("2024-03-05T07:08-0130"), Utc, 1709627880000000, 1709627880000000,
       "2024-03-05T08:38:00.000Z"},
      {QStringLiteral("+012024-03-05T00:00:00Z"), Utc, 317279116800000000, 317279116800000000,
       "+012024-03-05T00:00:00.000Z"},
      {QStringLiteral("0000-01-01T00:00:00Z"), Utc, -62167219200000000, -62167219200000000,
       "0000-01-01T00:00:00.000Z"},
      {QStringLiteral("-0001-12-31T23:59:59Z"), Utc, -62167219201000000, -62167219201000000,
       "-0001-12-31T23:59:59.000Z"},
      {QStringLiteral("2024-02-29T00:00:00Z"), Utc, 1709164800000000, 1709164800000000,
       "2024-02-29T00:00:00.000Z"},
      {QStringLiteral("05.03.2024"), Absent},
      {QStringLiteral("2024-13-01"), Absent},
      {QStringLiteral("2023-02-29"), Absent},
      {QStringLiteral("2024-03-32"), Absent},
      {QStringLiteral("2024-03-05T24:00"), Absent},
      {QStringLiteral("2024-03-05Z"), Absent},
      {QStringLiteral("2024-03-05t07:08"), Absent},
      {QStringLiteral(" 2024-03-05"), Absent},
      {QStringLiteral("   "), Absent},
      {QStringLiteral("0x"), Absent},
      {QStringLiteral("yesterday"), Absent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text->toStdString() : std::string("(absent)"));
    const auto date = parseIsoDate(c.text);
    ASSERT_EQ(date.has_value(), c.expect != Absent);
    if (!date) continue;
    EXPECT_EQ(date->isUtc(), c.expect == Utc);
    EXPECT_EQ(date->microsecondsSinceEpoch(), pick(c.microsUtc, c.microsKiritimati));
    // The number rows carry no text, because their instant is the same in both zones and its local
    // text is not.
    if (*c.iso) {
      EXPECT_EQ(date->toIsoString().toStdString(), c.iso);
    }
  }
}

TEST_P(TimeRulesTest, ParseIsoDateRefusesNumbersThatAreNoDate) {
  // The table above accepts 8640000000000 s; one second more, on either side of zero, is a
  // range_error. Values that aren't finite are a domain_error. 1e306 s belongs there because it
  // makes 1e309 ms, beyond a double, while 1e300 s stays finite.
  struct Case {
    const char* text;
    bool range;  // else unsupported
  } cases[] = {
      {"8640000000001", true}, {"-8640000000001", true}, {"1e300", true},     {"99999999999999999999", true},
      {"NaN", false},          {"-NaN", false},          {"Infinity", false}, {"-Infinity", false},
      {"1e306", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.range) {
      EXPECT_THROW(parseIsoDate(QString::fromLatin1(c.text)), std::range_error);
    } else {
      EXPECT_THROW(parseIsoDate(QString::fromLatin1(c.text)), std::domain_error);
    }
  }
}

TEST_P(TimeRulesTest, DateToJsonWritesMillisecondsAndMicrosecondsOnlyWhenSet) {
  using Zone = MicroDateTime::Zone;
  EXPECT_FALSE(dateToJson(std::nullopt).has_value());
  // The fraction has three digits while the microseconds below the millisecond are zero, and six
  // otherwise: adding 7 turns .123 into .123007.
  const qint64 instant = 1709622489123000;  // 2024-03-05T07:08:09.123Z
  EXPECT_EQ(*dateToJson(MicroDateTime::fromMicrosecondsSinceEpoch(instant, Zone::Utc)),
            QStringLiteral("2024-03-05T07:08:09.123Z"));
  EXPECT_EQ(*dateToJson(MicroDateTime::fromMicrosecondsSinceEpoch(instant + 7, Zone::Utc)),
            QStringLiteral("2024-03-05T07:08:09.123007Z"));
  EXPECT_EQ(dateToJson(MicroDateTime::fromMicrosecondsSinceEpoch(instant, Zone::Local))->toStdString(),
            pick<std::string>("2024-03-05T07:08:09.123", "2024-03-05T21:08:09.123"));
}

TEST_P(TimeRulesTest, WriteTimestampRoundTrips) {
  // Nanos count forward from the second, so a negative instant rounds its seconds down: -1500000
  // becomes -2 s and 500000000 ns. Plain truncating division would leave negative nanos and fail
  // the bounds below. The value 0 is written as an all-zero message, which tsToDate reads as
  // absent.
  for (const qint64 micros : {qint64(0), qint64(1), qint64(-1), qint64(1709622489123456), qint64(-1500000)}) {
    SCOPED_TRACE(micros);
    google::protobuf::Timestamp ts;
    writeTimestamp(MicroDateTime::fromMicrosecondsSinceEpoch(micros), &ts);
    EXPECT_GE(ts.nanos(), 0);
    EXPECT_LT(ts.nanos(), 1000000000);
    EXPECT_EQ(ts.seconds() * 1000000 + ts.nanos() / 1000, micros);
  }
}

// nonEmpty and nonZero decide by the value, and nothing is trimmed, so a single space is still
// text. presentInteger and presentText decide by the flag instead: a present 0 stays 0, and an
// absent 7 is dropped.
TEST(FieldRulesTest, EmptyTextsAndZerosBecomeAbsent) {
  EXPECT_FALSE(nonEmpty(std::string()).has_value());
  EXPECT_EQ(nonEmpty(std::string(" ")), QStringLiteral(" "));
  EXPECT_EQ(nonEmpty(std::string("Ёж")), QStringLiteral("Ёж"));
  EXPECT_FALSE(nonEmpty(std::optional<QString>(QString())).has_value());
  EXPECT_FALSE(nonZero(0).has_value());
  EXPECT_EQ(nonZero(-3), -3);
  EXPECT_FALSE(presentInteger(false, 7).has_value());
  EXPECT_EQ(presentInteger(true, 0), 0);
  EXPECT_EQ(presentText(true, std::string()), QString());
  EXPECT_FALSE(presentText(false, std::string("x")).has_value());
}

TEST(FieldRulesTest, ShownTextsAreBoundedByTheirKindWithAnEllipsis) {
  const QString ellipsis(QChar(0x2026));
  const std::string emoji = "\xF0\x9F\x93\xA6";  // one character, two UTF-16 code units
  // The bound counts UTF-16 code units, not UTF-8 bytes, and the ellipsis comes on top of it. In
  // the pair case the cut would fall between the two halves of the emoji, so the first half goes
  // too, leaving one unit less than the bound before the ellipsis. The mixed body comes to 50000 +
  // 1 + 2 = 50003 units and passes uncut.
  struct Case {
    const char* what;
    std::string value;
    ShownKind kind;
    QString expected;
  } cases[] = {
      {"empty", "", ShownKind::body, QString()},
      {"a name at its bound", std::string(kShownNameLength, 'a'), ShownKind::name,
       QString(kShownNameLength, QLatin1Char('a'))},
      {"a name a character over", std::string(kShownNameLength + 1, 'a'), ShownKind::name,
       QString(kShownNameLength, QLatin1Char('a')) + ellipsis},
      {"Cyrillic, twice the bytes, at the bound",
       [] {
         std::string s;
         for (int i = 0; i < kShownNameLength; ++i) s += "\xD0\x96";
         return s;
       }(),
       ShownKind::name, QString(kShownNameLength, QChar(0x0416))},
      {"a megabyte title", std::string(1 << 20, 'x'), ShownKind::title,
       QString(kShownTitleLength, QLatin1Char('x')) + ellipsis},
      {"a pair at the cut is never split", std::string(kShownNameLength - 1, 'a') + emoji + "tail",
       ShownKind::name, QString(kShownNameLength - 1, QLatin1Char('a')) + ellipsis},
      {"a body of mixed text within its bound", std::string(50000, 'b') + "\xD0\x96" + emoji, ShownKind::body,
       QString(50000, QLatin1Char('b')) + QChar(0x0416) + QString::fromUtf8(emoji.c_str())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString shown = shownText(c.value, c.kind);
    EXPECT_EQ(shown.size(), c.expected.size());
    // EXPECT_TRUE keeps a failure from printing texts of this length; the size check above still
    // gives the numbers.
    EXPECT_TRUE(shown == c.expected);
  }
}

}  // namespace
