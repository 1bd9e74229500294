/*
 * Turns an optional date and time into one of four fixed layouts, or into the caller's text for a
 * missing value. The MicroDateTime overload only converts and delegates, so validity, zone and
 * layout are decided in one place.
 */
#include "helpers/utils/shown_date_time.h"

namespace {

// Two is a minimum width: 7 gives "07", 14 stays "14".
QString paddedField(int n) {
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString shownDateTime(const std::optional<QDateTime>& value, DateTimeForm form, QStringView absent,
                      DateTimeZone zone) {
  if (!value || !value->isValid()) return absent.toString();
  // Day and time must both come from the converted value: 23:30 UTC shown at UTC+2 is 01:30 of the
  // next day.
  const QDateTime at = zone == DateTimeZone::local ? value->toLocalTime() : *value;
  const QDate day = at.date();
  const QTime time = at.time();
  const QString year = QString::number(day.year());
  const QString minutes = paddedField(time.hour()) + u':' + paddedField(time.minute());
  switch (form) {
    case DateTimeForm::dayMinutes:
      return paddedField(day.day()) + u'.' + paddedField(day.month()) + u'.' +
             QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0')) + u' ' + minutes;
    case DateTimeForm::isoMinutes:
      return year + u'-' + paddedField(day.month()) + u'-' + paddedField(day.day()) + u' ' + minutes;
    case DateTimeForm::isoSeconds:
      return year + u'-' + paddedField(day.month()) + u'-' + paddedField(day.day()) + u' ' + minutes + u':' +
             paddedField(time.second());
    case DateTimeForm::slashedSeconds:
      return paddedField(day.day()) + u'/' + paddedField(day.month()) + u'/' + year + u' ' + minutes + u':' +
             paddedField(time.second());
  }
  // Reached only by a form outside the four cases, as each of them returns.
  return absent.toString();
}

QString shownDateTime(const std::optional<MicroDateTime>& value, DateTimeForm form, QStringView absent,
                      DateTimeZone zone) {
  // Emptiness is tested before the value is dereferenced.
  return shownDateTime(value ? std::optional<QDateTime>(value->toQDateTime()) : std::nullopt, form, absent,
                       zone);
}
