#include "di/locator.h"

#include "core/token_storage.h"
#include "data/api_client.h"
#include "data/auth_token_manager.h"
#include "data/avatar_cache.h"
#include "data/grpc_api_client.h"
#include "data/refreshing_api_client.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/check_repository_impl.h"
#include "data/repositories/info_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "data/repositories/workspace_repository_impl.h"
#include "data/ws_token_manager.h"
// Workspace data: stocks, supply plans, reports, units, products, organisations.
#include "data/repositories/products_repository_impl.h"
#include "data/repositories/ws_orgs_repository_impl.h"
#include "data/repositories/ws_reports_repository_impl.h"
#include "data/repositories/ws_stocks_repository_impl.h"
#include "data/repositories/ws_supply_plans_repository_impl.h"
#include "data/repositories/ws_units_repository_impl.h"
#include "di/service_locator.h"
#include "domain/usecases/auth_use_cases.h"
#include "domain/usecases/check_use_cases.h"
#include "domain/usecases/info_use_cases.h"
#include "domain/usecases/products_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "domain/usecases/workspace_use_cases.h"
#include "domain/usecases/ws_orgs_use_cases.h"
#include "domain/usecases/ws_reports_use_cases.h"
#include "domain/usecases/ws_stocks_use_cases.h"
#include "domain/usecases/ws_supply_plans_use_cases.h"
#include "domain/usecases/ws_units_use_cases.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
// The administration, the organisation registry, billing and the global units.
#include "data/repositories/billing_repository_impl.h"
#include "data/repositories/orgs_repository_impl.h"
#include "data/repositories/root_repository_impl.h"
#include "data/repositories/units_repository_impl.h"
#include "domain/usecases/billing_use_cases.h"
#include "domain/usecases/orgs_use_cases.h"
#include "domain/usecases/root_use_cases.h"
#include "domain/usecases/units_use_cases.h"
// Support issues, notifications and broadcasts, documents and the converter.
#include "data/repositories/documents_repository_impl.h"
#include "data/repositories/talvex_repository_impl.h"
#include "domain/usecases/documents_use_cases.h"
#include "domain/usecases/talvex_use_cases.h"

namespace {
std::shared_ptr<ApiClient> baseClient() {
  return getIt().get<ApiClient>(kBaseClient);
}
std::shared_ptr<ApiClient> authorizedClient() {
  return getIt().get<ApiClient>(kAuthorizedClient);
}

QCoro::Task<> sessionExpired() {
  co_await AuthService::instance().handleSessionExpired();
}

// The callbacks that tie the authorised client to the token managers and the session.
RefreshingApiClient::Callbacks authorizedClientCallbacks() {
  RefreshingApiClient::Callbacks callbacks;
  // 1. The cached user pair; the storage is not read here.
  callbacks.readTokens = []() -> std::optional<TokenPairModel> {
    const std::optional<TokenPair> pair = getIt().get<AuthTokenManager>()->cached();
    if (!pair) return std::nullopt;
    return toModel(*pair);
  };
  // 2. A refreshed user pair is cached and stored.
  callbacks.saveTokens = [](TokenPairModel pair) -> QCoro::Task<> {
    auto save = getIt().get<AuthTokenManager>()->save(pair.toDomain());
    co_await std::move(save);
  };
  // 3. Both pairs go.
  callbacks.clearTokens = []() -> QCoro::Task<> {
    auto clear = getIt().get<AuthTokenManager>()->clear();
    co_await std::move(clear);
    getIt().get<WsTokenManager>()->clear();
  };
  // 4. The session-expired flow.
  callbacks.sessionExpired = &sessionExpired;
  // 5, 6. The workspace pair, in memory only.
  callbacks.readWsTokens = [] { return getIt().get<WsTokenManager>()->cachedModel(); };
  callbacks.saveWsTokens = [](TokenPairModel pair) -> QCoro::Task<> {
    getIt().get<WsTokenManager>()->save(pair.toDomain());
    co_return;
  };
  // 7. Reconnecting the connected workspace through the authorised client itself.
  callbacks.reconnectWs = RefreshingApiClient::reconnectThrough(
      [] { return authorizedClient(); }, [] { return WorkspaceSessionService::instance().workspaceId(); });
  return callbacks;
}
}  // namespace

void setupLocator() {
  ServiceLocator& locator = getIt();
  // Registrations are made all at once: once the sign-in use cases are there, everything is.
  if (locator.isRegistered<AuthUseCases>()) return;

  // Token storage, token managers and the two API clients.
  locator.registerLazySingleton<TokenStorage>([] { return createTokenStorage(); });
  locator.registerLazySingleton<AuthTokenManager>(
      [] { return std::make_shared<AuthTokenManager>(getIt().get<TokenStorage>()); });
  locator.registerLazySingleton<WsTokenManager>(
      [] { return std::make_shared<WsTokenManager>(getIt().get<AuthTokenManager>()); });
  locator.registerLazySingleton<ApiClient>([] { return std::make_shared<GrpcApiClient>(); }, kBaseClient);
  locator.registerLazySingleton<ApiClient>(
      [] { return std::make_shared<RefreshingApiClient>(baseClient(), authorizedClientCallbacks()); },
      kAuthorizedClient);

  // Repositories.
  // Sign-in uses the one authorised client for its calls with the user token: two clients renewing one
  // rotating refresh token could not share a renewal, and the second renewal would end the session.
  locator.registerLazySingleton<AuthRepository>([] {
    return std::make_shared<AuthRepositoryImpl>(baseClient(), authorizedClient(), authorizedClient(),
                                                getIt().get<AuthTokenManager>());
  });
  locator.registerLazySingleton<AvatarCache>([] { return std::make_shared<AvatarCache>(); });
  locator.registerLazySingleton<UserRepository>(
      [] { return std::make_shared<UserRepositoryImpl>(authorizedClient(), getIt().get<AvatarCache>()); });
  locator.registerLazySingleton<InfoRepository>(
      [] { return std::make_shared<InfoRepositoryImpl>(baseClient()); });
  locator.registerLazySingleton<CheckRepository>(
      [] { return std::make_shared<CheckRepositoryImpl>(baseClient()); });
  // The previous workspace session is revoked with its own token, which only the base client sends as
  // it is given.
  locator.registerLazySingleton<WorkspaceRepository>([] {
    return std::make_shared<WorkspaceRepositoryImpl>(authorizedClient(), baseClient(),
                                                     getIt().get<WsTokenManager>());
  });

  // Use cases, each over the repository of its domain.
  locator.registerLazySingleton<AuthUseCases>([] {
    // The user repository exists whenever the sign-in use cases do.
    getIt().get<UserRepository>();
    return std::make_shared<AuthUseCases>(getIt().get<AuthRepository>());
  });
  locator.registerLazySingleton<UserUseCases>(
      [] { return std::make_shared<UserUseCases>(getIt().get<UserRepository>()); });
  locator.registerLazySingleton<InfoUseCases>(
      [] { return std::make_shared<InfoUseCases>(getIt().get<InfoRepository>()); });
  locator.registerLazySingleton<CheckUseCases>(
      [] { return std::make_shared<CheckUseCases>(getIt().get<CheckRepository>()); });
  locator.registerLazySingleton<WorkspaceUseCases>(
      [] { return std::make_shared<WorkspaceUseCases>(getIt().get<WorkspaceRepository>()); });

  // Workspace data: stocks, supply plans, reports, units, products, organisations.
  locator.registerLazySingleton<WsStocksRepository>(
      [] { return std::make_shared<WsStocksRepositoryImpl>(authorizedClient()); });
  locator.registerLazySingleton<WsSupplyPlansRepository>(
      [] { return std::make_shared<WsSupplyPlansRepositoryImpl>(authorizedClient()); });
  locator.registerLazySingleton<WsReportsRepository>(
      [] { return std::make_shared<WsReportsRepositoryImpl>(authorizedClient()); });
  locator.registerLazySingleton<WsUnitsRepository>(
      [] { return std::make_shared<WsUnitsRepositoryImpl>(authorizedClient()); });
  locator.registerLazySingleton<ProductsRepository>(
      [] { return std::make_shared<ProductsRepositoryImpl>(authorizedClient()); });
  locator.registerLazySingleton<WsOrgsRepository>(
      [] { return std::make_shared<WsOrgsRepositoryImpl>(authorizedClient()); });
  locator.registerLazySingleton<WsStocksUseCases>(
      [] { return std::make_shared<WsStocksUseCases>(getIt().get<WsStocksRepository>()); });
  locator.registerLazySingleton<WsSupplyPlansUseCases>(
      [] { return std::make_shared<WsSupplyPlansUseCases>(getIt().get<WsSupplyPlansRepository>()); });
  locator.registerLazySingleton<WsReportsUseCases>(
      [] { return std::make_shared<WsReportsUseCases>(getIt().get<WsReportsRepository>()); });
  locator.registerLazySingleton<WsUnitsUseCases>(
      [] { return std::make_shared<WsUnitsUseCases>(getIt().get<WsUnitsRepository>()); });
  locator.registerLazySingleton<ProductsUseCases>(
      [] { return std::make_shared<ProductsUseCases>(getIt().get<ProductsRepository>()); });
  locator.registerLazySingleton<WsOrgsUseCases>(
      [] { return std::make_shared<WsOrgsUseCases>(getIt().get<WsOrgsRepository>()); });
  // The administration, the organisation registry, billing and the global units: user-token areas.
  locator.registerLazySingleton<RootRepository>(
      [] { return std::make_shared<RootRepositoryImpl>(authorizedClient(), getIt().get<AvatarCache>()); });
  locator.registerLazySingleton<OrgsRepository>(
      [] { return std::make_shared<OrgsRepositoryImpl>(authorizedClient()); });
  locator.registerLazySingleton<BillingRepository>(
      [] { return std::make_shared<BillingRepositoryImpl>(authorizedClient()); });
  locator.registerLazySingleton<UnitsRepository>(
      [] { return std::make_shared<UnitsRepositoryImpl>(authorizedClient()); });
  locator.registerLazySingleton<RootUseCases>(
      [] { return std::make_shared<RootUseCases>(getIt().get<RootRepository>()); });
  locator.registerLazySingleton<OrgsUseCases>(
      [] { return std::make_shared<OrgsUseCases>(getIt().get<OrgsRepository>()); });
  locator.registerLazySingleton<BillingUseCases>(
      [] { return std::make_shared<BillingUseCases>(getIt().get<BillingRepository>()); });
  locator.registerLazySingleton<UnitsUseCases>(
      [] { return std::make_shared<UnitsUseCases>(getIt().get<UnitsRepository>()); });
  // Support issues, notifications and broadcasts, documents and the converter.
  locator.registerLazySingleton<DocumentsRepository>(
      [] { return std::make_shared<DocumentsRepositoryImpl>(authorizedClient()); });
  locator.registerLazySingleton<TalvexRepository>(
      [] { return std::make_shared<TalvexRepositoryImpl>(authorizedClient()); });
  locator.registerLazySingleton<DocumentsUseCases>(
      [] { return std::make_shared<DocumentsUseCases>(getIt().get<DocumentsRepository>()); });
  locator.registerLazySingleton<TalvexUseCases>(
      [] { return std::make_shared<TalvexUseCases>(getIt().get<TalvexRepository>()); });
}
