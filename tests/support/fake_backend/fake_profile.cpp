/*
 * Keeps the account side of the fake service: the caller's name, password, avatar and blocking,
 * and the codes that confirm an e-mail address. Account records live in the shared FakeModel,
 * while codes and avatar bytes belong to FakeProfile; both are reached under the state's lock. The
 * two verification calls are answered first and need no caller, the user calls only with one. Work
 * that leaves this class, telling the code listener or asking the root area for an avatar, is done
 * after the lock is released.
 */
#include "fake_backend/fake_profile.h"

#include "api/pb/auth.pb.h"
#include "api/pb/user.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_root.h"
#include "fake_backend/fake_service_state.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <cctype>
#include <utility>

namespace test {
namespace {

const std::string userPrefix = "/zenmor.UserService/";

// "abc1" passes; "ab1" is too short and "abcd" has no digit. The unsigned char parameter matters,
// because isalpha and isdigit are undefined for negative values, which bytes of non-ASCII text can
// be.
bool isWeak(const std::string& password) {
  const bool letter =
      std::any_of(password.begin(), password.end(), [](unsigned char c) { return std::isalpha(c); });
  const bool digit =
      std::any_of(password.begin(), password.end(), [](unsigned char c) { return std::isdigit(c); });
  return password.size() < 4 || !letter || !digit;
}

// The id depends on the bytes alone, so storing the same picture twice gives the same id and a
// single entry in _avatars.
std::string contentId(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// The pointer leads into the model's map, so it must be used under the lock that the model was
// obtained with.
FakeAccount* accountOf(FakeModel& model, const std::string& userId) {
  const auto it = model.accounts.find(userId);
  return it == model.accounts.end() ? nullptr : &it->second;
}

// Accounts are keyed by user id, so an address is found by walking through them all; letter case
// is ignored, as it is for the keys of _codes.
FakeAccount* accountByEmail(FakeModel& model, const std::string& email) {
  for (auto& [id, account] : model.accounts)
    if (lowered(account.email) == lowered(email)) return &account;
  return nullptr;
}

}  // namespace

void FakeProfile::setNextVerificationCode(const std::string& code) {
  state.locked([&](FakeModel&) { _nextCode = code; });
}

std::optional<std::string> FakeProfile::issuedCode(const std::string& email) {
  return state.locked([&](FakeModel&) -> std::optional<std::string> {
    const auto it = _codes.find(lowered(email));
    if (it == _codes.end()) return std::nullopt;
    return it->second;
  });
}

void FakeProfile::issueCode(const std::string& email) {
  // The listener and the code are copied out under the lock and the call is made after it is
  // released, so a listener may itself use methods that take the lock, such as issuedCode.
  const auto [listener, code] = state.locked([&](FakeModel&) {
    _codes[lowered(email)] = _nextCode;
    return std::pair(_codeListener, _nextCode);
  });
  if (listener) listener(lowered(email), code);
}

void FakeProfile::setCodeListener(CodeListener listener) {
  state.locked([&](FakeModel&) { _codeListener = std::move(listener); });
}

std::string FakeProfile::setAvatar(const std::string& userId, const std::string& bytes) {
  return state.locked([&](FakeModel& model) {
    // The bytes are stored and the id returned even when no account has this user id; only the
    // link from the account is then left out.
    const std::string id = contentId(bytes);
    _avatars[id] = bytes;
    if (FakeAccount* account = accountOf(model, userId)) account->avatarId = id;
    return id;
  });
}

std::optional<FakeReply> FakeProfile::_downloadAvatar(const FakeCall& call, const FakeCaller& caller) {
  const std::string& asked = call.requestAs<zenmor::DownloadAvatarRequest>().user_id();
  // An empty user id in the request means the caller's own avatar.
  const std::string userId = asked.empty() ? caller.userId : asked;
  std::string avatarId;
  std::optional<std::string> bytes;
  state.locked([&](FakeModel& model) {
    if (const FakeAccount* account = accountOf(model, userId)) avatarId = account->avatarId;
    if (const auto it = _avatars.find(avatarId); it != _avatars.end()) bytes = it->second;
  });
  // The administration's uploads are kept by the root area (which takes the lock itself).
  if (!bytes && !avatarId.empty()) bytes = state.area<FakeRoot>().avatar(avatarId);
  // One reply covers an unknown user, an account without an avatar and an id whose bytes neither
  // store holds.
  if (!bytes) return fakeNotFound("Avatar not found", "Аватар не найден");
  zenmor::AvatarContentResponse response;
  response.set_content_type("image/png");
  response.set_filename("avatar.png");
  response.set_data(*bytes);
  return FakeReply::message(response);
}

std::optional<FakeReply> FakeProfile::answer(const FakeCall& call, const FakeCaller* caller) {
  const std::string& path = call.path;
  if (path == "/zenmor.AuthService/ResendVerificationEmail") {
    // Like the service, the answer does not tell whether the address belongs to an account.
    issueCode(call.requestAs<zenmor::ResendVerificationEmailRequest>().email());
    return fakeMessageReply("Verification e-mail sent");
  }
  if (path == "/zenmor.AuthService/VerifyEmail") {
    const auto& request = call.requestAs<zenmor::VerifyEmailRequest>();
    return state.locked([&](FakeModel& model) -> FakeReply {
      const auto issued = _codes.find(lowered(request.email()));
      // An issued code outlasts a change of the next one: after "123456" is issued and the next
      // code is set to "654321", this address still needs "123456".
      const std::string expected = issued == _codes.end() ? _nextCode : issued->second;
      if (request.code() != expected)
        return fakeBadRequest("Invalid verification code", "Неверный код подтверждения");
      // A matching code is used up, while a wrong one returns above and leaves the issued code in
      // force for another try.
      if (issued != _codes.end()) _codes.erase(issued);
      if (FakeAccount* account = accountByEmail(model, request.email())) {
        account->emailVerified = true;
        account->vemailAtSeconds = nowSeconds();
      }
      return fakeMessageReply("E-mail verified");
    });
  }
  // rfind with position 0 can match only at the start of the path, so this is a prefix test.
  if (!caller || path.rfind(userPrefix, 0) != 0) return std::nullopt;
  const std::string method = path.substr(userPrefix.size());
  // Must stay ahead of the locked section: _downloadAvatar takes the lock itself and then calls
  // the root area, which takes it again.
  if (method == "DownloadAvatar") return _downloadAvatar(call, *caller);
  return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
    FakeAccount* account = accountOf(model, caller->userId);
    if (!account) return std::nullopt;
    if (method == "UpdateName") {
      account->name = call.requestAs<zenmor::UpdateNameRequest>().name();
      return fakeMessageReply("Name updated");
    }
    if (method == "ChangePassword") {
      const auto& request = call.requestAs<zenmor::ChangePasswordRequest>();
      // An account with an empty password may set its first one without giving an old one.
      if (!account->password.empty() && request.old_password() != account->password)
        return fakeBadRequest("Wrong current password", "Неверный текущий пароль");
      if (isWeak(request.new_password()))
        return fakeBadRequest("The password is too weak", "Слишком простой пароль");
      account->password = request.new_password();
      return fakeMessageReply("Password changed");
    }
    if (method == "UploadAvatar") {
      const auto& request = call.requestAs<zenmor::UploadAvatarRequest>();
      // Uses the same id and store as setAvatar, so a seeded avatar and an uploaded one are
      // downloaded alike.
      account->avatarId = contentId(request.data());
      _avatars[account->avatarId] = request.data();
      zenmor::AvatarResponse response;
      response.set_id(account->avatarId);
      response.set_content_type("image/jpeg");
      response.set_size(static_cast<int64_t>(request.data().size()));
      response.set_filename(request.filename());
      return FakeReply::message(response);
    }
    if (method == "DeleteAvatar") {
      _avatars.erase(account->avatarId);
      // An empty id is how an account without an avatar is marked; _downloadAvatar then answers
      // not found.
      account->avatarId.clear();
      return fakeMessageReply("Avatar deleted");
    }
    if (method == "BlockSelf") {
      account->blocked = true;
      return fakeMessageReply("Account blocked");
    }
    return std::nullopt;
  });
}

}  // namespace test
