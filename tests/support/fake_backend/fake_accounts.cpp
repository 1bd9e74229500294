#include "fake_backend/fake_accounts.h"

#include "api/pb/auth.pb.h"
#include "api/pb/user.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_profile.h"
#include "fake_backend/fake_service_state.h"

#include <algorithm>

namespace test {
namespace {

using Clock = std::chrono::system_clock;

bool sameText(std::string a, std::string b) {
  const auto lower = [](std::string& s) { std::transform(s.begin(), s.end(), s.begin(), ::tolower); };
  lower(a);
  lower(b);
  return a == b;
}

FakeReply login(FakeModel& model, const FakeCall& call) {
  const auto& request = call.requestAs<zenmor::LoginRequest>();
  for (const auto& [id, account] : model.accounts) {
    if (sameText(account.email, request.email()) && account.password == request.password()) {
      if (account.blocked) {
        return FakeReply::serviceError({.code = fake_codes::accountBlocked,
                                        .http = 403,
                                        .grpc = grpc::StatusCode::PERMISSION_DENIED,
                                        .messageEn = "Account is blocked",
                                        .messageRu = "Учётная запись заблокирована"});
      }
      if (account.verifiedAtSignIn && !account.emailVerified) {
        return FakeReply::serviceError({.code = fake_codes::emailNotVerified,
                                        .http = 403,
                                        .grpc = grpc::StatusCode::FAILED_PRECONDITION,
                                        .messageEn = "The e-mail address is not verified",
                                        .messageRu = "Адрес электронной почты не подтверждён"});
      }
      return fakePairReply(model.issuePair(id, {}, model.nextSession++));
    }
  }
  return fakeUnauthenticated(fake_codes::badCredentials, "Invalid e-mail or password",
                             "Неверный e-mail или пароль");
}

// A new account of an ordinary user, its address to be verified; for an address already taken nothing
// is kept and the answer is the same. Yields the reply and, when an account was kept, its address.
std::pair<FakeReply, std::optional<std::string>> registerAccount(FakeModel& model, const FakeCall& call) {
  constexpr int64_t userRole = int64_t{1} << 3;
  const auto& request = call.requestAs<zenmor::RegisterRequest>();
  const std::string email = lowered(request.email());
  zenmor::UserIdResponse response;
  response.set_id(FakeModel::newId());
  const bool taken = std::any_of(model.accounts.begin(), model.accounts.end(),
                                 [&](const auto& entry) { return lowered(entry.second.email) == email; });
  if (email.empty() || taken) return {FakeReply::message(response), std::nullopt};
  FakeAccount account{.id = response.id(),
                      .email = email,
                      .password = request.password(),
                      .name = request.name(),
                      .acl = userRole,
                      .emailVerified = false,
                      .verifiedAtSignIn = true,
                      .createdAtSeconds = nowSeconds()};
  account.updatedAtSeconds = account.createdAtSeconds;
  model.accounts[account.id] = account;
  return {FakeReply::message(response), email};
}

// Rotation: the refresh token is spent with its pair, and a new pair continues the session. A spent
// refresh token presented again is refused like an unknown one.
FakeReply refresh(FakeModel& model, const FakeCall& call) {
  const auto& request = call.requestAs<zenmor::RefreshTokenRequest>();
  const auto it = model.tokens.find(request.refresh_token());
  if (it == model.tokens.end() || !it->second.refresh || it->second.revoked) {
    return fakeUnauthenticated(fake_codes::invalidToken, "Invalid token", "Недействительный токен");
  }
  FakeModel::Token& record = it->second;
  if (Clock::now() >= record.expiresAt) {
    return fakeUnauthenticated(fake_codes::refreshTokenExpired, "Refresh token expired",
                               "Срок действия токена обновления истёк");
  }
  record.revoked = true;
  if (const auto partner = model.tokens.find(record.partner); partner != model.tokens.end())
    partner->second.revoked = true;
  ++model.rotations;
  return fakePairReply(model.issuePair(record.userId, record.workspaceId, record.session));
}

// Logout ends the caller's session. LogoutWs with a workspace token ends that workspace session; with a
// user token it ends every workspace session of the user.
FakeReply logout(FakeModel& model, const FakeCaller& caller, bool workspacesOnly) {
  const int session = model.tokens[caller.accessToken].session;
  const bool oneWorkspace = workspacesOnly && !caller.workspaceId.empty();
  for (auto& [token, record] : model.tokens) {
    if (record.userId != caller.userId) continue;
    bool ends = record.session == session;
    if (workspacesOnly && !oneWorkspace) ends = !record.workspaceId.empty();
    if (ends) record.revoked = true;
  }
  return fakeMessageReply(workspacesOnly ? "Workspace sessions closed" : "Logged out");
}

FakeReply currentUser(FakeModel& model, const FakeCaller& caller) {
  const auto it = model.accounts.find(caller.userId);
  if (it == model.accounts.end())
    return fakeUnauthenticated(fake_codes::invalidToken, "Invalid token", "Недействительный токен");
  const FakeAccount& account = it->second;
  zenmor::UserResponse response;
  zenmor::User* user = response.mutable_user();
  user->set_id(account.id);
  user->set_email(account.email);
  user->set_vemail(account.emailVerified);
  user->set_name(account.name);
  user->set_acl(account.acl);
  user->set_has_password(!account.password.empty());
  user->set_avatar_id(account.avatarId);
  user->mutable_created_at()->set_seconds(1705309200);  // 2024-01-15T09:00:00Z
  return FakeReply::message(response);
}

}  // namespace

std::optional<FakeReply> FakeAccounts::answer(const FakeCall& call, const FakeCaller* caller) {
  const std::string& path = call.path;
  if (path == "/zenmor.AuthService/Register") {
    auto [reply, kept] = state.locked([&](FakeModel& model) { return registerAccount(model, call); });
    // The code is mailed as the service mails it after a registration (the profile area keeps codes,
    // under the lock it takes itself).
    if (kept) state.area<FakeProfile>().issueCode(*kept);
    return std::move(reply);
  }
  return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
    if (path == "/zenmor.AuthService/Login") return login(model, call);
    if (path == "/zenmor.AuthService/RefreshToken") return refresh(model, call);
    // The rest speak for the caller; without token checks there may be none.
    if (!caller) return std::nullopt;
    if (path == "/zenmor.AuthService/Logout") return logout(model, *caller, false);
    if (path == "/zenmor.AuthService/LogoutWs") return logout(model, *caller, true);
    if (path == "/zenmor.AuthService/ValidAccessToken") {
      zenmor::ValidTokenResponse response;
      response.set_ok(true);
      return FakeReply::message(response);
    }
    if (path == "/zenmor.UserService/GetCurrentUser") return currentUser(model, *caller);
    return std::nullopt;
  });
}

}  // namespace test
