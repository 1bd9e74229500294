/*
 * Keeps the signed-in state in one object that bootstrap, the setters and logout write and the
 * access checks read without waiting. The setters bump the version counter after the fields are
 * written, so whoever reads the state on a bump finds the new values. clearSession leaves the
 * counter alone, and logout bumps it itself. A check for at least one bit is denied as long as the
 * ACL is unknown, even for a signed-in user.
 */
#include "helpers/services/auth_service.h"

#include "core/dev_log.h"
#include "di/locator.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/services/system_info_service.h"
#include "helpers/services/workspace_session_service.h"

namespace {
// A blank name becomes nothing, so readers need not test for empty text: " Ann " gives "Ann", "  "
// gives nothing.
std::optional<QString> normalisedName(std::optional<QString> name) {
  if (!name) return std::nullopt;
  const QString trimmed = name->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}
}  // namespace

AuthService& AuthService::instance() {
  static AuthService service;
  return service;
}

// A Session carries no picture: avatar bytes held before stay until setAvatarBytes or clearSession
// changes them.
void AuthService::setSession(const Session& session) {
  _signedIn = true;
  _userId = session.userId;
  _displayName = normalisedName(session.displayName);
  _avatarId = session.avatarId;
  _systemAcl = session.systemAcl;
  _userInfoVersion.increment();
}

void AuthService::setDisplayName(std::optional<QString> name) {
  _displayName = normalisedName(std::move(name));
  _userInfoVersion.increment();
}

void AuthService::setAvatarBytes(std::optional<QByteArray> bytes) {
  _avatarBytes = (bytes && !bytes->isEmpty()) ? bytes : std::nullopt;
  _userInfoVersion.increment();
}

void AuthService::clearSession() {
  _signedIn = false;
  _userId.clear();
  _displayName.reset();
  _avatarId.clear();
  _avatarBytes.reset();
  _systemAcl.reset();
}

bool AuthService::hasPermissionSync(int bit) const {
  return _signedIn && _systemAcl && _systemAcl->has(bit);
}

bool AuthService::hasPermissionsAllSync(const QList<int>& bits) const {
  if (!_signedIn) return false;
  if (bits.isEmpty()) return true;
  return _systemAcl && _systemAcl->hasAll(bits);
}

bool AuthService::hasPermissionsAnySync(const QList<int>& bits) const {
  if (!_signedIn) return false;
  if (bits.isEmpty()) return true;
  return _systemAcl && _systemAcl->hasAny(bits);
}

// A flag assumed earlier through seedSignedIn is dropped here, first in memory and then in the
// store.
QCoro::Task<> AuthService::bootstrap() {
  setupLocator();
  // No stored session can be restored without the sign-in use cases: start signed out.
  clearSession();
  SystemInfoService::instance().setInfo(SystemInfo{});
  try {
    co_await LocalStorage::setLoggedInUser(false);
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "AuthService.bootstrap:" << e.what();
  }
}

QCoro::Task<> AuthService::getAclInfo() {
  setupLocator();
  co_return;
}

QCoro::Task<> AuthService::logout() {
  setupLocator();
  // 1. Sign out on the service; the local sign-out below happens whatever it answers.
  if (_signOutCall) {
    // The call is also made inside the try, since the function can throw before there is a task to
    // await.
    try {
      auto call = _signOutCall();
      co_await std::move(call);
    } catch (const std::exception& e) {
      qCWarning(lcAppError).noquote() << "/auth/logout LOGOUT_FALLBACK" << e.what();
    } catch (...) {
      qCWarning(lcAppError).noquote() << "/auth/logout LOGOUT_FALLBACK";
    }
  }
  // 2. Forget the user, the workspace session and the role list.
  clearSession();
  _userInfoVersion.increment();
  WorkspaceSessionService::instance().endSession();
  SystemInfoService::instance().clear();
  // The saved flag goes last: memory is already signed out, and a failing store does not undo
  // that.
  try {
    co_await LocalStorage::removeLoggedInUser();
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "AuthService.logout:" << e.what();
  }
}

void AuthService::resetForTesting() {
  clearSession();
  _signOutCall = {};
}
