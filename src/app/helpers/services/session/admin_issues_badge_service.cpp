/*
 * Keeps a count of open and in-progress issues for privileged users while a session runs. A
 * repeating timer, changes of the issue list or inbox, and a return to the foreground all lead to
 * refresh, which asks for both totals and publishes their sum in _activeCount. Overlapping
 * requests are folded into one running count through _busy and _again. Starting a session and
 * stopping raise _generation, so a count still awaiting an answer from before is dropped.
 */
#include "helpers/services/session/admin_issues_badge_service.h"

#include <algorithm>
#include <limits>

#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "di/service_locator.h"
#include "domain/usecases/issues_use_cases.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/session/auth_service.h"
#include "utils/acl_role_bits.h"

namespace {

// The number of issues with the status; a failure counts as 0.
QCoro::Task<qint64> totalFor(QString status) {
  auto listing = getIt().get<IssuesUseCases>()->listAll(1, 1, status);
  const Attempt<PaginatedIssues> page = co_await attempt(std::move(listing));
  // Only the total of the listing matters; a negative one is raised to 0.
  co_return page.failed() ? 0 : std::max<qint64>(0, page.value->total);
}

void launchRefresh() {
  launchIn(nullptr, AdminIssuesBadgeService::instance().refresh(), QStringLiteral("counting active issues"));
}

}  // namespace

AdminIssuesBadgeService& AdminIssuesBadgeService::instance() {
  static AdminIssuesBadgeService* service = new AdminIssuesBadgeService();  // lives as long as the process
  return *service;
}

AdminIssuesBadgeService::AdminIssuesBadgeService() {
  connect(&_timer, &QTimer::timeout, this, &launchRefresh);
}

void AdminIssuesBadgeService::start() {
  instance()._start();
}

void AdminIssuesBadgeService::stop() {
  instance().stopInternal();
}

std::chrono::milliseconds AdminIssuesBadgeService::interval() const {
  return _lifecycleState == AppLifecycleState::resumed ? foregroundInterval : backgroundInterval;
}

// May be called repeatedly: while running, it sets up no second timer or connections and only
// counts again. Without the privileged permissions it acts as a stop.
void AdminIssuesBadgeService::_start() {
  if (!AuthService::instance().hasPermissionsAnySync(AclRoleBits::privileged())) {
    stopInternal();
    return;
  }
  if (!_running) {
    // A new session: counts of an earlier one neither show nor hold this one's up.
    ++_generation;
    _busy = false;
    _again = false;
    _running = true;
    // Has to precede _startTimer, which derives its interval from this state.
    _lifecycleState = AppLifecycle::instance().state();
    _listen();
    _startTimer();
    _lifecycleConnection = connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
                                   &AdminIssuesBadgeService::_onLifecycleChanged);
  }
  launchRefresh();
}

void AdminIssuesBadgeService::_listen() {
  // Connecting twice would launch two refreshes for every change.
  if (_listening) return;
  _listening = true;
  // Issue notifications arrive through the inbox: every inbox change and every local issue change recounts.
  _issuesConnection = connect(&IssuesListSync::instance().revision(), &ObservableInt::changed, this,
                              &AdminIssuesBadgeService::_onChanged);
  _inboxConnection = connect(&NotificationsInboxService::instance().revision(), &ObservableInt::changed, this,
                             &AdminIssuesBadgeService::_onChanged);
}

void AdminIssuesBadgeService::_onChanged() {
  launchRefresh();
}

void AdminIssuesBadgeService::_startTimer() {
  _timer.stop();
  _timer.setSingleShot(false);
  // Restarting is what applies a changed interval; it also begins the wait for the next tick anew.
  _timer.start(interval());
}

void AdminIssuesBadgeService::_onLifecycleChanged(AppLifecycleState state) {
  _lifecycleState = state;
  // Back in front, the count may be old, so it is renewed at once instead of at the next tick.
  // Other changes only switch the interval.
  if (state == AppLifecycleState::resumed && AuthService::instance().isLoggedIn() && _running) {
    _timer.stop();
    launchRefresh();
    _startTimer();
    return;
  }
  if (!_running) return;
  _startTimer();
}

QCoro::Task<> AdminIssuesBadgeService::refresh() {
  if (!_running) co_return;
  AuthService& auth = AuthService::instance();
  if (!auth.hasPermissionsAnySync({AclRoleBits::root(), AclRoleBits::admin()})) {
    // The role may be lost during a session: the badge goes to 0, but the timer and connections
    // stay, so a later refresh can count again.
    _activeCount.set(0);
    co_return;
  }
  if (!getIt().isRegistered<IssuesUseCases>()) co_return;
  // However many calls arrive during a count, they set one flag and cause one further round, which
  // sees the changes they stand for.
  if (_busy) {
    _again = true;
    co_return;
  }
  _busy = true;
  const quint64 generation = _generation;
  do {
    _again = false;
    auto countingOpen = totalFor(QStringLiteral("open"));
    const qint64 open = co_await std::move(countingOpen);
    // Leaves _busy alone: it may by now belong to a newer session's count, and clearing it would
    // let a second count run beside that one.
    if (generation != _generation) co_return;
    auto countingInProgress = totalFor(QStringLiteral("in_progress"));
    const qint64 inProgress = co_await std::move(countingInProgress);
    // The session ended meanwhile: its badge stays at 0 and its flags are already reset.
    if (generation != _generation) co_return;
    // The service's totals, however large, add up to at most the largest count shown.
    constexpr qint64 most = std::numeric_limits<int>::max();
    // Each total is capped before adding, so the sum fits in 64 bits: 3 and 2 give 5, while two
    // totals of 2000000000 give 2147483647.
    _activeCount.set(static_cast<int>(
        std::min(std::clamp<qint64>(open, 0, most) + std::clamp<qint64>(inProgress, 0, most), most)));
  } while (_again && _running && auth.isLoggedIn());
  _busy = false;
}

void AdminIssuesBadgeService::stopInternal() {
  _timer.stop();
  if (_listening) {
    disconnect(_issuesConnection);
    disconnect(_inboxConnection);
    _listening = false;
  }
  // The lifecycle connection is made together with _running, so it exists only while that is set.
  // This allows stopping a service that was never started.
  if (_running) disconnect(_lifecycleConnection);
  _running = false;
  _again = false;
  // Makes a count suspended in refresh return at its next check instead of overwriting the 0 set
  // below.
  ++_generation;
  _busy = false;
  _activeCount.set(0);
}

void AdminIssuesBadgeService::resetForTesting() {
  stopInternal();
  _lifecycleState = AppLifecycleState::resumed;
}
