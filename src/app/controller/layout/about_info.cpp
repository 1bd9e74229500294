/*
 * Gathers two version strings: the client's from the configuration, the server's from a
 * replaceable probe or, when none is set, the health use case. A server answer that fails or is
 * blank ends in the translated placeholder.
 */
#include "controller/layout/about_info.h"

#include "core/config.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/check_use_cases.h"
#include "helpers/services/localizations/translator.h"

namespace {
ServerVersionProbe& probe() {
  static ServerVersionProbe p;
  return p;
}
}  // namespace

// The service's version from its public health check.
QCoro::Task<QString> healthVersion() {
  setupLocator();
  auto health = getIt().get<CheckUseCases>()->health();
  const HealthStatus status = co_await std::move(health);
  co_return status.version;
}

void setServerVersionProbe(ServerVersionProbe p) {
  probe() = std::move(p);
}

QCoro::Task<AboutInfo> loadAboutInfo() {
  AboutInfo info{config::appVersion(), QString()};
  try {
    auto health = probe() ? probe()() : healthVersion();
    const QString version = co_await std::move(health);
    // Trimming serves the test only: " 1.2 " is kept with its spaces, "  " is not.
    if (!version.trimmed().isEmpty()) info.serverVersion = version;
  } catch (...) {
  }
  if (info.serverVersion.isEmpty()) info.serverVersion = tr_(QStringLiteral("unavailable"));
  co_return info;
}
