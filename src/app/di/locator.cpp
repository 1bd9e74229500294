#include "di/locator.h"

#include "core/token_storage.h"
#include "data/api_client.h"
#include "data/grpc_api_client.h"
#include "di/service_locator.h"

void setupLocator() {
  ServiceLocator& locator = getIt();
  // Registrations are made all at once, so one of them tells whether they all are.
  if (locator.isRegistered<TokenStorage>()) return;

  locator.registerLazySingleton<TokenStorage>([] { return createTokenStorage(); });
  locator.registerLazySingleton<ApiClient>([] { return std::make_shared<GrpcApiClient>(); }, kBaseClient);
}
