#include "main.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "controller/documents_access.h"
#include "core/dev_log.h"
#include "core/launch_in.h"
#include "core/legal_bundle_cache.h"
#include "data/api_client.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/services/url_service.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/my_form_validator.h"
#include "my_app.h"
#include "startup_hooks.h"
#include "view/apps/users/profile_screen.h"
#include "widgets/legal_footer.h"

namespace {
QStringList& steps() {
  static QStringList list;
  return list;
}

// Ties the UI kit to the services it reports through: form errors become snackbars, footer links open
// through the URL service.
void wireUiKit() {
  MyFormValidator::setErrorPresenter(
      [](const QString& text) { AppTooltipNotifier::instance().showErrorText(text); });
  LegalFooter::setLinkHandler([](const QString& link) {
    launchIn(nullptr, UrlService::goToUrl(link), QStringLiteral("opening a footer link"));
  });
}

// Fetches the current legal bundle through "baseClient" and caches it. Every failure (look-up, call,
// store) is ignored: nothing is cached then.
QCoro::Task<> cacheCurrentLegalBundle() {
  try {
    const std::shared_ptr<ApiClient> client = getIt().get<ApiClient>(kBaseClient);
    auto fetch = client->getCurrentLegalBundle();
    LegalBundle bundle = co_await std::move(fetch);
    LegalBundleCache::instance().setCached(std::move(bundle));
  } catch (const std::exception& e) {
    qCInfo(lcApp).noquote() << "start-up: no legal bundle:" << e.what();
  } catch (...) {
    qCInfo(lcApp).noquote() << "start-up: no legal bundle";
  }
}

void done(const char* step) {
  steps().append(QString::fromLatin1(step));
  qCDebug(lcApp) << "start-up:" << step;
}
}  // namespace

const QStringList& appStartupSteps() {
  return steps();
}

QCoro::Task<> appMain(QStringList arguments, QMainWindow* windowArgument) {
  QPointer<QMainWindow> window(windowArgument);
  steps().clear();

  // 1. A web-view window's title bar runs nothing of the application.
  if (consumeDesktopWebViewTitleBar(arguments)) {
    done("titleBar");
    co_return;
  }
  const char* step = "bind";
  try {
    // 2. The toolkit is bound: the host created the application object and the window.
    done(step = "bind");
    // 3. Cloud push start (nothing on the desktop).
    co_await initFcmMessaging();
    done(step = "initFcmMessaging");
    // 4. Preferences: the saved signed-in flag and theme.
    co_await LocalStorage::init();
    ThemeCustomizer::restoreSaved();
    AuthService::instance().seedSignedIn(LocalStorage::seededLoggedInUser());
    done(step = "LocalStorage.init");
    // 5. Clients, token managers, repositories and use cases.
    setupLocator();
    installWorkspaceDocumentsDialogs();
    installSessionBackgroundServices();
    installProfileScreen();
    done(step = "setupLocator");
    // 6. The language: saved, else the platform's, else English.
    ThemeCustomizer::instance().currentLanguage = co_await Language::init();
    done(step = "Language.init");
    // 7. Its translations and messages.
    co_await ThemeCustomizer::changeLanguage(ThemeCustomizer::instance().currentLanguage);
    done(step = "ThemeCustomizer.changeLanguage");
    // 8. The saved session, restored or cleared.
    co_await AuthService::instance().bootstrap();
    done(step = "AuthService.bootstrap");
    // 9. The current legal bundle; start-up goes on without it.
    co_await cacheCurrentLegalBundle();
    done(step = "legalBundle");
    // 10. Fonts, text styles, theme and palettes.
    AppStyle::init(ThemeCustomizer::instance().themeMode);
    wireUiKit();
    done(step = "AppStyle.init");
    // 11. OS notifications, and the notification that launched the program.
    co_await initOsNotifications();
    done(step = "OsNotificationsService.init");
    // 12. Cloud push listeners (nothing on the desktop).
    co_await listenFcmNotificationOpens();
    co_await listenFcmForegroundMessages();
    done(step = "listenFcm");
  } catch (const std::exception& e) {
    // The root view still runs: what failed reports itself where it is used.
    qCCritical(lcApp).noquote() << "start-up failed after" << step << ":" << e.what();
  } catch (...) {
    qCCritical(lcApp).noquote() << "start-up failed after" << step;
  }
  // 13. The root view, on the initial route.
  if (!window) co_return;
  auto* app = new MyApp();
  window->setCentralWidget(app);
  app->start();
  done("runApp");
  // 14. After the first frame, the push start hook once more.
  QTimer::singleShot(0, [] { launchIn(nullptr, initFcmMessaging(), QStringLiteral("push start")); });
}
