#include "freedesktop_notification_center.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

#include <qcoro/qcorodbuspendingreply.h>

#include "display_name.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action that a click on the notification itself invokes.
const QString kDefaultAction = QStringLiteral("default");

QDBusMessage serverCall(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// The body may be read as markup by servers that say so; the server's texts are plain text.
QString bodyForServer(const QString& body, bool serverReadsMarkup) {
  return serverReadsMarkup ? body.toHtmlEscaped() : body;
}

}  // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(std::optional<QDBusConnection> bus,
                                                             QObject* parent)
    : NotificationCenter(parent), _bus(std::move(bus)) {}

QDBusConnection& FreedesktopNotificationCenter::listeningBus() {
  if (!_bus) _bus = QDBusConnection::sessionBus();
  if (!_listening) {
    // Only the program's own notifications answer clicks and closings, so the server's signals matter
    // from its first notification on: listening from start-up cost the first frame two calls on the bus.
    // Bound to the server's name: signals of anyone else on the bus do not arrive here.
    _listening = true;
    _bus->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    _bus->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
  }
  return *_bus;
}

QCoro::Task<bool> FreedesktopNotificationCenter::add(HostNotification notification) {
  QPointer<FreedesktopNotificationCenter> self(this);
  QDBusConnection bus = listeningBus();

  // Asked every time: the server may have been replaced since the last notification.
  QDBusPendingReply<QStringList> capabilities = bus.asyncCall(serverCall(QStringLiteral("GetCapabilities")));
  co_await capabilities;
  // Unknown capabilities: escaping is the safe side.
  const bool serverReadsMarkup =
      capabilities.isError() || capabilities.value().contains(QStringLiteral("body-markup"));
  if (!self) co_return false;

  const uint replaces = _numberByIdentifier.value(notification.identifier, 0);
  QDBusMessage notify = serverCall(QStringLiteral("Notify"));
  notify << hostDisplayName() << replaces << QString() << notification.title
         << bodyForServer(notification.body, serverReadsMarkup) << QStringList{kDefaultAction, QString()}
         << QVariantMap{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}} << -1;
  QDBusPendingReply<uint> posted = bus.asyncCall(notify);
  co_await posted;
  if (!self || posted.isError()) co_return false;

  const uint number = posted.value();
  if (replaces != 0 && replaces != number) forget(replaces);
  _posted.insert(number, Posted{notification.identifier, notification.payload});
  _numberByIdentifier.insert(notification.identifier, number);
  co_return true;
}

void FreedesktopNotificationCenter::remove(const QStringList& identifiers) {
  for (const QString& identifier : identifiers) {
    const auto it = _numberByIdentifier.constFind(identifier);
    if (it == _numberByIdentifier.cend()) continue;
    const uint number = it.value();
    forget(number);
    closeOnServer(number);
  }
}

void FreedesktopNotificationCenter::removeAll() {
  const QList<uint> numbers = _posted.keys();
  _posted.clear();
  _numberByIdentifier.clear();
  for (uint number : numbers) closeOnServer(number);
}

void FreedesktopNotificationCenter::onActionInvoked(uint notificationId, const QString& actionKey) {
  // The server tells every client about every click: only the program's own notifications count.
  const auto it = _posted.constFind(notificationId);
  if (it == _posted.cend() || actionKey != kDefaultAction) return;
  emit activated(it->payload);
}

void FreedesktopNotificationCenter::onNotificationClosed(uint notificationId, uint) {
  forget(notificationId);
}

void FreedesktopNotificationCenter::closeOnServer(uint notificationId) {
  QDBusMessage close = serverCall(QStringLiteral("CloseNotification"));
  close << notificationId;
  listeningBus().send(close);
}

void FreedesktopNotificationCenter::forget(uint notificationId) {
  const auto it = _posted.constFind(notificationId);
  if (it == _posted.cend()) return;
  if (_numberByIdentifier.value(it->identifier) == notificationId) _numberByIdentifier.remove(it->identifier);
  _posted.erase(it);
}
