/*
 * Passes the application's notification calls on to the host's notification centre.
 * Initialization, launch payload and permission requests complete at once without touching it.
 */
#include "host_local_notifications.h"

QCoro::Task<> HostLocalNotifications::initialize(std::function<void(QString)>) {
  co_return;
}

QCoro::Task<std::optional<QString>> HostLocalNotifications::launchPayload() {
  co_return std::nullopt;
}

QCoro::Task<> HostLocalNotifications::requestAlertPermission() {
  // The desktop's notification server asks nobody.
  co_return;
}

// Id 7 becomes "inbox-7", the same identifier that AppDelegate::showInboxNotification forms, so
// either can replace the other's notification. Without a centre the result is false.
QCoro::Task<bool> HostLocalNotifications::show(qint64 id, QString title, QString body,
                                               LocalNotificationDetails, QString payload) {
  if (!_center) co_return false;
  // The host's identifier: posting the same notification again replaces it.
  HostNotification notification{QStringLiteral("inbox-") + QString::number(id), std::move(title),
                                std::move(body), std::move(payload)};
  auto adding = _center->add(std::move(notification));
  co_return co_await std::move(adding);
}

QCoro::Task<> HostLocalNotifications::cancelAll() {
  if (_center) _center->removeAll();
  co_return;
}
