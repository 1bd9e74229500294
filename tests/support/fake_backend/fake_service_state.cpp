/*
 * Holds the shared state of the fake service: it issues and checks tokens, keeps accounts and
 * workspaces, and passes calls to its areas. Tests fill the model through the add and sign-in
 * methods; authenticate turns an authorization header into a caller or an error reply, and answer
 * asks the areas in turn for that caller. The model's mutex guards the data, so the public methods
 * lock it themselves, while issueToken and issuePair expect the lock to be held already. The reply
 * helpers build the errors and messages in both languages.
 */
#include "fake_backend/fake_service_state.h"

#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"

#include "fake_backend/fake_accounts.h"
#include "fake_backend/fake_billing.h"
#include "fake_backend/fake_documents.h"
#include "fake_backend/fake_issues.h"
#include "fake_backend/fake_notifications.h"
#include "fake_backend/fake_orgs.h"
#include "fake_backend/fake_profile.h"
#include "fake_backend/fake_public_info.h"
#include "fake_backend/fake_root.h"
#include "fake_backend/fake_talvex.h"
#include "fake_backend/fake_units.h"
#include "fake_backend/fake_workspace_admin.h"
#include "fake_backend/fake_workspaces.h"
#include "fake_backend/fake_ws_orgs.h"
#include "fake_backend/fake_ws_product_analogs.h"
#include "fake_backend/fake_ws_products.h"
#include "fake_backend/fake_ws_reports.h"
#include "fake_backend/fake_ws_stocks.h"
#include "fake_backend/fake_ws_supply_plans.h"
#include "fake_backend/fake_ws_units.h"

#include "api/pb/auth.pb.h"
#include "api/pb/common.pb.h"
#include "api/pb/google/rpc/error_details.pb.h"

#include <QByteArray>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <nlohmann/json.hpp>

namespace test {
namespace {

using Clock = std::chrono::system_clock;

// JWT parts use the URL alphabet without padding, so a part never holds '+', '/' or '='.
std::string base64Url(const std::string& bytes) {
  return QByteArray::fromStdString(bytes)
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
      .toStdString();
}

std::string hmacSha256(const std::string& key, const std::string& data) {
  // The buffer fits the longest digest OpenSSL has; HMAC reports the length used, 32 bytes for
  // SHA-256. The result is raw bytes and may hold zeros, so the string is built with its length.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace

FakeReply fakeUnauthenticated(int code, const char* en, const char* ru) {
  return FakeReply::serviceError({.code = code,
                                  .http = 401,
                                  .grpc = grpc::StatusCode::UNAUTHENTICATED,
                                  .messageEn = en,
                                  .messageRu = ru});
}

FakeReply fakeWorkspaceContextRequired() {
  return FakeReply::serviceError({.code = 21028,
                                  .http = 403,
                                  .grpc = grpc::StatusCode::FAILED_PRECONDITION,
                                  .messageEn = "Workspace context required",
                                  .messageRu = "Требуется контекст рабочего пространства"});
}

FakeReply fakeNotFound(const char* en, const char* ru) {
  return FakeReply::serviceError(
      {.code = 40400, .http = 404, .grpc = grpc::StatusCode::NOT_FOUND, .messageEn = en, .messageRu = ru});
}

namespace {
// Whether the call this thread answers comes from a client that asks its notices in English. A call is
// answered on one thread from start to end (FakeServiceState::answer).
thread_local bool tAnswersInEnglish = false;
}  // namespace

// Picks by the flag that answer() sets for the current thread, so call it on the thread that
// answers the call. Russian is the default.
std::string fakeText(const std::string& en, const std::string& ru) {
  return tAnswersInEnglish ? en : ru;
}

FakeReply fakeMessageReply(const std::string& text) {
  zenmor::MessageResponse response;
  response.set_message(text);
  return FakeReply::message(response);
}

// Translates the kind of record at the start of the text and keeps what follows: "unit 7" gets the
// Russian word for the unit and then " 7". Text that starts with none of the names comes back
// unchanged.
std::string russianRecordName(const std::string& what) {
  // Longer names first: "parent stock" before "stock".
  static const std::pair<const char*, const char*> names[] = {{"bank account", "расчётный счёт"},
                                                              {"parent stock", "родительский склад"},
                                                              {"supply plan", "позиция плана"},
                                                              {"organisation", "организация"},
                                                              {"substitution", "замена"},
                                                              {"product", "продукт"},
                                                              {"analog", "аналог"},
                                                              {"branch", "филиал"},
                                                              {"entry", "запись"},
                                                              {"stock", "склад"},
                                                              {"unit", "единица измерения"}};
  for (const auto& [english, russian] : names) {
    const std::string prefix = english;
    if (what == prefix) return russian;
    // The space in the comparison makes the name match as a whole word: "stock 12" is translated,
    // "stockpile" is not. Only the name is cut off, so the space stays in the result.
    if (what.rfind(prefix + " ", 0) == 0) return russian + what.substr(prefix.size());
  }
  return what;
}

FakeReply fakeNotFound(const std::string& what) {
  const std::string en = what + " not found";
  const std::string ru = "Не найдено: " + russianRecordName(what);
  // Two const char* arguments select the other overload, so this does not call itself. Both
  // strings outlive the call.
  return fakeNotFound(en.c_str(), ru.c_str());
}

FakeReply fakeBadRequest(const std::string& en, const std::string& ru, const std::string& field) {
  FakeReply reply = FakeReply::serviceError({.code = 40000,
                                             .http = 400,
                                             .grpc = grpc::StatusCode::INVALID_ARGUMENT,
                                             .messageEn = en,
                                             .messageRu = ru});
  // With a field name the reply carries two details: the ErrorInfo from serviceError and then this
  // BadRequest, which lets a client mark the input at fault. The violation's text is the English
  // one.
  if (!field.empty()) {
    google::rpc::BadRequest badRequest;
    google::rpc::BadRequest::FieldViolation* violation = badRequest.add_field_violations();
    violation->set_field(field);
    violation->set_description(en);
    reply.withDetail(badRequest);
  }
  return reply;
}

FakeReply fakePairReply(const FakeTokenPair& pair) {
  zenmor::TokenPairResponse response;
  response.set_access_token(pair.accessToken);
  response.set_refresh_token(pair.refreshToken);
  return FakeReply::message(response);
}

std::string FakeModel::newId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// Makes a signed JWT and records it in tokens. The record is what authenticate goes by: it looks
// the whole token up and does not decode the claims. Call it with the model's lock held, since it
// changes tokens and nextTokenId.
std::string FakeModel::issueToken(const std::string& userId, const std::string& workspaceId, bool refresh,
                                  int session) {
  const auto expiresAt = Clock::now() + (refresh ? refreshLifetime : accessLifetime);
  // The ordered variant writes the claims in the order they are added here; plain nlohmann::json
  // would sort them by key.
  nlohmann::ordered_json payload;
  payload["sub"] = userId;
  payload["typ"] = refresh ? "refresh" : "access";
  // Left out for a token without a workspace, so its absence tells the two kinds apart.
  if (!workspaceId.empty()) payload["ws"] = workspaceId;
  // JWT times are whole seconds since 1970. The record below keeps the finer time, and that is the
  // one authenticate compares.
  payload["iat"] = std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
  payload["exp"] = std::chrono::duration_cast<std::chrono::seconds>(expiresAt.time_since_epoch()).count();
  // The running number keeps tokens distinct. Without it, two issued in the same second for the
  // same user and kind would be the same text and share one record in tokens.
  payload["jti"] = std::to_string(nextTokenId++);
  const std::string signingInput =
      base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64Url(payload.dump());
  // The signature covers the encoded header and payload with the dot between them, exactly as they
  // stand in the token.
  const std::string token = signingInput + "." + base64Url(hmacSha256(signingKey, signingInput));
  tokens[token] = Token{userId, workspaceId, refresh, session, {}, expiresAt, false};
  return token;
}

// Issues an access and a refresh token that share a session; the lock must be held. Session 0 asks
// for a new one, and another number puts the pair into that session, so a session marked as lost
// stays lost for its new pairs.
FakeTokenPair FakeModel::issuePair(const std::string& userId, const std::string& workspaceId, int session) {
  if (session == 0) session = nextSession++;
  FakeTokenPair pair{issueToken(userId, workspaceId, false, session),
                     issueToken(userId, workspaceId, true, session)};
  // Linked only now because each record needs the text of the other token, which exists once both
  // are issued.
  tokens[pair.accessToken].partner = pair.refreshToken;
  tokens[pair.refreshToken].partner = pair.accessToken;
  return pair;
}

FakeServiceState::FakeServiceState() {
  // Sized first, because RAND_bytes writes into the string's own storage. Each state draws its own
  // key, so tokens differ from run to run.
  _model.signingKey.resize(32);
  RAND_bytes(reinterpret_cast<unsigned char*>(_model.signingKey.data()),
             static_cast<int>(_model.signingKey.size()));
  // The areas, one line each; the first that answers a method answers it.
  _areas.push_back(std::make_unique<FakePublicInfo>(*this));
  _areas.push_back(std::make_unique<FakeAccounts>(*this));
  _areas.push_back(std::make_unique<FakeWorkspaces>(*this));
  _areas.push_back(std::make_unique<FakeWorkspaceAdmin>(*this));
  // Must stay ahead of FakeProfile: it answers DownloadAvatar for the pictures it holds and passes
  // on an account whose avatar id it does not know.
  _areas.push_back(std::make_unique<FakeRoot>(*this));
  _areas.push_back(std::make_unique<FakeProfile>(*this));
  _areas.push_back(std::make_unique<FakeOrgs>(*this));
  _areas.push_back(std::make_unique<FakeUnits>(*this));
  _areas.push_back(std::make_unique<FakeWsProducts>(*this));
  _areas.push_back(std::make_unique<FakeWsProductAnalogs>(*this));
  _areas.push_back(std::make_unique<FakeBilling>(*this));
  _areas.push_back(std::make_unique<FakeWsOrgs>(*this));
  _areas.push_back(std::make_unique<FakeWsStocks>(*this));
  _areas.push_back(std::make_unique<FakeWsSupplyPlans>(*this));
  _areas.push_back(std::make_unique<FakeWsUnits>(*this));
  _areas.push_back(std::make_unique<FakeWsReports>(*this));
  _areas.push_back(std::make_unique<FakeDocuments>(*this));
  _areas.push_back(std::make_unique<FakeTalvex>(*this));
  _areas.push_back(std::make_unique<FakeNotifications>(*this));
  _areas.push_back(std::make_unique<FakeIssues>(*this));
}

FakeServiceState::~FakeServiceState() = default;

// Stores the account and returns its id, made here if none is given. An account that already has
// this id is replaced.
std::string FakeServiceState::addAccount(FakeAccount account) {
  std::lock_guard lock(_model.mutex);
  if (account.id.empty()) account.id = FakeModel::newId();
  // The service knows when an address was verified: a verified account has that time.
  if (account.emailVerified && account.vemailAtSeconds == 0)
    account.vemailAtSeconds = account.createdAtSeconds != 0 ? account.createdAtSeconds : nowSeconds();
  // Copied before the move below, which may leave account.id empty.
  const std::string id = account.id;
  _model.accounts[id] = std::move(account);
  return id;
}

std::optional<FakeAccount> FakeServiceState::account(const std::string& userId) const {
  std::lock_guard lock(_model.mutex);
  const auto it = _model.accounts.find(userId);
  if (it == _model.accounts.end()) return std::nullopt;
  // A copy, so the caller can keep it without the lock; later changes to the model do not show in
  // it.
  return it->second;
}

std::string FakeServiceState::addWorkspace(FakeWorkspace workspace) {
  std::lock_guard lock(_model.mutex);
  if (workspace.id.empty()) workspace.id = FakeModel::newId();
  // A workspace given with members but no owner belongs to its first member.
  if (workspace.ownerId.empty() && !workspace.memberIds.empty())
    workspace.ownerId = workspace.memberIds.front();
  const std::string id = workspace.id;
  _model.workspaces[id] = std::move(workspace);
  return id;
}

void FakeServiceState::setAccessTokenLifetime(std::chrono::seconds lifetime) {
  std::lock_guard lock(_model.mutex);
  // Counts only for tokens issued from now on, because issueToken fixes the expiry in the record.
  // Use expireToken for one already handed out.
  _model.accessLifetime = lifetime;
}

void FakeServiceState::setRefreshTokenLifetime(std::chrono::seconds lifetime) {
  std::lock_guard lock(_model.mutex);
  _model.refreshLifetime = lifetime;
}

FakeTokenPair FakeServiceState::signIn(const std::string& userId) {
  std::lock_guard lock(_model.mutex);
  // The empty workspace id makes a pair without workspace context, and leaving the session out
  // relies on the default of issuePair.
  return _model.issuePair(userId, {});
}

FakeTokenPair FakeServiceState::connectWorkspace(const std::string& userId, const std::string& workspaceId) {
  std::lock_guard lock(_model.mutex);
  // Checked up front so that a mistake in a test's set-up fails at once instead of yielding a
  // token for something that does not exist.
  if (!_model.accounts.count(userId) || !_model.workspaces.count(workspaceId)) {
    throw std::invalid_argument("fake service: no such account or workspace");
  }
  return _model.issuePair(userId, workspaceId);
}

std::string FakeServiceState::addInvite(const std::string& workspaceId, int maxUses) {
  std::lock_guard lock(_model.mutex);
  const std::string token = "invite-" + FakeModel::newId();
  _model.invites[token] = FakeModel::Invite{workspaceId, maxUses};
  return token;
}

bool FakeServiceState::isTokenValid(const std::string& token) const {
  std::lock_guard lock(_model.mutex);
  const auto it = _model.tokens.find(token);
  // Looks at revocation and expiry only: a refresh token counts as valid here, and so does a token
  // whose session has lost its workspace context.
  return it != _model.tokens.end() && !it->second.revoked && Clock::now() < it->second.expiresAt;
}

std::optional<FakeWorkspace> FakeServiceState::workspace(const std::string& workspaceId) const {
  std::lock_guard lock(_model.mutex);
  const auto it = _model.workspaces.find(workspaceId);
  if (it == _model.workspaces.end()) return std::nullopt;
  return it->second;
}

void FakeServiceState::expireToken(const std::string& token) {
  std::lock_guard lock(_model.mutex);
  const auto it = _model.tokens.find(token);
  // Set one second back so that the token counts as expired at once. Only the record changes; the
  // exp claim inside the token keeps its value. An unknown token is ignored.
  if (it != _model.tokens.end()) it->second.expiresAt = Clock::now() - std::chrono::seconds(1);
}

void FakeServiceState::revokeToken(const std::string& token) {
  std::lock_guard lock(_model.mutex);
  const auto it = _model.tokens.find(token);
  if (it != _model.tokens.end()) it->second.revoked = true;
}

// Makes authenticate answer "workspace context lost" for one workspace token, or for all present
// ones when the argument is empty. The session is marked rather than the token, so the other
// access tokens of that session are hit as well.
void FakeServiceState::loseWorkspaceContext(const std::string& workspaceAccessToken) {
  std::lock_guard lock(_model.mutex);
  for (const auto& [token, record] : _model.tokens) {
    // Tokens without a workspace have no context to lose, so passing one marks nothing.
    if (record.workspaceId.empty()) continue;
    if (workspaceAccessToken.empty() || token == workspaceAccessToken)
      _model.lostSessions.insert(record.session);
  }
}

int FakeServiceState::rotationCount() const {
  std::lock_guard lock(_model.mutex);
  return _model.rotations;
}

// Returns the caller, or the error reply to send in its place. The order of the checks decides
// which error a token with several problems gets: one both revoked and expired is reported as
// invalid, not as expired.
std::variant<FakeCaller, FakeReply> FakeServiceState::authenticate(
    const std::optional<std::string>& authorization) {
  const std::string prefix = "Bearer ";
  // The scheme must match exactly, capital B and one space included. The last condition refuses a
  // header that has the prefix but no token after it.
  if (!authorization || authorization->compare(0, prefix.size(), prefix) != 0 ||
      authorization->size() == prefix.size()) {
    return fakeUnauthenticated(fake_codes::unauthorized, "Unauthorized", "Не авторизован");
  }
  const std::string token = authorization->substr(prefix.size());
  std::lock_guard lock(_model.mutex);
  const auto it = _model.tokens.find(token);
  // A refresh token is refused like an unknown one: it cannot stand in for an access token.
  if (it == _model.tokens.end() || it->second.refresh || it->second.revoked) {
    return fakeUnauthenticated(fake_codes::invalidToken, "Invalid token", "Недействительный токен");
  }
  const FakeModel::Token& record = it->second;
  // At the very moment of expiry the token is already expired, which agrees with the strict
  // comparison in isTokenValid.
  if (Clock::now() >= record.expiresAt) {
    return fakeUnauthenticated(fake_codes::tokenExpired, "Token expired", "Срок действия токена истёк");
  }
  // Comes after the expiry check, so an expired token of a lost session is still reported as
  // expired.
  if (!record.workspaceId.empty() && _model.lostSessions.count(record.session)) {
    return FakeReply::serviceError({.code = fake_codes::workspaceContextLost,
                                    .http = 409,
                                    .grpc = grpc::StatusCode::FAILED_PRECONDITION,
                                    .messageEn = "Workspace context lost",
                                    .messageRu = "Контекст рабочего пространства утерян"});
  }
  return FakeCaller{record.userId, record.workspaceId, token};
}

std::optional<FakeReply> FakeServiceState::answer(const FakeCall& call, const FakeCaller* caller) {
  {
    // The lock covers only the language lookup. The block ends before the areas are asked, because
    // they enter the lock themselves, as FakeRoot does through state.locked.
    std::lock_guard lock(_model.mutex);
    // Without a caller, or with one who has no language recorded, this is end() and the notices
    // stay Russian.
    const auto heard = caller ? _model.languages.find(caller->userId) : _model.languages.end();
    // Assigned on every call, not only for English: the flag outlives a call, and a thread used
    // again would otherwise keep the last caller's language.
    tAnswersInEnglish = heard != _model.languages.end() && heard->second == "en";
  }
  // Areas are asked in the order the constructor added them, and the first reply ends the search.
  // An error reply counts as an answer too; only an empty result moves on.
  for (const auto& area : _areas) {
    if (auto reply = area->answer(call, caller)) return reply;
  }
  return std::nullopt;
}

}  // namespace test
