#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>

#include "core/observable_int.h"
#include "helpers/services/app_lifecycle.h"

// The number of support issues that still need work (open or in progress), for root and admin users:
// the left bar shows it on the administrators' issues item and the administrators' issue list beside
// its title. It recounts every 10 s in the foreground (60 s otherwise), at once on a return to the
// foreground, on every local issue change and on every inbox change. One count runs at a time; a
// request during one makes it count once more. Counts of an ended session are dropped.
class AdminIssuesBadgeService : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds foregroundInterval{10000};
  static constexpr std::chrono::milliseconds backgroundInterval{60000};

  static AdminIssuesBadgeService& instance();

  // Starts counting for a privileged user (and recounts); stops for anyone else.
  static void start();
  static void stop();

  // One count. Never throws.
  QCoro::Task<> refresh();

  // Open plus in-progress issues; 0 while stopped or for users who are not privileged.
  ObservableInt& activeCount() { return _activeCount; }
  ObservableInt& count() { return _activeCount; }

  bool isRunning() const { return _running; }
  std::chrono::milliseconds interval() const;
  // The refresh timer (inactive while stopped); tests read its interval and fire it.
  QTimer& timer() { return _timer; }

  void resetForTesting();

 private:
  AdminIssuesBadgeService();

  void _start();
  void stopInternal();
  void _listen();
  void _startTimer();
  void _onLifecycleChanged(AppLifecycleState state);
  void _onChanged();

  ObservableInt _activeCount;
  QTimer _timer;
  bool _running = false;
  bool _busy = false;
  bool _again = false;
  bool _listening = false;
  AppLifecycleState _lifecycleState = AppLifecycleState::resumed;
  QMetaObject::Connection _lifecycleConnection;
  QMetaObject::Connection _issuesConnection;
  QMetaObject::Connection _inboxConnection;
  // The session that counts belong to; start and stop open a new one.
  quint64 _generation = 0;
};
