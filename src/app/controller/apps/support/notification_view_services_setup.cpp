/*
 * Connects the notification views with a lookup by id through the use cases and with the function
 * that opens an inbox notification.
 */
#include "controller/apps/support/notification_view_services_setup.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/notifications_use_cases.h"
#include "helpers/services/os_notifications/inbox_notification_opener.h"
#include "helpers/utils/notification_open.h"
#include "helpers/widgets/inbox/broadcast_notification_dialog.h"

void installNotificationViewServices() {
  NotificationViewServices::instance().findById = [](QString id) {
    // Runs at each lookup, before the use cases are resolved.
    setupLocator();
    return getIt().get<NotificationsUseCases>()->findById(std::move(id));
  };
  setInboxNotificationOpener(&openInboxNotificationTarget);
}
