#include "controller/apps/workspace/ws_members_controller.h"

#include "data/avatar_cache.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/user_use_cases.h"
#include "domain/usecases/workspace_use_cases.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/services/session/workspace_session_service.h"
#include "utils/acl.h"

WsMembersController::WsMembersController(QObject* parent) : MyController(parent) {
  setupLocator();
  _workspaceUseCases = getIt().get<WorkspaceUseCases>();
  _userUseCases = getIt().get<UserUseCases>();
  _avatars = getIt().get<AvatarCache>();
}

std::optional<QByteArray> WsMembersController::peekAvatar(const QString& avatarId) const {
  return _avatars->peek(avatarId);
}

QCoro::Task<QByteArray> WsMembersController::downloadAvatar(QString avatarId, QString userId) {
  return _userUseCases->downloadAvatar(std::move(avatarId), std::move(userId));
}

WsMembersController::~WsMembersController() = default;

void WsMembersController::forgetMembers() {
  ++_epoch;
  _currentPage = 0;
  _loaded = {};
  _visible = {};
  _total = 0;
  _totalPages = 0;
}

QCoro::Task<std::pair<QList<WorkspaceMember>, bool>> WsMembersController::fetchPageForScroll(bool reset) {
  using Answer = std::pair<QList<WorkspaceMember>, bool>;
  const QString workspaceId = WorkspaceSessionService::instance().workspaceId();
  if (workspaceId.isEmpty()) co_return Answer{{}, true};
  if (reset) forgetMembers();
  const int epoch = _epoch;
  const qint64 before = _currentPage;
  const std::optional<QString> search = _search.isEmpty() ? std::nullopt : std::optional<QString>(_search);
  Answer outcome{{}, true};
  try {
    auto request = _workspaceUseCases->listMembers(kPageSize, workspaceId, before + 1, search);
    const PaginatedMembers answer = co_await guard(std::move(request));
    if (epoch == _epoch) {
      _currentPage = answer.page;
      _total = answer.total;
      _totalPages = answer.totalPages;
      _loaded = before != 0 ? _loaded + answer.items : answer.items;
      _visible = _loaded;
      update({toolbarId});
      outcome = Answer{answer.items, _currentPage >= _totalPages};
    }
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    if (epoch == _epoch)
      AppTooltipNotifier::instance().showErrorFromException(std::current_exception(),
                                                            QStringLiteral("root.users_list.failed"));
  }
  co_return outcome;
}

void WsMembersController::resetSearchState(QString text) {
  _search = std::move(text);
  forgetMembers();
}

QCoro::Task<> WsMembersController::refreshOnlineStatus() {
  if (_refreshing) co_return;
  _refreshing = true;
  update({toolbarId});
  forgetMembers();
  ++_reloadGeneration;
  update({tableId, toolbarId});
  _refreshing = false;
  update({toolbarId});
}

QString WsMembersController::roleLabel(qint64 acl) {
  const QList<int> bits = Acl::fromInt64(acl).bits();
  if (bits.isEmpty()) return WsPermissionLocalizer::resolveBitName(0);
  QStringList names;
  for (const int bit : bits) names << WsPermissionLocalizer::resolveBitName(bit);
  return names.join(QStringLiteral(", "));
}
