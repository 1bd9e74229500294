#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/observable_int.h"
#include "domain/entities/acl_role.h"
#include "utils/acl.h"

struct AuthSession;
template <typename T>
class SingleFlight;

// The signed-in session of this process: whether a user is signed in, who, and which system ACL bits
// the user holds. Route guards, the landing rule and the bars read it synchronously.
//
// It restores the saved session at start, signs in with e-mail and password or with a token pair
// obtained through OAuth, signs out, and ends the session when the service no longer accepts its
// tokens. While a user is signed in it runs the services bound to the session: the session check,
// the notification inbox poller and the administrators' issue badge. Everything runs on the UI thread.
class AuthService {
 public:
  // What a sign-in or a restored session establishes.
  struct Session {
    QString userId;
    std::optional<QString> displayName;
    QString avatarId;
    std::optional<Acl> systemAcl;
  };

  // A refused sign-in: field name ("email", "password") → the message to show under it.
  using FieldErrors = QMap<QString, QString>;
  // The answer of a sign-in refused because the address is not verified: "1", and the address.
  static inline const QString verificationRequiredKey = QStringLiteral("__verification_required__");
  static inline const QString verificationEmailKey = QStringLiteral("__verification_email__");

  // What a sign-in with e-mail and password came to. A refusal carries the failure itself: the sign-in
  // page makes its messages from it when it shows them, so that they follow a switch of language.
  struct SignInAnswer {
    enum class Kind {
      signedIn,
      incomplete,         // an empty address or password: nothing was sent
      needsVerification,  // the address is not verified yet
      badCredentials,     // the address and password do not match (both fields are concerned)
      refused,            // any other failure
    };
    Kind kind = Kind::signedIn;
    QString email;               // needsVerification: the address, normalised
    std::exception_ptr failure;  // badCredentials, refused
  };

  static AuthService& instance();

  bool isSignedIn() const { return _signedIn; }
  bool isLoggedIn() const { return _signedIn; }
  // The signed-in user's id; "" while signed out or not yet known.
  const QString& userId() const { return _userId; }
  // Trimmed; nothing while signed out or when the account has none.
  const std::optional<QString>& displayName() const { return _displayName; }
  // Trimmed and lower-cased; "" when none.
  const QString& avatarId() const { return _avatarId; }
  // Never empty: nothing when there is no picture.
  const std::optional<QByteArray>& avatarBytes() const { return _avatarBytes; }
  bool hasCurrentUserAvatar() const { return _avatarBytes.has_value(); }
  const std::optional<Acl>& systemAcl() const { return _systemAcl; }

  // Increased whenever the signed-in user, the name, the avatar id or the avatar bytes change.
  ObservableInt& userInfoVersion() { return _userInfoVersion; }

  // The flag saved in the preference store, assumed until bootstrap restores or clears the session.
  void seedSignedIn(bool flag) { _signedIn = flag; }

  // Establishes the signed-in state.
  void setSession(const Session& session);
  void setDisplayName(std::optional<QString> name);
  void setAvatarBytes(std::optional<QByteArray> bytes);
  // Forgets the signed-in state (flag, user id, name, avatar and ACL).
  void clearSession();

  // The signed-in user's own record changed elsewhere (profile, member list).
  void updateCurrentUserName(std::optional<QString> name) { setDisplayName(std::move(name)); }
  void updateCurrentUserAvatarId(std::optional<QString> avatarId);
  void updateCurrentUserAvatarBytes(std::optional<QByteArray> bytes) { setAvatarBytes(std::move(bytes)); }
  void clearCurrentUserAvatar();
  // Downloads the avatar (of `avatarId`, else of the current avatar id) when `hasAvatar`, else forgets
  // the picture. Never fails: a failed download leaves no picture.
  QCoro::Task<> refreshCurrentUserAvatar(std::optional<QString> avatarId, bool hasAvatar);

  // True when a user is signed in, the system ACL is known and it holds the bit.
  bool hasPermissionSync(int bit) const;
  // False while signed out; true for an empty list; false without a known ACL; else all / any held.
  bool hasPermissionsAllSync(const QList<int>& bits) const;
  bool hasPermissionsAnySync(const QList<int>& bits) const;

  // Restores the saved session or starts signed out; never fails. Stores the signed-in flag.
  QCoro::Task<> bootstrap();
  // Signs in with the form's "email" and "password". Never fails.
  QCoro::Task<SignInAnswer> signIn(std::map<QString, QString> form);
  // The same sign-in, answered as messages: nothing on success; otherwise the messages by field, or the
  // verification marker when the address is not verified. Never fails.
  QCoro::Task<std::optional<FieldErrors>> loginUser(std::map<QString, QString> form);
  // The messages of a sign-in's answer by field, in the current language; nothing when signed in.
  static std::optional<FieldErrors> fieldErrorsOf(const SignInAnswer& answer);
  // Signs in with a token pair obtained through OAuth; answers like loginUser. Never fails.
  // A sign-in answered with messages leaves no user pair stored: a pair it stored before the user read
  // failed is cleared again (a pair kept from an earlier start stays when the attempt stored none).
  QCoro::Task<std::optional<FieldErrors>> loginWithTokens(QString accessToken, QString refreshToken);
  // The system role list with its permission texts, loaded anew; empty while signed out or when it
  // cannot be loaded. Never fails.
  QCoro::Task<QList<AclRole>> getAclInfo();
  // Unregisters push, signs out on the service and clears both token pairs (a failure is only
  // logged), stops the session's services, ends the workspace session, forgets the signed-in state
  // and the role list, and removes the saved flag. Completes normally in every case and does not
  // navigate: the callers open "/auth/login".
  QCoro::Task<> logout();
  // Ends the session once however many callers report it: stops the session's services, forgets the
  // signed-in state and the workspace session, shows the session-expired dialog unless `silent`, and
  // opens "/auth/login". Callers that arrive while it runs join it (their `silent` is not used).
  // Never fails. Tokens are not touched: whoever needs them gone clears them first.
  QCoro::Task<> handleSessionExpired(bool silent = false);
  bool isSessionExpiryRunning() const;

  // The service's sign-out call made by logout; the sign-out use case when none is set.
  void setSignOutCall(std::function<QCoro::Task<>()> call) { _signOutCall = std::move(call); }
  // Test seam: replaces the session-expired dialog (an empty function restores it).
  void setSessionExpiredDialogForTesting(std::function<QCoro::Task<>()> dialog) {
    _sessionExpiredDialog = std::move(dialog);
  }

  // Test seam: signed out, no sign-out call, the real dialog.
  void resetForTesting();

 private:
  AuthService();
  ~AuthService();

  QCoro::Task<> _applySession(AuthSession session);
  // Clears the user pair that a sign-in stored before it failed; a failure to clear is only logged.
  QCoro::Task<> _forgetPairOfFailedSignIn();
  void _fillFrom(const AuthSession& session);
  QCoro::Task<> _refreshSystemInfo();
  void _startSessionServices();
  void _stopSessionServices();
  // Clears the user fields and the flag; the role list stays.
  void _clearUser();
  QCoro::Task<> _runSessionExpiredFlow(bool silent);
  // Ends everything of the signed-in user on this machine (not on the service).
  QCoro::Task<> _forgetSignedInUser();
  QCoro::Task<> _showSessionExpiredDialog();
  void _notifyUserInfoChanged() { _userInfoVersion.increment(); }

  bool _signedIn = false;
  QString _userId;
  std::optional<QString> _displayName;
  QString _avatarId;
  std::optional<QByteArray> _avatarBytes;
  std::optional<Acl> _systemAcl;
  ObservableInt _userInfoVersion;
  std::function<QCoro::Task<>()> _signOutCall;
  std::function<QCoro::Task<>()> _sessionExpiredDialog;
  std::unique_ptr<SingleFlight<void>> _sessionExpiry;
};
