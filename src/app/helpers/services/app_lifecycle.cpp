#include "helpers/services/app_lifecycle.h"

#include <QGuiApplication>

AppLifecycle& AppLifecycle::instance() {
  static AppLifecycle* lifecycle = new AppLifecycle();  // lives as long as the process
  return *lifecycle;
}

AppLifecycle::AppLifecycle() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { report(fromApplicationState(state)); });
  }
}

AppLifecycleState AppLifecycle::fromApplicationState(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
      return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
      return AppLifecycleState::paused;
  }
  return AppLifecycleState::resumed;
}

void AppLifecycle::report(AppLifecycleState state) {
  // Every report reaches the listeners, a repeated state too: the services restart their timers on it.
  _state = state;
  emit stateChanged(state);
}
