#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

#include "core/observable_int.h"

// The connected workspace of the signed-in user: connected between a successful connect and the end
// of the session, with the workspace's id and name. The workspace guard and the bars read it.
//
// Connecting (the workspace token, the member's ACL) comes with the session service, which calls
// startSession once the workspace is entered; the shell needs the state and leaving the workspace.
class WorkspaceSessionService {
 public:
  static WorkspaceSessionService& instance();

  bool isConnected() const { return _connected; }
  // "" when none.
  const QString& workspaceId() const { return _workspaceId; }
  const QString& workspaceName() const { return _workspaceName; }

  // Increased on every connect and every end of the session.
  ObservableInt& sessionVersion() { return _sessionVersion; }

  void startSession(QString workspaceId, QString workspaceName);
  // Clears the connected flag, id and name together.
  void endSession();

  // Leaves the workspace: disconnects on the service (a failure is ignored), ends the session, shows
  // "ws_disconnect" and replaces the whole navigation stack with "/app/workspace/list". Completes
  // normally in every case.
  QCoro::Task<> disconnect();

  // The service's disconnect call made by disconnect; none by default.
  void setDisconnectCall(std::function<QCoro::Task<>()> call) { _disconnectCall = std::move(call); }

  void resetForTesting();

 private:
  bool _connected = false;
  QString _workspaceId;
  QString _workspaceName;
  ObservableInt _sessionVersion;
  std::function<QCoro::Task<>()> _disconnectCall;
};
