#include "helpers/services/os_notifications/app_icon_badge.h"

namespace {
AppIconBadge* testBadge = nullptr;
}  // namespace

AppIconBadge& AppIconBadge::instance() {
  // The Linux desktops have no common icon badge.
  static NoAppIconBadge desktopBadge;
  return testBadge ? *testBadge : desktopBadge;
}

void AppIconBadge::setInstanceForTesting(AppIconBadge* badge) {
  testBadge = badge;
}
