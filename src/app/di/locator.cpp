#include "di/locator.h"

#include "core/token_storage.h"
#include "di/service_locator.h"

void setupLocator() {
  ServiceLocator& locator = getIt();
  // Registrations are made all at once, so one of them tells whether they all are.
  if (locator.isRegistered<TokenStorage>()) return;

  locator.registerLazySingleton<TokenStorage>([] { return createTokenStorage(); });
}
