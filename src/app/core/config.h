#pragma once

#include <QString>

// Deployment settings of this build of the client. They are fixed when the program is built
// (see cmake/Deployment.cmake); there are no configuration files. Only a development build reads three
// environment variables when asked for its endpoint and trusted roots: ZENMOR_DEV_SERVICE_HOST,
// ZENMOR_DEV_SERVICE_PORT and ZENMOR_DEV_EXTRA_ROOT_CA; a product build never does.
namespace config {

bool developmentBuild();  // whether this build reads the development variables above

QString serviceHost();         // the gRPC endpoint's host name
int servicePort();             // its port, 443 in the product
QString serviceOrigin();       // web pages, OAuth redirects and payment pages, "https://…"; in a
                               // development build pointed elsewhere, that service's (originOfService)
QString errorDomain();         // the `domain` of the service's own ErrorInfo details
QString clientId();            // the client identifier sent with legal acceptances
QString contactEmail();        // the contact address of the legal footer
QString operatorLine();        // the operator line of the legal footer
QString appVersion();          // this program's version
QString devExtraRootCaPath();  // development builds only: an extra trusted root (PEM file), else empty

// The origin of the web pages of a service reached at `host` and `port`: "https://", the host, and the
// port unless it is 443 ("https://localhost:50443", "https://[::1]:8443").
QString originOfService(const QString& host, int port);

// The client version sent to push registration and notification queries: the version cut
// before its first "+" (a build suffix), trimmed.
QString appNotificationVersion();
// The platform name sent to push registration.
QString appNotificationPlatform();

}  // namespace config
