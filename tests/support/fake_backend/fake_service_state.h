#pragma once

#include "fake_backend/fake_area.h"
#include "fake_backend/fake_reply.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace test {

// The small model of the service behind the fake: accounts, workspaces, and a token authority that
// issues JWT-shaped tokens (base64url header.payload.signature, "exp" in the payload), rotates refresh
// tokens and refuses unknown, expired, revoked and reused ones with the service's codes (http 401, gRPC
// 16). Safe to use from the test thread while gRPC threads answer calls.
//
// The methods are answered by areas (fake_area.h), one file pair each, over the shared model
// (FakeModel, reached under the lock through `locked`). Adding an area: write fake_<area>.h and .cpp
// with a class deriving from FakeArea, and add one line to the list in the constructor
// (fake_service_state.cpp). Every service has its area already; most answer nothing yet.
class FakeServiceState {
 public:
  FakeServiceState();
  ~FakeServiceState();
  FakeServiceState(const FakeServiceState&) = delete;
  FakeServiceState& operator=(const FakeServiceState&) = delete;

  // Runs `f` on the shared model under the state's lock; what `f` returns.
  template <typename F>
  decltype(auto) locked(F&& f) {
    std::lock_guard lock(_model.mutex);
    return std::forward<F>(f)(_model);
  }
  // The area of type `Area` (for an area that reads another's state).
  template <typename Area>
  Area& area() {
    for (const auto& candidate : _areas) {
      if (auto* typed = dynamic_cast<Area*>(candidate.get())) return *typed;
    }
    throw std::logic_error("fake service: no such area");
  }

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
  // The answer of the first area that serves the method; none when no area does.
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller);

 private:
  mutable FakeModel _model;
  std::vector<std::unique_ptr<FakeArea>> _areas;
};

}  // namespace test
