#pragma once

// The desktop's notification server (org.freedesktop.Notifications) on a bus connection of its own,
// for tests on a private session bus: it records what it is asked to show and close, and sends the
// clicks and dismissals a user would make.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace test {

class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
  static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

  struct Notification {
    QString appName;
    uint replacesId;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    uint id;
  };

  explicit FakeNotificationServer(QStringList capabilities);
  ~FakeNotificationServer() override;

  // Takes the server's name on the bus; false when it could not.
  bool start();
  void stop();

  // The user clicks the notification (the "default" action) or one of its actions.
  void click(uint id, const QString& action = QStringLiteral("default"));
  // The user dismisses it.
  void dismiss(uint id);

  QList<Notification> notified;
  QList<uint> closed;

 public slots:
  QStringList GetCapabilities() { return _capabilities; }
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
  void CloseNotification(uint id) { closed.append(id); }

 private:
  QStringList _capabilities;
  QDBusConnection _bus;
  uint _lastId = 100;
};

}  // namespace test
