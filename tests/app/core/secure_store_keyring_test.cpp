// Runs against a real Secret Service (a private gnome-keyring, see with_private_keyring.sh).
#include <QFile>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "core/keychain_secure_store.h"
#include "core/token_storage.h"
#include "helpers/services/storage/local_storage.h"
#include "support/preferences_fixture.h"
#include "support/run_task.h"

namespace {

// Passed to nearly every task run here: each keyring call goes to another process, so it gets up
// to a minute before the wait is given up.
constexpr auto kTimeout = std::chrono::seconds(60);

class KeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An in-memory store left behind by an earlier test in the same process would otherwise serve
    // createTokenStorage() and these tests would never reach the keyring.
    SecureStore::setSharedForTesting(nullptr);  // the system keyring
  }

  test::PreferencesFixture prefs{{.open = false}};
};

TEST_F(KeyringTest, ItemsRoundTripAndCanBeRemoved) {
  KeychainSecureStore store;
  const QString name = QStringLiteral("zenmor_keyring_test_item");
  // Cyrillic, quotes and a line break together show up any loss of encoding or escaping on the way
  // through the keyring.
  const QString value = QStringLiteral("значение with \"quotes\" and\nnew line");

  EXPECT_EQ(test::runTask(store.read(name), kTimeout), std::nullopt);
  test::runTask(store.write(name, value), kTimeout);
  // A second store object does the reading, so the value has to come from the keyring and not from
  // state kept in the first one.
  EXPECT_EQ(test::runTask(KeychainSecureStore().read(name), kTimeout), value);
  test::runTask(store.write(name, QStringLiteral("second")), kTimeout);
  EXPECT_EQ(test::runTask(store.read(name), kTimeout), QStringLiteral("second"));

  test::runTask(store.remove(name), kTimeout);
  EXPECT_EQ(test::runTask(store.read(name), kTimeout), std::nullopt);
  EXPECT_NO_THROW(test::runTask(store.remove(name), kTimeout));  // removing an absent item is fine
}

TEST_F(KeyringTest, TokensRoundTripAndAreCleared) {
  const TokenPair pair{QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjE3MDAwMDAwMDB9.c2ln"),
                       QStringLiteral("refresh-7f3a")};
  test::runTask(createTokenStorage()->save(pair), kTimeout);
  // A fresh storage, as after a restart.
  EXPECT_EQ(test::runTask(createTokenStorage()->read(), kTimeout), pair);

  test::runTask(createTokenStorage()->clear(), kTimeout);
  EXPECT_EQ(test::runTask(createTokenStorage()->read(), kTimeout), std::nullopt);
  KeychainSecureStore store;
  // read() gives nothing as soon as one token is missing, so it cannot prove that both are gone.
  // Each item is therefore looked up by its own name.
  EXPECT_EQ(test::runTask(store.read(IoTokenStorage::accessTokenItem), kTimeout), std::nullopt);
  EXPECT_EQ(test::runTask(store.read(IoTokenStorage::refreshTokenItem), kTimeout), std::nullopt);
}

TEST_F(KeyringTest, TheRememberedPasswordRoundTripsOutsideThePreferenceFile) {
  test::runTask(LocalStorage::init(), kTimeout);
  const QString password = QStringLiteral("Pa55-слово");
  test::runTask(LocalStorage::setLastAuthPassword(password), kTimeout);
  EXPECT_TRUE(test::runTask(LocalStorage::setRememberMe(true), kTimeout));

  prefs.restart();
  EXPECT_TRUE(LocalStorage::getRememberMe());
  EXPECT_EQ(test::runTask(LocalStorage::getLastAuthPassword(), kTimeout), password);
  QFile file(prefs.file());
  // An unopened file would read as empty and the next check would pass without having looked at
  // anything.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Only the ASCII start is searched for. The Cyrillic part could be stored in an escaped form,
  // and a search for the whole password would then miss it.
  EXPECT_FALSE(file.readAll().contains("Pa55"));

  test::runTask(LocalStorage::removeLastAuthPassword(), kTimeout);
  EXPECT_EQ(test::runTask(LocalStorage::getLastAuthPassword(), kTimeout), QString());
}

}  // namespace
