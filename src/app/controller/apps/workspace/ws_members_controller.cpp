/*
 * Loads workspace members page by page for a scrolling table and keeps the rows, the counts and
 * the search text between calls. A reset, a new search or a refresh empties the lists through
 * forgetMembers(), which raises _epoch. Each page request remembers _epoch and _currentPage before
 * it waits and compares them afterwards, so a late answer ends in PageOvertaken instead of mixing
 * into newer rows. A new search only prepares the state: the rows come with the next
 * fetchPageForScroll(true).
 */
#include "controller/apps/workspace/ws_members_controller.h"

#include <algorithm>

#include "controller/page_overtaken.h"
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

// The search text and _reloadGeneration stay as they are. Page 0 means nothing is loaded, and a
// fetch without reset then throws PageOvertaken instead of asking for page 1.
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
  // A reload has forgotten the rows the table still shows: its re-sync brings the new ones.
  if (!reset && _currentPage == 0) throw PageOvertaken();
  // Both values are compared after the wait: _epoch catches a reset, while _currentPage catches
  // two calls for the same next page, of which the first to finish wins.
  const int epoch = _epoch;
  const qint64 before = _currentPage;
  const std::optional<QString> search = _search.isEmpty() ? std::nullopt : std::optional<QString>(_search);
  std::optional<PaginatedMembers> answer;
  std::exception_ptr failure;
  try {
    auto request = _workspaceUseCases->listMembers(kPageSize, workspaceId, before + 1, search);
    answer.emplace(co_await guard(std::move(request)));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // A newer load owns the rows: this answer changes nothing, and the table drops it.
  if (epoch != _epoch || before != _currentPage) throw PageOvertaken();
  if (failure) {
    AppTooltipNotifier::instance().showErrorFromException(failure, QStringLiteral("root.users_list.failed"));
    co_return Answer{{}, true};
  }
  _currentPage = answer->page;
  _total = answer->total;
  _totalPages = answer->totalPages;
  // Members loaded already (the pages moved on by a member added meanwhile) are not shown twice.
  QList<WorkspaceMember> fresh;
  for (const WorkspaceMember& member : answer->items) {
    // With page 1 loaded, before is 1 and rows already in _loaded are skipped; with before 0 the
    // answer replaces the whole list.
    const bool known = before != 0 && std::any_of(_loaded.begin(), _loaded.end(),
                                                  [&](const auto& m) { return m.userId == member.userId; });
    if (!known) fresh.append(member);
  }
  _loaded = before != 0 ? _loaded + fresh : fresh;
  _visible = _loaded;
  update({toolbarId});
  // Page 3 of 3 gives true, and so does an empty result with 0 total pages.
  co_return Answer{fresh, _currentPage >= _totalPages};
}

void WsMembersController::resetSearchState(QString text) {
  _search = std::move(text);
  forgetMembers();
}

QCoro::Task<> WsMembersController::refreshOnlineStatus() {
  if (_refreshing) co_return;
  _refreshing = true;
  update({toolbarId});
  // Emptied before the generation rises, so whoever reacts to the new generation already finds
  // page 0 and no old rows.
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
