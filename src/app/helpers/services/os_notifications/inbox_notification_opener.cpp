#include "helpers/services/os_notifications/inbox_notification_opener.h"

#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/utils/os_notification_payload.h"

namespace {

InboxNotificationOpener& installedOpener() {
  static InboxNotificationOpener opener;
  return opener;
}

QCoro::Task<> openNotificationsPage(QString payload) {
  const QString id = decodeOsNotificationPayload(payload).value(QStringLiteral("id")).trimmed();
  if (!id.isEmpty()) {
    launchIn(nullptr, NotificationsInboxService::instance().markRead(id),
             QStringLiteral("marking a clicked notification read"));
  }
  NavigationService::navigatorKey().toNamed(QStringLiteral("/app/notifications"));
  co_return;
}

}  // namespace

QCoro::Task<> openInboxNotificationFromPayload(QString payload) {
  if (const InboxNotificationOpener opener = installedOpener()) {
    auto opening = opener(std::move(payload));
    co_await std::move(opening);
    co_return;
  }
  co_await openNotificationsPage(std::move(payload));
}

void setInboxNotificationOpener(InboxNotificationOpener opener) {
  installedOpener() = std::move(opener);
}
