// RefreshingApiClient: RootService. Every operation runs with the user's token, whatever workspace is held.
#include "data/refreshing_api_client_root.h"
#include "data/models/user_models.h"
#include "data/refreshing_api_client_modes.h"

// The caller's token has no name here and goes unused. Integers gain nothing from std::move, which
// just copies them, but the optional strings are handed over without another copy.
QCoro::Task<UsersListPaginatedDto> RefreshingRootApi::listUsers(QString, qint64 limit, qint64 page,
                                                                std::optional<QString> search,
                                                                std::optional<QString> sortBy,
                                                                std::optional<QString> sortOrder) {
  return user(&Api::listUsers, std::move(limit), std::move(page), std::move(search), std::move(sortBy),
              std::move(sortOrder));
}

// Takes no paging arguments, so unlike listUsers a caller has no limit to set. An unset search is
// forwarded unset.
QCoro::Task<QStringList> RefreshingRootApi::listUserIds(QString, std::optional<QString> search) {
  return user(&Api::listUserIds, std::move(search));
}

QCoro::Task<UserModel> RefreshingRootApi::getUser(QString, QString id) {
  return user(&Api::getUser, std::move(id));
}

// The language is given only at creation; updateUser has no parameter for it.
QCoro::Task<QString> RefreshingRootApi::createUser(QString, qint64 acl, QString email, QString language,
                                                   QString name) {
  return user(&Api::createUser, std::move(acl), std::move(email), std::move(language), std::move(name));
}

// The userId comes last, after email and name. All three are strings, so a wrong order would still
// compile.
QCoro::Task<QString> RefreshingRootApi::updateUser(QString, qint64 acl, QString email, QString name,
                                                   QString userId) {
  return user(&Api::updateUser, std::move(acl), std::move(email), std::move(name), std::move(userId));
}

QCoro::Task<> RefreshingRootApi::blockUser(QString, QString id) {
  return user(&Api::blockUser, std::move(id));
}

QCoro::Task<> RefreshingRootApi::unblockUser(QString, QString id) {
  return user(&Api::unblockUser, std::move(id));
}

QCoro::Task<> RefreshingRootApi::deleteUser(QString, QString id) {
  return user(&Api::deleteUser, std::move(id));
}

// Hands the whole list over in one call instead of calling blockUser for each id.
QCoro::Task<> RefreshingRootApi::blockUsersArray(QString, QStringList ids) {
  return user(&Api::blockUsersArray, std::move(ids));
}

QCoro::Task<> RefreshingRootApi::unblockUsersArray(QString, QStringList ids) {
  return user(&Api::unblockUsersArray, std::move(ids));
}

QCoro::Task<> RefreshingRootApi::deleteUsersArray(QString, QStringList ids) {
  return user(&Api::deleteUsersArray, std::move(ids));
}

// The new password precedes the userId, and no old password is asked for, unlike
// RefreshingUserApi::changePassword.
QCoro::Task<> RefreshingRootApi::changePasswordAdmin(QString, QString newPassword, QString userId) {
  return user(&Api::changePasswordAdmin, std::move(newPassword), std::move(userId));
}

// The picture is held in memory as one byte array. Moving it passes the buffer on without copying
// its bytes, and id follows filename.
QCoro::Task<AvatarModel> RefreshingRootApi::uploadUserAvatar(QString, QByteArray data, QString filename,
                                                             QString id) {
  return user(&Api::uploadUserAvatar, std::move(data), std::move(filename), std::move(id));
}

QCoro::Task<> RefreshingRootApi::deleteUserAvatar(QString, QString id) {
  return user(&Api::deleteUserAvatar, std::move(id));
}
