#include "data/api_exception.h"

QString AppErrorText::toString() const { return locale + QStringLiteral(": ") + text; }

QString ApiException::toString() const {
  QString s = QStringLiteral("ApiException(http: ") + QString::number(http);
  if (code) s += QStringLiteral(", code: ") + QString::number(*code);
  if (grpc) s += QStringLiteral(", grpc: ") + QString::number(*grpc);
  if (clientKey) s += QStringLiteral(", clientKey: ") + *clientKey;
  s += QStringLiteral("): ") + message;
  if (detail && !detail->isEmpty()) s += QStringLiteral(" [") + *detail + u']';
  return s;
}

const char* ApiException::what() const noexcept {
  _what = toString().toUtf8();
  return _what.constData();
}

QString SessionExpiredException::toString() const {
  return QStringLiteral("SessionExpiredException: ") + message;
}

const char* SessionExpiredException::what() const noexcept {
  _what = toString().toUtf8();
  return _what.constData();
}
