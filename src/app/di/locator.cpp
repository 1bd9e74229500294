#include "di/locator.h"

#include "core/token_storage.h"
#include "data/api_client.h"
#include "data/auth_token_manager.h"
#include "data/grpc_api_client.h"
#include "data/refreshing_api_client.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/check_repository_impl.h"
#include "data/repositories/info_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "data/repositories/workspace_repository_impl.h"
#include "data/ws_token_manager.h"
#include "di/service_locator.h"
#include "domain/usecases/auth_use_cases.h"
#include "domain/usecases/check_use_cases.h"
#include "domain/usecases/info_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "domain/usecases/workspace_use_cases.h"
#include "helpers/services/auth_service.h"
#include "helpers/services/avatar_cache.h"
#include "helpers/services/workspace_session_service.h"

namespace {
// The flow that ends a session the service no longer accepts, with its dialog.
QCoro::Task<> expireSession() {
  return AuthService::instance().handleSessionExpired(/*silent=*/false);
}

std::shared_ptr<ApiClient> createAuthorizedClient() {
  ServiceLocator& locator = getIt();
  auto tokens = locator.get<AuthTokenManager>();
  auto wsTokens = locator.get<WsTokenManager>();
  RefreshingApiClient::Callbacks callbacks;
  callbacks.readTokens = [tokens]() -> std::optional<TokenPairModel> {
    const std::optional<TokenPair> pair = tokens->cached();
    if (!pair) return std::nullopt;
    return toModel(*pair);
  };
  callbacks.saveTokens = [tokens](TokenPairModel pair) { return tokens->save(pair.toDomain()); };
  // Both pairs: the workspace pair is held by the same manager.
  callbacks.clearTokens = [tokens] { return tokens->clear(); };
  callbacks.sessionExpired = &expireSession;
  callbacks.readWsTokens = [wsTokens] { return wsTokens->cachedModel(); };
  callbacks.saveWsTokens = [wsTokens](TokenPairModel pair) -> QCoro::Task<> {
    wsTokens->save(pair.toDomain());
    co_return;
  };
  // The reconnect goes through the authorised client itself, looked up when it runs.
  callbacks.reconnectWs = [] {
    return RefreshingApiClient::reconnectThrough(getIt().get<ApiClient>(kAuthorizedClient), [] {
      return WorkspaceSessionService::instance().workspaceId();
    })();
  };
  return std::make_shared<RefreshingApiClient>(locator.get<ApiClient>(kBaseClient), std::move(callbacks));
}
}  // namespace

void setupLocator() {
  ServiceLocator& locator = getIt();
  // Registrations are made all at once, so one of them tells whether they all are.
  if (locator.isRegistered<TokenStorage>()) return;

  locator.registerLazySingleton<TokenStorage>([] { return createTokenStorage(); });
  locator.registerLazySingleton<ApiClient>([] { return std::make_shared<GrpcApiClient>(); }, kBaseClient);

  // Tokens, the authorised client and the avatar cache.
  locator.registerLazySingleton<AuthTokenManager>(
      [] { return std::make_shared<AuthTokenManager>(getIt().get<TokenStorage>()); });
  locator.registerLazySingleton<WsTokenManager>(
      [] { return std::make_shared<WsTokenManager>(getIt().get<AuthTokenManager>()); });
  locator.registerLazySingleton<ApiClient>(&createAuthorizedClient, kAuthorizedClient);
  locator.registerLazySingleton<AvatarCache>([] { return std::make_shared<AvatarCache>(); });

  // Repositories.
  locator.registerLazySingleton<AuthRepository>([] {
    return std::make_shared<AuthRepositoryImpl>(getIt().get<ApiClient>(kBaseClient),
                                                getIt().get<AuthTokenManager>(), &expireSession);
  });
  locator.registerLazySingleton<UserRepository>([] {
    return std::make_shared<UserRepositoryImpl>(getIt().get<ApiClient>(kAuthorizedClient),
                                                getIt().get<AuthTokenManager>(), getIt().get<AvatarCache>());
  });
  locator.registerLazySingleton<InfoRepository>(
      [] { return std::make_shared<InfoRepositoryImpl>(getIt().get<ApiClient>(kBaseClient)); });
  locator.registerLazySingleton<CheckRepository>(
      [] { return std::make_shared<CheckRepositoryImpl>(getIt().get<ApiClient>(kBaseClient)); });
  locator.registerLazySingleton<WorkspaceRepository>([] {
    return std::make_shared<WorkspaceRepositoryImpl>(
        getIt().get<ApiClient>(kAuthorizedClient), getIt().get<ApiClient>(kBaseClient),
        getIt().get<AuthTokenManager>(), getIt().get<WsTokenManager>());
  });

  // Use cases.
  locator.registerLazySingleton<AuthUseCases>(
      [] { return std::make_shared<AuthUseCases>(getIt().get<AuthRepository>()); });
  locator.registerLazySingleton<UserUseCases>(
      [] { return std::make_shared<UserUseCases>(getIt().get<UserRepository>()); });
  locator.registerLazySingleton<InfoUseCases>(
      [] { return std::make_shared<InfoUseCases>(getIt().get<InfoRepository>()); });
  locator.registerLazySingleton<CheckUseCases>(
      [] { return std::make_shared<CheckUseCases>(getIt().get<CheckRepository>()); });
  locator.registerLazySingleton<WorkspaceUseCases>(
      [] { return std::make_shared<WorkspaceUseCases>(getIt().get<WorkspaceRepository>()); });
}
