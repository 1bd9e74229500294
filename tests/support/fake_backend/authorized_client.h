#pragma once

#include <QString>

#include <memory>
#include <string>

#include "fake_backend/fake_service_state.h"

class ApiClient;
class AuthTokenManager;
class RefreshingApiClient;
class WsTokenManager;

namespace test {

class FakeBackend;
class MemoryTokenStorage;

// The client side of a session against the fake, wired as the application wires "baseClient" and
// "authorizedClient": a GrpcApiClient over TLS, the token managers on an in-memory token storage, and a
// RefreshingApiClient whose workspace reconnect connects to `connectedWorkspaceId`. The session-expired
// flow only counts its runs.
class AuthorizedClientHarness {
 public:
  // `baseClient` replaces the GrpcApiClient of the fake (a test's own subclass of it); `storage` the
  // token storage (another session's, as after a restart).
  explicit AuthorizedClientHarness(FakeBackend& backend, std::shared_ptr<ApiClient> baseClient = nullptr,
                                   std::shared_ptr<MemoryTokenStorage> storage = nullptr);
  ~AuthorizedClientHarness();

  // Signs the account in at the fake and keeps the pair as a sign-in does (memory and storage).
  FakeTokenPair signIn(const std::string& userId);
  // Connects the workspace at the fake and keeps the pair as entering the workspace does.
  FakeTokenPair connectWorkspace(const std::string& userId, const std::string& workspaceId);

  FakeBackend& backend;
  std::shared_ptr<MemoryTokenStorage> storage;
  std::shared_ptr<AuthTokenManager> tokens;
  std::shared_ptr<WsTokenManager> wsTokens;
  std::shared_ptr<ApiClient> baseClient;
  std::shared_ptr<RefreshingApiClient> authorizedClient;
  QString connectedWorkspaceId;
  int sessionExpiredRuns = 0;
};

// The text of every support log file under `supportDirectory`, once it contains `awaited` (or after a
// time-out): the log is written on a thread of its own, after the entry was logged; what is read is
// every entry logged until then, whole.
QString supportLogText(const QString& supportDirectory, const QString& awaited);

}  // namespace test
