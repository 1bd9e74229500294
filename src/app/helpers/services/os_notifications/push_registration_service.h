#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Registers this installation with the service as a push device of the signed-in user, under an
// endpoint made once per installation ("desktop:" + platform + ":" + 16 hex digits), with its
// platform, client version and UI language; and removes the registration when the session ends. The
// desktop client receives nothing through it: it learns of new notifications by polling.
class PushRegistrationService {
 public:
  static PushRegistrationService& instance();

  // Clears the remote-push flag and registers the installation's endpoint (when the notifications use
  // cases are there). Never throws.
  QCoro::Task<> bindSession();
  // Registers again while signed in, so that the service learns the new UI language. Never throws.
  QCoro::Task<> refreshLanguage();
  // Unregisters the endpoint registered in this session, if any. Never throws.
  QCoro::Task<> clearSession();

  // Whether remote push delivers this session's notifications; nothing on the desktop sets it.
  bool remotePushEnabled() const { return _remotePush; }
  // The endpoint registered for the current session; nothing before a registration succeeded.
  const std::optional<QString>& registeredEndpoint() const { return _registeredEndpoint; }

  // The installation's endpoint: the stored one (trimmed), else a new one from a secure random source,
  // stored for every later session and user.
  static QCoro::Task<QString> desktopInstallEndpoint();

  void resetForTesting();

 private:
  PushRegistrationService() = default;
  QCoro::Task<> _bindDesktopPresence();

  std::optional<QString> _registeredEndpoint;
  bool _remotePush = false;
  // Which session a registration belongs to: a registration that completes after its session ended
  // is not remembered for the next one.
  quint64 _generation = 0;
};
