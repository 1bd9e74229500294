#include "program_on_fake_test.h"

#include <QCoreApplication>

#include "core/app_paths.h"
#include "data/grpc_api_client.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "fake_backend/fake_client.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/session_services.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"
#include "support/memory_token_storage.h"
#include "support/run_task.h"

namespace test {

void ProgramOnFakeTest::SetUp() {
  ASSERT_TRUE(dir.isValid());
  AppPaths::setPreferencesFileForTesting(dir.filePath(QStringLiteral("prefs.ini")));
  AppPaths::setPreferredLocalesForTesting({locale()});
  LocalStorage::resetForTesting();
  ThemeCustomizer::resetForTesting();
  getIt().resetForTesting();
  setupLocator();
  std::shared_ptr<GrpcApiClient> client = grpcClientFor(backend);
  getIt().registerLazySingleton<ApiClient>([client] { return client; }, kBaseClient);
  getIt().registerLazySingleton<TokenStorage>([] { return std::make_shared<MemoryTokenStorage>(); });
}

void ProgramOnFakeTest::TearDown() {
  settleServiceCalls();
  delete window;
  NavigationService::navigatorKey().resetForTesting();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  AuthService::instance().resetForTesting();
  SessionServices::instance().resetForTesting();
  SystemInfoService::instance().clear();
  getIt().resetForTesting();
  LocalStorage::resetForTesting();
  AppPaths::resetForTesting();
}

}  // namespace test
