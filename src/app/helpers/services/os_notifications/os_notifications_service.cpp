#include "helpers/services/os_notifications/os_notifications_service.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>

#include "core/dev_log.h"
#include "core/launch_in.h"
#include "core/next_turn.h"
#include "core/single_flight.h"
#include "core/task_attempt.h"
#include "helpers/services/desktop_window_events.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/os_notifications/app_icon_badge.h"
#include "helpers/services/os_notifications/inbox_notification_opener.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/utils/notification_plain_text.h"
#include "helpers/utils/os_notification_payload.h"

namespace {

const QString kSeenPrefix = QStringLiteral("os_notif_seen_");

QSet<QString> trimmedIds(const QList<AppNotification>& items) {
  QSet<QString> ids;
  for (const AppNotification& item : items) {
    const QString id = item.id.trimmed();
    if (!id.isEmpty()) ids.insert(id);
  }
  return ids;
}

}  // namespace

OsNotificationsService& OsNotificationsService::instance() {
  static OsNotificationsService service;
  return service;
}

OsNotificationsService::OsNotificationsService() : _initialising(std::make_unique<SingleFlight<void>>()) {}

OsNotificationsService::~OsNotificationsService() = default;

QCoro::Task<> OsNotificationsService::init() {
  if (_initialised) co_return;
  // Callers that arrive while the facility is being prepared wait for that one preparation.
  auto start = [this] { return _initOnce(); };
  auto preparing = _initialising->run(start);
  co_await std::move(preparing);
}

QCoro::Task<> OsNotificationsService::_initOnce() {
  if (_initialised) co_return;
  // 1. The facility, asking for nothing yet; its clicks open their targets.
  auto initializing = LocalNotifications::shared().initialize([](QString payload) { scheduleOpen(payload); });
  const Attempt<void> prepared = co_await attempt(std::move(initializing));
  if (prepared.failed()) {
    // The next call tries again.
    qCWarning(lcSession).noquote() << "OsNotificationsService.init failed: " + exceptionText(prepared.error);
    co_return;
  }
  _initialised = true;
  // 2. The notification whose click started the program opens after the first frame.
  auto asking = LocalNotifications::shared().launchPayload();
  const Attempt<std::optional<QString>> launch = co_await attempt(std::move(asking));
  if (launch.failed()) {
    qCWarning(lcSession).noquote() << "OsNotificationsService.launch details: " + exceptionText(launch.error);
  } else if (*launch.value && !(*launch.value)->isEmpty()) {
    scheduleOpen(**launch.value);
  }
}

QCoro::Task<> OsNotificationsService::bindSession(QString userId) {
  const quint64 generation = ++_generation;
  co_await init();
  if (generation != _generation) co_return;
  _takeSeen(_loadSeen(userId));
  co_await ensurePermission();
  if (generation != _generation) co_return;
  launchIn(nullptr, _requestPermissionWhenReady(generation), QStringLiteral("notification permission"));
}

QCoro::Task<> OsNotificationsService::_requestPermissionWhenReady(quint64 generation) {
  co_await ensurePermission();
  if (generation != _generation) co_return;
  // A second request once a view is on screen.
  co_await nextEventLoopTurn();
  if (generation != _generation) co_return;
  co_await ensurePermissionFromGesture();
  if (generation != _generation) co_return;
  co_await _announceIfJustGranted();
}

QCoro::Task<> OsNotificationsService::_announceIfJustGranted() {
  if (!_justGranted || _lastPreview.isEmpty()) co_return;
  _justGranted = false;
  const AppNotification first = _lastPreview.first();
  co_await _show(first, _lastUnreadCount);
}

QCoro::Task<> OsNotificationsService::ensurePermission() {
  co_await init();
  if (_permissionRequested) co_return;
  _permissionRequested = true;
  // 1. The facility's own request where the platform has one; the answer is not used.
  auto requesting = LocalNotifications::shared().requestAlertPermission();
  co_await attempt(std::move(requesting));
  // 2. The platform's permission, asked for when it may still be granted.
  auto reading = NotificationPermission::shared().status();
  const Attempt<NotificationPermissionStatus> status = co_await attempt(std::move(reading));
  if (status.failed() || *status.value == NotificationPermissionStatus::granted ||
      *status.value == NotificationPermissionStatus::permanentlyDenied) {
    co_return;
  }
  auto asking = NotificationPermission::shared().request();
  const Attempt<NotificationPermissionStatus> answer = co_await attempt(std::move(asking));
  if (!answer.failed() && *answer.value == NotificationPermissionStatus::granted) _justGranted = true;
}

QCoro::Task<> OsNotificationsService::ensurePermissionFromGesture() {
  _permissionRequested = false;
  co_await ensurePermission();
}

QCoro::Task<> OsNotificationsService::syncInbox(bool suppressPopups, int unreadCount,
                                                QList<AppNotification> preview) {
  const quint64 generation = _generation;
  // 1. The state, and the seen ids of the user when none are known yet.
  co_await init();
  if (generation != _generation) co_return;
  _lastPreview = preview;
  _lastUnreadCount = unreadCount;
  const QString userId = AuthService::instance().userId();
  if (_seenIds.isEmpty()) _takeSeen(_loadSeen(userId));
  // 2. What is new.
  const OsNotificationDiff diff = diffInboxNotifications(_seenIds, preview);
  // 3. The badge.
  co_await setAppIconBadge(unreadCount);
  if (generation != _generation) co_return;

  std::optional<QSet<QString>> nextSeen;
  if (unreadCount <= 0) {
    // 4. Nothing unread: nothing stays on screen.
    co_await _cancelAllToasts();
    if (generation != _generation) co_return;
    if (!suppressPopups || diff.baseline) nextSeen = diff.nextSeenIds;
  } else if (suppressPopups) {
    // 5. A view shows the inbox: a first look marks everything seen, new items wait for a later sync.
    if (diff.baseline) nextSeen = diff.nextSeenIds;
  } else {
    // 6. Show what is new; only the newest at a first look or right after the permission was granted.
    const bool announceGrant = _justGranted && !preview.isEmpty();
    if (announceGrant) _justGranted = false;
    QList<AppNotification> toShow;
    if (announceGrant || (diff.baseline && !preview.isEmpty())) {
      toShow.append(preview.first());
    } else {
      toShow = diff.newItems;
    }
    QSet<QString> attempted;
    QSet<QString> shown;
    for (const AppNotification& item : toShow) {
      const QString id = item.id.trimmed();
      if (!id.isEmpty()) attempted.insert(id);
      auto showing = _show(item, unreadCount);
      const bool posted = co_await std::move(showing);
      // A sync of an ended session posts nothing more and records nothing.
      if (generation != _generation) co_return;
      if (posted && !id.isEmpty()) shown.insert(id);
    }
    nextSeen = seenIdsAfterShowAttempts(attempted, diff.baseline, _seenIds, shown, trimmedIds(preview));
  }
  // 7. The new seen ids, kept for the next start: the most recent ones only, or every new notification
  //    ever shown would stay in the list.
  if (nextSeen) {
    _takeSeen(keptSeenIds(*nextSeen, preview, _seenOrder));
    _saveSeen(userId, _seenOrder);
  }
}

QCoro::Task<> OsNotificationsService::clearSession() {
  // The user who leaves: AuthService still holds the id when the poller stops.
  const QString userId = AuthService::instance().userId();
  ++_generation;
  _seenIds.clear();
  _permissionRequested = false;
  _justGranted = false;
  _lastPreview.clear();
  _lastUnreadCount = 0;
  _saveSeen(userId, {});
  co_await setAppIconBadge(0);
  co_await _cancelAllToasts();
}

void OsNotificationsService::scheduleOpen(const QString& payload) {
  if (payload.isEmpty()) return;
  QTimer::singleShot(0, [payload] {
    launchIn(nullptr, openInboxNotificationFromPayload(payload), QStringLiteral("opening a notification"));
  });
}

OsNotificationDiff OsNotificationsService::diffInboxNotifications(const QSet<QString>& seenIds,
                                                                  const QList<AppNotification>& preview) {
  const QSet<QString> ids = trimmedIds(preview);
  if (seenIds.isEmpty()) return {{}, ids, true};
  OsNotificationDiff diff;
  for (const AppNotification& item : preview) {
    const QString id = item.id.trimmed();
    if (!id.isEmpty() && !seenIds.contains(id)) diff.newItems.append(item);
  }
  diff.nextSeenIds = seenIds | ids;
  return diff;
}

QSet<QString> OsNotificationsService::seenIdsAfterShowAttempts(const QSet<QString>& attemptedIds,
                                                               bool baseline, const QSet<QString>& seenIds,
                                                               const QSet<QString>& shownIds,
                                                               const QSet<QString>& currentIds) {
  if (baseline) return currentIds - (attemptedIds - shownIds);
  return seenIds | shownIds;
}

QStringList OsNotificationsService::keptSeenIds(const QSet<QString>& seenIds,
                                                const QList<AppNotification>& preview,
                                                const QStringList& earlierOrder) {
  QStringList kept;
  QSet<QString> taken;
  const auto keep = [&](const QString& id) {
    if (kept.size() < maxSeenIds && seenIds.contains(id) && !taken.contains(id)) {
      taken.insert(id);
      kept.append(id);
    }
  };
  for (const AppNotification& item : preview) keep(item.id.trimmed());
  for (const QString& id : earlierOrder) keep(id);
  if (kept.size() < maxSeenIds && taken.size() < seenIds.size()) {
    QStringList rest;
    for (const QString& id : seenIds)
      if (!taken.contains(id)) rest.append(id);
    std::sort(rest.begin(), rest.end());
    for (const QString& id : rest) keep(id);
  }
  return kept;
}

bool OsNotificationsService::suppressOsInboxPopup(AppLifecycleState state, bool remotePush,
                                                  int popupHidingWatchers) {
  const bool resumed = state == AppLifecycleState::resumed;
  return (popupHidingWatchers > 0 && resumed) || (remotePush && !resumed);
}

LocalNotificationDetails OsNotificationsService::buildOsInboxNotificationDetails(int badgeNumber) {
  LocalNotificationDetails details;
  details.badgeNumber = badgeNumber;
  return details;
}

QCoro::Task<> OsNotificationsService::setAppIconBadge(int count) {
  try {
    AppIconBadge::instance().setCount(std::max(0, count));
  } catch (...) {
    // A desktop that cannot show the badge shows none.
  }
  co_return;
}

QCoro::Task<bool> OsNotificationsService::_show(AppNotification item, int unreadCount) {
  // 1. Plain texts, the payload and the integer id.
  const QString title = item.title.trimmed().isEmpty() ? tr_(QStringLiteral("notifications_title"))
                                                       : notificationPlainText(item.title);
  const QString body = notificationPlainText(item.body);
  const QString payload = encodeOsNotificationPayload(item);
  const qint64 id = osNotificationIntegerId(item.id);
  // 2. The host program posts it.
  auto asking = showNativeDesktopOsNotification(id, title, body, payload);
  if (co_await std::move(asking)) co_return true;
  // 3. Else the platform's own facility, once it is prepared.
  if (!_initialised) co_return false;
  auto posting = LocalNotifications::shared().show(id, title, body,
                                                   buildOsInboxNotificationDetails(unreadCount), payload);
  const Attempt<bool> posted = co_await attempt(std::move(posting));
  if (posted.failed()) {
    qCWarning(lcSession).noquote() << "OsNotificationsService.show failed: " + exceptionText(posted.error);
    co_return false;
  }
  co_return *posted.value;
}

QCoro::Task<> OsNotificationsService::_cancelAllToasts() {
  co_await cancelLinuxOsNotifications();
  auto cancelling = LocalNotifications::shared().cancelAll();
  co_await attempt(std::move(cancelling));
}

// The stored ids in their order, each once, at most maxSeenIds: a list stored by an earlier version
// may be longer (and in text order).
QStringList OsNotificationsService::_loadSeen(const QString& userId) {
  const QString id = userId.trimmed();
  if (id.isEmpty()) return {};
  QStringList seen;
  try {
    const std::optional<QStringList> stored = LocalStorage::getStringList(kSeenPrefix + id);
    if (!stored) return {};
    QSet<QString> taken;
    for (const QString& entry : *stored) {
      if (seen.size() == maxSeenIds) break;
      if (entry.trimmed().isEmpty() || taken.contains(entry)) continue;
      taken.insert(entry);
      seen.append(entry);
    }
  } catch (...) {
    return {};
  }
  return seen;
}

void OsNotificationsService::_saveSeen(const QString& userId, const QStringList& ids) {
  const QString id = userId.trimmed();
  if (id.isEmpty()) return;
  try {
    LocalStorage::setStringList(kSeenPrefix + id, ids);
  } catch (...) {
    // Not kept: the next start shows the newest item once more at most.
  }
}

void OsNotificationsService::_takeSeen(QStringList ids) {
  _seenIds = QSet<QString>(ids.begin(), ids.end());
  _seenOrder = std::move(ids);
}

void OsNotificationsService::resetForTesting() {
  ++_generation;
  _initialised = false;
  _permissionRequested = false;
  _justGranted = false;
  _seenIds.clear();
  _seenOrder.clear();
  _lastPreview.clear();
  _lastUnreadCount = 0;
}
