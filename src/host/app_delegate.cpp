/*
 * Links the application to desktop notifications. Posts go out through the notification centre; a
 * click returns by its activated signal to didReceive, which informs the application over the
 * window channel and raises the main window. Sharing a delegate also shares its local notification
 * object.
 */
#include "app_delegate.h"

#include <QWidget>

#include "display_name.h"
#include "host_local_notifications.h"
#include "notification_center.h"

namespace {
QPointer<AppDelegate> sharedDelegate;
}  // namespace

// _center is declared before _localNotifications, so it exists when its raw pointer is handed over
// and is destroyed after its user.
AppDelegate::AppDelegate(std::unique_ptr<NotificationCenter> center, QObject* parent)
    : QObject(parent),
      _center(std::move(center)),
      _localNotifications(std::make_unique<HostLocalNotifications>(_center.get())) {
  connect(_center.get(), &NotificationCenter::activated, this, &AppDelegate::didReceive);
}

AppDelegate::~AppDelegate() {
  // Withdraws the shared pointers while the members still exist; a delegate that is no longer
  // shared leaves its successor in place.
  if (sharedDelegate == this) setShared(nullptr);
}

AppDelegate* AppDelegate::shared() {
  return sharedDelegate;
}

void AppDelegate::setShared(AppDelegate* delegate) {
  sharedDelegate = delegate;
  LocalNotifications::setShared(delegate ? delegate->_localNotifications.get() : nullptr);
}

void AppDelegate::setWindowChannel(std::optional<MethodChannel> channel) {
  _windowChannel = std::move(channel);
}

void AppDelegate::setMainWindow(QWidget* window) {
  _mainWindow = window;
}

QCoro::Task<bool> AppDelegate::showInboxNotification(qint64 id, QString title, QString body,
                                                     QString payload) {
  QPointer<AppDelegate> self(this);
  const QString identifier = QStringLiteral("inbox-") + QString::number(id);
  HostNotification notification{identifier, title.isEmpty() ? hostDisplayName() : title, std::move(body),
                                std::move(payload)};
  auto adding = _center->add(std::move(notification));
  const bool posted = co_await adding;
  // The delegate may be destroyed during the wait, so self is checked before a member is touched.
  if (!posted || !self) co_return false;
  _notificationIds.append(identifier);
  co_return true;
}

void AppDelegate::cancelInboxNotifications() {
  if (!_notificationIds.isEmpty()) {
    _center->remove(_notificationIds);
    _notificationIds.clear();
  }
  _center->removeAll();
}

void AppDelegate::didReceive(const QString& payload) {
  // Without a payload or channel nothing is sent, but the window still comes forward.
  if (!payload.isEmpty() && _windowChannel) {
    _windowChannel->invokeMethodNoReply(QStringLiteral("notificationTapped"), payload);
  }
  if (QWidget* window = _mainWindow) {
    // Clears only the minimized bit, so a maximized window stays maximized.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
  }
}
