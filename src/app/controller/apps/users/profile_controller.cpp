/*
 * Loads the signed-in user's profile and carries out changes to the name, password, email
 * verification, avatar and account. A change checks its input, holds its own busy flag while the
 * request runs, and turns a failure into a message and a false answer. After a saved name or a
 * confirmed code the whole profile is loaded again, while the password and avatar actions adjust
 * the fields directly. Name and avatar are also held by AuthService, so both places have to be
 * changed together. Load and avatar failures go through handleAuthFailure() first, so that an
 * ended session is handled as such and not shown as an ordinary error.
 */
#include "controller/apps/users/profile_controller.h"

#include <QTimer>

#include <chrono>

#include "core/launch_in.h"
#include "core/pending_answer.h"
#include "data/api_exception.h"
#include "data/app_error_codes.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/auth_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/pick_gallery_image.h"

namespace {

// After 8 seconds the profile is shown without its rights instead of staying in the loading state
// for as long as the role list takes.
constexpr std::chrono::milliseconds kRoleListTimeout{8000};

void showErrorText(const QString& key) {
  AppTooltipNotifier::instance().showErrorText(tr_(key));
}

// Empty or only blanks.
bool isMissing(const QString& text) {
  return text.trimmed().isEmpty();
}

// Takes its own copy of the pending answer, as it runs apart from the coroutine that waits. If the
// load throws, no answer is given here and the timer in loadAclRoles() ends the wait.
QCoro::Task<> answerWithRoles(PendingAnswer<QList<AclRole>> answer) {
  auto load = AuthService::instance().getAclInfo();
  answer.answer(co_await std::move(load));
}

// The system role list already held, else the one loaded now; empty when loading takes longer than
// `limit` (the rights then show as none).
QCoro::Task<QList<AclRole>> loadAclRoles(std::chrono::milliseconds limit) {
  const QList<AclRole> held = SystemInfoService::instance().aclList();
  // An empty held list counts as not loaded yet and leads to a request.
  if (!held.isEmpty()) co_return held;
  PendingAnswer<QList<AclRole>> answer;
  launchIn(nullptr, answerWithRoles(answer), QStringLiteral("profile role list"));
  // Whichever answers first ends the wait: with a limit of 8 seconds, a load of 3 seconds gives
  // its list and one of 10 seconds the empty list. The timer is not stopped by a quick load, so a
  // second answer has to be harmless. It captures the answer alone and does not depend on the
  // controller still existing.
  QTimer::singleShot(limit, [answer] { answer.answer({}); });
  co_return co_await answer;
}

// The roles of the list, in its order, whose bit the user holds: each bit once, by its first role.
QList<ProfileAclItem> aclItemsOf(const User& user, const QList<AclRole>& roles) {
  QList<ProfileAclItem> items;
  for (const AclRole& role : distinctRoleBits(roles)) {
    if (!user.hasPermission(int(role.bit))) continue;
    // The names and descriptions are resolved at this moment, so the localizer's texts have to be
    // loaded before this function is called.
    items.append({AclPermissionLocalizer::resolveRoleName(role),
                  AclPermissionLocalizer::resolveRoleDescription(role)});
  }
  return items;
}

}  // namespace

ProfileController::ProfileController(QObject* parent) : MyController(parent) {
  // Comes before the lookups below, which take both use cases from the locator.
  setupLocator();
  _authUseCases = getIt().get<AuthUseCases>();
  _userUseCases = getIt().get<UserUseCases>();
}

ProfileController::~ProfileController() = default;

// True when the session holds picture bytes or the profile has an avatar id. The bytes alone are
// enough, so a picture can count before the profile has loaded.
bool ProfileController::hasAvatar() const {
  const std::optional<QByteArray>& bytes = AuthService::instance().avatarBytes();
  if (bytes && !bytes->isEmpty()) return true;
  return avatarId && !avatarId->isEmpty();
}

// Looks at what follows the last dot, in any letter case: "Photo.JPG" passes as "jpg". A name
// without a dot, or with nothing after it, is refused.
bool ProfileController::isAvatarTypeAllowed(const QString& filename) {
  const qsizetype dot = filename.lastIndexOf(u'.');
  if (dot < 0) return false;
  static const QStringList allowed = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("gif"), QStringLiteral("webp")};
  return allowed.contains(filename.mid(dot + 1).toLower());
}

void ProfileController::showError(std::exception_ptr error, const QString& fallbackKey) {
  AppTooltipNotifier::instance().showErrorFromException(std::move(error), fallbackKey);
}

// Answers true when the error means that the session is over, after having AuthService handle its
// end; callers then show no message of their own. Other errors answer false and are left to the
// caller.
QCoro::Task<bool> ProfileController::handleAuthFailure(std::exception_ptr error) {
  bool ended = false;
  try {
    // Thrown again so that the handlers can sort it by type; the pointer must therefore hold an
    // exception.
    std::rethrow_exception(error);
  } catch (const SessionExpiredException&) {
    ended = true;
  } catch (const ApiException& e) {
    ended = AppErrorCodes::isRefreshableAuthCode(e.code);
  } catch (...) {
  }
  // The handlers only note the outcome, because C++ does not allow co_await inside a catch block.
  if (!ended) co_return false;
  auto expire = AuthService::instance().handleSessionExpired();
  co_await std::move(expire);
  co_return true;
}

// Fetches the user, then the picture, the roles and their texts, one after another. A failed step
// is reported here and not passed on, so a caller that awaits the load, as after a saved name,
// continues as after a success.
QCoro::Task<> ProfileController::loadProfile() {
  isLoading = true;
  update();
  // Kept in a local because the coroutine reaches `this` through the lambda object, which has to
  // live until the task has ended. The same holds for the other steps below.
  const auto step = [this]() -> QCoro::Task<> {
    auto fetch = _userUseCases->getCurrentUser();
    const User user = co_await guard(std::move(fetch));
    // The fields are set as soon as the user arrives, so a later failure with the picture or the
    // roles still leaves them current.
    userId = user.id;
    email = user.email.trimmed().toLower();
    emailVerified = user.vemail;
    nameText = user.name;
    avatarId = user.avatarId;
    hasPassword = user.hasPassword;
    AuthService& session = AuthService::instance();
    session.updateCurrentUserName(user.name);
    session.updateCurrentUserAvatarId(user.avatarId);
    auto picture = session.refreshCurrentUserAvatar(user.avatarId, user.hasAvatar());
    co_await guard(std::move(picture));
    auto roles = loadAclRoles(kRoleListTimeout);
    const QList<AclRole> list = co_await guard(std::move(roles));
    auto texts = AclPermissionLocalizer::ensureLoaded();
    co_await guard(std::move(texts));
    // Set last, since it needs both the role list and the loaded texts. If an earlier step fails,
    // the former items stay.
    aclItems = aclItemsOf(user, list);
  };
  auto run = failureOf(step());
  const Attempt<void> failure = co_await std::move(run);
  if (failure.failed()) {
    auto check = handleAuthFailure(failure.error);
    const bool ended = co_await guard(std::move(check));
    if (!ended) showError(failure.error, QStringLiteral("user.get.not_found"));
  }
  isLoading = false;
  update();
}

// Saves the trimmed name and answers whether the dialog may close; a name of blanks alone is
// refused without a request.
QCoro::Task<bool> ProfileController::saveProfileAndCloseDialogOnResult() {
  const QString name = nameText.trimmed();
  if (name.isEmpty()) {
    showErrorText(QStringLiteral("profile_name_required"));
    co_return false;
  }
  // Taken after the check, so a refused name never shows as saving. The flag is tied to the life
  // of this local, which covers each return below; without a name the object would be gone at the
  // end of the line.
  const auto busy = busyWhile(isSaving, QString());
  const auto step = [this, name]() -> QCoro::Task<> {
    auto save = _userUseCases->updateName(name);
    co_await guard(std::move(save));
    // The session takes the new name only after the service has accepted it, and does not depend
    // on the reload that follows.
    AuthService::instance().updateCurrentUserName(name);
    auto reload = loadProfile();
    co_await std::move(reload);
    AppTooltipNotifier::instance().showEvent(QStringLiteral("profile.settings.saved"));
  };
  auto run = failureOf(step());
  const Attempt<void> failure = co_await std::move(run);
  // A failed save keeps the modal open with the typed name.
  if (failure.failed()) showError(failure.error, QStringLiteral("user.update_name.failed"));
  co_return !failure.failed();
}

QCoro::Task<bool> ProfileController::changePassword(QString oldPassword, QString newPassword,
                                                    QString confirmation) {
  // The passwords go out as typed; blanks alone count as nothing typed.
  if ((hasPassword && isMissing(oldPassword)) || isMissing(newPassword) || isMissing(confirmation)) {
    showErrorText(QStringLiteral("profile_password_fields_required"));
    co_return false;
  }
  // Compared exactly as typed: a trailing blank in one of them is a mismatch.
  if (newPassword != confirmation) {
    showErrorText(QStringLiteral("profile_password_mismatch"));
    co_return false;
  }
  // Without an existing password an empty one is sent, even if something was typed in the old
  // field.
  const QString old = hasPassword ? oldPassword : QString();
  const auto busy = busyWhile(isChangingPassword, QString());
  auto change = _userUseCases->changePassword(confirmation, newPassword, old);
  auto attempt = failureOf(std::move(change));
  const Attempt<void> failure = co_await std::move(attempt);
  if (failure.failed()) {
    showError(failure.error, QStringLiteral("user.change_password.failed"));
    co_return false;
  }
  // From now on the account has a password, so the next change asks for the old one without the
  // profile being loaded again.
  hasPassword = true;
  AppTooltipNotifier::instance().showEvent(QStringLiteral("profile.password.changed"));
  co_return true;
}

// Sends a code to the profile's address in the current language. An address already verified
// answers true without a request.
QCoro::Task<bool> ProfileController::requestEmailVerificationCode() {
  if (emailVerified) co_return true;
  const QString address = email.trimmed().toLower();
  if (address.isEmpty()) {
    showErrorText(QStringLiteral("profile_email_not_found"));
    co_return false;
  }
  const auto busy = busyWhile(isSendingCode, QString());
  const QString language = ThemeCustomizer::instance().currentLanguage.code().toLower();
  auto send = _authUseCases->resendVerificationEmail(address, language);
  auto attempt = failureOf(std::move(send));
  const Attempt<void> failure = co_await std::move(attempt);
  if (failure.failed()) showError(failure.error, QStringLiteral("auth.verify.failed"));
  co_return !failure.failed();
}

// Checks the trimmed code against the profile's address. Both must be non-empty before a request
// is made.
QCoro::Task<bool> ProfileController::confirmEmailCode(QString code) {
  const QString address = email.trimmed().toLower();
  const QString trimmed = code.trimmed();
  if (address.isEmpty()) {
    showErrorText(QStringLiteral("profile_email_not_found"));
    co_return false;
  }
  if (trimmed.isEmpty()) {
    showErrorText(QStringLiteral("profile_verification_code_required"));
    co_return false;
  }
  const auto busy = busyWhile(isVerifyingCode, QString());
  const auto step = [this, address, trimmed]() -> QCoro::Task<> {
    auto verify = _authUseCases->verifyEmail(trimmed, address);
    co_await guard(std::move(verify));
    // emailVerified is not set here: the reload takes it from the user the service returns.
    auto reload = loadProfile();
    co_await std::move(reload);
  };
  auto run = failureOf(step());
  const Attempt<void> failure = co_await std::move(run);
  if (failure.failed()) showError(failure.error, QStringLiteral("auth.verify.failed"));
  co_return !failure.failed();
}

// Lets the user pick an image and hands it to uploadAvatar(), which checks type and size. A failed
// read is shown with its own message.
QCoro::Task<bool> ProfileController::pickAndUploadAvatar(QWidget* parent) {
  std::optional<PickedFilePair> picked;
  auto pick = pickGalleryImageBytes(parent);
  // The task comes in as a parameter, so the coroutine owns it. The picked file goes out through
  // the reference, because the attempt below carries only the failure.
  const auto pickStep = [&picked](QCoro::Task<std::optional<PickedFilePair>> task) -> QCoro::Task<> {
    picked = co_await std::move(task);
  };
  auto run = failureOf(pickStep(std::move(pick)));
  const Attempt<void> failure = co_await std::move(run);
  if (failure.failed()) {
    showError(failure.error, QStringLiteral("user.upload_avatar.read_failed"));
    co_return false;
  }
  // Nothing was picked and nothing failed, so this ends without a message.
  if (!picked) co_return false;
  auto upload = uploadAvatar(picked->bytes, picked->filename);
  co_return co_await std::move(upload);
}

QCoro::Task<bool> ProfileController::uploadAvatar(QByteArray bytes, QString filename) {
  if (!isAvatarTypeAllowed(filename)) {
    showErrorText(QStringLiteral("profile_avatar_invalid_type"));
    co_return false;
  }
  // A file of exactly kMaxAvatarBytes still passes.
  if (bytes.size() > kMaxAvatarBytes) {
    showErrorText(QStringLiteral("profile_avatar_too_large"));
    co_return false;
  }
  const auto busy = busyWhile(isAvatarBusy, QString());
  std::optional<UserAvatar> uploaded;
  const auto step = [this, bytes, filename, &uploaded]() -> QCoro::Task<> {
    auto upload = _userUseCases->uploadAvatar(bytes, filename);
    uploaded = co_await guard(std::move(upload));
  };
  auto run = failureOf(step());
  const Attempt<void> failure = co_await std::move(run);
  if (failure.failed()) {
    auto check = handleAuthFailure(failure.error);
    const bool ended = co_await guard(std::move(check));
    if (!ended) showError(failure.error, QStringLiteral("user.upload_avatar.failed"));
    co_return false;
  }
  // The failure branch has returned by now, so the upload did fill `uploaded`.
  avatarId = uploaded->id;
  AuthService::instance().updateCurrentUserAvatarId(uploaded->id);
  // The session gets the bytes that were just sent, so the picture does not have to be fetched
  // back.
  AuthService::instance().updateCurrentUserAvatarBytes(bytes);
  AppTooltipNotifier::instance().showEvent(QStringLiteral("profile.avatar.uploaded"));
  co_return true;
}

QCoro::Task<bool> ProfileController::deleteAvatar() {
  // With nothing to delete the goal is already met, so the answer is true without a request.
  if (!hasAvatar()) co_return true;
  const auto busy = busyWhile(isAvatarBusy, QString());
  auto remove = _userUseCases->deleteAvatar();
  auto attempt = failureOf(std::move(remove));
  const Attempt<void> failure = co_await std::move(attempt);
  if (failure.failed()) {
    auto check = handleAuthFailure(failure.error);
    const bool ended = co_await guard(std::move(check));
    if (!ended) showError(failure.error, QStringLiteral("user.delete_avatar.failed"));
    co_return false;
  }
  // hasAvatar() looks at this id and at the session's bytes, so both places are cleared; one left
  // over would still count as an avatar.
  avatarId.reset();
  AuthService::instance().clearCurrentUserAvatar();
  AppTooltipNotifier::instance().showEvent(QStringLiteral("profile.avatar.deleted"));
  co_return true;
}

QCoro::Task<bool> ProfileController::blockCurrentUserAndLogout() {
  // The id is empty until a profile load has succeeded, so blocking needs a loaded profile even
  // though the request takes no id.
  if (userId.isEmpty()) {
    showErrorText(QStringLiteral("profile_user_not_found"));
    co_return false;
  }
  const auto busy = busyWhile(isBlocking, QString());
  auto block = _userUseCases->blockSelf();
  auto attempt = failureOf(std::move(block));
  const Attempt<void> failure = co_await std::move(attempt);
  if (failure.failed()) {
    showError(failure.error, QStringLiteral("user.block_self.failed"));
    co_return false;
  }
  // Logging out waits for the block to succeed: after a failure the user stays signed in and on
  // the page.
  auto logout = AuthService::instance().logout();
  co_await guard(std::move(logout));
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/auth/login"));
  // The zero timer shows the message once control is back in the event loop, after the change to
  // the login page has been requested. The lambda captures nothing, so it does not need this
  // controller to be alive.
  QTimer::singleShot(
      0, [] { AppTooltipNotifier::instance().showEvent(QStringLiteral("profile.user.blocked")); });
  co_return true;
}
