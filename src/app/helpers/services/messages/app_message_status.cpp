/*
 * Maps status text to the enum and back, though not as exact inverses: "WARNING" reads as warn,
 * which is written back as "warn".
 */
#include "helpers/services/messages/app_message_status.h"

AppMessageStatus appMessageStatusFromString(const std::optional<QString>& text) {
  const QString value = text.value_or(QString()).toLower();
  if (value == u"warn" || value == u"warning") return AppMessageStatus::warn;
  if (value == u"error") return AppMessageStatus::error;
  return AppMessageStatus::info;
}

QString appMessageStatusName(AppMessageStatus status) {
  switch (status) {
    case AppMessageStatus::error:
      return QStringLiteral("error");
    case AppMessageStatus::warn:
      return QStringLiteral("warn");
    case AppMessageStatus::info:
      // Shares the return after the switch, which also answers for a value outside the enum.
      break;
  }
  return QStringLiteral("info");
}
