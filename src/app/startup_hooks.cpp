#include "startup_hooks.h"

#include "core/dev_log.h"
#include "core/legal_bundle_cache.h"
#include "data/api_client.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/entities/legal.h"

bool consumeDesktopWebViewTitleBar(const QStringList& arguments) {
  if (arguments.size() < 3 || arguments.at(1) != u"web_view_title_bar") return false;
  bool isWindowId = false;
  arguments.at(2).toLongLong(&isWindowId);
  // The title bar would run here; the host draws its web-view windows' title bars itself.
  return isWindowId;
}

QCoro::Task<> initFcmMessaging() { co_return; }
QCoro::Task<> listenFcmNotificationOpens() { co_return; }
QCoro::Task<> listenFcmForegroundMessages() { co_return; }

QCoro::Task<> cacheCurrentLegalBundle() {
  try {
    setupLocator();
    // The public call, without a token and without renewal.
    auto fetch = getIt().get<ApiClient>(QStringLiteral("baseClient"))->getCurrentLegalBundle();
    LegalBundleCache::instance().setBundle(co_await std::move(fetch));
  } catch (const std::exception& e) {
    qCInfo(lcApp).noquote() << "the legal bundle could not be loaded:" << e.what();
  }
}

QCoro::Task<> initOsNotifications() { co_return; }

QCoro::Task<> refreshPushRegistrationLanguage() { co_return; }
