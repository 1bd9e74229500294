#include "helpers/utils/files/platform_file_read_exception.h"

QString PlatformFileReadException::toString() const {
  return QStringLiteral("PlatformFileReadException: ") + message;
}

const char* PlatformFileReadException::what() const noexcept {
  _what = toString().toUtf8();
  return _what.constData();
}
