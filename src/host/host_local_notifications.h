#pragma once

#include <QPointer>

#include "helpers/services/os_notifications/local_notifications.h"
#include "notification_center.h"

// The application's own notification facility, registered by the host: it posts through the host's
// notification centre (the one client of the desktop's notification server), so its notifications
// are withdrawn and clicked like the host's own. Clicks reach the application through the host's
// delegate over the window channel, so the facility reports none itself; the desktop does not start
// the program from a notification, so there are no launch details.
class HostLocalNotifications : public LocalNotifications {
 public:
  explicit HostLocalNotifications(NotificationCenter* center) : _center(center) {}

  QCoro::Task<> initialize(std::function<void(QString payload)> onTap) override;
  QCoro::Task<std::optional<QString>> launchPayload() override;
  QCoro::Task<> requestAlertPermission() override;
  QCoro::Task<bool> show(qint64 id, QString title, QString body, LocalNotificationDetails details,
                         QString payload) override;
  QCoro::Task<> cancelAll() override;

 private:
  QPointer<NotificationCenter> _center;
};
