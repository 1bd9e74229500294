#pragma once

// The text of the organisation form: one text per field of Org that the form carries, filled from an
// organisation and read back into a new one. Fields the form does not show (the classification
// codes, the phones and the e-mails) travel through it all the same.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "domain/entities/micro_date_time.h"
#include "domain/entities/org.h"

// In the order of the form.
enum class OrgFormField {
  inn,
  ogrn,
  kpp,
  fullName,
  shortName,
  managementFullName,
  managementShortName,
  managementPost,
  ogrnDate,
  registrationDate,
  addressFull,
  actualAddress,
  okved,
  okvedType,
  okpo,
  okato,
  oktmo,
  okogu,
  okfs,
  branchCount,
  phones,
  emails,
};

class OrgFormControllers {
 public:
  static constexpr int kFieldCount = 22;

  // Empty texts, then fillFrom(org).
  static OrgFormControllers fromOrg(const Org& org);
  // Every text from the organisation, the hidden ones included.
  void fillFrom(const Org& org);
  // A new organisation from the texts. The lists of bank accounts and branches and the two times are
  // copied; the two dates are what a date text that gives no date falls back to. It has no source.
  Org toOrg(const std::optional<QList<OrgBankAccount>>& bankAccounts,
            const std::optional<QList<OrgBranch>>& branches, const std::optional<MicroDateTime>& createdAt,
            const std::optional<MicroDateTime>& ogrnDate,
            const std::optional<MicroDateTime>& registrationDate,
            const std::optional<MicroDateTime>& updatedAt) const;

  QString text(OrgFormField field) const { return _texts[std::size_t(field)]; }
  void setText(OrgFormField field, const QString& text) { _texts[std::size_t(field)] = text; }
  void dispose() { _texts = {}; }

 private:
  std::array<QString, kFieldCount> _texts{};
};

// The text rules of the organisation form.
namespace org_form_text {
// The "YYYY-MM-DD" of a date in its own zone; empty when absent or on 1970-01-01, which the service
// sends for "no date".
QString dateText(const std::optional<MicroDateTime>& date);
// "YYYY-MM-DD" (local midnight) or an ISO 8601 date and time: "T", hours and minutes, optional
// seconds with an optional fraction, an optional zone ("Z" or ±hh:mm / ±hhmm / ±hh). Absent for
// empty text, anything else, or a date written as 1970-01-01.
std::optional<MicroDateTime> parseDate(const QString& text);
// The parsed date; else the fallback, unless the fallback falls on 1970-01-01.
std::optional<MicroDateTime> parseDateWithFallback(const QString& text,
                                                   const std::optional<MicroDateTime>& fallback);
std::optional<QString> trimmedOrNull(const QString& text);
// Split at ",", pieces trimmed, empty ones dropped; absent when none is left.
std::optional<QStringList> splitList(const QString& text);
}  // namespace org_form_text
