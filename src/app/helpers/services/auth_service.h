#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "core/observable_int.h"
#include "utils/acl.h"

// The signed-in session of this process: whether a user is signed in, who, and which system ACL bits
// the user holds. Route guards, the landing rule and the bars read it synchronously.
//
// The shell needs only the state, the access checks and logout. Restoring a saved session, signing in
// and the session-bound background services come with the session service; until then bootstrap finds
// no session to restore and logout has no service call to make (see setSignOutCall).
class AuthService {
 public:
  // What a sign-in or a restored session establishes.
  struct Session {
    QString userId;
    std::optional<QString> displayName;
    QString avatarId;
    std::optional<Acl> systemAcl;
  };

  static AuthService& instance();

  bool isSignedIn() const { return _signedIn; }
  // The signed-in user's id; "" while signed out or not yet known.
  const QString& userId() const { return _userId; }
  // Trimmed; nothing while signed out or when the account has none.
  const std::optional<QString>& displayName() const { return _displayName; }
  const QString& avatarId() const { return _avatarId; }
  // Never empty: nothing when there is no picture.
  const std::optional<QByteArray>& avatarBytes() const { return _avatarBytes; }
  const std::optional<Acl>& systemAcl() const { return _systemAcl; }

  // Increased whenever the user's name, avatar id or avatar bytes change, and at logout.
  ObservableInt& userInfoVersion() { return _userInfoVersion; }

  // The flag saved in the preference store, assumed until bootstrap restores or clears the session.
  void seedSignedIn(bool flag) { _signedIn = flag; }

  // Establishes the signed-in state.
  void setSession(const Session& session);
  void setDisplayName(std::optional<QString> name);
  void setAvatarBytes(std::optional<QByteArray> bytes);
  // Forgets the signed-in state (flag, user id, name, avatar and ACL).
  void clearSession();

  // True when a user is signed in, the system ACL is known and it holds the bit.
  bool hasPermissionSync(int bit) const;
  // False while signed out; true for an empty list; false without a known ACL; else all / any held.
  bool hasPermissionsAllSync(const QList<int>& bits) const;
  bool hasPermissionsAnySync(const QList<int>& bits) const;

  // Restores the saved session or clears it; never fails. Stores the signed-in flag.
  QCoro::Task<> bootstrap();
  // Loads the system role list when a user is signed in; never fails.
  QCoro::Task<> getAclInfo();
  // Signs out on the service (a failure is only logged), ends the workspace session, forgets the
  // signed-in state and the role list, and removes the saved flag. Completes normally in every case
  // and does not navigate: the callers open "/auth/login".
  QCoro::Task<> logout();

  // The service's sign-out call made by logout; none by default.
  void setSignOutCall(std::function<QCoro::Task<>()> call) { _signOutCall = std::move(call); }

  // Test seam: signed out, no sign-out call.
  void resetForTesting();

 private:
  bool _signedIn = false;
  QString _userId;
  std::optional<QString> _displayName;
  QString _avatarId;
  std::optional<QByteArray> _avatarBytes;
  std::optional<Acl> _systemAcl;
  ObservableInt _userInfoVersion;
  std::function<QCoro::Task<>()> _signOutCall;
};
