#pragma once

#include <optional>

#include "domain/entities/legal.h"

// The current legal bundle as the service gave it at start-up; nothing when it could not be fetched.
class LegalBundleCache {
 public:
  static LegalBundleCache& instance();

  const std::optional<LegalBundle>& cached() const { return _cached; }
  void setCached(LegalBundle bundle) { _cached = std::move(bundle); }
  void clear() { _cached.reset(); }

 private:
  std::optional<LegalBundle> _cached;
};
