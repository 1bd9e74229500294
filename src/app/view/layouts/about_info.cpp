/*
 * Gathers the client version from the configuration and the server version from a replaceable
 * probe.
 */
#include "view/layouts/about_info.h"

#include "core/config.h"
#include "helpers/services/localizations/translator.h"

namespace {
ServerVersionProbe& probe() {
  static ServerVersionProbe p;
  return p;
}
}  // namespace

void setServerVersionProbe(ServerVersionProbe p) {
  probe() = std::move(p);
}

QCoro::Task<AboutInfo> loadAboutInfo() {
  AboutInfo info{config::appVersion(), QString()};
  try {
    if (probe()) {
      auto health = probe()();
      const QString version = co_await std::move(health);
      if (!version.trimmed().isEmpty()) info.serverVersion = version;
    }
  } catch (...) {
  }
  // A missing probe, a probe that throws and a blank answer end here alike, because each leaves
  // serverVersion empty.
  if (info.serverVersion.isEmpty()) info.serverVersion = tr_(QStringLiteral("unavailable"));
  co_return info;
}
