/*
 * Ties the device registration held by the service to the signed-in session. bindSession and
 * refreshLanguage both end in _bindDesktopPresence, which obtains the stored endpoint, sends it
 * and remembers it in _registeredEndpoint; clearSession takes it from there to unregister it.
 * Since a registration can outlast its session, _generation is raised by bindSession and
 * clearSession and compared after the await.
 */
#include "helpers/services/os_notifications/push_registration_service.h"

#include <QRandomGenerator>

#include "core/config.h"
#include "core/dev_log.h"
#include "core/task_attempt.h"
#include "di/service_locator.h"
#include "domain/entities/broadcast.h"
#include "domain/usecases/notifications_use_cases.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"

namespace {

bool notificationUseCasesRegistered() {
  return getIt().isRegistered<NotificationsUseCases>();
}

}  // namespace

PushRegistrationService& PushRegistrationService::instance() {
  static PushRegistrationService service;
  return service;
}

QCoro::Task<QString> PushRegistrationService::desktopInstallEndpoint() {
  if (const std::optional<QString> stored = LocalStorage::getDesktopPushInstallId()) co_return *stored;
  // 8 bytes of the system's secure random source, two lower-case hex digits each.
  QString digits;
  for (int i = 0; i < 8; ++i) {
    const quint32 byte = QRandomGenerator::system()->bounded(256u);
    // Padding to two digits keeps the endpoint's length fixed: a byte of 10 becomes "0a", so eight
    // bytes give 16 digits.
    digits += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
  }
  const QString endpoint = QStringLiteral("desktop:") + config::appNotificationPlatform() + u':' + digits;
  co_await LocalStorage::setDesktopPushInstallId(endpoint);
  co_return endpoint;
}

QCoro::Task<> PushRegistrationService::_bindDesktopPresence() {
  const QString platform = config::appNotificationPlatform();
  if (platform.isEmpty()) co_return;
  // Must be read before the first await; read afterwards, it would match whatever session is
  // current by then.
  const quint64 generation = _generation;
  // The coroutine reads platform through the closure, so the closure must outlive the task. As a
  // local of this coroutine it does.
  auto registering = [platform]() -> QCoro::Task<QString> {
    auto making = desktopInstallEndpoint();
    const QString endpoint = co_await std::move(making);
    const QString language = notificationQueryLanguage(ThemeCustomizer::instance().currentLanguage.code());
    auto call = getIt().get<NotificationsUseCases>()->registerPushDevice(endpoint, language, platform,
                                                                         config::appNotificationVersion());
    co_await std::move(call);
    co_return endpoint;
  };
  auto task = registering();
  Attempt<QString> outcome = co_await attempt(std::move(task));
  // An endpoint remembered earlier stays in place, so after a failed language refresh clearSession
  // can still unregister it.
  if (outcome.failed()) {
    qCWarning(lcSession).noquote() << "PushRegistrationService.bind desktop failed: " +
                                          exceptionText(outcome.error);
    co_return;
  }
  // A registration of a session that has ended meanwhile is not this session's.
  if (generation == _generation) _registeredEndpoint = *outcome.value;
}

QCoro::Task<> PushRegistrationService::bindSession() {
  ++_generation;
  _remotePush = false;
  if (!notificationUseCasesRegistered()) co_return;
  co_await _bindDesktopPresence();
}

QCoro::Task<> PushRegistrationService::refreshLanguage() {
  // The generation is not raised here: the session stays the same, only its language is sent
  // again.
  if (!AuthService::instance().isLoggedIn() || !notificationUseCasesRegistered()) co_return;
  co_await _bindDesktopPresence();
}

QCoro::Task<> PushRegistrationService::clearSession() {
  ++_generation;
  _remotePush = false;
  // Emptied before the await below, so a second clearSession finds nothing to unregister.
  const std::optional<QString> endpoint = std::exchange(_registeredEndpoint, std::nullopt);
  if (!endpoint || endpoint->isEmpty() || !notificationUseCasesRegistered()) co_return;
  try {
    auto call = getIt().get<NotificationsUseCases>()->unregisterPushDevice(*endpoint);
    co_await std::move(call);
  } catch (...) {
    // At session expiry the token is already gone: the service forgets the device on its own.
  }
}

void PushRegistrationService::resetForTesting() {
  ++_generation;
  _registeredEndpoint.reset();
  _remotePush = false;
}
