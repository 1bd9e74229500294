#pragma once

#include <QString>

#include <optional>

#include "domain/entities/legal.h"

// The current set of legal documents as the service gave it (at start-up, or later to the OAuth page
// when start-up could not fetch it), and the acceptance record that sign-up and OAuth sign-in send to
// the service. Nothing while it has not been fetched.
class LegalBundleCache {
 public:
  static LegalBundleCache& instance();

  const std::optional<LegalBundle>& cached() const { return _cached; }
  const std::optional<LegalBundle>& bundle() const { return _cached; }
  void setCached(LegalBundle bundle) { _cached = std::move(bundle); }
  void clear() { _cached.reset(); }

  // Every document of the bundle except cookie notices, in the bundle's order, accepted on the page
  // at `pageUrl` by this client; nothing while no bundle is known.
  std::optional<LegalAcceptance> buildAcceptance(const QString& pageUrl) const;

 private:
  std::optional<LegalBundle> _cached;
};
