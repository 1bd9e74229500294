#pragma once

#include <QString>

#include <optional>

#include "domain/entities/legal.h"

// The current set of legal documents, fetched once at start (or by the OAuth page when start could
// not), and the acceptance record that sign-up and OAuth sign-in send to the service.
class LegalBundleCache {
 public:
  static LegalBundleCache& instance();

  const std::optional<LegalBundle>& bundle() const { return _bundle; }
  void setBundle(std::optional<LegalBundle> bundle) { _bundle = std::move(bundle); }

  // Every document of the bundle except cookie notices, in the bundle's order, accepted on the page
  // at `pageUrl` by this client; nothing while no bundle is known.
  std::optional<LegalAcceptance> buildAcceptance(const QString& pageUrl) const;

 private:
  std::optional<LegalBundle> _bundle;
};
