#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// The versions shown by the about-program modal.
struct AboutInfo {
  QString clientVersion;
  QString serverVersion;
};

// The server's version as its health check reports it; fails when the service cannot be reached.
// Set by the part that owns the health use case; without one the server version is unavailable.
using ServerVersionProbe = std::function<QCoro::Task<QString>()>;
void setServerVersionProbe(ServerVersionProbe probe);

// The client version, and the server version or the translation of "unavailable". Never fails.
QCoro::Task<AboutInfo> loadAboutInfo();
