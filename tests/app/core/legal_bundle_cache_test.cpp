#include <gtest/gtest.h>

#include "core/config.h"
#include "core/legal_bundle_cache.h"

namespace {

TEST(LegalBundleCacheTest, TheAcceptanceListsEveryDocumentButCookieNoticesInOrder) {
  LegalBundleCache& cache = LegalBundleCache::instance();
  cache.clear();
  EXPECT_EQ(cache.buildAcceptance(QStringLiteral("file:///work/")), std::nullopt);

  cache.setCached({QStringLiteral("b7"),
                   QStringLiteral("2024-02"),
                   {{QStringLiteral("offer"), QStringLiteral("3"), QStringLiteral("Offer")},
                    {QStringLiteral("cookie"), QStringLiteral("1"), QStringLiteral("Cookies")},
                    {QStringLiteral("privacy"), QStringLiteral("2"), QStringLiteral("Privacy")}}});
  const std::optional<LegalAcceptance> acceptance = cache.buildAcceptance(QStringLiteral("file:///work/"));
  cache.clear();
  ASSERT_TRUE(acceptance.has_value());
  EXPECT_EQ(acceptance->bundleId, QStringLiteral("b7"));
  EXPECT_EQ(acceptance->bundleVersion, QStringLiteral("2024-02"));
  ASSERT_EQ(acceptance->items.size(), 2);
  EXPECT_EQ(acceptance->items[0].kind, QStringLiteral("offer"));
  EXPECT_EQ(acceptance->items[0].version, QStringLiteral("3"));
  EXPECT_EQ(acceptance->items[1].kind, QStringLiteral("privacy"));
  EXPECT_EQ(acceptance->pageUrl, QStringLiteral("file:///work/"));
  EXPECT_EQ(acceptance->userAgent, config::clientId());
}

}  // namespace
