/*
 * Formats a platform failure's code, message and details as text.
 */
#include "helpers/utils/platform_call_exception.h"

QString PlatformCallException::toString() const {
  const QString null = QStringLiteral("null");
  return QStringLiteral("PlatformCallException(%1, %2, %3)")
      .arg(code, message.value_or(null), details.value_or(null));
}

const char* PlatformCallException::what() const noexcept {
  // Kept in a member so the returned pointer outlives this call.
  _what = toString().toUtf8();
  return _what.constData();
}
