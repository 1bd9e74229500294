#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// The versions shown by the about-program modal.
struct AboutInfo {
  QString clientVersion;
  QString serverVersion;
};

// Replaces the health check that gives the server's version (tests); by default the check use cases'.
using ServerVersionProbe = std::function<QCoro::Task<QString>()>;
void setServerVersionProbe(ServerVersionProbe probe);

// The client version, and the server version or the translation of "unavailable". Never fails.
QCoro::Task<AboutInfo> loadAboutInfo();
