#include "main.h"

#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <utility>

#include "controller/documents_access.h"
#include "core/dev_log.h"
#include "core/launch_in.h"
#include "core/legal_bundle_cache.h"
#include "core/startup_timeline.h"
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
#include "helpers/widgets/kit/cover_picture.h"
#include "helpers/widgets/kit/my_form_validator.h"
#include "my_app.h"
#include "startup_hooks.h"
#include "view/apps/users/profile_screen.h"
#include "view/layouts/auth_layout.h"
#include "widgets/legal_footer.h"

namespace {
QStringList& steps() {
  static QStringList list;
  return list;
}

// Which start of this process the steps belong to (tests start the application many times over).
quint64& startNumber() {
  static quint64 number = 0;
  return number;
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

QCoro::Task<> fetchLegalBundle() {
  const quint64 start = startNumber();
  auto fetching = LegalBundleCache::instance().fetch(&cacheCurrentLegalBundle);
  co_await std::move(fetching);
  if (start == startNumber()) done("legalBundle");
}

// Runs `work` once, after the first frame of `root` has been drawn. A root that is not shown draws no
// frame: the work runs on the next turn of the event loop, as it does when no frame came within a
// second (a window started minimised).
class AfterFirstFrame : public QObject {
 public:
  AfterFirstFrame(QWidget* root, std::function<void()> work) : QObject(root), _work(std::move(work)) {
    // The root itself is shown on a later turn when it has just been put into a shown window.
    if (!root->window()->isVisible()) {
      runSoon();
      return;
    }
    root->installEventFilter(this);
    QTimer::singleShot(kFrameWait, this, [this] { runSoon(); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The root is painted first in its frame: the work waits until the frame is done.
    if (event->type() == QEvent::Paint) runSoon();
    return false;
  }

 private:
  static constexpr std::chrono::milliseconds kFrameWait{1000};

  // On the next turn, while the root is there.
  void runSoon() {
    if (_scheduled) return;
    _scheduled = true;
    QTimer::singleShot(0, this, [this] {
      const std::function<void()> work = std::exchange(_work, nullptr);
      deleteLater();
      work();
    });
  }

  std::function<void()> _work;
  bool _scheduled = false;
};

void afterFirstFrame(QWidget* root, std::function<void()> work) {
  new AfterFirstFrame(root, std::move(work));
}
}  // namespace

const QStringList& appStartupSteps() {
  return steps();
}

QCoro::Task<> appMain(QStringList arguments, QMainWindow* windowArgument) {
  QPointer<QMainWindow> window(windowArgument);
  steps().clear();
  ++startNumber();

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
    {
      const startup_timeline::Scope timed(startup_timeline::kSettings);
      co_await LocalStorage::init();
      ThemeCustomizer::restoreSaved();
      AuthService::instance().seedSignedIn(LocalStorage::seededLoggedInUser());
    }
    // Signed out when the program last ended: the first screen is most likely a sign-in page, whose
    // picture is decoded on a worker thread meanwhile.
    if (window && window->isVisible() && !LocalStorage::seededLoggedInUser()) {
      CoverPicture::prepare(AuthLayout::picturePath(), window->size() * window->devicePixelRatio());
    }
    done(step = "LocalStorage.init");
    // 5. Clients, token managers, repositories and use cases.
    setupLocator();
    installWorkspaceDocumentsDialogs();
    installSessionBackgroundServices();
    installProfileScreen();
    done(step = "setupLocator");
    // 6. The language: saved, else the platform's, else English.
    {
      const startup_timeline::Scope timed(startup_timeline::kSettings);
      ThemeCustomizer::instance().currentLanguage = co_await Language::init();
    }
    done(step = "Language.init");
    // 7. Its translations and messages.
    {
      const startup_timeline::Scope timed(startup_timeline::kTranslations);
      co_await ThemeCustomizer::changeLanguage(ThemeCustomizer::instance().currentLanguage);
    }
    done(step = "ThemeCustomizer.changeLanguage");
    // 8. The saved session, restored or cleared.
    co_await AuthService::instance().bootstrap();
    done(step = "AuthService.bootstrap");
    // 9. Fonts, text styles, theme and palettes. (The current legal bundle, which no first screen
    // shows, is fetched after the first frame: see 13.)
    {
      const startup_timeline::Scope timed(startup_timeline::kFonts);
      AppStyle::init(ThemeCustomizer::instance().themeMode);
    }
    wireUiKit();
    done(step = "AppStyle.init");
    // 10. OS notifications, and the notification that launched the program.
    co_await initOsNotifications();
    done(step = "OsNotificationsService.init");
    // 11. Cloud push listeners (nothing on the desktop).
    co_await listenFcmNotificationOpens();
    co_await listenFcmForegroundMessages();
    done(step = "listenFcm");
  } catch (const std::exception& e) {
    // The root view still runs: what failed reports itself where it is used.
    qCCritical(lcApp).noquote() << "start-up failed after" << step << ":" << e.what();
  } catch (...) {
    qCCritical(lcApp).noquote() << "start-up failed after" << step;
  }
  // 12. The root view, on the initial route.
  if (!window) co_return;
  auto* app = new MyApp();
  {
    const startup_timeline::Scope timed(startup_timeline::kFirstScreen);
    window->setCentralWidget(app);
    app->start();
  }
  done("runApp");
  // 13. After the first frame: the current legal bundle (its first remote call starts gRPC), and the
  // push start hook once more. Sign-up and the OAuth page wait for the bundle if they need it sooner.
  afterFirstFrame(app, [] {
    CoverPicture::forgetPrepared();
    launchIn(nullptr, fetchLegalBundle(), QStringLiteral("legal bundle"));
    launchIn(nullptr, initFcmMessaging(), QStringLiteral("push start"));
  });
}
