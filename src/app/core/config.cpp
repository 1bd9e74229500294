#include "core/config.h"

namespace config {

QString serviceHost() {
  return QStringLiteral(ZENMOR_SERVICE_HOST);
}
int servicePort() {
  return ZENMOR_SERVICE_PORT;
}
QString serviceOrigin() {
  return QStringLiteral(ZENMOR_SERVICE_ORIGIN);
}
QString errorDomain() {
  return QStringLiteral(ZENMOR_ERROR_DOMAIN);
}
QString clientId() {
  return QStringLiteral(ZENMOR_CLIENT_ID);
}
QString contactEmail() {
  return QStringLiteral(ZENMOR_CONTACT_EMAIL);
}
QString operatorLine() {
  return QString::fromUtf8(ZENMOR_OPERATOR_LINE);
}
QString appVersion() {
  return QStringLiteral(ZENMOR_VERSION);
}
QString devExtraRootCaPath() {
  return QString::fromUtf8(ZENMOR_DEV_EXTRA_ROOT_CA);
}

QString appNotificationVersion() {
  const QString version = appVersion().trimmed();
  const qsizetype plus = version.indexOf(u'+');
  return plus < 0 ? version : version.left(plus);
}

QString appNotificationPlatform() {
  return QStringLiteral("macos");
}

}  // namespace config
