/*
 * Checks which URL a link becomes and which launch mode it gets. Each link in the table goes
 * through UrlService::goToUrl with a recording opener in place of the platform's, and the answer,
 * the URL and the mode are compared. The opener is static state, so the test ends by passing an
 * empty function to drop its own.
 */
#include "helpers/services/url_service.h"

#include <QUrl>

#include <gtest/gtest.h>

#include "core/config.h"
#include "support/run_task.h"

TEST(UrlServiceTest, LinksAreResolvedAndOpenedInTheRightHandler) {
  using Mode = UrlService::LaunchMode;
  const QString origin = config::serviceOrigin();
  struct Case {
    QString link;
    QString opened;
    Mode mode;
  };
  const Case cases[] = {
      {u""_qs, origin, Mode::ExternalApplication},
      {u"   "_qs, origin, Mode::ExternalApplication},
      {u"/pricing.html"_qs, origin + u"/pricing.html"_qs, Mode::ExternalApplication},
      {u"pricing.html"_qs, origin + u"/pricing.html"_qs, Mode::ExternalApplication},
      {u"  /docs/ "_qs, origin + u"/docs/"_qs, Mode::ExternalApplication},
      {u"https://example.org/a?b=1"_qs, u"https://example.org/a?b=1"_qs, Mode::ExternalApplication},
      {u"mailto:support@zenmor.ru"_qs, u"mailto:support@zenmor.ru"_qs, Mode::PlatformDefault},
      {u"MAILTO:support@zenmor.ru"_qs, u"mailto:support@zenmor.ru"_qs, Mode::PlatformDefault},
      {u"tel:+74951234567"_qs, u"tel:+74951234567"_qs, Mode::PlatformDefault},
  };
  QList<QPair<QUrl, Mode>> opened;
  UrlService::setOpenerForTesting([&opened](const QUrl& url, Mode mode) {
    opened.append({url, mode});
    return true;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link.toStdString());
    opened.clear();
    EXPECT_TRUE(test::runTask(UrlService::goToUrl(c.link)));
    ASSERT_EQ(opened.size(), 1);
    // QUrl lowercases the scheme while parsing, so for "MAILTO:" this comparison holds whatever
    // the case; the mode check below shows that the scheme was recognised.
    EXPECT_EQ(opened[0].first, QUrl(c.opened));
    EXPECT_EQ(opened[0].second, c.mode);
  }

  // The platform's refusal is the answer.
  UrlService::setOpenerForTesting([](const QUrl&, Mode) { return false; });
  EXPECT_FALSE(test::runTask(UrlService::goToUrl(u"/docs/"_qs)));
  UrlService::setOpenerForTesting({});
}
