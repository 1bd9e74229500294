/*
 * Pins down how a token pair is kept as two separate items in a secure store, using an in-memory
 * store that records its operations and can be told to refuse them. A pair counts as present only
 * if both items exist and are not empty; saving and clearing handle the access token first, and
 * errors of the store reach the caller. The last test checks that the factory builds its storage
 * on the shared store.
 */
#include <gtest/gtest.h>

#include "core/token_storage.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

namespace {

// Written out here and not taken from the class, so that renaming an item fails these tests:
// tokens already saved under the old name would no longer be found.
const QString kAccess = QStringLiteral("zenmor_access_token");
const QString kRefresh = QStringLiteral("zenmor_refresh_token");

TEST(IoTokenStorageTest, ReadGivesAPairOnlyWhenBothTokensAreThere) {
  struct Case {
    const char* name;
    // No value means the item is absent, an empty string that it exists without content. Both make
    // the pair incomplete.
    std::optional<QString> access;
    std::optional<QString> refresh;
    std::optional<TokenPair> expected;
  } cases[] = {
      {"both", QStringLiteral("a.b.c"), QStringLiteral("r1"), TokenPair{"a.b.c", "r1"}},
      {"only access", QStringLiteral("a.b.c"), std::nullopt, std::nullopt},
      {"only refresh", std::nullopt, QStringLiteral("r1"), std::nullopt},
      {"empty access", QString(), QStringLiteral("r1"), std::nullopt},
      {"empty refresh", QStringLiteral("a.b.c"), QString(), std::nullopt},
      {"none", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = std::make_shared<test::MemorySecureStore>();
    if (c.access) store->items.insert(kAccess, *c.access);
    if (c.refresh) store->items.insert(kRefresh, *c.refresh);
    IoTokenStorage storage(store);
    EXPECT_EQ(test::runTask(storage.read()), c.expected);
  }
}

TEST(IoTokenStorageTest, SaveAndClearTouchAccessThenRefresh) {
  auto store = std::make_shared<test::MemorySecureStore>();
  IoTokenStorage storage(store);

  // An empty refresh token is not refused on saving; both items are written, and it is the
  // following read that reports no pair.
  test::runTask(storage.save({QStringLiteral("a.b.c"), QString()}));
  EXPECT_EQ(store->operations, (QStringList{"write " + kAccess, "write " + kRefresh}));
  // The default value tells an item stored as empty from one that was never written.
  EXPECT_EQ(store->items.value(kRefresh, QStringLiteral("absent")), QString());  // written as it is
  EXPECT_EQ(test::runTask(storage.read()), std::nullopt);

  test::runTask(storage.save({QStringLiteral("a.b.c"), QStringLiteral("r2")}));
  EXPECT_EQ(test::runTask(storage.read()), (TokenPair{"a.b.c", "r2"}));

  // Drops the record of the earlier saves so that the comparison below covers the clearing alone.
  store->operations.clear();
  test::runTask(storage.clear());
  EXPECT_EQ(store->operations, (QStringList{"remove " + kAccess, "remove " + kRefresh}));
  EXPECT_TRUE(store->items.isEmpty());
  EXPECT_EQ(test::runTask(storage.read()), std::nullopt);
}

TEST(IoTokenStorageTest, FailuresOfTheStoreAreRaised) {
  auto store = std::make_shared<test::MemorySecureStore>();
  store->setRefusing(true);
  IoTokenStorage storage(store);
  EXPECT_THROW(test::runTask(storage.save({QStringLiteral("a"), QStringLiteral("r")})), SecureStoreError);
  EXPECT_THROW(test::runTask(storage.read()), SecureStoreError);
  EXPECT_THROW(test::runTask(storage.clear()), SecureStoreError);
  EXPECT_TRUE(store->items.isEmpty());
}

TEST(IoTokenStorageTest, ThePlatformStorageUsesTheSharedSecureStore) {
  auto store = std::make_shared<test::MemorySecureStore>();
  // Must come before createTokenStorage(), or the tokens would go to whichever store was shared
  // until then.
  SecureStore::setSharedForTesting(store);
  const std::shared_ptr<TokenStorage> storage = createTokenStorage();
  test::runTask(storage->save({QStringLiteral("a.b.c"), QStringLiteral("r1")}));
  // Put back before the checks, which use the test's own pointer to the store and no longer need
  // the shared one.
  SecureStore::setSharedForTesting(nullptr);
  EXPECT_EQ(store->items.value(kAccess), QStringLiteral("a.b.c"));
  EXPECT_EQ(store->items.value(kRefresh), QStringLiteral("r1"));
}

}  // namespace
