#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

#include "domain/entities/micro_date_time.h"

// The one place a date and time is written for the user. Every screen shows it through here, in the
// form its own rules give it:
//
//   dayMinutes      05.03.2026 14:07      issues, notifications, broadcasts, the users' table, reports,
//                                         the converter's history
//   isoMinutes      2026-03-05 14:07      workspaces, their subscriptions, invitations and transactions,
//                                         tariffs, documents, substitutions
//   isoSeconds      2026-03-05 14:07:09   the units', products' and journal's tables, a journal entry
//   slashedSeconds  05/03/2026 14:07:09   the read-only dates of an organisation and of a user
//
// Day, month, hour, minute and second have two digits; dayMinutes writes the year with at least four, the
// other forms as its number (987-11-25).
enum class DateTimeForm { dayMinutes, isoMinutes, isoSeconds, slashedSeconds };

// Whether the time is shown in the device's time zone, or in the zone the value is marked with (the
// converter's history shows its times as they came).
enum class DateTimeZone { local, asHeld };

// The value in the form; `absent` when there is none or it is not a valid date and time.
QString shownDateTime(const std::optional<QDateTime>& value, DateTimeForm form, QStringView absent = u"-",
                      DateTimeZone zone = DateTimeZone::local);
QString shownDateTime(const std::optional<MicroDateTime>& value, DateTimeForm form, QStringView absent = u"-",
                      DateTimeZone zone = DateTimeZone::local);
