#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The platform's own notification facility, the fallback when the host program does not post a
// notification itself. The desktop's implementation is registered by the host program (it posts
// through the host's notification centre, so there is one client of the desktop's notification
// server); without a host, the facility is absent: it initialises, posts nothing and has no launch
// details.

// How a posted notification presents itself.
struct LocalNotificationDetails {
  bool presentAlert = true;
  bool presentBadge = true;
  bool presentSound = true;
  bool presentBanner = true;
  bool presentList = true;
  int badgeNumber = 0;
};

class LocalNotifications {
 public:
  virtual ~LocalNotifications() = default;

  // Prepares the facility without asking for permission; `onTap` receives the payload of a clicked
  // notification that the facility itself reports. Throws when the facility cannot be prepared.
  virtual QCoro::Task<> initialize(std::function<void(QString payload)> onTap) = 0;
  // The payload of the notification whose click started the program; nothing when none did.
  virtual QCoro::Task<std::optional<QString>> launchPayload() = 0;
  // Asks for alert, badge and sound permission where the platform asks for it (macOS); the answer
  // is not used. Platforms without such a request complete at once.
  virtual QCoro::Task<> requestAlertPermission() = 0;
  // Posts the notification; false when the facility refused it. Throws on a failure of the facility.
  virtual QCoro::Task<bool> show(qint64 id, QString title, QString body, LocalNotificationDetails details,
                                 QString payload) = 0;
  // Withdraws every notification the facility posted.
  virtual QCoro::Task<> cancelAll() = 0;

  // The facility in use: the registered one, else the absent one.
  static LocalNotifications& shared();
  // Registers the platform's facility (not owned); null unregisters it.
  static void setShared(LocalNotifications* facility);
};

// The status of the permission to post notifications.
enum class NotificationPermissionStatus { granted, denied, permanentlyDenied };

// The platform's notification permission. The Linux desktops ask nobody: it is always granted.
class NotificationPermission {
 public:
  virtual ~NotificationPermission() = default;
  virtual QCoro::Task<NotificationPermissionStatus> status() = 0;
  virtual QCoro::Task<NotificationPermissionStatus> request() = 0;

  static NotificationPermission& shared();
  // Test seam: replaces the platform's permission (not owned); null restores it.
  static void setSharedForTesting(NotificationPermission* permission);
};
