/*
 * Holds the process-wide record of the connected workspace and takes the user out of it. Starting
 * and ending a session both change the fields first and raise the version last, so code reacting
 * to the version finds the new state. Leaving awaits the injected call, if one is set, before it
 * clears that state.
 */
#include "helpers/services/workspace_session_service.h"

#include "core/dev_log.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"

WorkspaceSessionService& WorkspaceSessionService::instance() {
  static WorkspaceSessionService service;
  return service;
}

void WorkspaceSessionService::startSession(QString workspaceId, QString workspaceName) {
  _connected = true;
  _workspaceId = std::move(workspaceId);
  _workspaceName = std::move(workspaceName);
  _sessionVersion.increment();
}

void WorkspaceSessionService::endSession() {
  _connected = false;
  _workspaceId.clear();
  _workspaceName.clear();
  _sessionVersion.increment();
}

QCoro::Task<> WorkspaceSessionService::disconnect() {
  if (_disconnectCall) {
    try {
      auto call = _disconnectCall();
      co_await std::move(call);
    } catch (const std::exception& e) {
      qCWarning(lcAppError).noquote() << "workspace disconnect failed:" << e.what();
    } catch (...) {
      qCWarning(lcAppError).noquote() << "workspace disconnect failed";
    }
  }
  // Reached after a failed call too, so the session is already cleared when the list route
  // replaces the stack.
  endSession();
  AppTooltipNotifier::instance().showResolved(
      {AppMessageStatus::info, tr_(QStringLiteral("ws_disconnect")), QStringLiteral("ws_disconnect")});
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/workspace/list"));
}

// Unlike endSession, leaves the session version as it is.
void WorkspaceSessionService::resetForTesting() {
  _connected = false;
  _workspaceId.clear();
  _workspaceName.clear();
  _disconnectCall = {};
}
