#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include "controller/paged_list_controller.h"
#include "domain/entities/acl_role.h"
#include "domain/entities/user.h"

class AvatarCache;
class RootUseCases;
class UserUseCases;

// The administrators' user accounts: pages of the accounts with the service's search, the selection
// with its select-all, create, edit, block and unblock (one account or the selection), delete (one or
// the selection), a new password, and the avatar of an account. Keyed by the account id; the mark
// "__create_user__" stands for a running creation. The role list names the roles of the table's role
// labels and of the dialogs' role selector.
class MemberListController : public PagedListController<User, QString> {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("member_list");
  static inline const QString kCreateMark = QStringLiteral("__create_user__");
  static inline const QString tableId = QStringLiteral("member_list_table");
  static inline const QString toolbarId = QStringLiteral("member_list_toolbar");
  static inline const QString dialogsId = QStringLiteral("member_list_dialogs");
  // Avatars: at most 5 MiB, recognised by the file name's extension.
  static constexpr qint64 kAvatarMaxBytes = 5242880;
  static inline const QStringList kAvatarExtensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                       QStringLiteral("png"), QStringLiteral("gif"),
                                                       QStringLiteral("webp")};

  explicit MemberListController(QObject* parent = nullptr);
  ~MemberListController() override;

  QString keyOf(const User& user) const override { return user.id; }

  const QList<User>& users() const { return loadedItems(); }
  QList<AclRole> aclRoles() const { return _aclRoles; }
  bool isCreateUserSubmitting() const { return busyIds.contains(kCreateMark); }
  qsizetype selectedUsersCount() const { return selectedIds.size(); }
  bool hasSelectedUsers() const { return !selectedIds.isEmpty(); }
  bool hasBusyUsers() const { return !busyIds.isEmpty(); }
  bool isUserBusy(const QString& id) const { return busyIds.contains(id); }
  // The bulk actions: something checked and nothing busy.
  bool canRunBulk() const { return hasSelectedUsers() && !hasBusyUsers(); }

  void setUserSelected(bool checked, const QString& id) { setSelected(id, checked); }
  void beginUserBusy(const QString& id) { beginBusy(id); }
  void endUserBusy(const QString& id) { endBusy(id); }

  // Empties the list and the selection and loads the role list and the first page again; a failure
  // is shown.
  QCoro::Task<> loadUsers();
  // Takes the role list from the service anew (the create dialog opens with it).
  QCoro::Task<> refreshAclRolesFromServer();

  // The service's names of the user's roles in the role list's order, joined by ", "; empty without a
  // role list or when no listed role is held.
  QString roleLabel(const User& user);
  // The ACL value of the bits (bits outside 0..63 are left out).
  static qint64 aclFromBits(const QSet<int>& bits);
  // The bits of the role list that the user holds: what the edit dialog checks at first.
  QSet<int> listedBitsOf(const User& user) const;
  // What an edit sends: the user's ACL with the listed roles' bits replaced by the chosen ones, so that
  // rights the dialog does not show stay as they are. Without a role list the user's ACL unchanged.
  qint64 editedAcl(const User& user, const QSet<int>& chosenBits) const;

  // The name and e-mail checks of create and edit: the trimmed name and the normalised e-mail, or
  // nothing when a check failed (its message shown).
  struct CheckedIdentity {
    QString name;
    QString email;
  };
  static std::optional<CheckedIdentity> checkIdentity(const QString& name, const QString& email);

  // Each answers true on success; a failed check or request is shown and answers false.
  QCoro::Task<bool> createUser(qint64 acl, QString email, QString name);
  QCoro::Task<bool> updateUserData(qint64 acl, QString email, QString name, User user);
  QCoro::Task<> toggleUserBlocked(User user);
  QCoro::Task<bool> deleteUser(User user);
  QCoro::Task<> deleteSelectedUsers();
  QCoro::Task<> blockSelectedUsers();
  QCoro::Task<> unblockSelectedUsers();
  QCoro::Task<bool> changePasswordAdmin(QString newPassword, QString userId);
  QCoro::Task<bool> uploadUserAvatar(QByteArray bytes, QString fileName, QString userId);
  QCoro::Task<bool> deleteUserAvatar(QString userId);
  // The avatar's bytes; nothing when they are empty or cannot be had (no message).
  QCoro::Task<std::optional<QByteArray>> loadUserAvatarBytes(QString userId, QString avatarId);
  // The avatar's bytes held in memory; never downloads.
  std::optional<QByteArray> peekAvatar(const QString& avatarId) const;

 protected:
  QCoro::Task<Page> requestPage(qint64 page, std::optional<QString> search) override;
  // The service lists the ids of the search in one request.
  bool allKeysIgnoreSearch() const override { return true; }
  QCoro::Task<QList<QString>> requestAllKeys() override;

 private:
  // The session's role list when it has one, else the service's.
  QCoro::Task<> loadAclRoles();
  void setAclRoles(QList<AclRole> roles);
  // The account with this id gets the avatar id (none clears it).
  void patchUserAvatarId(const QString& userId, const std::optional<QString>& avatarId);
  // One request on the selection; the texts are the operation's.
  QCoro::Task<> runUsersBatch(std::function<QCoro::Task<>(QStringList)> request, QString doneKey,
                              QString fallbackKey);

  std::shared_ptr<RootUseCases> _rootUseCases;
  std::shared_ptr<UserUseCases> _userUseCases;
  std::shared_ptr<AvatarCache> _avatarCache;
  QList<AclRole> _aclRoles;
  QHash<qint64, QString> _roleLabelCache;
};
