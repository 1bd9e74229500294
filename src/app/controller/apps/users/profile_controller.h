#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

#include "controller/my_controller.h"

class AuthUseCases;
class QWidget;
class UserUseCases;

// One line of the rights list: the role's display name and description.
struct ProfileAclItem {
  QString name;
  QString description;
};

// The signed-in user's own account as the profile dialog shows and changes it: the name, the e-mail
// address and its verification, the rights held, the password, the avatar and the deletion of the
// account. After a change of the name or the avatar the session is told too, so that the bars follow.
// Every operation has its own busy flag; each is cleared on every path.
class ProfileController : public MyController {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("profile_controller");

  explicit ProfileController(QObject* parent = nullptr);
  ~ProfileController() override;

  // The name field's text; the dialog writes every edit here, a load replaces it.
  QString nameText;
  QString userId;
  QString email;  // trimmed and lower-cased
  bool emailVerified = false;
  std::optional<QString> avatarId;
  QList<ProfileAclItem> aclItems;
  bool isLoading = true;
  bool isSaving = false;
  bool isBlocking = false;
  bool isSendingCode = false;
  bool isVerifyingCode = false;
  bool isChangingPassword = false;
  bool isAvatarBusy = false;
  bool hasPassword = true;

  // The session holds a picture, or the loaded user has an avatar id.
  bool hasAvatar() const;

  QCoro::Task<> loadProfile();
  // True when the modal may close: after any save attempt with a non-empty name that succeeded.
  QCoro::Task<bool> saveProfileAndCloseDialogOnResult();
  QCoro::Task<bool> changePassword(QString oldPassword, QString newPassword, QString confirmation);
  QCoro::Task<bool> requestEmailVerificationCode();
  QCoro::Task<bool> confirmEmailCode(QString code);
  // Lets the user pick an image and uploads it; nothing when the pick is cancelled.
  QCoro::Task<bool> pickAndUploadAvatar(QWidget* parent);
  QCoro::Task<bool> uploadAvatar(QByteArray bytes, QString filename);
  QCoro::Task<bool> deleteAvatar();
  // Blocks the own account, signs out and opens the sign-in page alone.
  QCoro::Task<bool> blockCurrentUserAndLogout();

  // Avatar uploads: at most this many bytes, of these types by the name's extension.
  static constexpr qint64 kMaxAvatarBytes = 5242880;
  static bool isAvatarTypeAllowed(const QString& filename);

 private:
  // An ended session (an expired or refused sign-in) runs the session-expired flow: true then.
  QCoro::Task<bool> handleAuthFailure(std::exception_ptr error);
  void showError(std::exception_ptr error, const QString& fallbackKey);

  std::shared_ptr<AuthUseCases> _authUseCases;
  std::shared_ptr<UserUseCases> _userUseCases;
};
