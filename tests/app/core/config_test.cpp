// The deployment settings of the build under test: a product build keeps its own endpoint, pages and
// trusted roots whatever the development variables of the environment say; a development build pointed
// elsewhere takes that service's.

#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/config.h"
#include "helpers/services/url_service.h"
#include "support/run_task.h"
#include "view/apps/workspace/workspace_list_screen.h"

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
  EXPECT_EQ(config::serviceOrigin(), QStringLiteral("https://zenmor.ru"));
  EXPECT_TRUE(WorkspaceListScreen::buildYooKassaRedirectUrl(QStringLiteral("t"))
                  .startsWith(QStringLiteral("https://zenmor.ru/pay/?token=t&")));
}

// A development build pointed at the local fake opens the fake's pages: the payment page of a top-up
// made there, and the legal pages, never the product's.
TEST(ConfigTest, ADevelopmentBuildPointedAtAnotherServiceOpensThatServicesPages) {
  if (!config::developmentBuild()) GTEST_SKIP() << "a product build reads no development variables";
  const EnvironmentGuard environment(
      {{"ZENMOR_DEV_SERVICE_HOST", "localhost"}, {"ZENMOR_DEV_SERVICE_PORT", "50443"}});
  EXPECT_EQ(config::serviceOrigin(), QStringLiteral("https://localhost:50443"));
  EXPECT_EQ(
      WorkspaceListScreen::buildYooKassaRedirectUrl(QStringLiteral("t")),
      QStringLiteral("https://localhost:50443/pay/?token=t&return=https%3A%2F%2Flocalhost%3A50443%2Fpay%2F"
                     "return.html"));
  QStringList opened;
  UrlService::setOpenerForTesting([&](const QUrl& url, UrlService::LaunchMode) {
    opened.append(url.toString());
    return true;
  });
  test::runTask(UrlService::goToUrl(QStringLiteral("/privacy.html")));
  UrlService::setOpenerForTesting({});
  EXPECT_EQ(opened, QStringList{QStringLiteral("https://localhost:50443/privacy.html")});
}

TEST(ConfigTest, TheOriginOfAServiceNamesItsPortUnlessItIs443) {
  const struct {
    const char* host;
    int port;
    const char* origin;
  } cases[] = {
      {"localhost", 50443, "https://localhost:50443"},
      {"api.zenmor.ru", 443, "https://api.zenmor.ru"},
      {"127.0.0.1", 8443, "https://127.0.0.1:8443"},
      {"::1", 8443, "https://[::1]:8443"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(config::originOfService(QString::fromLatin1(c.host), c.port), QString::fromLatin1(c.origin))
        << c.host;
  }
}

}  // namespace
