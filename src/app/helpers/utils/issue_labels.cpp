/*
 * Turns byte counts, dates and issue statuses into the short texts shown to the user.
 */
#include "helpers/utils/issue_labels.h"

#include "helpers/services/localizations/translator.h"
#include "helpers/utils/shown_date_time.h"

namespace {

// n / unit with one decimal, rounded half up, in integers so that no binary fraction decides a tie.
QString oneDecimal(qint64 n, qint64 unit) {
  // Whole units and remainder are scaled apart, so n itself is never multiplied by ten and cannot
  // overflow that way. For 1536 and 1024 this is 10 + (5120 + 512) / 1024 = 15, shown as "1.5";
  // for 2047 the remainder rounds up to 10 tenths and carries, giving "2.0".
  const qint64 tenths = n / unit * 10 + (n % unit * 10 + unit / 2) / unit;
  return QString::number(tenths / 10) + u'.' + QString::number(tenths % 10);
}

}  // namespace

QString formatByteSize(qint64 bytes) {
  constexpr qint64 kb = 1024;
  constexpr qint64 mb = 1024 * 1024;
  if (bytes < kb) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < mb) return oneDecimal(bytes, kb) + QStringLiteral(" KB");
  return oneDecimal(bytes, mb) + QStringLiteral(" MB");
}

QString formatIssueDate(const std::optional<QDateTime>& value) {
  return shownDateTime(value, DateTimeForm::dayMinutes, u"—");
}

QString issueStatusLabel(const QString& status) {
  // The match is exact, case included; an empty or unknown status falls through to the open label.
  if (status == QLatin1String("resolved")) return tr_(QStringLiteral("issue_status_resolved"));
  if (status == QLatin1String("withdrawn")) return tr_(QStringLiteral("issue_status_withdrawn"));
  if (status == QLatin1String("in_progress")) return tr_(QStringLiteral("issue_status_in_progress"));
  return tr_(QStringLiteral("issue_status_open"));
}
