/*
 * Answers the account administration calls and avatar downloads from the shared model. A call
 * passes through answer, which takes downloads first for a signed-in caller, then checks the
 * method prefix and the caller's role, and picks the branch by method name. Model and avatar bytes
 * are read and changed inside state.locked, so each call sees and leaves them consistent. An empty
 * result means that the call is not answered here and goes on to the next area.
 */
#include "fake_backend/fake_root.h"

#include "api/pb/common.pb.h"
#include "api/pb/root.pb.h"
#include "api/pb/user.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <algorithm>
#include <chrono>
#include <vector>

namespace test {
namespace {

const std::string rootPrefix = "/zenmor.RootService/";

// Case-insensitive, Cyrillic included.
bool contains(const std::string& text, const std::string& part) {
  // Compared as QString because folding case needs whole characters, and a Cyrillic letter takes
  // two bytes in UTF-8.
  return QString::fromStdString(text).contains(QString::fromStdString(part), Qt::CaseInsensitive);
}

// The accounts matching the search (all for an empty one), by e-mail.
std::vector<const FakeAccount*> matching(const FakeModel& model, const std::string& search) {
  // The pointers lead into the model's map: use them only under the lock and before an account is
  // erased.
  std::vector<const FakeAccount*> found;
  for (const auto& [id, account] : model.accounts) {
    if (search.empty() || contains(account.email, search) || contains(account.name, search))
      found.push_back(&account);
  }
  // Sorted because the map runs in id order, which would make the pages follow the ids. The
  // comparison is by bytes, so capital Latin letters come before small ones.
  std::sort(found.begin(), found.end(), [](const auto* a, const auto* b) { return a->email < b->email; });
  return found;
}

// The field is passed as its mutable_ accessor, and calling that already makes the field present.
// The check therefore comes first: a time of 0 stays unset instead of reading as 1970.
void writeTime(int64_t seconds, google::protobuf::Timestamp* (zenmor::User::*field)(), zenmor::User* user) {
  if (seconds > 0) (user->*field)()->set_seconds(seconds);
}

// Bits of the fake's system roles "root" and "admin" (GetAclInfo names root 1 and admin 2).
bool isPrivileged(int64_t acl) {
  // Bit 1 is worth 2 and bit 2 is worth 4, so an acl of 5 (4 + 1) passes through its admin bit,
  // while 1 or 8 does not.
  return (acl & ((int64_t{1} << 1) | (int64_t{1} << 2))) != 0;
}

FakeReply accessDenied() {
  return FakeReply::serviceError({.code = 40300,
                                  .http = 403,
                                  .grpc = grpc::StatusCode::PERMISSION_DENIED,
                                  .messageEn = "Access denied",
                                  .messageRu = "Доступ запрещён"});
}

void writeUser(const FakeAccount& account, zenmor::User* user) {
  user->set_id(account.id);
  user->set_email(account.email);
  user->set_vemail(account.emailVerified);
  user->set_name(account.name);
  user->set_acl(account.acl);
  user->set_blocked(account.blocked);
  user->set_avatar_id(account.avatarId);
  // Only whether there is a password goes out, not the password itself.
  user->set_has_password(!account.password.empty());
  writeTime(account.createdAtSeconds, &zenmor::User::mutable_created_at, user);
  writeTime(account.updatedAtSeconds, &zenmor::User::mutable_updated_at, user);
  writeTime(account.lastLoginAtSeconds, &zenmor::User::mutable_last_login_at, user);
  writeTime(account.vemailAtSeconds, &zenmor::User::mutable_vemail_at, user);
  // The block time is sent only while the account is blocked; 0 makes writeTime leave the field
  // out.
  writeTime(account.blocked ? account.blockedAtSeconds : 0, &zenmor::User::mutable_blocked_at, user);
}

FakeReply notFound() {
  return FakeReply::serviceError({.code = 40400,
                                  .http = 404,
                                  .grpc = grpc::StatusCode::NOT_FOUND,
                                  .messageEn = "User not found",
                                  .messageRu = "Пользователь не найден"});
}

FakeReply idReply(const std::string& id) {
  zenmor::UserIdResponse response;
  response.set_id(id);
  return FakeReply::message(response);
}

FakeReply listUsers(const FakeModel& model, const zenmor::ListUsersRequest& request) {
  const auto found = matching(model, request.search());
  // An unset proto3 number reads as 0, so both are raised to at least 1. This also keeps the
  // division for total_pages from dividing by zero.
  const int limit = std::max(1, request.limit());
  const int page = std::max(1, request.page());
  zenmor::UsersListResponse response;
  // Pages count from 1: page 3 with a limit of 10 starts at index 20. A page past the end gives no
  // users but still carries the totals.
  for (std::size_t i = static_cast<std::size_t>((page - 1) * limit);
       i < found.size() && response.users_size() < limit; ++i) {
    writeUser(*found[i], response.add_users());
  }
  response.set_total(static_cast<int64_t>(found.size()));
  response.set_page(page);
  response.set_limit(limit);
  // Rounds up: 21 accounts with a limit of 10 give (21 + 9) / 10 = 3 pages, and no accounts give
  // 0.
  response.set_total_pages(static_cast<int>((found.size() + static_cast<std::size_t>(limit) - 1) /
                                            static_cast<std::size_t>(limit)));
  return FakeReply::message(response);
}

}  // namespace

std::optional<std::string> FakeRoot::avatar(const std::string& avatarId) {
  // The bytes are returned as a copy, so the caller can use them after the lock is released.
  return state.locked([&](FakeModel&) -> std::optional<std::string> {
    const auto it = _avatars.find(avatarId);
    if (it == _avatars.end()) return std::nullopt;
    return it->second;
  });
}

std::string FakeRoot::seedAvatar(const std::string& userId, const std::string& bytes, std::string avatarId) {
  // The same id that UploadUserAvatar derives, so equal bytes get equal ids by either way. Hashed
  // before the lock is taken, as it needs nothing from the model.
  if (avatarId.empty())
    avatarId = QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
                   .toHex()
                   .toStdString();
  return state.locked([&](FakeModel& model) {
    // For an unknown user the bytes are still stored and can be read through avatar(); only the
    // link from an account is missing.
    if (const auto it = model.accounts.find(userId); it != model.accounts.end())
      it->second.avatarId = avatarId;
    _avatars[avatarId] = bytes;
    return avatarId;
  });
}

std::optional<FakeReply> FakeRoot::answer(const FakeCall& call, const FakeCaller* caller) {
  // Handled ahead of the role check below, since a download needs a signed-in caller but no root
  // or admin bit.
  if (caller && call.path == "/zenmor.UserService/DownloadAvatar") {
    return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
      const std::string& named = call.requestAs<zenmor::DownloadAvatarRequest>().user_id();
      // An empty user_id means the caller's own picture.
      const auto account = model.accounts.find(named.empty() ? caller->userId : named);
      zenmor::AvatarContentResponse response;
      // A picture its owner uploaded is kept by the profile area, which answers for it.
      if (account != model.accounts.end() && !account->second.avatarId.empty() &&
          !_avatars.contains(account->second.avatarId))
        return std::nullopt;
      // An unknown account and one without a picture both get the response with its fields unset,
      // not an error.
      if (account != model.accounts.end()) {
        if (const auto it = _avatars.find(account->second.avatarId); it != _avatars.end()) {
          response.set_content_type("image/png");
          response.set_filename("avatar.png");
          response.set_data(it->second);
        }
      }
      return FakeReply::message(response);
    });
  }
  // rfind from position 0 can match only at the start, so this is a prefix test. Calls without a
  // caller are passed on as well, not refused here.
  if (!caller || call.path.rfind(rootPrefix, 0) != 0) return std::nullopt;
  const std::string method = call.path.substr(rootPrefix.size());
  return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
    // Returns a pointer into the model so that the branches can change the account in place. It is
    // valid until that account is erased.
    const auto find = [&](const std::string& id) -> FakeAccount* {
      const auto it = model.accounts.find(id);
      return it == model.accounts.end() ? nullptr : &it->second;
    };
    // The administration is for root and admin accounts only.
    const FakeAccount* self = find(caller->userId);
    // The role is read from the model on each call, not from the token, so a changed acl counts
    // from the next call on. A caller whose account has been deleted is denied too.
    if (!self || !isPrivileged(self->acl)) return accessDenied();
    // Shared by the single and the list forms; an unknown id is passed over, so one stale id does
    // not stop a list.
    const auto setBlocked = [&](const std::string& id, bool blocked) {
      FakeAccount* account = find(id);
      if (!account) return;
      // Set only on the change from unblocked to blocked: blocking an account again keeps the
      // first time. It must run before the flag is overwritten.
      if (blocked && !account->blocked) account->blockedAtSeconds = nowSeconds();
      account->blocked = blocked;
      if (!blocked) account->blockedAtSeconds = 0;
    };
    if (method == "ListUsers") return listUsers(model, call.requestAs<zenmor::ListUsersRequest>());
    if (method == "ListUserIds") {
      zenmor::UUIDArrayResponse response;
      for (const FakeAccount* account :
           matching(model, call.requestAs<zenmor::ListUserIdsRequest>().search()))
        response.add_ids(account->id);
      return FakeReply::message(response);
    }
    if (method == "GetUser") {
      const FakeAccount* account = find(call.requestAs<zenmor::GetUserRequest>().id());
      if (!account) return notFound();
      zenmor::UserResponse response;
      writeUser(*account, response.mutable_user());
      return FakeReply::message(response);
    }
    if (method == "CreateUser") {
      const auto& request = call.requestAs<zenmor::CreateUserRequest>();
      // The password stays empty, so writeUser reports has_password as false until
      // ChangePasswordAdmin sets one.
      FakeAccount account{.id = FakeModel::newId(),
                          .email = request.email(),
                          .name = request.name(),
                          .acl = request.acl(),
                          .emailVerified = false,
                          .createdAtSeconds = nowSeconds()};
      // Copied rather than read from the clock again, so that both times of a new account are
      // equal.
      account.updatedAtSeconds = account.createdAtSeconds;
      model.accounts[account.id] = account;
      return idReply(account.id);
    }
    if (method == "UpdateUser") {
      const auto& request = call.requestAs<zenmor::UpdateUserRequest>();
      FakeAccount* account = find(request.id());
      if (!account) return notFound();
      // The request replaces all three values: a field the client leaves unset clears the name or
      // e-mail, or sets the acl to 0.
      account->email = request.email();
      account->name = request.name();
      account->acl = request.acl();
      account->updatedAtSeconds = nowSeconds();
      return idReply(account->id);
    }
    if (method == "BlockUser" || method == "UnblockUser") {
      const std::string& id = method == "BlockUser" ? call.requestAs<zenmor::BlockUserRequest>().id()
                                                    : call.requestAs<zenmor::UnblockUserRequest>().id();
      setBlocked(id, method == "BlockUser");
      return idReply(id);
    }
    if (method == "DeleteUser") {
      const std::string& id = call.requestAs<zenmor::DeleteUserRequest>().id();
      // Erasing an unknown id does nothing, and the reply names the id all the same.
      model.accounts.erase(id);
      return idReply(id);
    }
    if (method == "BlockUsersArray" || method == "UnblockUsersArray" || method == "DeleteUsersArray") {
      // One loop serves the three list forms, and a repeated id has no further effect.
      for (const std::string& id : call.requestAs<zenmor::UUIDArrayRequest>().ids()) {
        if (method == "DeleteUsersArray") {
          model.accounts.erase(id);
        } else {
          setBlocked(id, method == "BlockUsersArray");
        }
      }
      return fakeMessageReply("OK");
    }
    if (method == "ChangePasswordAdmin") {
      const auto& request = call.requestAs<zenmor::ChangePasswordAdminRequest>();
      FakeAccount* account = find(request.id());
      if (!account) return notFound();
      account->password = request.new_password();
      return fakeMessageReply("Password changed");
    }
    if (method == "UploadUserAvatar") {
      const auto& request = call.requestAs<zenmor::UploadUserAvatarRequest>();
      FakeAccount* account = find(request.id());
      if (!account) return notFound();
      // The content id: SHA-256 of the image, in hex.
      account->avatarId =
          QCryptographicHash::hash(QByteArray::fromStdString(request.data()), QCryptographicHash::Sha256)
              .toHex()
              .toStdString();
      // Keyed by content, so uploading the same image for two accounts stores it once. From here
      // on DownloadAvatar finds the id in _avatars and answers it in this area.
      _avatars[account->avatarId] = request.data();
      zenmor::AvatarResponse response;
      response.set_id(account->avatarId);
      response.set_content_type("image/png");
      response.set_size(static_cast<int64_t>(request.data().size()));
      response.set_filename(request.filename());
      return FakeReply::message(response);
    }
    if (method == "DeleteUserAvatar") {
      FakeAccount* account = find(call.requestAs<zenmor::DeleteUserAvatarRequest>().id());
      if (!account) return notFound();
      _avatars.erase(account->avatarId);
      account->avatarId.clear();
      return fakeMessageReply("Avatar deleted");
    }
    // A method with the right prefix but no branch here is offered to the areas that follow.
    return std::nullopt;
  });
}

}  // namespace test
