#include "helpers/services/notifications_inbox_service.h"

#include <algorithm>
#include <limits>

#include "core/finishing_work.h"
#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "di/service_locator.h"
#include "domain/usecases/notifications_use_cases.h"
#include "helpers/services/desktop_window_events.h"
#include "helpers/services/os_notifications/os_notifications_service.h"
#include "helpers/services/os_notifications/push_registration_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/theme/theme_customizer.h"

namespace {

struct InboxSummary {
  int unreadCount = 0;
  QList<AppNotification> preview;
};

bool useCasesRegistered() {
  return getIt().isRegistered<NotificationsUseCases>();
}

bool signedIn() {
  return AuthService::instance().isLoggedIn();
}

// The unread count, then the first page of unread notifications; the preview keeps the unread ones of
// the first previewLimit items: an answer longer than was asked for would otherwise go on whole to the
// panel and to the desktop, one OS notification per item at every poll.
QCoro::Task<InboxSummary> fetchSummary() {
  const auto useCases = getIt().get<NotificationsUseCases>();
  auto counting = useCases->unreadCount();
  const qint64 count = co_await std::move(counting);
  auto listing = useCases->list(NotificationsInboxService::previewLimit, 1, true);
  const PaginatedNotifications page = co_await std::move(listing);
  InboxSummary summary;
  summary.unreadCount = static_cast<int>(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
  for (const AppNotification& item :
       page.items.first(std::min<qsizetype>(page.items.size(), NotificationsInboxService::previewLimit))) {
    if (!item.readAt) summary.preview.append(item);
  }
  co_return summary;
}

// Same length and, position by position, the same id and read time.
bool samePreview(const QList<AppNotification>& a, const QList<AppNotification>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].id != b[i].id || a[i].readAt != b[i].readAt) return false;
  }
  return true;
}

}  // namespace

NotificationsInboxService::NotificationsInboxService() {
  connect(&_timer, &QTimer::timeout, this,
          [this] { launchIn(nullptr, refresh(), QStringLiteral("polling the notification inbox")); });
  // The service writes the items in the language asked for: after a switch they are asked for again.
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, [this] { _onRestyled(); });
}

void NotificationsInboxService::_onRestyled() {
  const QString language = currentLanguageCode();
  if (language == _itemsLanguage) return;
  _itemsLanguage = language;
  if (_running) launchIn(nullptr, refresh(true), QStringLiteral("refreshing the notification inbox"));
}

QString NotificationsInboxService::currentLanguageCode() {
  return ThemeCustomizer::instance().currentLanguage.code();
}

NotificationsInboxService& NotificationsInboxService::instance() {
  static NotificationsInboxService* service =
      new NotificationsInboxService();  // lives as long as the process
  return *service;
}

void NotificationsInboxService::start() {
  instance()._start();
}

void NotificationsInboxService::stop() {
  instance()._stop();
}

void NotificationsInboxService::_start() {
  if (_running) {
    launchIn(nullptr, refresh(), QStringLiteral("refreshing the notification inbox"));
    return;
  }
  // A new session: passes of an earlier one neither publish nor hold this one's refreshes up.
  const quint64 generation = ++_generation;
  _refreshing = false;
  _refreshAgain = false;
  _pendingForce = false;
  _running = true;
  _itemsLanguage = currentLanguageCode();
  _lifecycleState = AppLifecycle::instance().state();
  _startTimer();
  _lifecycleConnection = connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
                                 &NotificationsInboxService::_onLifecycleChanged);
  // The host's calls: the window was minimised, an OS notification was clicked.
  bindDesktopWindowEvents([this] { _onIconified(); });
  launchIn(nullptr, _bindSession(generation), QStringLiteral("starting the notification inbox"));
}

QCoro::Task<> NotificationsInboxService::_bindSession(quint64 generation) {
  auto bindingOs = OsNotificationsService::instance().bindSession(AuthService::instance().userId());
  co_await std::move(bindingOs);
  if (generation != _generation) co_return;
  auto bindingPush = PushRegistrationService::instance().bindSession();
  co_await std::move(bindingPush);
  if (generation != _generation) co_return;
  co_await refresh();
}

void NotificationsInboxService::_stop() {
  if (!_running) return;
  _timer.stop();
  disconnect(_lifecycleConnection);
  unbindDesktopWindowEvents();
  _unreadCount.set(0);
  _items.clear();
  emit itemsChanged();
  _locallyReadIds.clear();
  _allRead = false;
  _watchers = 0;
  _popupHidingWatchers = 0;
  _refreshAgain = false;
  _pendingForce = false;
  _running = false;
  // A pass still waiting for the service belongs to the ended session: it publishes nothing.
  ++_generation;
  _refreshing = false;
  // Both read the leaving user's session at once, before AuthService forgets it. The desktop's
  // notifications are withdrawn before the sign-out reports done (the end of the process waits for
  // them too); the push registration's call ends with the other calls.
  finishing_work::finish(OsNotificationsService::instance().clearSession(),
                         QStringLiteral("clearing OS notifications"));
  launchIn(nullptr, PushRegistrationService::instance().clearSession(),
           QStringLiteral("clearing the push registration"));
}

QCoro::Task<> NotificationsInboxService::refresh(bool forceRevision) {
  if (!signedIn() || !useCasesRegistered()) co_return;
  if (_refreshing) {
    // The running loop makes one more pass for every request that arrives meanwhile.
    _refreshAgain = true;
    if (forceRevision) _pendingForce = true;
    co_return;
  }
  _refreshing = true;
  const quint64 generation = _generation;
  bool forced = forceRevision;
  while (true) {
    _refreshAgain = false;
    forced = forced || _pendingForce;
    _pendingForce = false;
    auto fetching = fetchSummary();
    Attempt<InboxSummary> summary = co_await attempt(std::move(fetching));
    // The session ended meanwhile: its flags are already reset, and nothing of it is published.
    if (generation != _generation) co_return;
    if (!summary.failed()) _publish(summary.value->unreadCount, summary.value->preview, forced);
    forced = false;
    if (!_refreshAgain || !signedIn()) break;
  }
  _refreshing = false;
}

QCoro::Task<> NotificationsInboxService::markRead(QString id) {
  if (!useCasesRegistered()) co_return;
  const quint64 generation = _generation;
  applyLocalRead(id);
  auto marking = getIt().get<NotificationsUseCases>()->markRead(id);
  co_await std::move(marking);
  if (generation != _generation) co_return;
  co_await refresh(true);
}

QCoro::Task<> NotificationsInboxService::markAllRead() {
  if (!useCasesRegistered()) co_return;
  const quint64 generation = _generation;
  applyLocalReadAll();
  auto marking = getIt().get<NotificationsUseCases>()->markAllRead();
  co_await std::move(marking);
  if (generation != _generation) co_return;
  co_await refresh(true);
}

void NotificationsInboxService::applyLocalRead(const QString& id) {
  if (id.isEmpty()) return;
  QList<AppNotification> remaining;
  for (const AppNotification& item : _items) {
    if (item.id != id) remaining.append(item);
  }
  // The count drops once per item: a clicked notification is marked by its opening and again by the
  // viewer. An id outside the preview can be unread only while the count holds more than the preview.
  const bool inPreview = remaining.size() != _items.size();
  const bool unread = inPreview || _unreadCount.value() > _items.size();
  const bool counts = unread && !wasMarkedRead(id);
  _locallyReadIds.insert(id);
  _publish(counts ? std::max(0, _unreadCount.value() - 1) : _unreadCount.value(), remaining);
}

void NotificationsInboxService::applyLocalReadAll() {
  _allRead = true;
  _publish(0, {});
}

bool NotificationsInboxService::wasMarkedRead(const QString& id) const {
  return _allRead || _locallyReadIds.contains(id);
}

void NotificationsInboxService::attachWatcher(bool hideOsPopup) {
  ++_watchers;
  if (hideOsPopup) ++_popupHidingWatchers;
  if (!_running) return;
  _startTimer();
  launchIn(nullptr, refresh(), QStringLiteral("refreshing the notification inbox"));
}

void NotificationsInboxService::detachWatcher(bool hideOsPopup) {
  _watchers = std::max(0, _watchers - 1);
  if (hideOsPopup) _popupHidingWatchers = std::max(0, _popupHidingWatchers - 1);
  if (_running) _startTimer();
}

void NotificationsInboxService::_startTimer() {
  _timer.stop();
  _timer.setSingleShot(false);
  _timer.start(pollInterval());
}

void NotificationsInboxService::_onLifecycleChanged(AppLifecycleState state) {
  _lifecycleState = state;
  if (!_running) return;
  if (state == AppLifecycleState::resumed && signedIn()) {
    _timer.stop();
    launchIn(nullptr, refresh(), QStringLiteral("refreshing the notification inbox"));
    _startTimer();
    return;
  }
  // The interval may have changed.
  _startTimer();
  const bool away = state == AppLifecycleState::hidden || state == AppLifecycleState::paused ||
                    state == AppLifecycleState::inactive;
  if (signedIn() && away) {
    _flushDesktopOsToasts();
    launchIn(nullptr, refresh(), QStringLiteral("refreshing the notification inbox"));
  }
}

void NotificationsInboxService::_onIconified() {
  if (!signedIn()) return;
  _flushDesktopOsToasts();
  launchIn(nullptr, refresh(), QStringLiteral("refreshing the notification inbox"));
}

void NotificationsInboxService::_publish(int count, const QList<AppNotification>& preview,
                                         bool forceRevision) {
  if (!forceRevision && count == _unreadCount.value() && samePreview(preview, _items)) return;
  _unreadCount.set(count);
  _items = preview;
  emit itemsChanged();
  _revision.increment();
  _syncOsNotifications(OsNotificationsService::suppressOsInboxPopup(
      _lifecycleState, PushRegistrationService::instance().remotePushEnabled(), _popupHidingWatchers));
}

void NotificationsInboxService::_flushDesktopOsToasts() {
  _syncOsNotifications(false);
}

void NotificationsInboxService::_syncOsNotifications(bool suppress) {
  launchIn(nullptr, OsNotificationsService::instance().syncInbox(suppress, _unreadCount.value(), _items),
           QStringLiteral("mirroring the inbox to OS notifications"));
}

void NotificationsInboxService::resetForTesting() {
  _stop();
  ++_generation;
  _refreshing = false;
  _lifecycleState = AppLifecycleState::resumed;
  _unreadCount.set(0);
  _revision.set(0);
  _items.clear();
}
