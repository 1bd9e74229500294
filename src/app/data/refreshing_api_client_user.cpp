// RefreshingApiClient: UserService.
#include "data/refreshing_api_client_user.h"
#include "data/models/user_models.h"
#include "data/refreshing_api_client_modes.h"

// No user id is forwarded, so the token alone determines whose account is read.
QCoro::Task<UserModel> RefreshingUserApi::getCurrentUser(QString) {
  return user(&Api::getCurrentUser);
}

QCoro::Task<> RefreshingUserApi::updateName(QString, QString name) {
  return user(&Api::updateName, std::move(name));
}

// Three strings go in the order confirm, new, old. They aren't compared here, so a confirmation
// that differs from the new password is still forwarded.
QCoro::Task<> RefreshingUserApi::changePassword(QString, QString confirmPassword, QString newPassword,
                                                QString oldPassword) {
  return user(&Api::changePassword, std::move(confirmPassword), std::move(newPassword),
              std::move(oldPassword));
}

QCoro::Task<> RefreshingUserApi::blockSelf(QString) {
  return user(&Api::blockSelf);
}

QCoro::Task<AvatarModel> RefreshingUserApi::uploadAvatar(QString, QByteArray data, QString filename) {
  return user(&Api::uploadAvatar, std::move(data), std::move(filename));
}

QCoro::Task<> RefreshingUserApi::deleteAvatar(QString) {
  return user(&Api::deleteAvatar);
}

// An unset userId is passed on unset, with no id put in its place.
QCoro::Task<AvatarContentDto> RefreshingUserApi::downloadAvatar(QString, std::optional<QString> userId) {
  return user(&Api::downloadAvatar, std::move(userId));
}
