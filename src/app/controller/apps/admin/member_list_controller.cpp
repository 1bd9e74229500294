/*
 * Loads accounts in pages of 20, names their roles from the permission mask and creates, edits,
 * blocks and deletes them, singly or as a batch. Edits, blocking, passwords and avatars go through
 * runMarked, which takes the account's id, a fallback error key and a work lambda. Where a row
 * changes, the lambda patches it with replaceItems after the service has answered and sets
 * rowSyncRequested instead of loading the page again. Role labels are built from _aclRoles and
 * cached per mask, so a new role list has to empty that cache.
 */
#include "controller/apps/admin/member_list_controller.h"

#include <QFileInfo>

#include "core/clock.h"
#include "data/avatar_cache.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/root_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/my_string_utils.h"
#include "utils/acl.h"

namespace {
const PagedListIds kMemberListIds{MemberListController::tableId, MemberListController::toolbarId,
                                  MemberListController::dialogsId};
constexpr qint64 kMembersPageSize = 20;

void showEvent(const QString& key) {
  AppTooltipNotifier::instance().showEvent(key);
}
}  // namespace

MemberListController::MemberListController(QObject* parent)
    : PagedListController(kMemberListIds, QStringLiteral("root.users_list.failed"), parent) {
  setupLocator();
  _rootUseCases = getIt().get<RootUseCases>();
  _userUseCases = getIt().get<UserUseCases>();
  _avatarCache = getIt().get<AvatarCache>();
}

MemberListController::~MemberListController() = default;

// ----- Pages and the role list

QCoro::Task<MemberListController::Page> MemberListController::requestPage(qint64 page,
                                                                          std::optional<QString> search) {
  // The first page comes with the role list, which the role labels of its rows need.
  if (page == 1) {
    // If this throws, the accounts are not requested at all. Later pages use the roles already
    // held.
    auto roles = loadAclRoles();
    co_await guard(std::move(roles));
  }
  auto request = _rootUseCases->listUsers(kMembersPageSize, page, std::move(search));
  const PaginatedUsers answer = co_await std::move(request);
  co_return Page{answer.items, answer.page, answer.total, answer.totalPages};
}

// Fetches ids without rows, so a selection of everything the search matches can include accounts
// that are not loaded yet.
QCoro::Task<QList<QString>> MemberListController::requestAllKeys() {
  auto request = _rootUseCases->listUserIds(searchOrNothing());
  const QStringList ids = co_await std::move(request);
  co_return QList<QString>(ids.begin(), ids.end());
}

QCoro::Task<> MemberListController::loadUsers() {
  // Dropped before the load starts, so no bulk action can meanwhile use the old ticks. The ids and
  // the flag are reset together, or the flag would claim a full selection over an empty set.
  selectedIds.clear();
  allFilteredSelected = false;
  auto load = loadItems();
  co_await std::move(load);
}

QCoro::Task<> MemberListController::loadAclRoles() {
  // The list held by SystemInfoService is used if it has entries; the server is asked only when it
  // is empty. refreshAclRolesFromServer skips this shortcut.
  QList<AclRole> roles = SystemInfoService::instance().aclList();
  if (roles.isEmpty()) {
    auto fetch = AuthService::instance().getAclInfo();
    roles = co_await guard(std::move(fetch));
  }
  setAclRoles(std::move(roles));
}

QCoro::Task<> MemberListController::refreshAclRolesFromServer() {
  auto fetch = AuthService::instance().getAclInfo();
  QList<AclRole> roles = co_await guard(std::move(fetch));
  setAclRoles(std::move(roles));
  // New role names can change the label of any row, so all parts of the list are updated.
  // loadAclRoles does not do this, as requestPage awaits it in the middle of a load.
  update(updateIds().all());
}

void MemberListController::setAclRoles(QList<AclRole> roles) {
  _aclRoles = std::move(roles);
  // The cache is keyed by the mask alone, so labels made from the old names would otherwise still
  // be found.
  _roleLabelCache.clear();
}

// Accounts with the same mask share one label. With "Editor" on bit 3 listed before "Reader" on
// bit 0, mask 9 (8 + 1) gives "Editor, Reader": the order is that of the role list, not of the
// bits. A mask that matches no named role gives an empty label, which is cached as well.
QString MemberListController::roleLabel(const User& user) {
  const auto cached = _roleLabelCache.constFind(user.acl);
  if (cached != _roleLabelCache.constEnd()) return cached.value();
  QStringList names;
  const Acl acl = Acl::fromInt64(user.acl);
  for (const AclRole& role : _aclRoles) {
    // The range is tested before the number is cast to int, because the mask has bits 0 to 63
    // only.
    if (role.bit < 0 || role.bit > 63 || !acl.has(int(role.bit))) continue;
    const QString name = role.name.trimmed();
    if (!name.isEmpty()) names.append(name);
  }
  const QString label = names.join(QStringLiteral(", "));
  _roleLabelCache.insert(user.acl, label);
  return label;
}

qint64 MemberListController::aclFromBits(const QSet<int>& bits) {
  return Acl().grant(QList<int>(bits.begin(), bits.end())).toInt64();
}

// Leaves out bits that the account holds but no listed role names; editedAcl keeps those when the
// choice is saved.
QSet<int> MemberListController::listedBitsOf(const User& user) const {
  QSet<int> bits;
  for (const AclRole& role : _aclRoles) {
    if (role.bit >= 0 && role.bit <= 63 && user.hasPermission(int(role.bit))) bits.insert(int(role.bit));
  }
  return bits;
}

// Changes only the bits that the role list can show. With bits 0, 1 and 3 listed, shown is 11. An
// account with 37 (bits 0, 2 and 5) and the choice {1, 3} keeps 37 & ~11 = 36, adds 10 and ends
// with 46: bit 0 was shown and not chosen, so it goes, while bits 2 and 5 stay.
qint64 MemberListController::editedAcl(const User& user, const QSet<int>& chosenBits) const {
  // Without roles there was nothing to choose from, so an empty choice must not be read as taking
  // roles away.
  if (_aclRoles.isEmpty()) return user.acl;
  QList<int> listed;
  for (const AclRole& role : _aclRoles) {
    if (role.bit >= 0 && role.bit <= 63) listed.append(int(role.bit));
  }
  const quint64 shown = Acl::fromBits(listed).mask();
  const quint64 kept = Acl::fromInt64(user.acl).mask() & ~shown;
  const quint64 chosen = Acl::fromInt64(aclFromBits(chosenBits)).mask() & shown;
  // With bit 63 set the signed number is negative, yet it stands for the same 64 bits.
  return Acl::fromInt64(qint64(kept | chosen)).toInt64();
}

// ----- Create and edit

std::optional<MemberListController::CheckedIdentity> MemberListController::checkIdentity(
    const QString& name, const QString& email) {
  // Cleaned before the tests, so a name of blanks counts as empty, and callers send these values
  // on, not the typed ones. The empty test comes first, so a missing address is reported as
  // required and not as invalid.
  CheckedIdentity identity{name.trimmed(), MyStringUtils::normalizeEmail(email)};
  if (identity.name.isEmpty() || identity.email.isEmpty()) {
    list_messages::showErrorText(tr_(QStringLiteral("admin_name_email_required")));
    return std::nullopt;
  }
  if (!MyStringUtils::isEmail(identity.email)) {
    list_messages::showErrorText(tr_(QStringLiteral("invalid_email")));
    return std::nullopt;
  }
  return identity;
}

QCoro::Task<bool> MemberListController::createUser(qint64 acl, QString email, QString name) {
  const std::optional<CheckedIdentity> identity = checkIdentity(name, email);
  if (!identity) co_return false;
  // Kept as a local until the coroutine ends, so it spans both the creation and the read after it.
  const auto busy = markBusy({kCreateMark});
  const QString language = ThemeCustomizer::instance().currentLanguage.code().toLower();
  auto create = _rootUseCases->createUser(acl, identity->email, language, identity->name);
  QString id;
  bool failed = false;
  try {
    id = co_await guard(std::move(create));
  } catch (const ControllerClosed&) {
    // Has to stand before the catch-all, which would otherwise show an error for a closed
    // controller and carry on using it.
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), QStringLiteral("root.create_user.failed"));
    failed = true;
  }
  if (failed) co_return false;
  // The account exists from here on: a failed read of it is no failed creation (trying again would
  // create a second one), the table reads the first page again instead.
  auto read = _rootUseCases->getUser(id);
  std::optional<User> user;
  try {
    user = co_await guard(std::move(read));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
  }
  if (user) {
    // Put in front of the loaded rows without a page request, so the total has to be raised by
    // hand.
    setItems(QList<User>{*user} + users());
    ++total;
    rowSyncRequested = true;
  } else {
    reloadRequested = true;
  }
  list_messages::showInfo(QStringLiteral("admin_user_created"));
  co_return true;
}

QCoro::Task<bool> MemberListController::updateUserData(qint64 acl, QString email, QString name, User user) {
  const std::optional<CheckedIdentity> identity = checkIdentity(name, email);
  if (!identity) co_return false;
  auto work = [this, acl, identity = *identity, user]() -> QCoro::Task<> {
    auto request = _rootUseCases->updateUser(acl, identity.email, user.id, identity.name);
    co_await guard(std::move(request));
    // Looked up after the answer, because the row may have changed while the request ran; a copy
    // of the passed user would undo that. The passed user serves only when the row is no longer
    // loaded.
    const User current = findItem(user.id).value_or(user);
    replaceItems(user.id, current.copyWith({.acl = acl, .email = identity.email, .name = identity.name}));
    _roleLabelCache.clear();
    rowSyncRequested = true;
    list_messages::showInfo(QStringLiteral("admin_user_updated"));
  };
  // The mark is the account's own id; createUser has no id yet and uses kCreateMark.
  auto run = runMarked(user.id, QStringLiteral("root.update_user.failed"), work);
  const bool done = co_await std::move(run);
  co_return done;
}

// ----- Block, delete

QCoro::Task<> MemberListController::toggleUserBlocked(User user) {
  // Fixed before the request, so the request, the patched row, the message and the error key all
  // speak of the same direction.
  const bool block = !user.blocked;
  auto work = [this, block, user]() -> QCoro::Task<> {
    auto request = _rootUseCases->toggleBlock(block, user.id);
    co_await guard(std::move(request));
    const User current = findItem(user.id).value_or(user);
    User::Changes changes{.blocked = block};
    if (block) {
      // Taken from the local clock, not from the service's answer, so the row can show a time
      // before it is loaded again.
      changes.blockedAt = MicroDateTime::fromQDateTime(Clock::now());
    } else {
      // An unset blockedAt in the changes cannot mean "remove it", so removal has a flag of its
      // own.
      changes.clearBlockedAt = true;
    }
    replaceItems(user.id, current.copyWith(changes));
    rowSyncRequested = true;
    list_messages::showInfo(block ? QStringLiteral("admin_user_blocked")
                                  : QStringLiteral("admin_user_unblocked"));
  };
  auto run = runMarked(
      user.id, block ? QStringLiteral("root.block_user.failed") : QStringLiteral("root.unblock_user.failed"),
      work);
  co_await std::move(run);
}

QCoro::Task<bool> MemberListController::deleteUser(User user) {
  const QString id = user.id;
  // The request lambda holds copies of the use cases and the id, not this, so it reads nothing
  // from the controller.
  auto run = removeOne(
      id, [useCases = _rootUseCases, id] { return useCases->deleteUser(id); },
      QStringLiteral("admin_user_deleted"), QStringLiteral("root.delete_user.failed"));
  const bool done = co_await std::move(run);
  // An account that is gone cannot stay checked for the next bulk action.
  if (done && selectedIds.contains(id)) {
    selectedIds.remove(id);
    update(updateIds().all());
  }
  co_return done;
}

QCoro::Task<> MemberListController::runUsersBatch(std::function<QCoro::Task<>(QStringList)> request,
                                                  QString doneKey, QString fallbackKey) {
  // The service answers for the batch as a whole: no result per account.
  auto batch = [request](QList<QString> ids) -> QCoro::Task<BatchResult> {
    const qint64 count = ids.size();
    auto step = request(QStringList(ids.begin(), ids.end()));
    co_await std::move(step);
    // Five ids give a count of 5 and no errors; a failure can reach runBatch only as an exception
    // from the request.
    co_return BatchResult{count, {}};
  };
  auto run = runBatch(batch, std::move(doneKey), std::move(fallbackKey));
  co_await std::move(run);
}

QCoro::Task<> MemberListController::deleteSelectedUsers() {
  // Not a coroutine itself: it hands on the task of runUsersBatch, which takes the request by
  // value and so keeps it after this function has returned.
  return runUsersBatch(
      [useCases = _rootUseCases](QStringList ids) { return useCases->deleteUsersArray(ids); },
      QStringLiteral("admin_user_deleted"), QStringLiteral("root.delete_array.failed"));
}

QCoro::Task<> MemberListController::blockSelectedUsers() {
  return runUsersBatch([useCases = _rootUseCases](QStringList ids) { return useCases->blockUsersArray(ids); },
                       QStringLiteral("admin_user_blocked"), QStringLiteral("root.block_array.failed"));
}

QCoro::Task<> MemberListController::unblockSelectedUsers() {
  return runUsersBatch(
      [useCases = _rootUseCases](QStringList ids) { return useCases->unblockUsersArray(ids); },
      QStringLiteral("admin_user_unblocked"), QStringLiteral("root.unblock_array.failed"));
}

// ----- Password and avatar

QCoro::Task<bool> MemberListController::changePasswordAdmin(QString newPassword, QString userId) {
  // Sent as typed: only a password of blanks alone is refused here.
  if (newPassword.trimmed().isEmpty()) {
    list_messages::showErrorText(tr_(QStringLiteral("admin_new_password_required")));
    co_return false;
  }
  auto work = [this, newPassword, userId]() -> QCoro::Task<> {
    auto request = _rootUseCases->changePasswordAdmin(userId, newPassword);
    co_await guard(std::move(request));
    // No loaded row shows anything of a password, so there is nothing to patch.
    list_messages::showInfo(QStringLiteral("admin_password_changed"));
  };
  auto run = runMarked(userId, QStringLiteral("root.change_password.failed"), work);
  const bool done = co_await std::move(run);
  co_return done;
}

QCoro::Task<bool> MemberListController::uploadUserAvatar(QByteArray bytes, QString fileName, QString userId) {
  const QString name = fileName.trimmed();
  const qsizetype dot = name.lastIndexOf(u'.');
  // Takes what follows the last dot: "me.final.PNG" gives "png", while "photo" and "photo." both
  // give an empty extension.
  const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
  if (!kAvatarExtensions.contains(extension)) {
    list_messages::showErrorText(tr_(QStringLiteral("profile_avatar_invalid_type")));
    co_return false;
  }
  // A picture of exactly kAvatarMaxBytes is still accepted.
  if (bytes.size() > kAvatarMaxBytes) {
    list_messages::showErrorText(tr_(QStringLiteral("profile_avatar_too_large")));
    co_return false;
  }
  auto work = [this, bytes, fileName, userId]() -> QCoro::Task<> {
    auto request = _rootUseCases->uploadUserAvatar(bytes, fileName, userId);
    const UserAvatar avatar = co_await guard(std::move(request));
    patchUserAvatarId(userId, avatar.id);
    rowSyncRequested = true;
    AuthService& session = AuthService::instance();
    // Administrators changing their own picture need the session updated too, since patching the
    // row does not reach it. The test for an empty id keeps it from matching an equally empty
    // session id.
    if (!userId.isEmpty() && session.userId() == userId) {
      session.updateCurrentUserAvatarId(avatar.id);
      session.updateCurrentUserAvatarBytes(bytes);
    }
    showEvent(QStringLiteral("profile.avatar.uploaded"));
  };
  auto run = runMarked(userId, QStringLiteral("user.upload_avatar.failed"), work);
  const bool done = co_await std::move(run);
  co_return done;
}

QCoro::Task<bool> MemberListController::deleteUserAvatar(QString userId) {
  auto work = [this, userId]() -> QCoro::Task<> {
    auto request = _rootUseCases->deleteUserAvatar(userId);
    co_await guard(std::move(request));
    // Passing no id selects the clearing branch of patchUserAvatarId.
    patchUserAvatarId(userId, std::nullopt);
    rowSyncRequested = true;
    AuthService& session = AuthService::instance();
    if (!userId.isEmpty() && session.userId() == userId) session.clearCurrentUserAvatar();
    showEvent(QStringLiteral("profile.avatar.deleted"));
  };
  auto run = runMarked(userId, QStringLiteral("user.delete_avatar.failed"), work);
  const bool done = co_await std::move(run);
  co_return done;
}

// An absent id and an empty one both clear the avatar. If the row is not loaded nothing is
// patched, as the service has already made the change.
void MemberListController::patchUserAvatarId(const QString& userId, const std::optional<QString>& avatarId) {
  const std::optional<User> user = findItem(userId);
  if (!user) return;
  User::Changes changes;
  if (avatarId && !avatarId->isEmpty()) {
    changes.avatarId = *avatarId;
  } else {
    changes.clearAvatarId = true;
  }
  replaceItems(userId, user->copyWith(changes));
}

QCoro::Task<std::optional<QByteArray>> MemberListController::loadUserAvatarBytes(QString userId,
                                                                                 QString avatarId) {
  // Stays empty after an empty answer as well as after a failed download, so the caller has one
  // case to handle; ControllerClosed alone is passed on.
  std::optional<QByteArray> bytes;
  try {
    auto download = _userUseCases->downloadAvatar(avatarId, userId);
    const QByteArray answer = co_await guard(std::move(download));
    if (!answer.isEmpty()) bytes = answer;
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    // A picture that cannot be had shows the placeholder; nothing to tell.
  }
  co_return bytes;
}

// Starts no request: what the cache does not hold has to be fetched with loadUserAvatarBytes. An
// empty id or an absent cache counts as no picture.
std::optional<QByteArray> MemberListController::peekAvatar(const QString& avatarId) const {
  if (avatarId.isEmpty() || !_avatarCache) return std::nullopt;
  return _avatarCache->peek(avatarId);
}
