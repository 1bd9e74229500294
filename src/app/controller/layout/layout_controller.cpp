/*
 * Runs a frame's account and workspace actions as coroutines handed to launch, and passes theme
 * changes on as a signal. Signing out and disconnecting are free functions that do not touch the
 * controller, while the versions request goes through guard because it ends in a callback into the
 * view.
 */
#include "controller/layout/layout_controller.h"

#include <QPointer>
#include <QWidget>

#include "controller/layout/about_info.h"
#include "core/dev_log.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/theme/theme_customizer.h"

namespace {
QPointer<LayoutController>& current() {
  static QPointer<LayoutController> controller;
  return controller;
}

// Runs to its end whatever happens to the frame: the frame itself goes with the navigation.
QCoro::Task<> signOutAndOpenSignIn() {
  try {
    co_await AuthService::instance().logout();
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "logout:" << e.what();
  }
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/auth/login"));
}

QCoro::Task<> disconnectWorkspace() {
  try {
    co_await WorkspaceSessionService::instance().disconnect();
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "leaving the workspace:" << e.what();
  }
}
}  // namespace

LayoutController::LayoutController(QObject* parent) : MyController(parent) {
  // The first controller keeps the place; the QPointer turns null when it is destroyed, and the
  // next one constructed then registers.
  if (!current()) current() = this;
  _themeListener =
      ThemeCustomizer::addListener([self = QPointer<LayoutController>(this)](const auto&, const auto&) {
        // Emitted on each notification, also for changes that the base class's mode and language
        // comparison skips.
        if (self) emit self->themeChanged();
      });
}

LayoutController::~LayoutController() {
  // The base class's close() removes only its own listener, so this one must go here.
  ThemeCustomizer::removeListener(_themeListener);
}

LayoutController* LayoutController::registered() {
  return current();
}

LayoutController* LayoutController::of(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* found = w->findChild<LayoutController*>(QString(), Qt::FindDirectChildrenOnly)) return found;
  }
  // Parented to the widget, so a second call for the same widget finds this one.
  return new LayoutController(widget);
}

void LayoutController::logOut() {
  launch(signOutAndOpenSignIn());
}

void LayoutController::leaveWorkspace() {
  launch(disconnectWorkspace());
}

void LayoutController::showAbout(std::function<void(const AboutInfo&)> show) {
  launch(_showVersions(std::move(show)));
}

QCoro::Task<> LayoutController::_showVersions(std::function<void(const AboutInfo&)> show) {
  auto loading = loadAboutInfo();
  // Throws when the controller closed during the load, so `show` is not called then.
  const AboutInfo info = co_await guard(std::move(loading));
  show(info);
}
