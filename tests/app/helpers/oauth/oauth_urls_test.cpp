/*
 * Checks the two addresses built for a provider's sign-in: the redirect address under the service
 * origin, and the route inside the application that a callback becomes. One table feeds both
 * functions, so each row also shows that the two agree on the provider's spelling.
 */
#include "helpers/oauth/oauth_urls.h"

#include <QUrl>

#include <gtest/gtest.h>

#include "core/config.h"

namespace {

TEST(OAuthUrlsTest, ProviderAndCallbackMakeTheRedirectAddressAndTheInAppRoute) {
  struct Case {
    const char* name;
    QString provider;
    QString callback;
    QString redirectPath;
    QString route;
  } cases[] = {
      {"plain provider", u"vk"_qs, u"https://zenmor.example/app/auth/oauth/vk?code=c1&state=s1"_qs,
       u"/app/auth/oauth/vk"_qs, u"/auth/oauth/vk?code=c1&state=s1"_qs},
      {"capitals and blanks", u"  VK "_qs, u"https://zenmor.example/app/auth/oauth/vk?code=c1&state=s1"_qs,
       u"/app/auth/oauth/vk"_qs, u"/auth/oauth/vk?code=c1&state=s1"_qs},
      {"no query", u"Yandex"_qs, u"https://zenmor.example/app/auth/oauth/yandex"_qs,
       u"/app/auth/oauth/yandex"_qs, u"/auth/oauth/yandex"_qs},
      {"empty query", u"yandex"_qs, u"https://zenmor.example/app/auth/oauth/yandex?"_qs,
       u"/app/auth/oauth/yandex"_qs, u"/auth/oauth/yandex"_qs},
      {"fragment dropped", u"vk"_qs, u"https://zenmor.example/app/auth/oauth/vk?code=c1&state=s1#frag"_qs,
       u"/app/auth/oauth/vk"_qs, u"/auth/oauth/vk?code=c1&state=s1"_qs},
      {"fragment only", u"vk"_qs, u"https://zenmor.example/app/auth/oauth/vk#error=denied"_qs,
       u"/app/auth/oauth/vk"_qs, u"/auth/oauth/vk"_qs},
      // The query stays encoded, so that a value holding "&" or "=" still reaches the page whole.
      {"encoded values", u"vk"_qs,
       u"https://zenmor.example/app/auth/oauth/vk?code=a%26b%3Dc&state=%D1%8F+1&payload=%7B%22x%22%3A1%7D"_qs,
       u"/app/auth/oauth/vk"_qs,
       u"/auth/oauth/vk?code=a%26b%3Dc&state=%D1%8F+1&payload=%7B%22x%22%3A1%7D"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The provider is trimmed and put in lower case, so "  VK " gives /app/auth/oauth/vk. The
    // origin comes from the configuration.
    EXPECT_EQ(oauthRedirectUri(c.provider), config::serviceOrigin() + c.redirectPath);
    // The route has no host and no /app prefix, and keeps the query but not the fragment: a
    // callback ending in vk?code=c1&state=s1#frag gives /auth/oauth/vk?code=c1&state=s1. A bare
    // question mark leaves nothing behind.
    EXPECT_EQ(oauthDesktopCallbackRoute(c.provider, QUrl(c.callback)), c.route);
  }
}

}  // namespace
