/*
 * Checks how the user's and the workspace's token pairs are cached, stored and dropped.
 * AuthTokenManager keeps the user pair in memory over a storage, here an in-memory one that can
 * refuse or be held up by a gate. WsTokenManager is built on it and its pair never reaches the
 * storage. The two are tied one way: clearing the user pair drops the workspace pair, but not the
 * reverse.
 */
#include <gtest/gtest.h>

#include "data/auth_token_manager.h"
#include "data/ws_token_manager.h"
#include "support/memory_token_storage.h"
#include "support/run_task.h"
#include "support/task_gate.h"

namespace {

const TokenPair userPair{QStringLiteral("user-access"), QStringLiteral("user-refresh")};
const TokenPair newerPair{QStringLiteral("user-access-2"), QStringLiteral("user-refresh-2")};
const TokenPair wsPair{QStringLiteral("ws-access"), QStringLiteral("ws-refresh")};

// The overloads bring stored pairs, models and plain pairs to one comparable type; an absent pair
// stays nullopt.
std::optional<std::pair<QString, QString>> texts(const std::optional<TokenPair>& pair) {
  if (!pair) return std::nullopt;
  return std::pair{pair->accessToken, pair->refreshToken};
}
std::optional<std::pair<QString, QString>> texts(const std::optional<TokenPairModel>& pair) {
  if (!pair) return std::nullopt;
  return std::pair{pair->accessToken, pair->refreshToken};
}
std::optional<std::pair<QString, QString>> texts(const TokenPair& pair) {
  return std::pair{pair.accessToken, pair.refreshToken};
}

class TokenManagersTest : public ::testing::Test {
 protected:
  // Declaration order matters: the storage is handed to the user manager, and that one to the
  // workspace manager.
  std::shared_ptr<test::MemoryTokenStorage> storage = std::make_shared<test::MemoryTokenStorage>();
  std::shared_ptr<AuthTokenManager> tokens = std::make_shared<AuthTokenManager>(storage);
  WsTokenManager ws{tokens};
};

TEST_F(TokenManagersTest, LoadReadsTheStorageOnlyWhileNothingIsCached) {
  storage->pair = TokenPair{userPair.accessToken, userPair.refreshToken};
  EXPECT_EQ(tokens->cached(), std::nullopt);  // nothing before the first load

  EXPECT_EQ(texts(test::runTask(tokens->load())), texts(userPair));
  EXPECT_EQ(texts(tokens->cached()), texts(userPair));
  test::runTask(tokens->load());
  // Two loads, one read: the second was answered from the cache.
  EXPECT_EQ(storage->reads, 1);

  // A storage without a pair leaves the cache empty, so the next load asks again.
  AuthTokenManager fresh(std::make_shared<test::MemoryTokenStorage>());
  EXPECT_EQ(test::runTask(fresh.load()), std::nullopt);
  EXPECT_EQ(fresh.cached(), std::nullopt);
}

TEST_F(TokenManagersTest, SaveCachesAtOnceAndWritesTheStorage) {
  auto saving = tokens->save(userPair);
  // Checked before the task is awaited, since a QCoro task runs at once up to its first
  // suspension.
  EXPECT_EQ(texts(tokens->cached()), texts(userPair));
  test::runTask(std::move(saving));
  EXPECT_EQ(texts(storage->pair), texts(userPair));
}

TEST_F(TokenManagersTest, StorageFailuresAreRaisedAfterTheMemoryChange) {
  ws.save(wsPair);
  storage->refusing = true;
  EXPECT_THROW(test::runTask(tokens->save(newerPair)), std::runtime_error);
  // The failed write does not roll the cache back to the older state.
  EXPECT_EQ(texts(tokens->cached()), texts(newerPair));
  EXPECT_THROW(test::runTask(tokens->clear()), std::runtime_error);
  EXPECT_EQ(tokens->cached(), std::nullopt);
  EXPECT_EQ(ws.cached(), std::nullopt);
}

TEST_F(TokenManagersTest, TheWorkspacePairLivesInMemoryBesideTheUserPair) {
  test::runTask(tokens->save(userPair));
  ws.save(wsPair);
  EXPECT_EQ(texts(ws.cached()), texts(wsPair));
  EXPECT_EQ(texts(ws.cachedModel()), texts(wsPair));
  EXPECT_EQ(texts(tokens->wsModel()), texts(wsPair));
  EXPECT_EQ(texts(storage->pair), texts(userPair));  // never written

  ws.clear();
  EXPECT_EQ(ws.cached(), std::nullopt);
  EXPECT_EQ(tokens->wsModel(), std::nullopt);
  EXPECT_EQ(texts(tokens->cached()), texts(userPair));

  ws.save(wsPair);
  // Signing the user out clears both caches and the storage.
  test::runTask(tokens->clear());
  EXPECT_EQ(ws.cached(), std::nullopt);
  EXPECT_EQ(tokens->cached(), std::nullopt);
  EXPECT_EQ(storage->pair, std::nullopt);
}

TEST_F(TokenManagersTest, AStorageReadOvertakenByASaveOrClearDoesNotBringBackTheOldPair) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<>(AuthTokenManager&)> change;
    std::optional<TokenPair> expected;
  } cases[] = {
      {"save during the read", [](AuthTokenManager& t) { return t.save(newerPair); }, newerPair},
      {"clear during the read", [](AuthTokenManager& t) { return t.clear(); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = std::make_shared<test::MemoryTokenStorage>();
    store->pair = TokenPair{userPair.accessToken, userPair.refreshToken};
    // The gate holds the storage read open, so the change can finish in the middle of it.
    test::TaskGate gate;
    store->readGate = &gate;
    AuthTokenManager manager(store);

    auto loading = manager.load();
    // The order is the point: the load is waiting, the change completes, and only then is the old
    // pair delivered.
    test::runTask(c.change(manager));
    gate.open();
    // The overtaken load returns the current state, not the pair it read.
    EXPECT_EQ(texts(test::runTask(std::move(loading))), texts(c.expected));
    EXPECT_EQ(texts(manager.cached()), texts(c.expected));
  }
}

}  // namespace
