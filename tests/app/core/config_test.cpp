// The deployment settings of the build under test: a product build keeps its own endpoint and trusts no
// extra root whatever the development variables of the environment say.

#include <gtest/gtest.h>

#include "core/config.h"

namespace {

// Sets environment variables for the life of the guard and restores what was there before.
class EnvironmentGuard {
 public:
  EnvironmentGuard(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      _saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
      qputenv(name, value);
    }
  }
  ~EnvironmentGuard() {
    for (const Saved& saved : _saved) {
      if (saved.wasSet) {
        qputenv(saved.name, saved.value);
      } else {
        qunsetenv(saved.name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    bool wasSet;
    QByteArray value;
  };
  std::vector<Saved> _saved;
};

TEST(ConfigTest, AProductBuildIgnoresTheDevelopmentVariables) {
  if (config::developmentBuild()) GTEST_SKIP() << "a development build reads the variables";
  const QString host = config::serviceHost();
  const int port = config::servicePort();
  EXPECT_EQ(config::devExtraRootCaPath(), QString());

  const EnvironmentGuard environment({{"ZENMOR_DEV_SERVICE_HOST", "localhost"},
                                      {"ZENMOR_DEV_SERVICE_PORT", "50443"},
                                      {"ZENMOR_DEV_EXTRA_ROOT_CA", "/tmp/zenmor-fake-ca.pem"}});
  EXPECT_EQ(config::serviceHost(), host);
  EXPECT_EQ(config::servicePort(), port);
  EXPECT_EQ(config::devExtraRootCaPath(), QString());
}

}  // namespace
