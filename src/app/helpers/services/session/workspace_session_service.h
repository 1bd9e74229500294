#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "core/observable_int.h"

// The connected workspace of the signed-in user: connected between a successful connect and its end
// (leaving, logout, session expiry), with the workspace's id and name and the member's workspace ACL.
// The workspace guard, the bars and the workspace screens read it. The workspace token pair itself is
// held by WsTokenManager, in memory only.
class WorkspaceSessionService {
 public:
  static WorkspaceSessionService& instance();

  bool isConnected() const { return _connected; }
  // The workspace whose member ACL was last loaded (the one a reconnect goes to); "" when none.
  const QString& workspaceId() const { return _workspaceId; }
  const QString& workspaceName() const { return _workspaceName; }
  // The member's workspace ACL exactly as the service sends it; nothing until it is found.
  const std::optional<qint64>& wsAcl() const { return _wsAcl; }

  // Increased on every connect and every end of the session.
  ObservableInt& sessionVersion() { return _sessionVersion; }

  // Enters a workspace: connects on the service (the workspace pair is kept, the previous workspace
  // session revoked), loads the member's ACL, marks it connected and replaces the whole navigation
  // stack with "/app/ws/warehouses". A refused connect is raised and changes nothing here.
  QCoro::Task<> connect(QString workspaceId, QString workspaceName);
  // Loads the workspace's role list and texts and finds the member's ACL in member pages of 100.
  // The ACL of a workspace entered before is forgotten first. Never fails.
  QCoro::Task<> loadAclWsInfo(QString workspaceId);
  // Marks the workspace connected under that name.
  void setConnected(QString workspaceName);
  // Ends the local session: not connected, no id, name or ACL, no workspace role list.
  void setDisconnected();
  // Ends the local session and drops the workspace pair from memory, without a call to the service
  // (the session of the user has ended).
  void dropLocally();

  // Sets id and name and marks the workspace connected.
  void startSession(QString workspaceId, QString workspaceName);
  // The same as setDisconnected.
  void endSession() { setDisconnected(); }

  // True for an empty list; false without a known ACL; else whether it holds any of the bits. The
  // connected flag is not consulted.
  bool hasWsPermissionsAnySync(const QList<int>& bits) const;

  // Leaves the workspace: disconnects on the service (a failure is ignored; the workspace pair is
  // dropped only when the service confirmed), ends the session, shows "ws_disconnect" and replaces
  // the whole navigation stack with "/app/workspace/list". Completes normally in every case.
  QCoro::Task<> disconnect();

  // The service's disconnect call made by disconnect; the workspace use case when none is set.
  void setDisconnectCall(std::function<QCoro::Task<>()> call) { _disconnectCall = std::move(call); }

  void resetForTesting();

 private:
  bool _connected = false;
  QString _workspaceId;
  QString _workspaceName;
  std::optional<qint64> _wsAcl;
  // Counts the starts and ends of workspace sessions, so that a member search that was overtaken by
  // one of them writes nothing.
  quint64 _generation = 0;
  ObservableInt _sessionVersion;
  std::function<QCoro::Task<>()> _disconnectCall;
};
