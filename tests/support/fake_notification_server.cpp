/*
 * Plays the notification service over a named bus connection: incoming Notify calls are recorded
 * and given ids, and click and dismiss send back the signals for such an id. Nothing is reachable
 * until start has succeeded.
 */
#include "fake_notification_server.h"

#include <QDBusMessage>

namespace test {

namespace {
// Qt looks connections up by this name process-wide, so two instances alive together would share
// one.
const QString kConnectionName = QStringLiteral("fake-notification-server");
}  // namespace

FakeNotificationServer::FakeNotificationServer(QStringList capabilities)
    : _capabilities(std::move(capabilities)),
      _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName)) {}

FakeNotificationServer::~FakeNotificationServer() {
  stop();
  QDBusConnection::disconnectFromBus(kConnectionName);
}

bool FakeNotificationServer::start() {
  // The object goes first, so a client that sees the name finds it answering; stop undoes this in
  // reverse.
  return _bus.registerObject(path, this, QDBusConnection::ExportAllSlots) && _bus.registerService(service);
}

void FakeNotificationServer::stop() {
  _bus.unregisterService(service);
  _bus.unregisterObject(path);
}

void FakeNotificationServer::click(uint id, const QString& action) {
  QDBusMessage signal = QDBusMessage::createSignal(path, service, QStringLiteral("ActionInvoked"));
  signal << id << action;
  _bus.send(signal);
}

void FakeNotificationServer::dismiss(uint id) {
  QDBusMessage signal = QDBusMessage::createSignal(path, service, QStringLiteral("NotificationClosed"));
  // The reason must go out as an unsigned integer, as a plain 2 would change the signal's
  // signature.
  signal << id << uint(2);
  _bus.send(signal);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString&,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int) {
  // The first new notification gets 101; replacing 101 returns 101 again and leaves the counter
  // alone.
  const uint id = replacesId != 0 ? replacesId : ++_lastId;
  notified.append({appName, replacesId, summary, body, actions, hints, id});
  return id;
}

}  // namespace test
