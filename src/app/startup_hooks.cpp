#include "startup_hooks.h"

bool consumeDesktopWebViewTitleBar(const QStringList& arguments) {
  if (arguments.size() < 3 || arguments.at(1) != u"web_view_title_bar") return false;
  bool isWindowId = false;
  arguments.at(2).toLongLong(&isWindowId);
  // The title bar would run here; the host draws its web-view windows' title bars itself.
  return isWindowId;
}

QCoro::Task<> initFcmMessaging() {
  co_return;
}
QCoro::Task<> listenFcmNotificationOpens() {
  co_return;
}
QCoro::Task<> listenFcmForegroundMessages() {
  co_return;
}

QCoro::Task<> initOsNotifications() {
  co_return;
}

QCoro::Task<> refreshPushRegistrationLanguage() {
  co_return;
}
