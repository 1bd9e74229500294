#pragma once

#include <QDBusConnection>
#include <QHash>

#include <optional>

#include "notification_center.h"

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus). The server numbers the notifications; this keeps which number is which of the
// program's notifications, so that only the program's own notifications are withdrawn or answer
// a click.
class FreedesktopNotificationCenter : public NotificationCenter {
  Q_OBJECT

 public:
  // `bus`: the session bus when none is given, taken when the first notification is posted.
  explicit FreedesktopNotificationCenter(std::optional<QDBusConnection> bus = std::nullopt,
                                         QObject* parent = nullptr);

  QCoro::Task<bool> add(HostNotification notification) override;
  void remove(const QStringList& identifiers) override;
  void removeAll() override;

 private slots:
  void onActionInvoked(uint notificationId, const QString& actionKey);
  void onNotificationClosed(uint notificationId, uint reason);

 private:
  struct Posted {
    QString identifier;
    QString payload;
  };

  // The bus, with the server's signals about clicks and closings listened to.
  QDBusConnection& listeningBus();
  void closeOnServer(uint notificationId);
  void forget(uint notificationId);

  std::optional<QDBusConnection> _bus;
  bool _listening = false;
  QHash<uint, Posted> _posted;               // by the server's number
  QHash<QString, uint> _numberByIdentifier;  // the server's number of each identifier
};
