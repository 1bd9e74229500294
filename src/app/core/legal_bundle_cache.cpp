#include "core/legal_bundle_cache.h"

#include "core/config.h"

LegalBundleCache& LegalBundleCache::instance() {
  static LegalBundleCache cache;
  return cache;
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
