#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include "core/app_paths.h"
#include "core/keychain_secure_store.h"
#include "core/token_storage.h"
#include "helpers/services/storage/local_storage.h"
#include "support/run_task.h"

namespace {

struct Desktop {
  const char* name;
  const char* currentDesktop;
  const char* kdeSessionVersion;
};
void PrintTo(const Desktop& desktop, std::ostream* out) {
  *out << desktop.name;
}

// A session without any reachable Secret Service: the bus address leads nowhere, and every place a
// settings or data file could go is inside one temporary directory that the test then inspects.
// The desktop decides which keyring back end QtKeychain tries (the Secret Service, or KWallet, whose
// path is the one with a plain-file fallback). QtKeychain picks its back end once per process, so each
// desktop is only exercised when the case runs in a process of its own, as CTest runs them.
class NoKeyringTest : public ::testing::TestWithParam<Desktop> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_home.isValid());
    setEnv("XDG_CURRENT_DESKTOP", GetParam().currentDesktop);
    setEnv("KDE_SESSION_VERSION", GetParam().kdeSessionVersion);
    setEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + _home.filePath(QStringLiteral("no-bus")).toUtf8());
    setEnv("HOME", _home.path().toUtf8());
    setEnv("XDG_CONFIG_HOME", _home.filePath(QStringLiteral("config")).toUtf8());
    setEnv("XDG_DATA_HOME", _home.filePath(QStringLiteral("data")).toUtf8());
    setEnv("XDG_CACHE_HOME", _home.filePath(QStringLiteral("cache")).toUtf8());
    setEnv("DISPLAY", {});
    setEnv("WAYLAND_DISPLAY", {});
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      for (const auto scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings::setPath(format, scope, _home.filePath(QStringLiteral("settings")));
      }
    }
    AppPaths::setPreferencesFileForTesting(_home.filePath(QStringLiteral("prefs/preferences.ini")));
    LocalStorage::resetForTesting();
    SecureStore::setSharedForTesting(nullptr);
  }

  void TearDown() override {
    LocalStorage::resetForTesting();
    AppPaths::resetForTesting();
    for (const auto& [name, value] : _saved) {
      if (value) {
        qputenv(name.c_str(), *value);
      } else {
        qunsetenv(name.c_str());
      }
    }
  }

  QStringList filesWritten() const {
    QStringList files;
    QDirIterator it(_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
    return files;
  }

 private:
  void setEnv(const char* name, const QByteArray& value) {
    if (!_saved.count(name)) {
      _saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    if (value.isEmpty()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }

  QTemporaryDir _home;
  std::map<std::string, std::optional<QByteArray>> _saved;
};

QString errorOf(QCoro::Task<> task) {
  try {
    test::runTask(std::move(task), std::chrono::seconds(60));
  } catch (const SecureStoreError& error) {
    return error.message();
  }
  return QStringLiteral("no error");
}

TEST_P(NoKeyringTest, StoringSecretsFailsClearlyAndWritesNoFile) {
  test::runTask(LocalStorage::init());
  IoTokenStorage tokens(std::make_shared<KeychainSecureStore>());

  const QString tokenError =
      errorOf(tokens.save({QStringLiteral("header.payload.sig"), QStringLiteral("refresh-1")}));
  EXPECT_TRUE(
      tokenError.startsWith(QStringLiteral("The system keyring could not store \"zenmor_access_token\": ")))
      << tokenError.toStdString();

  const QString passwordError = errorOf(LocalStorage::setLastAuthPassword(QStringLiteral("s3cr3t")));
  EXPECT_TRUE(
      passwordError.startsWith(QStringLiteral("The system keyring could not store \"last_auth_password\": ")))
      << passwordError.toStdString();

  EXPECT_THROW(test::runTask(tokens.read(), std::chrono::seconds(60)), SecureStoreError);
  EXPECT_TRUE(filesWritten().isEmpty()) << filesWritten().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, NoKeyringTest,
                         ::testing::Values(Desktop{"Gnome", "GNOME", ""}, Desktop{"Kde4", "KDE", "4"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
