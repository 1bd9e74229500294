#include "helpers/services/session/auth_service.h"

#include <QPointer>
#include <QWidget>

#include "api/pb/grpc_error.h"
#include "core/dev_log.h"
#include "core/finishing_work.h"
#include "core/network_debug_log_store.h"
#include "core/single_flight.h"
#include "data/api_exception.h"
#include "data/api_exception_grpc.h"
#include "data/auth_token_manager.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/entities/user.h"
#include "domain/usecases/auth_use_cases.h"
#include "domain/usecases/info_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_message_resolver.h"
#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/services/session/session_check_service.h"
#include "helpers/services/session/session_services.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"

namespace {
const QString kLoginRoute = QStringLiteral("/auth/login");

std::optional<QString> normalisedName(std::optional<QString> name) {
  if (!name) return std::nullopt;
  const QString trimmed = name->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

QString normalisedAvatarId(const std::optional<QString>& avatarId) {
  return avatarId ? avatarId->trimmed().toLower() : QString();
}

// The application error code of a failure: that of an ApiException, or of the ApiException a raw gRPC
// failure converts into; nothing for any other failure.
std::optional<int> applicationErrorCode(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.code;
  } catch (const GrpcError& e) {
    return apiExceptionFromGrpc(e).code;
  } catch (...) {
  }
  return std::nullopt;
}

// The service's codes of an address and a password that do not match.
bool isBadCredentials(std::optional<int> code) {
  return code == 20001 || code == 20007;
}

// The messages of a refused sign-in: bad credentials concern both fields, anything else the address.
AuthService::FieldErrors signInRefusal(const std::exception_ptr& error) {
  const QString message =
      AppMessageResolver::instance().resolveError(error, QStringLiteral("auth.login.failed")).text;
  if (isBadCredentials(applicationErrorCode(error)))
    return {{QStringLiteral("email"), message}, {QStringLiteral("password"), message}};
  return {{QStringLiteral("email"), message}};
}

// The user pair held now; nothing when none is held or the token manager cannot be reached.
std::optional<TokenPair> heldUserPair() {
  try {
    return locate<AuthTokenManager>()->cached();
  } catch (const std::exception& e) {
    qCWarning(lcSession).noquote() << "reading the held token pair failed:" << e.what();
    return std::nullopt;
  }
}

bool samePair(const std::optional<TokenPair>& a, const std::optional<TokenPair>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->accessToken == b->accessToken && a->refreshToken == b->refreshToken;
}

// Writes to the preference store never stop a session change; a failure is only logged.
QCoro::Task<> storeSignedInFlag(bool flag) {
  try {
    co_await LocalStorage::setLoggedInUser(flag);
  } catch (const std::exception& e) {
    qCWarning(lcSession).noquote() << "storing the signed-in flag failed:" << e.what();
  }
}

QCoro::Task<> removeSignedInFlag() {
  try {
    co_await LocalStorage::removeLoggedInUser();
  } catch (const std::exception& e) {
    qCWarning(lcSession).noquote() << "removing the signed-in flag failed:" << e.what();
  }
}
}  // namespace

AuthService::AuthService() : _sessionExpiry(std::make_unique<SingleFlight<void>>()) {}
AuthService::~AuthService() = default;

AuthService& AuthService::instance() {
  static AuthService service;
  return service;
}

void AuthService::setSession(const Session& session) {
  _signedIn = true;
  _userId = session.userId;
  _displayName = normalisedName(session.displayName);
  _avatarId = normalisedAvatarId(session.avatarId);
  _systemAcl = session.systemAcl;
  _notifyUserInfoChanged();
}

void AuthService::setDisplayName(std::optional<QString> name) {
  _displayName = normalisedName(std::move(name));
  _notifyUserInfoChanged();
}

void AuthService::setAvatarBytes(std::optional<QByteArray> bytes) {
  _avatarBytes = (bytes && !bytes->isEmpty()) ? bytes : std::nullopt;
  _notifyUserInfoChanged();
}

void AuthService::updateCurrentUserAvatarId(std::optional<QString> avatarId) {
  _avatarId = normalisedAvatarId(avatarId);
  _notifyUserInfoChanged();
}

void AuthService::clearCurrentUserAvatar() {
  _avatarId.clear();
  _avatarBytes.reset();
  _notifyUserInfoChanged();
}

void AuthService::clearSession() {
  _clearUser();
}

void AuthService::_clearUser() {
  _signedIn = false;
  _userId.clear();
  _displayName.reset();
  _avatarId.clear();
  _avatarBytes.reset();
  _systemAcl.reset();
}

void AuthService::_fillFrom(const AuthSession& session) {
  const User& user = session.user;
  _signedIn = true;
  _userId = user.id;
  _displayName = normalisedName(user.name);
  _avatarId = normalisedAvatarId(user.avatarId);
  _systemAcl = Acl::fromInt64(user.acl);
  _notifyUserInfoChanged();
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

QCoro::Task<> AuthService::refreshCurrentUserAvatar(std::optional<QString> avatarId, bool hasAvatar) {
  if (!hasAvatar) {
    _avatarBytes.reset();
    _notifyUserInfoChanged();
    co_return;
  }
  const QString id = avatarId ? *avatarId : _avatarId;
  try {
    auto download = locate<UserUseCases>()->downloadAvatar(id);
    updateCurrentUserAvatarBytes(co_await std::move(download));
  } catch (const std::exception& e) {
    qCInfo(lcSession).noquote() << "the avatar could not be loaded:" << e.what();
    _avatarBytes.reset();
    _notifyUserInfoChanged();
  }
}

QCoro::Task<> AuthService::_refreshSystemInfo() {
  try {
    auto load = locate<InfoUseCases>()->getAclInfo();
    SystemInfoService::instance().setAclList(co_await std::move(load));
    co_await AclPermissionLocalizer::ensureLoaded();
  } catch (const std::exception& e) {
    qCWarning(lcSession).noquote() << "the system role list could not be loaded:" << e.what();
    SystemInfoService::instance().clear();
  }
}

QCoro::Task<QList<AclRole>> AuthService::getAclInfo() {
  if (!_signedIn) co_return QList<AclRole>{};
  co_await _refreshSystemInfo();
  co_return SystemInfoService::instance().aclList();
}

void AuthService::_startSessionServices() {
  SessionCheckService::start();
  SessionServices::instance().inboxPoller().start();
  SessionServices::instance().adminIssuesBadge().start();
}

void AuthService::_stopSessionServices() {
  SessionCheckService::stop();
  SessionServices::instance().inboxPoller().stop();
  SessionServices::instance().adminIssuesBadge().stop();
}

QCoro::Task<> AuthService::_applySession(AuthSession session) {
  // 1. Who is signed in, then the role list and the picture.
  _fillFrom(session);
  co_await _refreshSystemInfo();
  co_await refreshCurrentUserAvatar(std::nullopt, !_avatarId.isEmpty());
  // 2. The services of the session, then the flag for the next start.
  _startSessionServices();
  co_await storeSignedInFlag(true);
}

QCoro::Task<> AuthService::bootstrap() {
  bool failed = false;
  try {
    // 1. The saved session: none when no pair is stored, when the service refused it (the pair is
    // then cleared) or when the service could not be reached (the pair is kept for the next start).
    auto restore = locate<AuthUseCases>()->bootstrap();
    const std::optional<AuthSession> session = co_await std::move(restore);
    if (session) {
      _fillFrom(*session);
      co_await _refreshSystemInfo();
      co_await refreshCurrentUserAvatar(std::nullopt, !_avatarId.isEmpty());
      _startSessionServices();
    } else {
      _clearUser();
      _notifyUserInfoChanged();
      SystemInfoService::instance().clear();
    }
    co_await LocalStorage::setLoggedInUser(_signedIn);
  } catch (const std::exception& e) {
    qCWarning(lcSession).noquote() << "AuthService.bootstrap:" << e.what();
    failed = true;
  }
  // 2. Whatever went wrong, start signed out.
  if (failed) {
    _stopSessionServices();
    _clearUser();
    _notifyUserInfoChanged();
    SystemInfoService::instance().clear();
    co_await storeSignedInFlag(false);
  }
}

QCoro::Task<std::optional<AuthService::FieldErrors>> AuthService::loginUser(std::map<QString, QString> form) {
  auto signingIn = signIn(std::move(form));
  const SignInAnswer answer = co_await std::move(signingIn);
  co_return fieldErrorsOf(answer);
}

std::optional<AuthService::FieldErrors> AuthService::fieldErrorsOf(const SignInAnswer& answer) {
  switch (answer.kind) {
    case SignInAnswer::Kind::signedIn:
      return std::nullopt;
    case SignInAnswer::Kind::incomplete:
      return FieldErrors{{QStringLiteral("email"), tr_(QStringLiteral("enter_email"))},
                         {QStringLiteral("password"), tr_(QStringLiteral("enter_password"))}};
    case SignInAnswer::Kind::needsVerification:
      return FieldErrors{{verificationRequiredKey, QStringLiteral("1")},
                         {verificationEmailKey, answer.email}};
    case SignInAnswer::Kind::badCredentials:
    case SignInAnswer::Kind::refused:
      break;
  }
  return signInRefusal(answer.failure);
}

QCoro::Task<AuthService::SignInAnswer> AuthService::signIn(std::map<QString, QString> form) {
  // 1. The address as the service knows it; the password exactly as typed.
  const QString email = form[QStringLiteral("email")].trimmed().toLower();
  const QString password = form[QStringLiteral("password")];
  if (email.isEmpty() || password.isEmpty()) co_return SignInAnswer{SignInAnswer::Kind::incomplete, {}, {}};
  // 2. Sign in, then take the session over.
  const std::optional<TokenPair> heldBefore = heldUserPair();
  std::exception_ptr failure;
  try {
    auto login = locate<AuthUseCases>()->login(email, password);
    AuthSession session = co_await std::move(login);
    co_await _applySession(std::move(session));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return SignInAnswer{};
  // A pair stored by this attempt (the user read failed after it) goes: a failed sign-in keeps none.
  const std::optional<TokenPair> heldAfter = heldUserPair();
  if (heldAfter && !samePair(heldAfter, heldBefore)) co_await _forgetPairOfFailedSignIn();
  // 3. An address that is not verified yet leads to the verification page instead of a message.
  const std::optional<int> code = applicationErrorCode(failure);
  if (code == 21005) co_return SignInAnswer{SignInAnswer::Kind::needsVerification, email, {}};
  co_return SignInAnswer{
      isBadCredentials(code) ? SignInAnswer::Kind::badCredentials : SignInAnswer::Kind::refused, {}, failure};
}

QCoro::Task<std::optional<AuthService::FieldErrors>> AuthService::loginWithTokens(QString accessToken,
                                                                                  QString refreshToken) {
  const std::optional<TokenPair> offered = TokenPair{accessToken, refreshToken};
  std::exception_ptr failure;
  try {
    auto login = locate<AuthUseCases>()->loginWithTokens(accessToken, refreshToken);
    AuthSession session = co_await std::move(login);
    co_await _applySession(std::move(session));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return std::nullopt;
  // The pair was stored before the user was read with it: a refused sign-in must not leave it there.
  if (samePair(heldUserPair(), offered)) co_await _forgetPairOfFailedSignIn();
  co_return signInRefusal(failure);
}

QCoro::Task<> AuthService::_forgetPairOfFailedSignIn() {
  try {
    auto clear = locate<AuthTokenManager>()->clear();
    co_await std::move(clear);
  } catch (const std::exception& e) {
    qCWarning(lcSession).noquote() << "the token pair of a failed sign-in could not be cleared:" << e.what();
  }
}

QCoro::Task<> AuthService::logout() {
  // 1. The push endpoint goes while the user's token still authorises it.
  try {
    co_await SessionServices::instance().pushRegistration().clearSession();
  } catch (const std::exception& e) {
    qCWarning(lcSession).noquote() << "logout: push registration:" << e.what();
  }
  // 2. Sign out on the service; both token pairs are cleared whatever it answers.
  try {
    if (_signOutCall) {
      auto call = _signOutCall();
      co_await std::move(call);
    } else {
      auto call = locate<AuthUseCases>()->logout();
      co_await std::move(call);
    }
  } catch (const std::exception& e) {
    NetworkDebugLogStore::instance().logError(e, QStringLiteral("LOGOUT_FALLBACK"),
                                              QStringLiteral("/auth/logout"), QStringLiteral("AUTH"));
  } catch (...) {
    NetworkDebugLogStore::instance().logError(QStringLiteral("unknown error"),
                                              QStringLiteral("LOGOUT_FALLBACK"),
                                              QStringLiteral("/auth/logout"), QStringLiteral("AUTH"));
  }
  // 3. Nothing of this user stays.
  co_await _forgetSignedInUser();
}

QCoro::Task<> AuthService::_forgetSignedInUser() {
  // Services, cached screens, the user, the workspace with its rights and tokens, the roles.
  _stopSessionServices();
  SessionServices::instance().issueLists().disposeCachedInstances();
  _clearUser();
  _notifyUserInfoChanged();
  SystemInfoService::instance().clear();
  WorkspaceSessionService::instance().dropLocally();
  co_await removeSignedInFlag();
  // What the stopped services left running (the desktop notifications withdrawn) ends before the
  // session's end is reported.
  auto finishing = finishing_work::whenFinished();
  co_await std::move(finishing);
}

bool AuthService::isSessionExpiryRunning() const {
  return _sessionExpiry->isRunning();
}

QCoro::Task<> AuthService::handleSessionExpired(bool silent) {
  return _sessionExpiry->run([this, silent]() -> QCoro::Task<> { return _runSessionExpiredFlow(silent); });
}

QCoro::Task<> AuthService::_runSessionExpiredFlow(bool silent) {
  // 1. Nothing of this user or workspace stays for whoever signs in next.
  co_await _forgetSignedInUser();
  // 2. Tell the user, unless the sign-in page is already up, and open it.
  Navigator& navigator = NavigationService::navigatorKey();
  if (!silent && navigator.currentPath() != kLoginRoute) {
    try {
      co_await _showSessionExpiredDialog();
    } catch (const std::exception& e) {
      qCWarning(lcSession).noquote() << "session-expired dialog:" << e.what();
    }
  }
  if (navigator.currentPath() != kLoginRoute) navigator.offAllNamed(kLoginRoute);
}

QCoro::Task<> AuthService::_showSessionExpiredDialog() {
  if (_sessionExpiredDialog) {
    auto dialog = _sessionExpiredDialog();
    co_await std::move(dialog);
    co_return;
  }
  // Before the root view is up (during start) there is nowhere to show it.
  QWidget* page = NavigationService::navigatorKey().currentPage();
  if (!page || !page->isVisible()) co_return;
  // Named texts: the dialog's task takes them by reference.
  const QString message = tr_(QStringLiteral("session_expired_message"));
  const QString title = tr_(QStringLiteral("session_expired"));
  const std::optional<QString> okLabel = tr_(QStringLiteral("ok"));
  auto dialog = showInfoDialog(page, message, title, okLabel);
  co_await std::move(dialog);
}

void AuthService::resetForTesting() {
  _stopSessionServices();
  _clearUser();
  _signOutCall = {};
  _sessionExpiredDialog = {};
}
