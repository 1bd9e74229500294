/*
 * Turns a single count of microseconds since the epoch into milliseconds, QDateTime, calendar
 * fields and ISO text, and back. UTC values go through the day arithmetic at the top, while local
 * ones ask QDateTime, which knows the device's zone rules. Splits into a larger unit and its
 * remainder round down, so that the remainder stays non-negative for instants before 1970.
 */
#include "domain/entities/micro_date_time.h"

#include <QDate>
#include <QTime>

#include <limits>

namespace {

constexpr qint64 kMicrosPerMilli = 1000;
constexpr qint64 kMicrosPerSecond = 1000000;
constexpr qint64 kSecondsPerDay = 86400;

// C++ division truncates toward zero, so the quotient is lowered by one when the signs differ and
// a remainder is left: floorDiv(-1, 1000) is -1, where -1 / 1000 is 0. The divisor must not be
// zero.
constexpr qint64 floorDiv(qint64 a, qint64 b) {
  const qint64 q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date, astronomical years (H. Hinnant's algorithm).
constexpr qint64 daysFromCivil(qint64 y, int m, int d) {
  // Years are counted from March, which puts the leap day at the end of a year; January and
  // February belong to the year before.
  y -= m <= 2 ? 1 : 0;
  // An era is 400 years or 146097 days. Subtracting 399 makes the truncating division round down:
  // year -1 falls in era -1 as its year 399.
  const qint64 era = (y >= 0 ? y : y - 399) / 400;
  const qint64 yoe = y - era * 400;
  // Day of the year counted from 1 March as 0; 1 January has month index 10 and gives (1530 + 2) /
  // 5 = 306.
  const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01.
  return era * 146097 + doe - 719468;
}

struct CivilDate {
  qint64 year;
  int month;
  int day;
};

// The inverse of daysFromCivil, through the same eras and March-based years.
constexpr CivilDate civilFromDays(qint64 z) {
  z += 719468;
  const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
  const qint64 doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. The last term matters only on an era's final
  // day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const qint64 mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(civilFromDays(-1).year == 1969 && civilFromDays(-1).month == 12 && civilFromDays(-1).day == 31);

// QDate counts no year 0: its year -1 is the astronomical year 0.
int qtYear(qint64 astronomicalYear) {
  return int(astronomicalYear <= 0 ? astronomicalYear - 1 : astronomicalYear);
}

// The width is a minimum, so longer numbers stay whole. Callers pass non-negative values, as a
// minus sign would take up one of the places.
QString padded(qint64 value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QChar(u'0'));
}

}  // namespace

MicroDateTime MicroDateTime::fromMillisecondsSinceEpoch(qint64 milliseconds, Zone zone) {
  // Both limits are truncated toward zero, so the multiplication below cannot overflow for any
  // value between them.
  constexpr qint64 kMax = std::numeric_limits<qint64>::max() / kMicrosPerMilli;
  constexpr qint64 kMin = std::numeric_limits<qint64>::min() / kMicrosPerMilli;
  if (milliseconds > kMax) return MicroDateTime(std::numeric_limits<qint64>::max(), zone);
  if (milliseconds < kMin) return MicroDateTime(std::numeric_limits<qint64>::min(), zone);
  return MicroDateTime(milliseconds * kMicrosPerMilli, zone);
}

MicroDateTime MicroDateTime::fromQDateTime(const QDateTime& value) {
  if (!value.isValid()) return {};
  // A value with another time spec, such as a fixed offset, keeps its instant but is marked local.
  return fromMillisecondsSinceEpoch(value.toMSecsSinceEpoch(),
                                    value.timeSpec() == Qt::UTC ? Zone::Utc : Zone::Local);
}

MicroDateTime MicroDateTime::fromCalendarFields(qint64 year, int month, int day, int hour, int minute,
                                                int second, int microsecond, Zone zone) {
  if (zone == Zone::Utc) {
    const qint64 seconds =
        daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    return MicroDateTime(seconds * kMicrosPerSecond + microsecond, Zone::Utc);
  }
  // QDateTime finds the offset valid at that wall time. It holds only milliseconds, so the
  // microseconds are added afterwards.
  const QDateTime local(QDate(qtYear(year), month, day), QTime(hour, minute, second), Qt::LocalTime);
  return MicroDateTime(local.toMSecsSinceEpoch() * kMicrosPerMilli + microsecond, Zone::Local);
}

qint64 MicroDateTime::millisecondsSinceEpoch() const {
  return floorDiv(_micros, kMicrosPerMilli);
}

int MicroDateTime::microsecondOfMillisecond() const {
  return int(_micros - millisecondsSinceEpoch() * kMicrosPerMilli);
}

QDateTime MicroDateTime::toQDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), isUtc() ? Qt::UTC : Qt::LocalTime);
}

QString MicroDateTime::toIsoString() const {
  // 1. Split the instant into whole seconds and the microseconds of that second.
  qint64 seconds = floorDiv(_micros, kMicrosPerSecond);
  // One microsecond before the epoch gives second -1 and 999999 microseconds, which prints in UTC
  // as 1969-12-31T23:59:59.999999Z.
  const qint64 micros = _micros - seconds * kMicrosPerSecond;
  // 2. Move to wall-clock seconds of the value's zone; the offset is the device's at that instant.
  if (!isUtc()) seconds += toQDateTime().offsetFromUtc();
  // 3. Break the wall-clock seconds into calendar fields.
  const qint64 days = floorDiv(seconds, kSecondsPerDay);
  const qint64 secondOfDay = seconds - days * kSecondsPerDay;
  const CivilDate date = civilFromDays(days);

  QString year;
  // Year -5 is written "-0005" and year 12345 "+012345"; the plus sign appears only in the
  // six-digit form.
  if (date.year >= -9999 && date.year <= 9999) {
    year = (date.year < 0 ? QStringLiteral("-") : QString()) + padded(qAbs(date.year), 4);
  } else {
    year = (date.year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + padded(qAbs(date.year), 6);
  }
  QString text = year + u'-' + padded(date.month, 2) + u'-' + padded(date.day, 2) + u'T' +
                 padded(secondOfDay / 3600, 2) + u':' + padded(secondOfDay / 60 % 60, 2) + u':' +
                 padded(secondOfDay % 60, 2) + u'.' + padded(micros / 1000, 3);
  if (micros % 1000 != 0) text += padded(micros % 1000, 3);
  if (isUtc()) text += u'Z';
  return text;
}
