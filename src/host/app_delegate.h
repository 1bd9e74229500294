#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/method_channel.h"

class NotificationCenter;
class HostLocalNotifications;
class QWidget;

// The program's application-wide part: it posts and withdraws the OS notifications that the
// application asks for, and hands a clicked notification back to the application over the window
// channel.
class AppDelegate : public QObject {
  Q_OBJECT

 public:
  explicit AppDelegate(std::unique_ptr<NotificationCenter> center, QObject* parent = nullptr);
  ~AppDelegate() override;

  // The program's delegate once the main window is set up; null before and after it lives. The shared
  // delegate's notification facility is the application's local notification facility.
  static AppDelegate* shared();
  static void setShared(AppDelegate* delegate);

  void setWindowChannel(std::optional<MethodChannel> channel);
  // The window that a click on a notification brings to the front.
  void setMainWindow(QWidget* window);

  // The identifiers of the notifications posted since the last clearing, in order, repeats included.
  const QStringList& notificationIds() const { return _notificationIds; }
  NotificationCenter* notificationCenter() const { return _center.get(); }

  // Posts "inbox-" + id; true when the desktop took it. An empty title gives the display name.
  QCoro::Task<bool> showInboxNotification(qint64 id, QString title, QString body, QString payload);
  // Withdraws the notifications posted since the last clearing, then all of the program's.
  void cancelInboxNotifications();

 private:
  // The user clicked one of the program's notifications.
  void didReceive(const QString& payload);

  std::unique_ptr<NotificationCenter> _center;
  std::unique_ptr<HostLocalNotifications> _localNotifications;
  std::optional<MethodChannel> _windowChannel;
  QPointer<QWidget> _mainWindow;
  QStringList _notificationIds;
};
