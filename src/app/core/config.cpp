#include "core/config.h"

#include <QUrl>

#include "core/dev_log.h"

namespace config {

// A development variable's value, trimmed. A product build has neither the reading nor the names
// compiled in: the value is always empty there.
#if ZENMOR_DEVELOPMENT_BUILD
#define DEVELOPMENT_VARIABLE(name) qEnvironmentVariable(name).trimmed()
#else
#define DEVELOPMENT_VARIABLE(name) QString()
#endif

bool developmentBuild() {
  return ZENMOR_DEVELOPMENT_BUILD != 0;
}

QString serviceHost() {
  const QString host = DEVELOPMENT_VARIABLE("ZENMOR_DEV_SERVICE_HOST");
  return host.isEmpty() ? QStringLiteral(ZENMOR_SERVICE_HOST) : host;
}

int servicePort() {
#if ZENMOR_DEVELOPMENT_BUILD
  if (const QString text = DEVELOPMENT_VARIABLE("ZENMOR_DEV_SERVICE_PORT"); !text.isEmpty()) {
    bool ok = false;
    const int port = text.toInt(&ok);
    if (ok && port > 0 && port <= 65535) return port;
    qCWarning(lcApp).noquote() << "ZENMOR_DEV_SERVICE_PORT is not a port, using" << ZENMOR_SERVICE_PORT << ":"
                               << text;
  }
#endif
  return ZENMOR_SERVICE_PORT;
}

QString serviceOrigin() {
  // A development build pointed at another service (the local fake of the demo) opens that service's
  // pages: the product's payment page knows none of its payments, and its legal pages are not its own.
  if (!DEVELOPMENT_VARIABLE("ZENMOR_DEV_SERVICE_HOST").isEmpty())
    return originOfService(serviceHost(), servicePort());
  return QStringLiteral(ZENMOR_SERVICE_ORIGIN);
}

QString originOfService(const QString& host, int port) {
  QUrl origin;
  origin.setScheme(QStringLiteral("https"));
  origin.setHost(host);
  if (port != 443) origin.setPort(port);
  return origin.toString(QUrl::FullyEncoded);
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
  return DEVELOPMENT_VARIABLE("ZENMOR_DEV_EXTRA_ROOT_CA");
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
