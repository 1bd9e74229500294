#pragma once

#include <QObject>

// Where the application stands with the user: in front and taking input (resumed), shown but not
// taking input (inactive), not shown (hidden), suspended by the system (paused). Detached is the state
// of an application without a view, which a desktop program never is.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The application's lifecycle as the window system reports it. Services that change their pace with
// it listen to stateChanged while they run.
class AppLifecycle : public QObject {
  Q_OBJECT

 public:
  static AppLifecycle& instance();

  // The last state reported; resumed until the window system says otherwise.
  AppLifecycleState state() const { return _state; }

  // The state of one of the window system's application states.
  static AppLifecycleState fromApplicationState(Qt::ApplicationState state);

  // Test seam: reports a state as the window system would.
  void reportForTesting(AppLifecycleState state) { report(state); }

 signals:
  void stateChanged(AppLifecycleState state);

 private:
  AppLifecycle();
  void report(AppLifecycleState state);

  AppLifecycleState _state = AppLifecycleState::resumed;
};
