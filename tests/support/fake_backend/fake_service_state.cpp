#include "fake_backend/fake_service_state.h"

#include "fake_backend/fake_call.h"

#include "api/pb/auth.pb.h"
#include "api/pb/check.pb.h"
#include "api/pb/common.pb.h"
#include "api/pb/info.pb.h"
#include "api/pb/legal.pb.h"
#include "api/pb/user.pb.h"
#include "api/pb/workspaces.pb.h"

#include <QByteArray>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace test {
namespace {

using Clock = std::chrono::system_clock;

std::string base64Url(const std::string& bytes) {
  return QByteArray::fromStdString(bytes)
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
      .toStdString();
}

std::string hmacSha256(const std::string& key, const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

FakeReply unauthenticated(int code, const char* en, const char* ru) {
  return FakeReply::serviceError({.code = code,
                                  .http = 401,
                                  .grpc = grpc::StatusCode::UNAUTHENTICATED,
                                  .messageEn = en,
                                  .messageRu = ru});
}

FakeReply messageReply(const std::string& text) {
  zenmor::MessageResponse response;
  response.set_message(text);
  return FakeReply::message(response);
}

FakeReply pairReply(const FakeTokenPair& pair) {
  zenmor::TokenPairResponse response;
  response.set_access_token(pair.accessToken);
  response.set_refresh_token(pair.refreshToken);
  return FakeReply::message(response);
}

bool sameText(std::string a, std::string b) {
  const auto lower = [](std::string& s) { std::transform(s.begin(), s.end(), s.begin(), ::tolower); };
  lower(a);
  lower(b);
  return a == b;
}

FakeReply rolesReply(std::initializer_list<std::pair<const char*, int>> roles) {
  zenmor::AclInfoResponse response;
  for (const auto& [name, bit] : roles) {
    zenmor::AclRoleInfo* role = response.add_roles();
    role->set_name(name);
    role->set_bit(bit);
  }
  return FakeReply::message(response);
}

zenmor::LegalBundleResponse defaultLegalBundle() {
  zenmor::LegalBundleResponse bundle;
  bundle.set_bundle_id("fake-legal-bundle");
  bundle.set_version("2024-01");
  bundle.set_is_current(true);
  bundle.set_published_at("2024-01-15T09:00:00Z");
  bundle.set_description("Documents of the fake service");
  const struct {
    const char* kind;
    const char* title;
  } documents[] = {{"offer", "Публичная оферта"},
                   {"privacy", "Политика конфиденциальности"},
                   {"consent", "Согласие на обработку персональных данных"}};
  for (const auto& document : documents) {
    zenmor::LegalDocumentItem* item = bundle.add_documents();
    item->set_id(std::string("doc-") + document.kind);
    item->set_kind(document.kind);
    item->set_version("1");
    item->set_title(document.title);
    item->set_url(std::string("https://zenmor.test/") + document.kind + ".html");
    item->set_published_at("2024-01-15T09:00:00Z");
  }
  return bundle;
}

}  // namespace

FakeServiceState::FakeServiceState() {
  _signingKey.resize(32);
  RAND_bytes(reinterpret_cast<unsigned char*>(_signingKey.data()), static_cast<int>(_signingKey.size()));
}

std::string FakeServiceState::newId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

std::string FakeServiceState::addAccount(FakeAccount account) {
  std::lock_guard lock(_mutex);
  if (account.id.empty()) account.id = newId();
  const std::string id = account.id;
  _accounts[id] = std::move(account);
  return id;
}

std::optional<FakeAccount> FakeServiceState::account(const std::string& userId) const {
  std::lock_guard lock(_mutex);
  const auto it = _accounts.find(userId);
  if (it == _accounts.end()) return std::nullopt;
  return it->second;
}

std::string FakeServiceState::addWorkspace(FakeWorkspace workspace) {
  std::lock_guard lock(_mutex);
  if (workspace.id.empty()) workspace.id = newId();
  const std::string id = workspace.id;
  _workspaces[id] = std::move(workspace);
  return id;
}

void FakeServiceState::setAccessTokenLifetime(std::chrono::seconds lifetime) {
  std::lock_guard lock(_mutex);
  _accessLifetime = lifetime;
}

void FakeServiceState::setRefreshTokenLifetime(std::chrono::seconds lifetime) {
  std::lock_guard lock(_mutex);
  _refreshLifetime = lifetime;
}

std::string FakeServiceState::issueToken(const std::string& userId, const std::string& workspaceId,
                                         bool refresh, int session) {
  const auto expiresAt = Clock::now() + (refresh ? _refreshLifetime : _accessLifetime);
  nlohmann::ordered_json payload;
  payload["sub"] = userId;
  payload["typ"] = refresh ? "refresh" : "access";
  if (!workspaceId.empty()) payload["ws"] = workspaceId;
  payload["iat"] = std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
  payload["exp"] = std::chrono::duration_cast<std::chrono::seconds>(expiresAt.time_since_epoch()).count();
  payload["jti"] = std::to_string(_nextTokenId++);
  const std::string signingInput =
      base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64Url(payload.dump());
  const std::string token = signingInput + "." + base64Url(hmacSha256(_signingKey, signingInput));
  _tokens[token] = Token{userId, workspaceId, refresh, session, {}, expiresAt, false};
  return token;
}

FakeTokenPair FakeServiceState::issuePair(const std::string& userId, const std::string& workspaceId,
                                          int session) {
  FakeTokenPair pair{issueToken(userId, workspaceId, false, session),
                     issueToken(userId, workspaceId, true, session)};
  _tokens[pair.accessToken].partner = pair.refreshToken;
  _tokens[pair.refreshToken].partner = pair.accessToken;
  return pair;
}

FakeTokenPair FakeServiceState::signIn(const std::string& userId) {
  std::lock_guard lock(_mutex);
  return issuePair(userId, {}, _nextSession++);
}

FakeTokenPair FakeServiceState::connectWorkspace(const std::string& userId, const std::string& workspaceId) {
  std::lock_guard lock(_mutex);
  if (!_accounts.count(userId) || !_workspaces.count(workspaceId)) {
    throw std::invalid_argument("fake service: no such account or workspace");
  }
  return issuePair(userId, workspaceId, _nextSession++);
}

std::string FakeServiceState::addInvite(const std::string& workspaceId, int maxUses) {
  std::lock_guard lock(_mutex);
  const std::string token = "invite-" + newId();
  _invites[token] = Invite{workspaceId, maxUses};
  return token;
}

bool FakeServiceState::isTokenValid(const std::string& token) const {
  std::lock_guard lock(_mutex);
  const auto it = _tokens.find(token);
  return it != _tokens.end() && !it->second.revoked && Clock::now() < it->second.expiresAt;
}

std::optional<FakeWorkspace> FakeServiceState::workspace(const std::string& workspaceId) const {
  std::lock_guard lock(_mutex);
  const auto it = _workspaces.find(workspaceId);
  if (it == _workspaces.end()) return std::nullopt;
  return it->second;
}

void FakeServiceState::expireToken(const std::string& token) {
  std::lock_guard lock(_mutex);
  const auto it = _tokens.find(token);
  if (it != _tokens.end()) it->second.expiresAt = Clock::now() - std::chrono::seconds(1);
}

void FakeServiceState::revokeToken(const std::string& token) {
  std::lock_guard lock(_mutex);
  const auto it = _tokens.find(token);
  if (it != _tokens.end()) it->second.revoked = true;
}

void FakeServiceState::loseWorkspaceContext(const std::string& workspaceAccessToken) {
  std::lock_guard lock(_mutex);
  for (const auto& [token, record] : _tokens) {
    if (record.workspaceId.empty()) continue;
    if (workspaceAccessToken.empty() || token == workspaceAccessToken) _lostSessions.insert(record.session);
  }
}

int FakeServiceState::rotationCount() const {
  std::lock_guard lock(_mutex);
  return _rotations;
}

std::variant<FakeCaller, FakeReply> FakeServiceState::authenticate(
    const std::optional<std::string>& authorization) {
  const std::string prefix = "Bearer ";
  if (!authorization || authorization->compare(0, prefix.size(), prefix) != 0 ||
      authorization->size() == prefix.size()) {
    return unauthenticated(fake_codes::unauthorized, "Unauthorized", "Не авторизован");
  }
  const std::string token = authorization->substr(prefix.size());
  std::lock_guard lock(_mutex);
  const auto it = _tokens.find(token);
  if (it == _tokens.end() || it->second.refresh || it->second.revoked) {
    return unauthenticated(fake_codes::invalidToken, "Invalid token", "Недействительный токен");
  }
  const Token& record = it->second;
  if (Clock::now() >= record.expiresAt) {
    return unauthenticated(fake_codes::tokenExpired, "Token expired", "Срок действия токена истёк");
  }
  if (!record.workspaceId.empty() && _lostSessions.count(record.session)) {
    return FakeReply::serviceError({.code = fake_codes::workspaceContextLost,
                                    .http = 409,
                                    .grpc = grpc::StatusCode::FAILED_PRECONDITION,
                                    .messageEn = "Workspace context lost",
                                    .messageRu = "Контекст рабочего пространства утерян"});
  }
  return FakeCaller{record.userId, record.workspaceId, token};
}

std::optional<FakeReply> FakeServiceState::answer(const FakeCall& call, const FakeCaller* caller) {
  const std::string& path = call.path;
  if (path == "/zenmor.AuthService/Login") return login(call);
  if (path == "/zenmor.AuthService/RefreshToken") return refresh(call);
  if (path == "/zenmor.LegalService/GetCurrentBundle") return FakeReply::message(defaultLegalBundle());
  if (path == "/zenmor.InfoService/GetAclInfo") return rolesReply({{"root", 1}, {"admin", 2}, {"user", 3}});
  if (path == "/zenmor.InfoService/GetAclWsInfo") return rolesReply({{"manager", 1}, {"assistant", 2}});
  if (path == "/zenmor.CheckService/Health") {
    zenmor::HealthResponse health;
    health.set_status("ok");
    health.set_version("fake");
    (*health.mutable_checks())["database"] = "ok";
    return FakeReply::message(health);
  }
  // The rest speak for the caller; without token checks there may be none.
  if (!caller) return std::nullopt;
  if (path == "/zenmor.AuthService/Logout") return logout(*caller, false);
  if (path == "/zenmor.AuthService/LogoutWs") return logout(*caller, true);
  if (path == "/zenmor.AuthService/ValidAccessToken") {
    zenmor::ValidTokenResponse response;
    response.set_ok(true);
    return FakeReply::message(response);
  }
  if (path == "/zenmor.UserService/GetCurrentUser") return currentUser(*caller);
  if (path == "/zenmor.WorkspaceService/Connect") return connect(call, *caller);
  if (path == "/zenmor.WorkspaceService/ConnectByInvite") return connectByInvite(call, *caller);
  if (path == "/zenmor.WorkspaceService/CreateAndConnect") return createAndConnect(call, *caller);
  if (path == "/zenmor.WorkspaceService/Disconnect") return disconnect(*caller);
  return std::nullopt;
}

FakeReply FakeServiceState::login(const FakeCall& call) {
  const auto& request = call.requestAs<zenmor::LoginRequest>();
  std::lock_guard lock(_mutex);
  for (const auto& [id, account] : _accounts) {
    if (sameText(account.email, request.email()) && account.password == request.password()) {
      return pairReply(issuePair(id, {}, _nextSession++));
    }
  }
  return unauthenticated(fake_codes::badCredentials, "Invalid e-mail or password",
                         "Неверный e-mail или пароль");
}

// Rotation: the refresh token is spent with its pair, and a new pair continues the session. A spent
// refresh token presented again is refused like an unknown one.
FakeReply FakeServiceState::refresh(const FakeCall& call) {
  const auto& request = call.requestAs<zenmor::RefreshTokenRequest>();
  std::lock_guard lock(_mutex);
  const auto it = _tokens.find(request.refresh_token());
  if (it == _tokens.end() || !it->second.refresh || it->second.revoked) {
    return unauthenticated(fake_codes::invalidToken, "Invalid token", "Недействительный токен");
  }
  Token& record = it->second;
  if (Clock::now() >= record.expiresAt) {
    return unauthenticated(fake_codes::refreshTokenExpired, "Refresh token expired",
                           "Срок действия токена обновления истёк");
  }
  record.revoked = true;
  if (const auto partner = _tokens.find(record.partner); partner != _tokens.end())
    partner->second.revoked = true;
  ++_rotations;
  return pairReply(issuePair(record.userId, record.workspaceId, record.session));
}

// Logout ends the caller's session. LogoutWs with a workspace token ends that workspace session; with a
// user token it ends every workspace session of the user.
FakeReply FakeServiceState::logout(const FakeCaller& caller, bool workspacesOnly) {
  std::lock_guard lock(_mutex);
  const int session = _tokens[caller.accessToken].session;
  const bool oneWorkspace = workspacesOnly && !caller.workspaceId.empty();
  for (auto& [token, record] : _tokens) {
    if (record.userId != caller.userId) continue;
    bool ends = record.session == session;
    if (workspacesOnly && !oneWorkspace) ends = !record.workspaceId.empty();
    if (ends) record.revoked = true;
  }
  return messageReply(workspacesOnly ? "Workspace sessions closed" : "Logged out");
}

FakeReply FakeServiceState::currentUser(const FakeCaller& caller) {
  std::lock_guard lock(_mutex);
  const auto it = _accounts.find(caller.userId);
  if (it == _accounts.end())
    return unauthenticated(fake_codes::invalidToken, "Invalid token", "Недействительный токен");
  const FakeAccount& account = it->second;
  zenmor::UserResponse response;
  zenmor::User* user = response.mutable_user();
  user->set_id(account.id);
  user->set_email(account.email);
  user->set_vemail(account.emailVerified);
  user->set_name(account.name);
  user->set_acl(account.acl);
  user->set_has_password(!account.password.empty());
  user->mutable_created_at()->set_seconds(1705309200);  // 2024-01-15T09:00:00Z
  return FakeReply::message(response);
}

FakeReply FakeServiceState::connect(const FakeCall& call, const FakeCaller& caller) {
  const auto& request = call.requestAs<zenmor::ConnectWorkspaceRequest>();
  std::lock_guard lock(_mutex);
  const auto it = _workspaces.find(request.workspace_id());
  const bool member = it != _workspaces.end() &&
                      std::find(it->second.memberIds.begin(), it->second.memberIds.end(), caller.userId) !=
                          it->second.memberIds.end();
  if (!member) {
    return FakeReply::serviceError({.code = fake_codes::workspaceNotFound,
                                    .http = 404,
                                    .grpc = grpc::StatusCode::NOT_FOUND,
                                    .messageEn = "Workspace not found",
                                    .messageRu = "Рабочее пространство не найдено"});
  }
  return pairReply(issuePair(caller.userId, request.workspace_id(), _nextSession++));
}

FakeReply FakeServiceState::connectByInvite(const FakeCall& call, const FakeCaller& caller) {
  const auto& request = call.requestAs<zenmor::ConnectByInviteRequest>();
  std::lock_guard lock(_mutex);
  const auto invite = _invites.find(request.invite_token());
  const auto workspace =
      invite == _invites.end() ? _workspaces.end() : _workspaces.find(invite->second.workspaceId);
  if (workspace == _workspaces.end() || invite->second.usesLeft <= 0) {
    return FakeReply::serviceError({.code = fake_codes::inviteInvalid,
                                    .http = 404,
                                    .grpc = grpc::StatusCode::NOT_FOUND,
                                    .messageEn = "Invitation not found",
                                    .messageRu = "Приглашение не найдено"});
  }
  --invite->second.usesLeft;
  auto& members = workspace->second.memberIds;
  if (std::find(members.begin(), members.end(), caller.userId) == members.end())
    members.push_back(caller.userId);
  return pairReply(issuePair(caller.userId, workspace->first, _nextSession++));
}

FakeReply FakeServiceState::createAndConnect(const FakeCall& call, const FakeCaller& caller) {
  const auto& request = call.requestAs<zenmor::CreateWorkspaceRequest>();
  std::lock_guard lock(_mutex);
  const std::string id = newId();
  _workspaces[id] = FakeWorkspace{id, request.name(), {caller.userId}};
  return pairReply(issuePair(caller.userId, id, _nextSession++));
}

FakeReply FakeServiceState::disconnect(const FakeCaller& caller) {
  std::lock_guard lock(_mutex);
  const Token& current = _tokens[caller.accessToken];
  if (!current.workspaceId.empty()) {
    const int session = current.session;
    for (auto& [token, record] : _tokens) {
      if (record.session == session) record.revoked = true;
    }
  }
  return messageReply("Disconnected");
}

}  // namespace test
