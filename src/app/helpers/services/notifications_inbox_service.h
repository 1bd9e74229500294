#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>

#include "core/observable_int.h"
#include "domain/entities/notification.h"
#include "helpers/services/app_lifecycle.h"

// Keeps the signed-in user's inbox summary up to date: the unread count and a preview of at most 8
// unread notifications. It polls while a session runs (every 10 s, every 5 s while a view watches the
// inbox), refreshes on demand and on lifecycle changes, and publishes every change through unreadCount,
// items and revision. Each published change goes on to the OS notifications. It also keeps read marks
// made here, so that views show an item read before the service confirms it.
//
// One refresh runs at a time: a request made while one runs makes it run exactly one more pass (forced
// when any of the requests asked for it). A session that ends takes its passes with it: what they learn
// afterwards is dropped, and they do not hold up the next session's first refresh.
class NotificationsInboxService : public QObject {
  Q_OBJECT

 public:
  static constexpr int previewLimit = 8;
  static constexpr std::chrono::milliseconds watchedInterval{5000};
  static constexpr std::chrono::milliseconds idleInterval{10000};

  static NotificationsInboxService& instance();

  // Starts polling for the signed-in user (a refresh only when it already runs).
  static void start();
  // Ends the session's polling and forgets its state.
  static void stop();

  // One refresh; `forceRevision` publishes (and bumps revision) even when nothing changed. Never throws.
  QCoro::Task<> refresh(bool forceRevision = false);
  // Marks read here, then on the service, then refreshes. A failure of the service call reaches the
  // caller; the local mark stays.
  QCoro::Task<> markRead(QString id);
  QCoro::Task<> markAllRead();
  void applyLocalRead(const QString& id);
  void applyLocalReadAll();
  bool wasMarkedRead(const QString& id) const;

  // A view that shows the inbox; `hideOsPopup` asks for no OS pop-ups while it is in front.
  void attachWatcher(bool hideOsPopup = false);
  void detachWatcher(bool hideOsPopup = false);

  ObservableInt& unreadCount() { return _unreadCount; }
  const QList<AppNotification>& items() const { return _items; }
  ObservableInt& revision() { return _revision; }

  bool isRunning() const { return _running; }
  bool isRefreshing() const { return _refreshing; }
  int watcherCount() const { return _watchers; }
  int popupHidingWatcherCount() const { return _popupHidingWatchers; }
  std::chrono::milliseconds pollInterval() const { return _watchers > 0 ? watchedInterval : idleInterval; }
  // The poll timer (inactive while stopped); tests read its interval and fire it.
  QTimer& pollTimer() { return _timer; }

  void resetForTesting();

 signals:
  // items changed (after unreadCount, before revision).
  void itemsChanged();

 private:
  NotificationsInboxService();

  void _start();
  void _stop();
  void _startTimer();
  void _onLifecycleChanged(AppLifecycleState state);
  void _onIconified();
  // A switch of language asks for the items again, in the new language.
  void _onRestyled();
  static QString currentLanguageCode();
  void _publish(int count, const QList<AppNotification>& preview, bool forceRevision = false);
  void _flushDesktopOsToasts();
  void _syncOsNotifications(bool suppress);
  QCoro::Task<> _bindSession(quint64 generation);

  QTimer _timer;
  bool _running = false;
  bool _refreshing = false;
  bool _refreshAgain = false;
  bool _pendingForce = false;
  int _watchers = 0;
  int _popupHidingWatchers = 0;
  AppLifecycleState _lifecycleState = AppLifecycleState::resumed;
  QMetaObject::Connection _lifecycleConnection;

  ObservableInt _unreadCount;
  QList<AppNotification> _items;
  ObservableInt _revision;
  QSet<QString> _locallyReadIds;
  bool _allRead = false;
  // The language the items were asked for in.
  QString _itemsLanguage;

  // The session that passes belong to; start and stop open a new one.
  quint64 _generation = 0;
};
