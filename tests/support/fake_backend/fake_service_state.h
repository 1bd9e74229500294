#pragma once

#include "fake_backend/fake_reply.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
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
inline constexpr int inviteInvalid = 21010;         // ConnectByInvite with an unknown or used-up invitation
inline constexpr int workspaceContextLost = 21024;  // a workspace token whose session the service lost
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
};

struct FakeWorkspace {
  std::string id{};  // made up when empty
  std::string name{};
  std::vector<std::string> memberIds{};
};

// Who a call's bearer token speaks for.
struct FakeCaller {
  std::string userId{};
  std::string workspaceId{};  // empty for a user token
  std::string accessToken{};
};

// The small model of the service behind the fake: accounts, workspaces, and a token authority that
// issues JWT-shaped tokens (base64url header.payload.signature, "exp" in the payload), rotates refresh
// tokens and refuses unknown, expired, revoked and reused ones with the service's codes (http 401, gRPC
// 16). Safe to use from the test thread while gRPC threads answer calls.
class FakeServiceState {
 public:
  FakeServiceState();

  std::string addAccount(FakeAccount account);  // yields the account's id
  std::optional<FakeAccount> account(const std::string& userId) const;
  std::string addWorkspace(FakeWorkspace workspace);  // yields the workspace's id

  // Lifetimes of tokens issued from now on (15 minutes and 30 days at first). A lifetime of zero or
  // less issues tokens that are already expired.
  void setAccessTokenLifetime(std::chrono::seconds lifetime);
  void setRefreshTokenLifetime(std::chrono::seconds lifetime);

  // A fresh user pair, as a sign-in issues it.
  FakeTokenPair signIn(const std::string& userId);
  // A workspace pair, as Connect issues it. Throws when there is no such account or workspace.
  FakeTokenPair connectWorkspace(const std::string& userId, const std::string& workspaceId);
  // An invitation into the workspace: its token, which ConnectByInvite accepts (making the caller a
  // member) until the invitation is used `maxUses` times.
  std::string addInvite(const std::string& workspaceId, int maxUses = 1);
  // Whether the service still honours the token (issued, not revoked, not expired).
  bool isTokenValid(const std::string& token) const;
  std::optional<FakeWorkspace> workspace(const std::string& workspaceId) const;
  // From now on the service counts the token as expired; its "exp" claim still says otherwise, as when
  // the client's clock runs behind the service's.
  void expireToken(const std::string& token);
  void revokeToken(const std::string& token);
  // The service forgets the session of a workspace access token (all workspace sessions when empty):
  // its calls are answered with 21024 until the client connects again.
  void loseWorkspaceContext(const std::string& workspaceAccessToken = {});
  // Refresh tokens exchanged so far.
  int rotationCount() const;

  // Checks the "authorization" metadata of a call: the caller, or the error reply for it.
  std::variant<FakeCaller, FakeReply> authenticate(const std::optional<std::string>& authorization);
  // The answer of the methods this model serves (sign-in, refresh, sign-out, token check, current user,
  // workspace connection, legal bundle, role lists, health); none for every other method.
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller);

 private:
  struct Token {
    std::string userId;
    std::string workspaceId;
    bool refresh = false;
    int session = 0;      // a pair and the pairs it rotates into share a session
    std::string partner;  // the other token of the pair
    std::chrono::system_clock::time_point expiresAt;
    bool revoked = false;
  };

  FakeTokenPair issuePair(const std::string& userId, const std::string& workspaceId, int session);
  std::string issueToken(const std::string& userId, const std::string& workspaceId, bool refresh,
                         int session);
  std::string newId();

  FakeReply login(const FakeCall& call);
  FakeReply refresh(const FakeCall& call);
  FakeReply logout(const FakeCaller& caller, bool workspacesOnly);
  FakeReply currentUser(const FakeCaller& caller);
  FakeReply connect(const FakeCall& call, const FakeCaller& caller);
  FakeReply connectByInvite(const FakeCall& call, const FakeCaller& caller);
  FakeReply createAndConnect(const FakeCall& call, const FakeCaller& caller);
  FakeReply disconnect(const FakeCaller& caller);

  mutable std::mutex _mutex;
  std::string _signingKey;
  std::chrono::seconds _accessLifetime{15 * 60};
  std::chrono::seconds _refreshLifetime{30 * 24 * 3600};
  std::map<std::string, FakeAccount> _accounts;
  std::map<std::string, FakeWorkspace> _workspaces;
  struct Invite {
    std::string workspaceId;
    int usesLeft = 1;
  };
  std::map<std::string, Invite> _invites;
  std::map<std::string, Token> _tokens;
  std::set<int> _lostSessions;
  int _nextSession = 1;
  int _nextTokenId = 1;
  int _nextId = 1;
  int _rotations = 0;
};

}  // namespace test
