#include "helpers/services/os_notifications/local_notifications.h"

namespace {

// No facility: prepared at once, posts nothing.
class AbsentLocalNotifications : public LocalNotifications {
 public:
  QCoro::Task<> initialize(std::function<void(QString)>) override { co_return; }
  QCoro::Task<std::optional<QString>> launchPayload() override { co_return std::nullopt; }
  QCoro::Task<> requestAlertPermission() override { co_return; }
  QCoro::Task<bool> show(qint64, QString, QString, LocalNotificationDetails, QString) override {
    co_return false;
  }
  QCoro::Task<> cancelAll() override { co_return; }
};

class AlwaysGrantedPermission : public NotificationPermission {
 public:
  QCoro::Task<NotificationPermissionStatus> status() override {
    co_return NotificationPermissionStatus::granted;
  }
  QCoro::Task<NotificationPermissionStatus> request() override {
    co_return NotificationPermissionStatus::granted;
  }
};

LocalNotifications* registeredFacility = nullptr;
NotificationPermission* testPermission = nullptr;

}  // namespace

LocalNotifications& LocalNotifications::shared() {
  static AbsentLocalNotifications absent;
  return registeredFacility ? *registeredFacility : absent;
}

void LocalNotifications::setShared(LocalNotifications* facility) {
  registeredFacility = facility;
}

NotificationPermission& NotificationPermission::shared() {
  static AlwaysGrantedPermission desktop;
  return testPermission ? *testPermission : desktop;
}

void NotificationPermission::setSharedForTesting(NotificationPermission* permission) {
  testPermission = permission;
}
