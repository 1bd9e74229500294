/*
 * Runs the application's session inside a test process against a given service, with stored data
 * kept in a temporary directory and an in-memory store. Construction redirects the storage first
 * and then wires the program; a restart forgets the process state and wires again over the same
 * storage, so stored values carry over. Destruction forgets the state before it undoes the
 * redirection.
 */
#include "session_harness.h"

#include "core/app_paths.h"
#include "core/secure_store.h"
#include "core/token_storage.h"
#include "data/grpc_api_client.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"
#include "memory_secure_store.h"
#include "process_state.h"
#include "routes.h"
#include "run_task.h"

namespace test {

SessionHarness::SessionHarness(FakeBackend& fake)
    : SessionHarness(QString::fromStdString(fake.target()),
                     QByteArray::fromStdString(fake.caCertificatePem())) {}

SessionHarness::SessionHarness(QString serviceTarget, QByteArray serviceCaPem)
    : secureStore(std::make_shared<MemorySecureStore>()),
      target(std::move(serviceTarget)),
      caCertificatePem(std::move(serviceCaPem)) {
  // The redirection comes before wire(), whose first step already reads the preferences.
  AppPaths::setPreferencesFileForTesting(dir.filePath(QStringLiteral("prefs.ini")));
  AppPaths::setSupportDirectoryForTesting(dir.filePath(QStringLiteral("support")));
  SecureStore::setSharedForTesting(secureStore);
  wire();
}

SessionHarness::~SessionHarness() {
  // Runs while the test store and paths are still in place; `dir` outlives this body, being a
  // member.
  forgetProcessState();
  SecureStore::setSharedForTesting(nullptr);
  AppPaths::resetForTesting();
}

void SessionHarness::restart() {
  forgetProcessState();
  wire();
}

void SessionHarness::forgetProcessState() {
  // Calls are settled before the session they belong to is forgotten.
  settleServiceCalls();
  forgetSession();
}

void SessionHarness::wire() {
  // 1. Preferences and English texts, as start-up prepares them.
  runTask(LocalStorage::init());
  // Needs the preferences loaded by the step above.
  AuthService::instance().seedSignedIn(LocalStorage::seededLoggedInUser());
  runTask(ThemeCustomizer::changeLanguage(Language::english()));
  // 2. The locator, with the base client speaking to the fake.
  setupLocator();
  auto client = std::make_shared<GrpcApiClient>(target, caCertificatePem);
  // The lambda holds the client built above, so resolving it yields that same instance.
  getIt().registerLazySingleton<ApiClient>([client] { return client; }, kBaseClient);
  // 3. The application's routes.
  NavigationService::navigatorKey().setPageSource(&getPageRoute);
}

std::optional<std::pair<QString, QString>> SessionHarness::storedTokens() const {
  // A missing key reads as an empty string, so absent and empty tokens both give nullopt.
  const QString access = secureStore->items.value(IoTokenStorage::accessTokenItem);
  const QString refresh = secureStore->items.value(IoTokenStorage::refreshTokenItem);
  if (access.isEmpty() || refresh.isEmpty()) return std::nullopt;
  return std::pair{access, refresh};
}

void waitForLandingTreeLoad(const FakeBackend& backend) {
  // On another route there is no landing load to wait for.
  if (NavigationService::navigatorKey().currentRoute() != u"/app/ws/warehouses") return;
  waitUntil([&] { return backend.callCount("/zenmor.WsStocksService/ListTopLevelStocks") > 0; });
}

}  // namespace test
