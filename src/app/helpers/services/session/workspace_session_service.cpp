/*
 * Keeps the state of the entered workspace and runs the steps into and out of it. Entering asks
 * the service, looks up the member's ACL, marks the session connected and then navigates; leaving
 * runs the service call, clears the state and navigates back. The ACL search spans several awaits,
 * during which another session may start or end, so it carries the generation number it began with
 * and compares it with the current one after its waits.
 */
#include "helpers/services/session/workspace_session_service.h"

#include <QSet>

#include "core/dev_log.h"
#include "core/paging_progress.h"
#include "data/ws_token_manager.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/info_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "domain/usecases/workspace_use_cases.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/services/session/ws_acl_info_service.h"
#include "utils/acl.h"

namespace {
constexpr qint64 kMemberPageSize = 100;
}  // namespace

WorkspaceSessionService& WorkspaceSessionService::instance() {
  static WorkspaceSessionService service;
  return service;
}

void WorkspaceSessionService::startSession(QString workspaceId, QString workspaceName) {
  _workspaceId = std::move(workspaceId);
  setConnected(std::move(workspaceName));
}

void WorkspaceSessionService::setConnected(QString workspaceName) {
  _connected = true;
  _workspaceName = std::move(workspaceName);
  // Increased last, so that whoever reacts to the version finds the flag and the name already set.
  _sessionVersion.increment();
}

void WorkspaceSessionService::setDisconnected() {
  _connected = false;
  _workspaceName.clear();
  _workspaceId.clear();
  _wsAcl.reset();
  // Overtakes an ACL search that still waits for an answer: it holds the older number, so its late
  // result is not written.
  ++_generation;
  WsAclInfoService::instance().clear();
  _sessionVersion.increment();
}

void WorkspaceSessionService::dropLocally() {
  // Done first and outside the try, so a failure while dropping the tokens cannot leave the
  // workspace marked as connected.
  setDisconnected();
  try {
    locate<WsTokenManager>()->clear();
  } catch (const std::exception& e) {
    qCWarning(lcSession).noquote() << "dropping the workspace tokens failed:" << e.what();
  }
}

bool WorkspaceSessionService::hasWsPermissionsAnySync(const QList<int>& bits) const {
  if (bits.isEmpty()) return true;
  return _wsAcl && Acl::fromInt64(*_wsAcl).hasAny(bits);
}

QCoro::Task<> WorkspaceSessionService::loadAclWsInfo(QString workspaceId) {
  // 1. Nothing of the workspace entered before stays.
  const quint64 generation = ++_generation;
  // The id is set here because setConnected() takes only a name; connect() relies on this.
  _workspaceId = workspaceId;
  _wsAcl.reset();
  WsAclInfoService::instance().clear();
  // 2. The workspace roles and their texts; the member is searched without them too.
  try {
    auto roles = locate<InfoUseCases>()->getAclWsInfo();
    QList<AclRole> list = co_await std::move(roles);
    // The list may belong to a workspace that has been left meanwhile; it is then dropped instead
    // of replacing the newer one's list.
    if (generation == _generation) {
      WsAclInfoService::instance().setAclWsList(std::move(list));
      co_await WsPermissionLocalizer::ensureLoaded();
    }
  } catch (const std::exception& e) {
    qCInfo(lcSession).noquote() << "the workspace role list could not be loaded:" << e.what();
  }
  // Tested again, as the session may also have changed while the texts were loading or before the
  // call failed.
  if (generation != _generation) co_return;
  // 3. The signed-in user among the members, page by page.
  try {
    auto current = locate<UserUseCases>()->getCurrentUser();
    const QString userId = (co_await std::move(current)).id;
    auto workspaces = locate<WorkspaceUseCases>();
    // A newer workspace entered meanwhile, or the member found, ends the search; so do a few pages in
    // a row of members met already.
    bool found = false;
    QSet<QString> met;
    PagingProgress progress;
    for (qint64 page = 1; !found && generation == _generation; ++page) {
      auto listing = workspaces->listMembers(kMemberPageSize, workspaceId, page);
      const PaginatedMembers members = co_await std::move(listing);
      // No await lies between this test and the write of the ACL below, so an overtaken search
      // cannot store its result.
      if (generation != _generation) break;
      const qsizetype before = met.size();
      for (const WorkspaceMember& member : members.items) {
        met.insert(member.userId);
        if (member.userId == userId) {
          _wsAcl = member.acl;
          found = true;
          break;
        }
      }
      // Progress is the number of user ids not met on earlier pages: 100 members of whom 40 were
      // met before count as 60, a page of repeats as 0. With totalPages at 3 the search ends after
      // page 3 at the latest.
      if (page >= members.totalPages || !progress.record(met.size() - before)) break;
    }
  } catch (const std::exception& e) {
    qCInfo(lcSession).noquote() << "the member's workspace rights could not be loaded:" << e.what();
  }
}

QCoro::Task<> WorkspaceSessionService::connect(QString workspaceId, QString workspaceName) {
  auto connecting = locate<WorkspaceUseCases>()->connect(workspaceId);
  co_await std::move(connecting);
  // Awaited before the navigation, so the workspace pages open with the search finished. Since it
  // swallows its errors, entry goes on without an ACL, and permission checks on a non-empty list
  // then answer false.
  co_await loadAclWsInfo(workspaceId);
  // Must come before the navigation: the workspace guard redirects to the workspace list while the
  // flag is false.
  setConnected(std::move(workspaceName));
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/ws/warehouses"));
}

QCoro::Task<> WorkspaceSessionService::disconnect() {
  try {
    if (_disconnectCall) {
      auto call = _disconnectCall();
      co_await std::move(call);
    } else {
      auto call = locate<WorkspaceUseCases>()->disconnect();
      co_await std::move(call);
    }
  } catch (const std::exception& e) {
    qCWarning(lcAppError).noquote() << "workspace disconnect failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError).noquote() << "workspace disconnect failed";
  }
  // Both catch blocks fall through to here, so the local session ends whatever the service
  // answered.
  setDisconnected();
  AppTooltipNotifier::instance().showResolved(
      {AppMessageStatus::info, tr_(QStringLiteral("ws_disconnect")), QStringLiteral("ws_disconnect")});
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/workspace/list"));
}

// Unlike setDisconnected(), this leaves the session version unchanged and also removes the
// installed disconnect call.
void WorkspaceSessionService::resetForTesting() {
  _connected = false;
  _workspaceId.clear();
  _workspaceName.clear();
  _wsAcl.reset();
  ++_generation;
  WsAclInfoService::instance().clear();
  _disconnectCall = {};
}
