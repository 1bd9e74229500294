// The service locator: lazy singletons by type and instance name, registered once.

#include <gtest/gtest.h>

#include "core/token_storage.h"
#include "data/api_client.h"
#include "data/auth_token_manager.h"
#include "data/grpc_api_client.h"
#include "data/refreshing_api_client.h"
#include "data/ws_token_manager.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/repositories/check_repository.h"
#include "domain/repositories/user_repository.h"
#include "domain/usecases/auth_use_cases.h"
#include "domain/usecases/workspace_use_cases.h"
#include "support/memory_token_storage.h"

namespace {

// Each instance takes the next number as it is made, so made counts how often the factories ran.
struct Counter {
  static inline int made = 0;
  int id = ++made;
};

TEST(ServiceLocatorTest, LazySingletonsByTypeAndName) {
  ServiceLocator locator;
  Counter::made = 0;
  locator.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
  // The same type under another name is a registration of its own, with its own factory and its
  // own object.
  locator.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); }, QStringLiteral("other"));
  EXPECT_EQ(Counter::made, 0);  // nothing is made before the first look-up
  EXPECT_FALSE(locator.isCreated<Counter>());

  const auto first = locator.get<Counter>();
  EXPECT_EQ(locator.get<Counter>(), first);
  const auto other = locator.get<Counter>(QStringLiteral("other"));
  EXPECT_NE(other, first);
  // Three look-ups made two objects: the repeated one returned the object already there.
  EXPECT_EQ(Counter::made, 2);
  // A name nobody registered throws although the type is known under two others; nothing falls
  // back to the unnamed object.
  EXPECT_THROW(locator.get<Counter>(QStringLiteral("third")), ServiceLocator::NotRegistered);
  EXPECT_THROW(locator.get<int>(), ServiceLocator::NotRegistered);
}

TEST(ServiceLocatorTest, AFactoryMayLookUpWhatItNeedsButNotItself) {
  ServiceLocator locator;
  locator.registerLazySingleton<int>([] { return std::make_shared<int>(41); });
  // The first look-up of the long makes the int on its way, 41 + 1 = 42, so the locator must allow
  // a look-up while a factory is still running.
  locator.registerLazySingleton<long>([&locator] { return std::make_shared<long>(*locator.get<int>() + 1); });
  EXPECT_EQ(*locator.get<long>(), 42);
  EXPECT_TRUE(locator.isCreated<int>());

  // This factory asks for the very object it is making. The locator has to notice that and throw,
  // or the look-ups would nest until the stack ran out.
  locator.registerLazySingleton<double>(
      [&locator] { return std::make_shared<double>(*locator.get<double>()); });
  EXPECT_THROW(locator.get<double>(), std::logic_error);
}

TEST(SetupLocatorTest, RegistersOnceAndCreatesNothing) {
  // getIt() is shared by the whole process, so each set-up test empties it first and again at its
  // end.
  getIt().resetForTesting();
  setupLocator();
  EXPECT_TRUE(getIt().isRegistered<TokenStorage>());
  EXPECT_TRUE(getIt().isRegistered<ApiClient>(kBaseClient));
  EXPECT_TRUE(getIt().isRegistered<ApiClient>(kAuthorizedClient));
  EXPECT_TRUE(getIt().isRegistered<AuthUseCases>());
  EXPECT_TRUE(getIt().isRegistered<WorkspaceUseCases>());
  EXPECT_FALSE(getIt().isCreated<ApiClient>(kBaseClient));
  EXPECT_FALSE(getIt().isCreated<TokenStorage>());
  EXPECT_FALSE(getIt().isCreated<AuthTokenManager>());

  const auto base = getIt().get<ApiClient>(kBaseClient);
  EXPECT_NE(dynamic_cast<GrpcApiClient*>(base.get()), nullptr);
  // A second call registers nothing anew: the same objects stay.
  setupLocator();
  // The test still holds base, so a client made anew could not reuse its address; equal pointers
  // do mean the same object.
  EXPECT_EQ(getIt().get<ApiClient>(kBaseClient), base);
  getIt().resetForTesting();
}

TEST(SetupLocatorTest, LookUpsCreateWhatTheyNeed) {
  getIt().resetForTesting();
  setupLocator();
  // setupLocator() registers a token storage too, so the in-memory one comes after it, and before
  // the first look-up that could create a storage.
  getIt().registerLazySingleton<TokenStorage>([] { return std::make_shared<test::MemoryTokenStorage>(); });

  // The sign-in use cases bring the user repository with them.
  getIt().get<AuthUseCases>();
  EXPECT_TRUE(getIt().isCreated<UserRepository>());
  EXPECT_TRUE(getIt().isCreated<AuthTokenManager>());
  // Checked before the workspace look-up below, which creates this manager.
  EXPECT_FALSE(getIt().isCreated<WsTokenManager>());
  // The workspace use cases need the workspace token manager and the authorised client.
  getIt().get<WorkspaceUseCases>();
  EXPECT_TRUE(getIt().isCreated<WsTokenManager>());
  const auto authorized = getIt().get<ApiClient>(kAuthorizedClient);
  EXPECT_NE(authorized, getIt().get<ApiClient>(kBaseClient));
  EXPECT_NE(dynamic_cast<RefreshingApiClient*>(authorized.get()), nullptr);
  EXPECT_FALSE(getIt().isCreated<CheckRepository>());
  getIt().resetForTesting();
}

}  // namespace
