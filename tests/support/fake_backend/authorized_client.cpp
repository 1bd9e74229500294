/*
 * Builds the client side of a session on the fake and reads back the support log. The constructor
 * joins storage, token managers and a base client into a refreshing client by way of callbacks.
 * signIn and connectWorkspace take pairs straight from the fake's state and put them into the same
 * managers those callbacks read. Some callbacks point back at the harness, so it must outlive
 * calls made through the authorized client.
 */
#include "fake_backend/authorized_client.h"

#include "core/support_log_writer.h"

#include <QDir>
#include <QFile>

#include "core/support_log_writer.h"
#include "data/auth_token_manager.h"
#include "data/grpc_api_client.h"
#include "data/refreshing_api_client.h"
#include "data/ws_token_manager.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_client.h"
#include "support/memory_token_storage.h"
#include "support/run_task.h"

namespace test {

AuthorizedClientHarness::AuthorizedClientHarness(FakeBackend& fake, std::shared_ptr<ApiClient> base,
                                                 std::shared_ptr<MemoryTokenStorage> sharedStorage)
    : backend(fake),
      storage(sharedStorage ? std::move(sharedStorage) : std::make_shared<MemoryTokenStorage>()),
      tokens(std::make_shared<AuthTokenManager>(storage)),
      wsTokens(std::make_shared<WsTokenManager>(tokens)),
      baseClient(base ? std::move(base) : std::shared_ptr<ApiClient>(grpcClientFor(fake))) {
  RefreshingApiClient::Callbacks callbacks;
  // The token callbacks share ownership of the managers instead of going through the harness. An
  // empty cache becomes nullopt, not a pair of empty strings.
  callbacks.readTokens = [tokens = tokens]() -> std::optional<TokenPairModel> {
    const auto pair = tokens->cached();
    if (!pair) return std::nullopt;
    return toModel(*pair);
  };
  callbacks.saveTokens = [tokens = tokens](TokenPairModel pair) { return tokens->save(pair.toDomain()); };
  // The captures live in the stored lambda, not in the coroutine frame, so that lambda has to
  // outlive the suspension at co_await.
  callbacks.clearTokens = [tokens = tokens, wsTokens = wsTokens]() -> QCoro::Task<> {
    co_await tokens->clear();
    wsTokens->clear();
  };
  callbacks.sessionExpired = [this]() -> QCoro::Task<> {
    ++sessionExpiredRuns;
    co_return;
  };
  callbacks.readWsTokens = [wsTokens = wsTokens] { return wsTokens->cachedModel(); };
  callbacks.saveWsTokens = [wsTokens = wsTokens](TokenPairModel pair) -> QCoro::Task<> {
    wsTokens->save(pair.toDomain());
    co_return;
  };
  // Getters instead of values: at this point authorizedClient is still null and
  // connectedWorkspaceId is empty until connectWorkspace sets it.
  callbacks.reconnectWs = RefreshingApiClient::reconnectThrough([this] { return authorizedClient; },
                                                                [this] { return connectedWorkspaceId; });
  authorizedClient = std::make_shared<RefreshingApiClient>(baseClient, std::move(callbacks));
}

AuthorizedClientHarness::~AuthorizedClientHarness() = default;

FakeTokenPair AuthorizedClientHarness::signIn(const std::string& userId) {
  const FakeTokenPair pair = backend.state().signIn(userId);
  runTask(
      tokens->save({QString::fromStdString(pair.accessToken), QString::fromStdString(pair.refreshToken)}));
  return pair;
}

FakeTokenPair AuthorizedClientHarness::connectWorkspace(const std::string& userId,
                                                        const std::string& workspaceId) {
  const FakeTokenPair pair = backend.state().connectWorkspace(userId, workspaceId);
  wsTokens->save({QString::fromStdString(pair.accessToken), QString::fromStdString(pair.refreshToken)});
  connectedWorkspaceId = QString::fromStdString(workspaceId);
  return pair;
}

QString supportLogText(const QString& supportDirectory, const QString& awaited) {
  QString text;
  // On a time-out the last text read is returned without `awaited`, so the caller still has to
  // check for it.
  waitUntil([&] {
    // The log is written on a thread of its own: read once what was logged so far is written whole.
    const QFuture<void> written = whenSupportLogWritten();
    waitUntil([&] { return written.isFinished(); });
    // Every pass reads all the files again; without clearing, a second pass would repeat the
    // entries of the first.
    text.clear();
    const QDir dir(supportDirectory + QStringLiteral("/logs/support"));
    for (const QString& name : dir.entryList({QStringLiteral("support_*.log")}, QDir::Files, QDir::Name)) {
      QFile file(dir.filePath(name));
      if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
    }
    return text.contains(awaited);
  });
  return text;
}

}  // namespace test
