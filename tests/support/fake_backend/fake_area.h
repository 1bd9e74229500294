#pragma once

// The seam of the fake service's areas: the shared model every area reads and changes, and the
// interface of one area. See FakeServiceState for how an area is added.

#include "fake_backend/fake_reply.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test {

struct FakeCall;

// Application error codes the fake answers with. The refreshable four (20000, 20002, 20003, 20004) are
// the service's; which situation gets which of them is the fake's choice, stated here.
namespace fake_codes {
inline constexpr int unauthorized = 20000;          // a token-bearing method called without a token
inline constexpr int badCredentials = 20001;        // sign-in with an unknown e-mail or a wrong password
inline constexpr int tokenExpired = 20002;          // an access token past its expiry
inline constexpr int invalidToken = 20003;          // a token never issued, revoked, rotated or reused
inline constexpr int refreshTokenExpired = 20004;   // a refresh token past its expiry
inline constexpr int workspaceNotFound = 21001;     // Connect to a workspace the user is no member of
inline constexpr int emailNotVerified = 21005;      // sign-in to an account whose address is not verified
inline constexpr int inviteInvalid = 21010;         // ConnectByInvite with an unknown or used-up invitation
inline constexpr int workspaceContextLost = 21024;  // a workspace token whose session the service lost
inline constexpr int accountBlocked = 20010;        // sign-in to an account an administrator blocked
inline constexpr int workspaceContextMissing = 21028;  // a workspace data call made with a user token
}  // namespace fake_codes

struct FakeTokenPair {
  std::string accessToken{};
  std::string refreshToken{};
};

struct FakeAccount {
  std::string id{};  // made up when empty
  std::string email{};
  std::string password{};
  std::string name{};
  int64_t acl = 0;
  bool emailVerified = true;
  // An account that signed itself up: its sign-in asks for the code its address was sent until the
  // address is verified. An account the administration made signs in with the password it was given.
  bool verifiedAtSignIn = false;
  // Set by the administration (RootService): a blocked account cannot sign in.
  bool blocked = false;
  std::string avatarId{};
  // What the administration's lists show, in seconds since the epoch; 0 sends none. The fake's
  // RootService keeps them up to date on its own changes.
  int64_t createdAtSeconds = 0;
  int64_t updatedAtSeconds = 0;
  int64_t lastLoginAtSeconds = 0;
  int64_t vemailAtSeconds = 0;
  int64_t blockedAtSeconds = 0;
};

struct FakeWorkspace {
  std::string id{};  // made up when empty
  std::string name{};
  std::vector<std::string> memberIds{};
  // What the workspace lists show of it. The owner is the first member when none is named.
  std::string description{};
  std::string ownerId{};
  bool isActive = true;
  bool isDelete = false;
  bool billingBlocked = false;
  std::map<std::string, int64_t> memberAcls{};  // a member's workspace ACL; 0 when not named
  std::set<std::string> onlineIds{};            // the members the member lists show online
  int64_t createdAtSeconds = 0;                 // since the epoch; 0 sends no creation time
};

// Who a call's bearer token speaks for.
struct FakeCaller {
  std::string userId{};
  std::string workspaceId{};  // empty for a user token
  std::string accessToken{};
};

// The state that areas share: accounts, workspaces, invitations and the token authority. Reached only
// under its mutex (FakeServiceState::locked). An area keeps its own data in its own members, under the
// same lock.
struct FakeModel {
  struct Token {
    std::string userId;
    std::string workspaceId;
    bool refresh = false;
    int session = 0;      // a pair and the pairs it rotates into share a session
    std::string partner;  // the other token of the pair
    std::chrono::system_clock::time_point expiresAt;
    bool revoked = false;
  };
  struct Invite {
    std::string workspaceId;
    int usesLeft = 1;
  };

  // A new pair for the user (and workspace); a new session unless one is given.
  FakeTokenPair issuePair(const std::string& userId, const std::string& workspaceId, int session = 0);
  std::string issueToken(const std::string& userId, const std::string& workspaceId, bool refresh,
                         int session);
  static std::string newId();

  std::mutex mutex;
  std::string signingKey;
  std::chrono::seconds accessLifetime{15 * 60};
  std::chrono::seconds refreshLifetime{30 * 24 * 3600};
  std::map<std::string, FakeAccount> accounts;
  std::map<std::string, FakeWorkspace> workspaces;
  std::map<std::string, Invite> invites;
  std::map<std::string, Token> tokens;
  std::set<int> lostSessions;
  int nextSession = 1;
  int nextTokenId = 1;
  int rotations = 0;
  // Per user, the language ("en", "ru") the user's client last asked its notices in (see fakeText).
  std::map<std::string, std::string> languages;
};

class FakeServiceState;

// One area of the fake service: the answers to some of its methods. Runs on gRPC threads; reaches the
// shared model through `state.locked`.
class FakeArea {
 public:
  explicit FakeArea(FakeServiceState& state) : state(state) {}
  virtual ~FakeArea() = default;
  FakeArea(const FakeArea&) = delete;
  FakeArea& operator=(const FakeArea&) = delete;

  // The answer to `call`, or none when this area does not serve the method. `caller` is the holder of
  // the call's bearer token; none for public methods (and when the back end checks no tokens and the
  // call carries none).
  virtual std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) = 0;

 protected:
  FakeServiceState& state;
};

// A text of an answer that carries one language (a batch answer's error per item): the English one when
// the client of the call being answered asks its notices in English, else the Russian one. The service's
// own refusals carry both languages and the client picks; these texts carry one, and the requests that
// get them name no language, so the fake follows the language the caller's client shows its notices in
// (the inbox is asked in the interface's language, and again after every switch).
std::string fakeText(const std::string& en, const std::string& ru);

// Replies that many areas give.
FakeReply fakeMessageReply(const std::string& text);
FakeReply fakeUnauthenticated(int code, const char* en, const char* ru);
FakeReply fakePairReply(const FakeTokenPair& pair);
// A workspace area called with a user token: 21028, the workspace context is required.
FakeReply fakeWorkspaceContextRequired();
// The service's "not found" (code 40400, http 404, gRPC NOT_FOUND) with its two texts.
FakeReply fakeNotFound(const char* en, const char* ru);
// The same as "<what> not found" / "Не найдено: <what>", the record named in Russian in the Russian
// text (russianRecordName).
FakeReply fakeNotFound(const std::string& what);
// A record named in the English texts ("organisation 7709876543") as the Russian texts name it
// ("организация 7709876543"): the service speaks one language per text.
std::string russianRecordName(const std::string& what);
// 40000 with the two texts; with `field`, also the bad request's violation of that field of the request
// (its name in the protocol, "price"), as the service names the input it refuses.
FakeReply fakeBadRequest(const std::string& en, const std::string& ru, const std::string& field = {});

}  // namespace test
