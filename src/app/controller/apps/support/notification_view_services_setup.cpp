#include "controller/apps/support/notification_view_services_setup.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/notifications_use_cases.h"
#include "helpers/services/os_notifications/inbox_notification_opener.h"
#include "helpers/utils/notification_open.h"
#include "helpers/widgets/broadcast_notification_dialog.h"
#include "helpers/widgets/notifications_inbox_panel.h"
#include "view/layouts/notifications_entry.h"

void installNotificationViewServices() {
  NotificationViewServices::instance().findById = [](QString id) {
    setupLocator();
    return getIt().get<NotificationsUseCases>()->findById(std::move(id));
  };
  setInboxNotificationOpener(&openInboxNotificationTarget);
  NotificationsEntry& entry = NotificationsEntry::instance();
  entry.bellButton = [](int size, int padding) -> QWidget* {
    return new NotificationsBellButton(buildNotificationsBellIcon(size), padding);
  };
  entry.inboxPanel = [](std::function<void()> close) -> QWidget* {
    return new NotificationsInboxPanel(std::move(close));
  };
}
