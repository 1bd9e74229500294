#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "core/single_flight.h"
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

  // Runs `fetchAndCache` (which stores what it fetches) unless a fetch runs already, which it then joins.
  // Start-up fetches the bundle after its first frame; sign-up and the OAuth page need it later.
  QCoro::Task<> fetch(std::function<QCoro::Task<>()> fetchAndCache);
  // Waits for the fetch that runs, if one does: what it brings counts before anyone decides that no
  // bundle is known. Never throws.
  QCoro::Task<> whenFetched();

  // Every document of the bundle except cookie notices, in the bundle's order, accepted on the page
  // at `pageUrl` by this client; nothing while no bundle is known.
  std::optional<LegalAcceptance> buildAcceptance(const QString& pageUrl) const;

 private:
  std::optional<LegalBundle> _cached;
  SingleFlight<void> _fetching;
};
