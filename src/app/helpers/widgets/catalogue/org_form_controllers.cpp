/*
 * Carries an organisation into the texts of its form fields and back. fillFrom writes the fields,
 * with an absent value as empty text; toOrg reads them again, trims them and turns empty optional
 * texts back into absent values. Dates and comma-separated lists go through the helpers at the
 * top, which treat 1 January 1970 as no date in both directions. Accounts, branches and the
 * creation and update times have no field here, so toOrg takes them as arguments.
 */
#include "helpers/widgets/catalogue/org_form_controllers.h"

#include <QDate>
#include <QRegularExpression>

namespace org_form_text {

namespace {
// Only the calendar day is compared, so every time within 1 January 1970 counts as no date.
bool isNoDate(const MicroDateTime& date) {
  return date.toQDateTime().date() == QDate(1970, 1, 1);
}
}  // namespace

// Keeps what stands before the "T" of the ISO form, so the field shows the day without its time;
// read back by parseDate, such a text means local midnight.
QString dateText(const std::optional<MicroDateTime>& date) {
  if (!date || isNoDate(*date)) return {};
  return date->toIsoString().section(u'T', 0, 0);
}

// Reads a day alone or a day with a time, as in "2024-05-01" or "2024-05-01T10:30+03:00". Seconds,
// fraction and zone are optional, but a zone needs a time before it. The whole trimmed text has to
// match, or nothing is returned.
std::optional<MicroDateTime> parseDate(const QString& text) {
  static const QRegularExpression iso(
      QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"
                     "(?:T(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?(Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
  const QRegularExpressionMatch m = iso.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const int year = m.captured(1).toInt();
  const int month = m.captured(2).toInt();
  const int day = m.captured(3).toInt();
  // The pattern checks only the number of digits; this refuses days such as 2023-02-30.
  if (!QDate::isValid(year, month, day)) return std::nullopt;
  // The day that stands for no date is refused here too, in step with isNoDate.
  if (year == 1970 && month == 1 && day == 1) return std::nullopt;
  const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
  const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
  const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // Pads the fraction on the right to six digits and cuts off the rest without rounding: "5" gives
  // 500000, "123456789" gives 123456, and a missing one gives 0.
  const int micro = (m.captured(7) + QStringLiteral("000000")).left(6).toInt();

  const QString zone = m.captured(8);
  // A time without a zone is taken as local time already, so no shift is needed.
  if (zone.isEmpty()) {
    return MicroDateTime::fromCalendarFields(year, month, day, hour, minute, second, micro,
                                             MicroDateTime::Zone::Local);
  }
  int offsetMinutes = 0;
  if (zone != QStringLiteral("Z")) {
    // Drops the sign and the colon, so "+05:30" and "+0530" both become "0530", that is 5 hours
    // and 30 minutes, while "+05" has no minutes.
    const QString digits = zone.mid(1).remove(u':');
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
    if (hours > 23 || minutes > 59) return std::nullopt;
    // The sign covers the minutes as well: "-03:30" is -210.
    offsetMinutes = (hours * 60 + minutes) * (zone.startsWith(u'-') ? -1 : 1);
  }
  // The fields are first read as if they were UTC, then the offset is taken off: 10:30+03:00
  // becomes 10:30 less 180 minutes, the instant 07:30 UTC. The offset is widened to 64 bits before
  // multiplying, because 180 minutes in microseconds already exceed 32 bits.
  const MicroDateTime utc = MicroDateTime::fromCalendarFields(year, month, day, hour, minute, second, micro,
                                                              MicroDateTime::Zone::Utc);
  // Organisation dates are shown in local time: the same instant, marked local.
  return MicroDateTime::fromMicrosecondsSinceEpoch(
      utc.microsecondsSinceEpoch() - qint64(offsetMinutes) * 60'000'000, MicroDateTime::Zone::Local);
}

// The fallback steps in whenever parseDate returns nothing, and that includes empty text. A
// fallback that itself means no date is not passed on.
std::optional<MicroDateTime> parseDateWithFallback(const QString& text,
                                                   const std::optional<MicroDateTime>& fallback) {
  if (auto parsed = parseDate(text)) return parsed;
  if (!fallback || isNoDate(*fallback)) return std::nullopt;
  return fallback;
}

std::optional<QString> trimmedOrNull(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// Keeps the order and any duplicates but drops blank pieces: "a, , b," gives "a" and "b". Text of
// commas alone gives nothing, so a returned list is never empty.
std::optional<QStringList> splitList(const QString& text) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  QStringList items;
  for (const QString& piece : text.split(u',')) {
    const QString trimmed = piece.trimmed();
    if (!trimmed.isEmpty()) items.append(trimmed);
  }
  if (items.isEmpty()) return std::nullopt;
  return items;
}

}  // namespace org_form_text

OrgFormControllers OrgFormControllers::fromOrg(const Org& org) {
  OrgFormControllers controllers;
  controllers.fillFrom(org);
  return controllers;
}

// Writes absent values too, as empty text, so nothing of a previously shown organisation remains
// when the form is filled again.
void OrgFormControllers::fillFrom(const Org& org) {
  using F = OrgFormField;
  const auto orEmpty = [](const std::optional<QString>& value) { return value.value_or(QString()); };
  setText(F::inn, org.inn);
  setText(F::ogrn, org.ogrn);
  setText(F::kpp, orEmpty(org.kpp));
  setText(F::fullName, org.fullName);
  setText(F::shortName, orEmpty(org.shortName));
  setText(F::managementFullName, orEmpty(org.managementFullName));
  setText(F::managementShortName, orEmpty(org.managementShortName));
  setText(F::managementPost, orEmpty(org.managementPost));
  setText(F::ogrnDate, org_form_text::dateText(org.ogrnDate));
  setText(F::registrationDate, org_form_text::dateText(org.registrationDate));
  setText(F::addressFull, orEmpty(org.addressFull));
  setText(F::actualAddress, orEmpty(org.actualAddress));
  setText(F::okved, orEmpty(org.okved));
  setText(F::okvedType, orEmpty(org.okvedType));
  setText(F::okpo, orEmpty(org.okpo));
  setText(F::okato, orEmpty(org.okato));
  setText(F::oktmo, orEmpty(org.oktmo));
  setText(F::okogu, orEmpty(org.okogu));
  setText(F::okfs, orEmpty(org.okfs));
  setText(F::branchCount, org.branchCount ? QString::number(*org.branchCount) : QString());
  // Joined with the comma that splitList cuts at, so a single entry must not contain one.
  setText(F::phones, org.phones ? org.phones->join(QStringLiteral(", ")) : QString());
  setText(F::emails, org.emails ? org.emails->join(QStringLiteral(", ")) : QString());
}

// Builds a new organisation without checking it: the required texts may come out empty. The two
// date arguments are used only where the field's text gives no date.
Org OrgFormControllers::toOrg(const std::optional<QList<OrgBankAccount>>& bankAccounts,
                              const std::optional<QList<OrgBranch>>& branches,
                              const std::optional<MicroDateTime>& createdAt,
                              const std::optional<MicroDateTime>& ogrnDate,
                              const std::optional<MicroDateTime>& registrationDate,
                              const std::optional<MicroDateTime>& updatedAt) const {
  using F = OrgFormField;
  using org_form_text::trimmedOrNull;
  Org org;
  org.inn = text(F::inn).trimmed();
  org.ogrn = text(F::ogrn).trimmed();
  org.kpp = trimmedOrNull(text(F::kpp));
  org.fullName = text(F::fullName).trimmed();
  org.shortName = trimmedOrNull(text(F::shortName));
  org.managementFullName = trimmedOrNull(text(F::managementFullName));
  org.managementShortName = trimmedOrNull(text(F::managementShortName));
  org.managementPost = trimmedOrNull(text(F::managementPost));
  org.ogrnDate = org_form_text::parseDateWithFallback(text(F::ogrnDate), ogrnDate);
  org.registrationDate = org_form_text::parseDateWithFallback(text(F::registrationDate), registrationDate);
  org.addressFull = trimmedOrNull(text(F::addressFull));
  org.actualAddress = trimmedOrNull(text(F::actualAddress));
  org.okved = trimmedOrNull(text(F::okved));
  org.okvedType = trimmedOrNull(text(F::okvedType));
  org.okpo = trimmedOrNull(text(F::okpo));
  org.okato = trimmedOrNull(text(F::okato));
  org.oktmo = trimmedOrNull(text(F::oktmo));
  org.okogu = trimmedOrNull(text(F::okogu));
  org.okfs = trimmedOrNull(text(F::okfs));
  bool ok = false;
  const qint64 count = text(F::branchCount).trimmed().toLongLong(&ok);
  // Empty or non-numeric text leaves the count as a new Org has it.
  if (ok) org.branchCount = count;
  org.phones = org_form_text::splitList(text(F::phones));
  org.emails = org_form_text::splitList(text(F::emails));
  org.bankAccounts = bankAccounts;
  org.branches = branches;
  org.createdAt = createdAt;
  org.updatedAt = updatedAt;
  return org;
}
