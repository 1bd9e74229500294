#pragma once

#include <QDBusConnection>
#include <QHash>

#include "notification_center.h"

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus). The server numbers the notifications; this keeps which number is which of the
// program's notifications, so that only the program's own notifications are withdrawn or answer
// a click.
class FreedesktopNotificationCenter : public NotificationCenter {
  Q_OBJECT

 public:
  explicit FreedesktopNotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(),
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

  void closeOnServer(uint notificationId);
  void forget(uint notificationId);

  QDBusConnection _bus;
  QHash<uint, Posted> _posted;               // by the server's number
  QHash<QString, uint> _numberByIdentifier;  // the server's number of each identifier
};
