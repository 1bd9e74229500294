// The one place a date and time is written for the user: each form, in the device's time zone (or as the
// value holds it), and what stands for none.
#include "helpers/utils/shown_date_time.h"

#include <gtest/gtest.h>

#include "support/zoned_test.h"

namespace {

// Adds nothing to its base; it gives the parameterised suite its name. In the tests, pick takes
// the text expected where local time equals UTC first, and the one for Kiritimati second.
class ShownDateTimeTest : public test::ZonedTest {};

TEST_P(ShownDateTimeTest, EachFormInLocalTimeOrAsHeld) {
  // 5 March 2026, 11:07:09 UTC: in Kiritimati (UTC+14) 6 March, 01:07:09.
  const MicroDateTime utc =
      MicroDateTime::fromCalendarFields(2026, 3, 5, 11, 7, 9, 0, MicroDateTime::Zone::Utc);
  // Built from local fields, this value reads 23:00 in either zone, so its cases need no pick.
  const MicroDateTime old =
      MicroDateTime::fromCalendarFields(987, 11, 25, 23, 0, 0, 0, MicroDateTime::Zone::Local);
  struct Case {
    const char* name;
    std::optional<MicroDateTime> value;
    DateTimeForm form;
    DateTimeZone zone;
    QString shown;
  } cases[] = {
      {"day first, minutes", utc, DateTimeForm::dayMinutes, DateTimeZone::local,
       pick<QString>("05.03.2026 11:07", "06.03.2026 01:07")},
      {"year first, minutes", utc, DateTimeForm::isoMinutes, DateTimeZone::local,
       pick<QString>("2026-03-05 11:07", "2026-03-06 01:07")},
      {"year first, seconds", utc, DateTimeForm::isoSeconds, DateTimeZone::local,
       pick<QString>("2026-03-05 11:07:09", "2026-03-06 01:07:09")},
      {"slashed, seconds", utc, DateTimeForm::slashedSeconds, DateTimeZone::local,
       pick<QString>("05/03/2026 11:07:09", "06/03/2026 01:07:09")},
      {"as held: the value's own zone", utc, DateTimeForm::dayMinutes, DateTimeZone::asHeld,
       "05.03.2026 11:07"},
      {"as held, a local value", utc.toLocal(), DateTimeForm::dayMinutes, DateTimeZone::asHeld,
       pick<QString>("05.03.2026 11:07", "06.03.2026 01:07")},
      {"an old year, day first: four digits", old, DateTimeForm::dayMinutes, DateTimeZone::local,
       "25.11.0987 23:00"},
      {"an old year, year first: its number", old, DateTimeForm::isoSeconds, DateTimeZone::local,
       "987-11-25 23:00:00"},
      {"an old year, slashed", old, DateTimeForm::slashedSeconds, DateTimeZone::local, "25/11/987 23:00:00"},
      {"none", std::nullopt, DateTimeForm::isoMinutes, DateTimeZone::local, "-"},
  };
  // A UTC value shown as held stays at 11:07 in both zones, while the same moment after toLocal()
  // follows the device.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownDateTime(c.value, c.form, u"-", c.zone), c.shown);
  }
  // What stands for none is the screen's own; an invalid value is none.
  EXPECT_EQ(shownDateTime(std::optional<MicroDateTime>(), DateTimeForm::dayMinutes, u"—"),
            QStringLiteral("—"));
  // This optional does hold a value, but an invalid one, so testing the optional alone would not
  // be enough to choose the placeholder.
  EXPECT_EQ(shownDateTime(std::optional<QDateTime>(QDateTime()), DateTimeForm::dayMinutes, u"—"),
            QStringLiteral("—"));
  // Placeholder and zone are left out here, and the second expected text, 14 hours later, shows
  // that the default zone is the local one.
  EXPECT_EQ(shownDateTime(std::optional<QDateTime>(QDateTime(QDate(2026, 3, 5), QTime(9, 5), Qt::UTC)),
                          DateTimeForm::isoMinutes),
            pick<QString>("2026-03-05 09:05", "2026-03-05 23:05"));
}

// Runs the test above once for each zone; without an instantiation a TEST_P body is never
// executed.
INSTANTIATE_ZONED_TEST_SUITE(ShownDateTimeTest);

}  // namespace
