#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "domain/entities/notification.h"
#include "helpers/services/app_lifecycle.h"
#include "helpers/services/os_notifications/local_notifications.h"

template <typename T>
class SingleFlight;

// What a published inbox preview brings that was not shown yet.
struct OsNotificationDiff {
  QList<AppNotification> newItems;
  QSet<QString> nextSeenIds;
  bool baseline = false;  // nothing was seen before: the current items become the seen ones
};

// Mirrors the signed-in user's inbox to the desktop: the icon badge shows the unread count, new unread
// notifications are posted as OS notifications (through the host program, else through the platform's
// own facility), and all of them are withdrawn when nothing is unread. Which notifications were shown
// is kept per user across starts ("os_notif_seen_" + user id, the ids last in a preview first, at most
// maxSeenIds of them), so that a start or a poll does not show them again. A click on one opens its
// target.
class OsNotificationsService {
 public:
  // Far more than a preview holds: an id leaves the list only after this many others were in a preview
  // after it, and a notification comes back into a preview only when newer ones are read.
  static constexpr qsizetype maxSeenIds = 256;

  static OsNotificationsService& instance();

  // Prepares the platform's facility once and opens the notification that started the program.
  QCoro::Task<> init();
  // Prepares the service for the signed-in user: that user's seen notifications, the permission.
  QCoro::Task<> bindSession(QString userId);
  // Asks for the notification permission once per session.
  QCoro::Task<> ensurePermission();
  // Asks again: the bell menu was opened by the user.
  QCoro::Task<> ensurePermissionFromGesture();
  // Mirrors one published inbox state.
  QCoro::Task<> syncInbox(bool suppressPopups, int unreadCount, QList<AppNotification> preview);
  // Forgets the session: the user's seen notifications (kept empty), the badge, the posted notifications.
  QCoro::Task<> clearSession();

  // Opens a clicked notification's target after the next frame; nothing for an empty payload.
  static void scheduleOpen(const QString& payload);

  static OsNotificationDiff diffInboxNotifications(const QSet<QString>& seenIds,
                                                   const QList<AppNotification>& preview);
  // The seen ids after an attempt to show: a failed attempt stays unseen and is tried again.
  static QSet<QString> seenIdsAfterShowAttempts(const QSet<QString>& attemptedIds, bool baseline,
                                                const QSet<QString>& seenIds, const QSet<QString>& shownIds,
                                                const QSet<QString>& currentIds);
  // The seen ids to keep, most recent first: those of the preview in its order, then the others in
  // their earlier order (ids without one last, in text order), at most maxSeenIds.
  static QStringList keptSeenIds(const QSet<QString>& seenIds, const QList<AppNotification>& preview,
                                 const QStringList& earlierOrder);
  // No pop-ups while a view that lists the inbox is in front, nor in the background when remote push
  // delivers them.
  static bool suppressOsInboxPopup(AppLifecycleState state, bool remotePush, int popupHidingWatchers);
  static LocalNotificationDetails buildOsInboxNotificationDetails(int badgeNumber);
  // A negative count counts as 0; 0 removes the badge.
  static QCoro::Task<> setAppIconBadge(int count);

  const QSet<QString>& seenIds() const { return _seenIds; }
  bool isInitialised() const { return _initialised; }

  void resetForTesting();

 private:
  OsNotificationsService();
  ~OsNotificationsService();

  QCoro::Task<> _initOnce();
  QCoro::Task<> _requestPermissionWhenReady(quint64 generation);
  QCoro::Task<> _announceIfJustGranted();
  QCoro::Task<bool> _show(AppNotification item, int unreadCount);
  QCoro::Task<> _cancelAllToasts();
  static QStringList _loadSeen(const QString& userId);
  static void _saveSeen(const QString& userId, const QStringList& ids);
  void _takeSeen(QStringList ids);

  std::unique_ptr<SingleFlight<void>> _initialising;
  bool _initialised = false;
  bool _permissionRequested = false;
  bool _justGranted = false;
  QSet<QString> _seenIds;
  QStringList _seenOrder;  // the seen ids, most recent first
  QList<AppNotification> _lastPreview;
  int _lastUnreadCount = 0;
  // Which session a sync belongs to: bindSession and clearSession open a new one, and what an older
  // sync learns after an await is dropped.
  quint64 _generation = 0;
};
