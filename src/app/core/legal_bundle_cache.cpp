#include "core/legal_bundle_cache.h"

LegalBundleCache& LegalBundleCache::instance() {
  static LegalBundleCache cache;
  return cache;
}
