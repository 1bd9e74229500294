#include "core/legal_bundle_cache.h"

#include "core/config.h"
#include "core/task_attempt.h"

LegalBundleCache& LegalBundleCache::instance() {
  static LegalBundleCache cache;
  return cache;
}

QCoro::Task<> LegalBundleCache::fetch(std::function<QCoro::Task<>()> fetchAndCache) {
  return _fetching.run(std::move(fetchAndCache));
}

QCoro::Task<> LegalBundleCache::whenFetched() {
  if (!_fetching.isRunning()) co_return;
  // Its failure is the fetcher's to report: here it only means that nothing came.
  auto running = attempt(_fetching.join());
  co_await std::move(running);
}

std::optional<LegalAcceptance> LegalBundleCache::buildAcceptance(const QString& pageUrl) const {
  if (!_cached) return std::nullopt;
  LegalAcceptance acceptance;
  acceptance.bundleId = _cached->bundleId;
  acceptance.bundleVersion = _cached->version;
  for (const LegalDocument& document : _cached->documents) {
    if (document.kind == u"cookie") continue;
    acceptance.items.append({document.kind, document.version});
  }
  acceptance.pageUrl = pageUrl;
  acceptance.userAgent = config::clientId();
  return acceptance;
}
