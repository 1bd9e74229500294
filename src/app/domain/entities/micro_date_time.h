#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// A point in time with microsecond resolution, marked as local time or as UTC.
//
// The service's timestamps carry microseconds and the JSON form of the models writes them back, but
// QDateTime stops at milliseconds. So the instant is kept here as microseconds since the epoch and
// QDateTime is only a view on it (toQDateTime) for display and arithmetic by the screens. The zone mark
// says how the value is shown and formatted: the device's time zone, or UTC; the instant is the same.
//
// Calendar years are astronomical (the year before 1 is 0), as ISO-8601 writes them.
class MicroDateTime {
 public:
  enum class Zone : quint8 { Local, Utc };

  // The epoch, local. Exists so that lists and optionals of date-times can be built.
  constexpr MicroDateTime() = default;

  static constexpr MicroDateTime fromMicrosecondsSinceEpoch(qint64 microseconds, Zone zone = Zone::Local) {
    return MicroDateTime(microseconds, zone);
  }
  // Saturates at the ends of the representable range instead of overflowing.
  static MicroDateTime fromMillisecondsSinceEpoch(qint64 milliseconds, Zone zone = Zone::Local);
  // UTC when the value's time spec is UTC, local otherwise; an invalid value gives the epoch.
  static MicroDateTime fromQDateTime(const QDateTime& value);
  // The instant whose calendar fields in `zone` are the ones given (astronomical year; the fields must be
  // in range). A local wall time that a daylight-saving change skips or repeats is resolved as QDateTime
  // resolves it.
  static MicroDateTime fromCalendarFields(qint64 year, int month, int day, int hour, int minute, int second,
                                          int microsecond, Zone zone);

  constexpr qint64 microsecondsSinceEpoch() const { return _micros; }
  // Rounded toward the past, so that microsecondOfMillisecond is never negative.
  qint64 millisecondsSinceEpoch() const;
  // 0 to 999: what QDateTime cannot hold.
  int microsecondOfMillisecond() const;

  constexpr bool isUtc() const { return _zone == Zone::Utc; }
  constexpr Zone zone() const { return _zone; }
  constexpr MicroDateTime toUtc() const { return MicroDateTime(_micros, Zone::Utc); }
  constexpr MicroDateTime toLocal() const { return MicroDateTime(_micros, Zone::Local); }

  // The same instant at millisecond resolution, with time spec LocalTime or UTC.
  QDateTime toQDateTime() const;

  // ISO-8601 text in the value's own zone: "2024-03-05T07:08:09.123" + three more digits when the
  // microseconds are not zero + "Z" for UTC. Years outside -9999..9999 have a sign and six digits.
  QString toIsoString() const;

  constexpr bool isBefore(const MicroDateTime& other) const { return _micros < other._micros; }
  constexpr bool isAfter(const MicroDateTime& other) const { return _micros > other._micros; }
  constexpr bool isAtSameMomentAs(const MicroDateTime& other) const { return _micros == other._micros; }

  // Equal when both the instant and the zone mark are equal; order by instant with isBefore.
  friend constexpr bool operator==(const MicroDateTime&, const MicroDateTime&) = default;

 private:
  constexpr MicroDateTime(qint64 micros, Zone zone) : _micros(micros), _zone(zone) {}

  qint64 _micros = 0;
  Zone _zone = Zone::Local;
};
